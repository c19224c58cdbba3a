/*
 * Normalises a path text and appends it to a filter list only when it is new.
 */
#include "app/monitor/FilterRules.h"

#include "engine/files/PathHelpers.h"

bool AddPathToFilter(CExludeList& filter, CString text)
{
    text.Trim();
    StripTrailingBackslashes(text);
    if (filter.Find(text))
        return false;
    filter.AddTail(text);
    return true;
}
