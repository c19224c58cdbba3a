#include "engine/model/RecordLookup.h"

namespace recordlookup {

namespace {

CString Lowered(const CString& text)
{
    CString copy(text);
    copy.MakeLower();
    return copy;
}

} // namespace

bool EqualsNoCase(const CString& a, const CString& b)
{
    return a.GetLength() == b.GetLength() && Lowered(a) == Lowered(b);
}

bool BeginsWithNoCase(const CString& path, const CString& prefix)
{
    // Left of a shorter path is the whole path, which then differs from the longer prefix
    return Lowered(path).Left(prefix.GetLength()) == Lowered(prefix);
}

} // namespace recordlookup
