/*
 * Clamps and stores the progress range and position, and redraws through RedrawProgress, which
 * invalidates the control on its bar. The control's size is its width plus its own height or, when
 * that is not above 0, the progress painter's. It draws through the painter reached from the paint
 * manager. Min, max and position are copied with the control and exchanged with its properties.
 */
#include "toolkit/commandbars/XTPControlProgress.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/themes/XTPPaintManager.h"
#include "toolkit/themes/XTPProgressPaintManager.h"

#include <algorithm>

namespace {

constexpr int kDefaultWidth = 100;
constexpr long kDefaultMin = 0;
constexpr long kDefaultMax = 100;
constexpr long kDefaultPos = 0;

}    // namespace

// ---- CXTPProgressBase ----------------------------------------------------------------------------

int CXTPProgressBase::ClampToRange(int position) const
{
    // The upper bound is applied first: with range 0..100, 150 gives 100, and with reversed range
    // 10..5, 7 gives 5 and then 10.
    return std::max(m_nMin, std::min(position, m_nMax));
}

void CXTPProgressBase::SetRange(int minimum, int maximum)
{
    // An unchanged range returns early and skips the redraw.
    if (minimum == m_nMin && maximum == m_nMax)
        return;
    // The position stays as it was, also outside the new range: the painter bounds the fill, and
    // the next SetPos clamps.
    m_nMin = minimum;
    m_nMax = maximum;
    RedrawProgress();
}

void CXTPProgressBase::SetPos(int position)
{
    // The comparison happens after clamping, so SetPos(150) at a stored 100 with max 100 neither
    // stores nor redraws.
    position = ClampToRange(position);
    if (position == m_nPos)
        return;
    m_nPos = position;
    RedrawProgress();
}

// ---- CXTPControlProgress -------------------------------------------------------------------------

IMPLEMENT_SERIAL(CXTPControlProgress, CXTPControl, XTP_CONTROL_SCHEMA)

CXTPControlProgress::CXTPControlProgress()
{
    m_nWidth = kDefaultWidth;
}

CXTPProgressPaintManager* CXTPControlProgress::GetProgressPaintManager()
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    return paintManager ? paintManager->GetProgressPaintManager() : nullptr;
}

CSize CXTPControlProgress::GetSize()
{
    int height = m_nHeight;
    if (height <= 0) {
        CXTPProgressPaintManager* painter = GetProgressPaintManager();
        // Without a paint manager or progress painter the height is 0.
        height = painter ? painter->m_cyProgress : 0;
    }
    return CSize(m_nWidth, height);
}

CSize CXTPControlProgress::Measure(CDC*)
{
    return GetSize();
}

void CXTPControlProgress::Draw(CDC* dc)
{
    if (CXTPProgressPaintManager* painter = GetProgressPaintManager())
        painter->DrawProgress(dc, this);
}

void CXTPControlProgress::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPControl::CopyFrom(other, recursive);
    // A source of another class copies only the base control's properties.
    if (auto* progress = dynamic_cast<CXTPControlProgress*>(other)) {
        m_nMin = progress->m_nMin;
        m_nMax = progress->m_nMax;
        m_nPos = progress->m_nPos;
    }
}

CXTPControl* CXTPControlProgress::Clone(BOOL recursive)
{
    // Creating from the runtime class makes the clone the same class as this control, also for
    // derived classes.
    auto* clone = static_cast<CXTPControl*>(GetRuntimeClass()->CreateObject());
    if (clone)
        clone->CopyFrom(this, recursive);
    return clone;
}

void CXTPControlProgress::ExchangeProperties(CXTPPropExchange* px)
{
    CXTPControl::ExchangeProperties(px);
    // The exchange works on longs, so the ints go through locals and are narrowed back only when
    // loading.
    long minimum = m_nMin;
    long maximum = m_nMax;
    long position = m_nPos;
    ExchangeLongPropertyDefault(px, L"Min", minimum, kDefaultMin);
    ExchangeLongPropertyDefault(px, L"Max", maximum, kDefaultMax);
    ExchangeLongPropertyDefault(px, L"Pos", position, kDefaultPos);
    if (px && px->IsLoading()) {
        m_nMin = static_cast<int>(minimum);
        m_nMax = static_cast<int>(maximum);
        m_nPos = static_cast<int>(position);
    }
}

void CXTPControlProgress::OnClick(BOOL, CPoint point)
{
    // Outside customize mode a click does nothing.
    if (IsParentInCustomizeMode())
        CustomizeStartDrag(point);
}
