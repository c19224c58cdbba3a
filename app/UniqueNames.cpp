/*
 * Decides the name a package or project takes on rename. If no other record carries the typed text
 * exactly, the text is returned as is. Otherwise "(n)" is appended, where n comes from a counter
 * that is fed the number of each other record's name of the form "typed(n)". One templated pass
 * does the work, and the two overloads only tell it how to read a record's name.
 */
#include "app/UniqueNames.h"

#include "engine/model/CountedNames.h"

namespace {

template <class Array, class NameOf>
CString MakeUnique(const Array& records, int self, const CString& typed, NameOf nameOf)
{
    // one pass: whether the typed name is taken, and which counters "typed(n)" are
    const CString prefix = typed + L"(";
    const CString suffix(L")");
    bool plainTaken = false;
    CFreeCounter counters(records.GetSize());
    for (int i = 0; i < records.GetSize(); ++i) {
        // Skipping the renamed record means its own stored name can neither mark the typed text as
        // taken nor feed its number to the counter.
        if (i == self)
            continue;
        const CString& name = nameOf(records[i]);
        if (name == typed)
            plainTaken = true;
        else
            counters.Take(CountedNameNumber(name, prefix, suffix, false, counters.Limit()));
    }
    if (!plainTaken)
        return typed;
    CString candidate;
    candidate.Format(L"%s(%d)", typed.GetString(), counters.First());
    return candidate;
}

} // namespace

CString MakeUniqueNameForRename(const CProjects& projects, int packageIndex, const CString& typed)
{
    return MakeUnique(projects, packageIndex, typed,
                      [](const CProjectSettings& package) -> const CString& { return package.m_productName; });
}

CString MakeUniqueNameForRename(const CFeatures& projects, int projectIndex, const CString& typed)
{
    return MakeUnique(projects, projectIndex, typed,
                      [](const CFeature& project) -> const CString& { return project.m_name; });
}
