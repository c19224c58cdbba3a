// Progress drawing. The filled width is the inner width scaled by the position's share of the
// range, rounded as MulDiv rounds; the fill never leaves the inner rectangle, whatever position
// and range it is given.

#include "toolkit/themes/XTPProgressPaintManager.h"

#include "toolkit/commandbars/XTPControlProgress.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>
#include <cstdint>

namespace {

// Parts of the "PROGRESS" class and its metrics.
constexpr int kBarPart = 1;
constexpr int kChunkPart = 3;
constexpr int kChunkSizeProperty = 2411;    // TMT_PROGRESSCHUNKSIZE
constexpr int kSpaceSizeProperty = 2412;    // TMT_PROGRESSSPACESIZE
constexpr int kDefaultSpace = 2;

}    // namespace

CXTPProgressPaintManager::CXTPProgressPaintManager(CXTPPaintManager* owner)
    : m_themeProgress(std::make_unique<CXTPWinThemeWrapper>()), m_pPaintManager(owner)
{
}

CXTPProgressPaintManager::~CXTPProgressPaintManager() = default;

void CXTPProgressPaintManager::RefreshMetrics()
{
    m_themeProgress->OpenThemeData(nullptr, L"PROGRESS");
}

BOOL CXTPProgressPaintManager::UsesVisualStyle()
{
    const int theme = m_pPaintManager ? m_pPaintManager->GetThemeNumber() : 0;
    return theme != xtpThemeDefault && theme != xtpThemeOffice && m_themeProgress->GetThemeHandle() &&
           m_themeProgress->IsAppThemed();
}

int CXTPProgressPaintManager::FilledWidth(int width, int position, int minimum, int maximum)
{
    // MulDiv(width, position - minimum, maximum - minimum), rounded to the nearest as MulDiv
    // rounds (halves away from zero), but in 64 bits: the two differences of 32-bit values do not
    // fit an int. A zero range is MulDiv's -1: nothing is filled.
    const int64_t range = static_cast<int64_t>(maximum) - minimum;
    if (range == 0 || width <= 0)
        return 0;
    int64_t product = static_cast<int64_t>(width) * (static_cast<int64_t>(position) - minimum);
    int64_t divisor = range;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const int64_t filled = product >= 0 ? (product + divisor / 2) / divisor : (product - divisor / 2) / divisor;
    // A position outside the range (SetRange and loading keep it) would fill past the inner
    // rectangle, over the frame and the neighbouring controls of the bar.
    return static_cast<int>(std::clamp<int64_t>(filled, 0, width));
}

void CXTPProgressPaintManager::DrawProgress(CDC* dc, CXTPProgressBase* progress)
{
    if (!dc || !progress)
        return;
    const CRect rect = progress->GetProgressRect();
    int minimum = 0;
    int maximum = 0;
    progress->GetRange(minimum, maximum);
    const BOOL themed = UsesVisualStyle();
    CRect inner = rect;
    if (themed)
        inner.DeflateRect(4, 3);
    else
        inner.DeflateRect(2, 2);
    const int filled = FilledWidth(inner.Width(), progress->GetPos(), minimum, maximum);

    if (!themed) {
        // The classic bar is the system's own control look: it takes the toolkit's standard
        // colours, not a bar theme's.
        const CXTPColorManager* colors = GetColorManager();
        const COLORREF face = colors->GetColor(COLOR_BTNFACE);
        const COLORREF frame = colors->GetColor(COLOR_BTNSHADOW);
        const COLORREF fill = colors->GetColor(COLOR_HIGHLIGHT);
        dc->FillSolidRect(&rect, face);
        dc->Draw3dRect(&rect, frame, frame);
        if (inner.Width() >= 2 && filled > 0)
            dc->FillSolidRect(inner.left, inner.top, filled, inner.Height(), fill);
        return;
    }

    HDC hdc = dc->GetSafeHdc();
    m_themeProgress->DrawThemeBackground(hdc, kBarPart, 0, &rect, nullptr);
    int chunk = 0;
    if (FAILED(m_themeProgress->GetThemeInt(kChunkPart, 0, kChunkSizeProperty, &chunk)) || chunk <= 0)
        chunk = std::max(1, inner.Height() * 2 / 3);
    int space = 0;
    if (FAILED(m_themeProgress->GetThemeInt(kChunkPart, 0, kSpaceSizeProperty, &space)) || space < 0)
        space = kDefaultSpace;
    const int count = (filled + space + chunk - 1) / (chunk + space);
    for (int i = 0; i < count; ++i) {
        const int left = inner.left + i * (chunk + space);
        if (left >= inner.right)
            break;
        const CRect piece(left, inner.top, std::min<int>(left + chunk, inner.right - 1), inner.bottom);
        if (piece.right > piece.left)
            m_themeProgress->DrawThemeBackground(hdc, kChunkPart, 0, &piece, nullptr);
    }
}
