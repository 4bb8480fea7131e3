#include "Corvane/Engine/Sync/JsonEquals.h"

namespace Corvane
{
bool jsonEquals(const juce::var& a, const juce::var& b)
{
    if (a.isVoid() && b.isVoid())
        return true;
    if (a.isArray() || b.isArray())
    {
        const auto* left = a.getArray();
        const auto* right = b.getArray();
        if (left == nullptr || right == nullptr)
            return false;
        if (left == right)
            return true;
        if (left->size() != right->size())
            return false;
        for (int i = 0; i < left->size(); ++i)
            if (!jsonEquals(left->getReference(i), right->getReference(i)))
                return false;
        return true;
    }
    if (a.isObject() || b.isObject())
    {
        auto* left = a.getDynamicObject();
        auto* right = b.getDynamicObject();
        if (left != nullptr && right != nullptr)
        {
            if (left == right)
                return true;
            const auto& lp = left->getProperties();
            const auto& rp = right->getProperties();
            if (lp.size() != rp.size())
                return false;
            for (int i = 0; i < lp.size(); ++i)
                if (lp.getName(i) != rp.getName(i) || !jsonEquals(lp.getValueAt(i), rp.getValueAt(i)))
                    return false;
            return true;
        }
    }
    return a == b;
}
} // namespace Corvane
