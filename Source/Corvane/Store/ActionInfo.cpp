#include "Corvane/Store/ActionInfo.h"

#include "Corvane/Store/Action.h"

#include <array>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace CorvaneStore
{
namespace
{
// The unqualified record name from the type's run-time name.
juce::String typeNameFromRtti(const char* mangled)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    juce::String text =
        (status == 0 && demangled != nullptr) ? juce::String(demangled) : juce::String(mangled);
    std::free(demangled);

    const auto last = text.lastIndexOf("Action");
    if (last < 0)
        return text;
    auto start = last;
    while (start > 0 && juce::CharacterFunctions::isLetterOrDigit(text[start - 1]))
        --start;
    return text.substring(start, last + 6);
}

template <class T> juce::String typeNameOf()
{
    return typeNameFromRtti(typeid(T).name());
}

using NameFunction = juce::String (*)();

template <class... Ts>
constexpr std::array<NameFunction, sizeof...(Ts)> makeNameTable(const ActionTypeList<Ts...>*)
{
    return {&typeNameOf<Ts>...};
}

constexpr auto nameTable = makeNameTable(static_cast<const ActionTypes*>(nullptr));

constexpr std::array<bool, actionAlternativeCount> makeMergeTable()
{
    std::array<bool, actionAlternativeCount> table{};
    constexpr int kinds[] = {0,   1,   2,   12,  13,  28,  29,  30,  31,  32,  33,  34,  41,  42,  43,
                             75,  77,  81,  82,  90,  91,  104, 108, 109, 115, 118, 119, 123, 124, 144,
                             146, 166, 167, 169, 170, 171, 172, 173, 175, 176, 182, 188, 191};
    static_assert(sizeof(kinds) / sizeof(kinds[0]) == 43);
    for (auto k : kinds)
        table[(std::size_t)k] = true;
    return table;
}

constexpr auto mergeTable = makeMergeTable();
} // namespace

std::size_t actionIndex(const Action& action)
{
    return action.index();
}

ActionMetadata& actionCommonTail(Action& action)
{
    return action.visit([](auto& alternative) -> ActionMetadata& { return alternative.metadata; });
}

const ActionMetadata& actionCommonTail(const Action& action)
{
    return action.visit([](const auto& alternative) -> const ActionMetadata&
                        { return alternative.metadata; });
}

juce::String actionDescription(const Action& action)
{
    return actionCommonTail(action).description;
}

bool actionIsUndoable(const Action& action)
{
    return actionCommonTail(action).undoable;
}

bool actionKindMayMerge(std::size_t alternativeIndex)
{
    return alternativeIndex < mergeTable.size() && mergeTable[alternativeIndex];
}

bool actionCanCoalesce(const Action& action)
{
    if (!actionCommonTail(action).coalesce)
        return false;
    return actionKindMayMerge(action.index());
}

juce::String actionTypeNameAt(std::size_t alternativeIndex)
{
    if (alternativeIndex >= nameTable.size())
        return {};
    return nameTable[alternativeIndex]();
}

juce::String actionTypeName(const Action& action)
{
    return nameTable[action.index()]();
}

juce::var actionLogEntryToVar(const Action& action)
{
    const auto name = actionTypeName(action);
    const auto& tail = actionCommonTail(action);
    auto* entry = new juce::DynamicObject();
    entry->setProperty("type", name);
    entry->setProperty("description", tail.description);
    entry->setProperty("timestamp", tail.timestamp);
    entry->setProperty("undoable", tail.undoable);
    return juce::var(entry);
}
} // namespace CorvaneStore
