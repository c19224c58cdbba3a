#pragma once
// Comparisons and the removal loop shared by the record look-ups. Case is folded with the
// system's lower-casing (CharLowerBuff), the same for equality and for prefixes, so a look-up and
// a removal never disagree about which records a path names.

#include "framework/String.h"

#include <utility>

namespace recordlookup {

bool EqualsNoCase(const CString& a, const CString& b);

// True when path, lower-cased, begins with prefix, lower-cased: a plain prefix test. The callers
// give folder and key paths that end with their backslash, so "A\App\" takes "A\App\x.dll" and
// leaves "A\Apple\y.dll".
bool BeginsWithNoCase(const CString& path, const CString& prefix);

// The first element that matches, or null. The pointer is valid until the list changes.
template <class List, class Predicate>
auto FindFirst(const List& list, Predicate matches) -> decltype(&list[0])
{
    for (const auto& element : list) {
        if (matches(element))
            return &element;
    }
    return nullptr;
}

// Removes every element that matches, in one pass from the front: after a removal the element
// that moved into the slot is examined next, so runs of matches all go; survivors keep their
// order. True when anything was removed.
template <class List, class Predicate>
bool RemoveMatching(List& list, Predicate matches)
{
    bool removed = false;
    for (int i = 0; i < list.GetSize();) {
        if (matches(std::as_const(list)[i])) {
            list.RemoveAt(i);
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

} // namespace recordlookup
