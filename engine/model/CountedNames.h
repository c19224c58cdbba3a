#pragma once
// Names made unique by a counter: "%s(%d)" for packages and projects, "New Value #%d" for registry
// values. The first free counter is found in one pass over the names already taken, not by
// trying 1, 2, ... against every name: with thousands of names that was the square of their
// number.

#include "framework/String.h"

#include <climits>
#include <vector>

// The counter n when name is exactly prefix, n in decimal as "%d" writes it (no sign, no leading
// zero) and suffix; 0 for any other name. ignoreCase compares prefix and suffix as
// CString::CompareNoCase does (and, as it does, only up to a NUL in the name); otherwise exactly.
// Counters above limit are not read and give 0.
int CountedNameNumber(const CString& name, const CString& prefix, const CString& suffix, bool ignoreCase,
                      int limit);

// The counters in use among count names, and the smallest one that is not: among count names at
// most count counters are taken, so the first free one is at most count + 1.
class CFreeCounter {
public:
    explicit CFreeCounter(INT_PTR names)
        : m_taken(static_cast<size_t>(names <= 0 ? 1 : (names < INT_MAX ? names + 1 : INT_MAX)), false)
    {
    }
    // the highest counter worth reading: any above it cannot be the first free one
    int Limit() const { return static_cast<int>(m_taken.size()); }
    void Take(int counter)
    {
        if (counter >= 1 && counter <= Limit())
            m_taken[static_cast<size_t>(counter) - 1] = true;
    }
    bool Taken(int counter) const { return counter >= 1 && counter <= Limit() && m_taken[static_cast<size_t>(counter) - 1]; }
    int First() const
    {
        int counter = 1;
        while (counter <= Limit() && m_taken[static_cast<size_t>(counter) - 1])
            ++counter;
        return counter;
    }

private:
    std::vector<bool> m_taken;
};
