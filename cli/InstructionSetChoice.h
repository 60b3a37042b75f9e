// InstructionSetChoice: which of a unit's forms of its kernels runs, one per instruction set. The
// best one that the processor can run is chosen at the start; the tests take each in turn.
#pragma once

#include <atomic>
#include <string_view>
#include <utility>
#include <vector>

/// The choice among the usable forms of a unit's kernels. `Set` is the unit's table of one
/// instruction set's kernels, with its `name`.
template <class Set> class InstructionSetChoice {
public:
    /// `usable`: the forms that this processor can run, best first; the last is the build's
    /// baseline, which every processor that runs the program has.
    explicit InstructionSetChoice(std::vector<const Set*> usable)
        : m_usable(std::move(usable))
        , m_inUse(m_usable.front())
    { }

    /// The kernels that run now.
    [[nodiscard]] const Set& InUse() const noexcept { return *m_inUse.load(std::memory_order_relaxed); }

    /// The names of the usable forms, best first.
    [[nodiscard]] std::vector<std::string_view> Names() const
    {
        std::vector<std::string_view> names;
        for (const Set* set : m_usable)
            names.push_back(set->name);
        return names;
    }

    /// Makes the form called `name` run from now on; false, and no change, for a name that is not
    /// one of `Names()`. Not while the kernels run on another thread.
    bool Use(std::string_view name) noexcept
    {
        for (const Set* set : m_usable)
            if (set->name == name) {
                m_inUse.store(set, std::memory_order_relaxed);
                return true;
            }
        return false;
    }

private:
    std::vector<const Set*> m_usable;
    std::atomic<const Set*> m_inUse;
};
