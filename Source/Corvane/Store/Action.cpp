#include "Corvane/Store/Action.h"

namespace CorvaneStore
{
namespace
{
// Per-alternative copy, move and destroy, built from the type list in one
// place so that no other translation unit instantiates them.
template <class... Ts> struct Lifetime
{
    using Copy = void (*)(void*, const void*);
    using Move = void (*)(void*, void*);
    using Destroy = void (*)(void*);

    template <class T> static void copyOne(void* destination, const void* source)
    {
        new (destination) T(*std::launder(static_cast<const T*>(source)));
    }

    template <class T> static void moveOne(void* destination, void* source)
    {
        new (destination) T(std::move(*std::launder(static_cast<T*>(source))));
    }

    template <class T> static void destroyOne(void* object) { std::launder(static_cast<T*>(object))->~T(); }

    static constexpr Copy copy[] = {&copyOne<Ts>...};
    static constexpr Move move[] = {&moveOne<Ts>...};
    static constexpr Destroy destroy[] = {&destroyOne<Ts>...};
};

template <class... Ts> constexpr auto lifetimeOf(const ActionTypeList<Ts...>*)
{
    return Lifetime<Ts...>{};
}

using Tables = decltype(lifetimeOf(static_cast<const ActionTypes*>(nullptr)));
} // namespace

Action::Action() : Action(SetBpmAction{}) {}

Action::Action(const Action& other)
{
    Tables::copy[other.kind](storage, other.storage);
    kind = other.kind;
}

Action::Action(Action&& other) noexcept
{
    Tables::move[other.kind](storage, other.storage);
    kind = other.kind;
}

Action& Action::operator=(const Action& other)
{
    if (this != &other)
    {
        Action copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Action& Action::operator=(Action&& other) noexcept
{
    if (this != &other)
    {
        Tables::destroy[kind](storage);
        Tables::move[other.kind](storage, other.storage);
        kind = other.kind;
    }
    return *this;
}

Action::~Action()
{
    Tables::destroy[kind](storage);
}
} // namespace CorvaneStore
