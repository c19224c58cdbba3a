/*
 * Turns text into four-sided thicknesses, compares them side by side, hands out one shared zero
 * thickness, and shrinks rectangles by a thickness. ConvertFrom produces objects through the
 * bounding constructors, so every parsed side is already held within the coordinate limit.
 * MarkupDeflateRect is the consumer that subtracts those sides from boxes.
 */
#include "toolkit/markup/XTPMarkupThickness.h"

#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <cwchar>
#include <cwctype>

IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupThickness, CXTPMarkupObject, &CreateMarkupObject<CXTPMarkupThickness>,
                      nullptr)

BOOL CXTPMarkupThickness::IsEqual(const CXTPMarkupObject* other) const
{
    // The types must match exactly, so a thickness of a derived type never equals one of this
    // type, even with the same four sides.
    if (!other || other->GetType() != GetType())
        return FALSE;
    const CXTPMarkupThickness* thickness = static_cast<const CXTPMarkupThickness*>(other);
    return thickness->m_nLeft == m_nLeft && thickness->m_nTop == m_nTop && thickness->m_nRight == m_nRight &&
           thickness->m_nBottom == m_nBottom;
}

namespace {

CXTPMarkupThickness* g_pDefaultThickness = nullptr;

bool IsThicknessUnit(const wchar_t* unit)
{
    return _wcsicmp(unit, L"pt") == 0 || _wcsicmp(unit, L"in") == 0 || _wcsicmp(unit, L"cm") == 0 ||
           _wcsicmp(unit, L"mm") == 0;
}

} // namespace

CXTPMarkupThickness* CXTPMarkupThickness::GetDefault()
{
    // The object is made once and kept in the global until ReleaseDefault drops it.
    if (!g_pDefaultThickness)
        g_pDefaultThickness = new CXTPMarkupThickness();
    // Each call adds a reference, including the first, and the caller must release it.
    g_pDefaultThickness->AddRef();
    return g_pDefaultThickness;
}

void CXTPMarkupThickness::ReleaseDefault()
{
    MarkupRelease(g_pDefaultThickness);
}

CXTPMarkupObject* CXTPMarkupThickness::ConvertFrom(CXTPMarkupBuilder*, CXTPMarkupObject* object) const
{
    const CXTPMarkupString* string = MarkupDynamicCast<CXTPMarkupString>(object);
    if (!string)
        return nullptr;
    const wchar_t* text = string->GetBuffer();
    const size_t length = wcslen(text);
    // The unit is only looked for as the last two characters, and only when something comes before
    // them; "pt" alone has no unit.
    const wchar_t* unit = length > 2 && IsThicknessUnit(text + length - 2) ? text + length - 2 : nullptr;

    if (wcschr(text, L',')) {
        int sides[4] = {};
        if (unit) {
            wchar_t format[64];
            const wchar_t u0 = static_cast<wchar_t>(towlower(unit[0]));
            const wchar_t u1 = static_cast<wchar_t>(towlower(unit[1]));
            // The format is built from the lowercased unit letters. For "1pt, 2pt, 3pt, 4pt" it
            // becomes "%ipt, %ipt, %ipt, %ipt", because %% yields a literal percent sign.
            swprintf(format, 64, L"%%i%lc%lc, %%i%lc%lc, %%i%lc%lc, %%i%lc%lc", u0, u1, u0, u1, u0, u1, u0, u1);
            // The spaces in the format match any amount of white space, including none, so
            // "1pt,2pt,3pt,4pt" also gives four sides. Fewer than four matches rejects the whole
            // text.
            if (swscanf(text, format, &sides[0], &sides[1], &sides[2], &sides[3]) != 4)
                return nullptr;
            for (int& side : sides)
                side = MarkupConvertLength(side, text, MarkupUnitCase::anyCase);
        } else if (swscanf(text, L"%i, %i, %i, %i", &sides[0], &sides[1], &sides[2], &sides[3]) != 4) {
            return nullptr;
        }
        return new CXTPMarkupThickness(sides[0], sides[1], sides[2], sides[3]);
    }
    // Text without a comma gives one number for all four sides, read in base 10.
    int n = static_cast<int>(wcstol(text, nullptr, 10));
    if (unit)
        n = MarkupConvertLength(n, text, MarkupUnitCase::anyCase);
    return new CXTPMarkupThickness(n);
}

RECT MarkupDeflateRect(const RECT& rect, const CXTPMarkupThickness* thickness)
{
    if (!thickness)
        return rect;
    // Worked out wide: a box near the limit deflated by a negative side would wrap.
    RECT result = {MarkupClampLength(static_cast<long long>(rect.left) + thickness->GetLeft()),
                   MarkupClampLength(static_cast<long long>(rect.top) + thickness->GetTop()),
                   MarkupClampLength(static_cast<long long>(rect.right) - thickness->GetRight()),
                   MarkupClampLength(static_cast<long long>(rect.bottom) - thickness->GetBottom())};
    // Example: {0,0,100,50} with left 10 and right 95 gives left 10 and right 5, so right is moved
    // to 10, leaving a zero-width box at the left edge.
    if (result.right < result.left)
        result.right = result.left;
    if (result.bottom < result.top)
        result.bottom = result.top;
    return result;
}
