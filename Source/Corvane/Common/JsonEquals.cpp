#include "Corvane/Common/JsonEquals.h"

namespace Corvane
{
bool jsonEquals(const juce::var& a, const juce::var& b)
{
    if (a.isVoid() && b.isVoid())
        return true;

    if (a.isArray() || b.isArray())
    {
        const auto* first = a.getArray();
        const auto* second = b.getArray();
        if (first == nullptr || second == nullptr)
            return false;
        if (first == second)
            return true;
        if (first->size() != second->size())
            return false;
        for (int i = 0; i < first->size(); ++i)
            if (!jsonEquals(first->getReference(i), second->getReference(i)))
                return false;
        return true;
    }

    if (a.isObject() || b.isObject())
    {
        auto* first = a.getDynamicObject();
        auto* second = b.getDynamicObject();
        if (first == nullptr || second == nullptr)
            return a == b;
        if (first == second)
            return true;
        const auto& p = first->getProperties();
        const auto& q = second->getProperties();
        if (p.size() != q.size())
            return false;
        for (int i = 0; i < p.size(); ++i)
        {
            if (p.getName(i) != q.getName(i))
                return false;
            if (!jsonEquals(p.getValueAt(i), q.getValueAt(i)))
                return false;
        }
        return true;
    }

    return a == b;
}
} // namespace Corvane
