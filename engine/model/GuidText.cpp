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
    // A result with any of its low 16 bits set makes no GUID; nor does any failure code (one
    // whose low bits are 0 leaves the GUID unfilled, and an id made from that collides silently).
    const HRESULT result = source(&guid);
    if ((result & 0xFFFF) != 0 || FAILED(result))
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
