/*
 * Loads and saves a project and its project list, and proposes free project names. MakeUniqueName
 * scans the names once, reading the counters of "name(n)" names through CountedNameNumber into a
 * CFreeCounter. The wrapped-project helpers share one test, IsWrappedProject, so that counting and
 * finding agree.
 */
#include "engine/model/Feature.h"

#include "engine/model/CountedNames.h"
#include "engine/model/GuidText.h"
#include "engine/model/RecordArchive.h"

#include <algorithm>

using namespace recordarchive;

CFeature::CFeature() : m_id(NewGuidString())
{
}

void CFeature::Serialize(CArchive& ar)
{
    // Loading and saving walk this one sequence, so the order of these calls is the stored layout.
    ExchangeId(ar, m_id);
    Exchange(ar, m_name);
    Exchange(ar, m_description);
    Exchange(ar, m_conditions);
    Exchange(ar, m_reservedText);
    m_files.Serialize(ar);
    m_registry.Serialize(ar);
    m_customActions.Serialize(ar);
    Exchange(ar, m_conversionMode);
    Exchange(ar, m_installerPath);
    Exchange(ar, m_installerArguments);
    m_installScript.Serialize(ar);
    Exchange(ar, m_uninstallCommand);
    Exchange(ar, m_uninstallArguments);
    m_uninstallScript.Serialize(ar);
    ExchangeSpareTexts(ar, 7);
    ExchangeSpareInts(ar, 8);
}

void CFeatures::Serialize(CArchive& ar)
{
    ExchangeList(ar, *this);
}

CString CFeatures::MakeUniqueName(const CString& name) const
{
    // one pass: whether the name is taken, and which counters "name(n)" are
    const CString prefix = name + L"(";
    const CString suffix(L")");
    bool plainTaken = false;
    // Counters above GetSize() + 1 cannot be the first free one: for "App" among "App", "App(1)"
    // and "App(3)", the limit is 4, counters 1 and 3 are taken, and "App(2)" is returned.
    CFreeCounter counters(GetSize());
    for (const CFeature& project : *this) {
        // An exact, case-sensitive match only marks the plain name as taken; it is not read for a
        // counter.
        if (project.m_name == name)
            plainTaken = true;
        else
            counters.Take(CountedNameNumber(project.m_name, prefix, suffix, false, counters.Limit()));
    }
    if (!plainTaken)
        return name;
    CString candidate;
    candidate.Format(L"%s(%d)", name.GetString(), counters.First());
    return candidate;
}

bool IsWrappedProject(const CFeature& project)
{
    if (project.m_conversionMode == CFeature::modeRepackage)
        return false;
    // Trimmed, so a path of spaces alone counts as blank.
    CString path = project.m_installerPath;
    path.Trim();
    return !path.IsEmpty();
}

bool HasStorableIds(const CFeature& project)
{
    if (!IsPlainId(project.m_id))
        return false;
    for (const CFileEntry& entry : project.m_files)
        if (!IsPlainId(entry.m_id))
            return false;
    for (const CRegistryEntry& entry : project.m_registry)
        if (!IsPlainId(entry.m_id))
            return false;
    return true;
}

int CountWrappedProjects(const CFeatures& projects)
{
    int count = 0;
    for (const CFeature& project : projects)
        count += IsWrappedProject(project) ? 1 : 0;
    return count;
}

int FindWrappedProject(const CFeatures& projects, int number)
{
    int wrapped = 0;
    for (int index = 0; index < projects.GetSize(); ++index) {
        if (!IsWrappedProject(projects[index]))
            continue;
        // The count of wrapped projects seen so far is compared, not the list index: with wrapped
        // projects at indices 0 and 2, number 1 gives 2.
        if (wrapped++ == number)
            return index;
    }
    return -1;
}
