#include "engine/model/GuidText.h"

#include <objbase.h>

#include <atomic>

namespace guidtext_detail {

namespace {
std::atomic<GuidSource> g_source{nullptr};
} // namespace

CString NewGuidStringFrom(GuidSource source)
{
    GUID guid{};
    // Any failure code means no GUID: an id made from garbage would collide silently.
    if (FAILED(source(&guid)))
        return CString();
    wchar_t text[39] = {};
    if (StringFromGUID2(guid, text, static_cast<int>(sizeof(text) / sizeof(text[0]))) == 0)
        return CString();
    return CString(text);
}

GuidSource SetGuidSource(GuidSource source)
{
    return g_source.exchange(source);
}

} // namespace guidtext_detail

CString NewGuidString()
{
    const guidtext_detail::GuidSource source = guidtext_detail::g_source.load();
    return guidtext_detail::NewGuidStringFrom(source ? source : &CoCreateGuid);
}

CString NewGuidStringBare()
{
    return StripGuidPunctuation(NewGuidString());
}

CString StripGuidPunctuation(const CString& text)
{
    CString result(text);
    result.Remove(L'{');
    result.Remove(L'}');
    result.Remove(L'-');
    return result;
}
