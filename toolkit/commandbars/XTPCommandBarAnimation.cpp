/*
 * Paints a command bar through a client-sized back buffer and fades changed rectangles from the
 * old picture to the new one. RedrawRect draws the bar's new pixels for a rectangle into a copy of
 * the back buffer. Without animation it stores that copy and shows it clipped to the rectangle.
 * With animation it keeps full-client old and new images in a fade record, draws the first step
 * and starts the timer. OnAnimationTimer advances every fade and stops the timer once none is
 * left, while OnPaint redraws, refreshes or just copies the back buffer depending on m_bFullRedraw
 * and whether a buffer exists.
 */
#include "toolkit/commandbars/XTPCommandBarAnimation.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>
#include <cstring>

namespace {

// A window's client DC for drawing outside WM_PAINT, given back on every way out.
class CAnimationWindowDC {
public:
    // GetDC may answer null; the destructor releases only a context it really got.
    explicit CAnimationWindowDC(HWND window) : m_hWnd(window), m_hDC(::GetDC(window)) {}
    CAnimationWindowDC(const CAnimationWindowDC&) = delete;
    CAnimationWindowDC& operator=(const CAnimationWindowDC&) = delete;
    ~CAnimationWindowDC()
    {
        if (m_hDC)
            ::ReleaseDC(m_hWnd, m_hDC);
    }
    HDC Get() const { return m_hDC; }

private:
    HWND m_hWnd;
    HDC m_hDC;
};

// Saves the clip region and restores it at the end of the scope.
class CAnimationClipScope {
public:
    // SaveDC answers 0 on failure, and then nothing is restored.
    explicit CAnimationClipScope(HDC dc) : m_hDC(dc), m_saved(::SaveDC(dc)) {}
    CAnimationClipScope(const CAnimationClipScope&) = delete;
    CAnimationClipScope& operator=(const CAnimationClipScope&) = delete;
    ~CAnimationClipScope()
    {
        if (m_saved)
            ::RestoreDC(m_hDC, m_saved);
    }

private:
    HDC m_hDC;
    int m_saved;
};

// A zero-sized client area gives a zero size, which makes CImage::Create refuse and sends callers
// down their invalidate paths.
CSize AnimationClientSize(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    return CSize(client.right - client.left, client.bottom - client.top);
}

// Copies the whole of source onto target, both sized as the client area.
void AnimationCopyImage(HDC target, HDC source, CSize size)
{
    ::BitBlt(target, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
}

} // namespace

// ---- images --------------------------------------------------------------------------------------------

CXTPCommandBarAnimation::CImage::~CImage()
{
    // The original bitmap is selected back first, so the DIB section is no longer selected into
    // any context when it is deleted.
    if (m_hDC) {
        ::SelectObject(m_hDC, m_hOldBitmap);
        ::DeleteDC(m_hDC);
    }
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
}

// On a failed step the handles already made stay in the members and the destructor frees them.
BOOL CXTPCommandBarAnimation::CImage::Create(HDC reference, CSize size)
{
    if (size.cx <= 0 || size.cy <= 0)
        return FALSE;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;   // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_hBitmap = ::CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_hDC = ::CreateCompatibleDC(reference);
    if (!m_hBitmap || !m_hDC || !bits)
        return FALSE;
    m_hOldBitmap = ::SelectObject(m_hDC, m_hBitmap);
    // The same layout as the window's context: a mirrored bar is drawn mirrored into every image,
    // and the whole-image copies between them and the window keep it as drawn.
    ::SetLayout(m_hDC, ::GetLayout(reference));
    m_pBits = static_cast<BYTE*>(bits);
    m_size = size;
    return TRUE;
}

// ---- switches ------------------------------------------------------------------------------------------

CXTPCommandBarAnimation::~CXTPCommandBarAnimation() = default;

// Either the bar's own switch or the paint manager's option turns fades on; with neither set,
// RedrawRect only invalidates.
BOOL CXTPCommandBarAnimation::IsAnimationEnabled() const
{
    if (m_bAnimationEnabled)
        return TRUE;
    CXTPPaintManager* paintManager = m_pBar->ResolvePaintManager();
    return paintManager && paintManager->m_bAnimateBarRedraws;
}

// The timer flag is cleared even without a window, so a later StartTimer sets the timer again.
void CXTPCommandBarAnimation::StopAnimations()
{
    m_fades.clear();
    if (m_pBar->GetSafeHwnd())
        m_pBar->KillTimer(XTP_TID_ANIMATION);
    m_bTimerRunning = FALSE;
}

void CXTPCommandBarAnimation::OnDestroy()
{
    DeleteBackBuffer();
    StopAnimations();
}

// Works byte by byte over every channel of the 32-bit pixels; alpha grows linearly with step, and
// since the sum is divided by 256, new 200 over old 0 at alpha 255 gives 199.
void CXTPCommandBarAnimation::BlendImages(const BYTE* newBits, const BYTE* oldBits, BYTE* out, size_t count,
                                          int step)
{
    const unsigned alpha = static_cast<unsigned>(step) * 255 / kFadeSteps;
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<BYTE>((newBits[i] * alpha + oldBits[i] * (255 - alpha)) / 256);
}

// ---- redraw --------------------------------------------------------------------------------------------

std::unique_ptr<CXTPCommandBarAnimation::CImage> CXTPCommandBarAnimation::DrawNewImage(HDC reference,
                                                                                      const CRect& rect)
{
    // Null when there is no back buffer or the image cannot be made; callers then invalidate
    // instead.
    auto image = std::make_unique<CImage>();
    if (!m_pBackBuffer || !image->Create(reference, m_pBackBuffer->GetSize()))
        return nullptr;
    // Outside the rectangle the new image keeps the back buffer's pixels, so that old and new
    // differ only where the bar really changed.
    AnimationCopyImage(image->GetDC(), m_pBackBuffer->GetDC(), image->GetSize());
    {
        CAnimationClipScope clip(image->GetDC());
        ::IntersectClipRect(image->GetDC(), rect.left, rect.top, rect.right, rect.bottom);
        CDC dc;
        dc.Attach(image->GetDC());
        m_pBar->DrawBar(&dc, rect);
        dc.Detach();
    }
    return image;
}

// A fade lying wholly inside rect is dropped, because the new drawing replaces all of it. With
// excludePartlyCovered, a fade that only overlaps keeps rect as an exclusion, so its later steps
// do not paint over pixels drawn now. IntersectRect leaves meet empty when the two do not meet.
void CXTPCommandBarAnimation::DropCoveredFades(const CRect& rect, BOOL excludePartlyCovered)
{
    for (auto it = m_fades.begin(); it != m_fades.end();) {
        CAnimateInfo& fade = **it;
        CRect meet;
        if (meet.IntersectRect(fade.rect, rect) && meet == fade.rect) {
            it = m_fades.erase(it);
            continue;
        }
        if (excludePartlyCovered && !meet.IsRectEmpty())
            fade.exclusions.push_back(rect);
        ++it;
    }
}

// Calling it again while the timer runs does nothing.
void CXTPCommandBarAnimation::StartTimer()
{
    if (m_bTimerRunning)
        return;
    m_pBar->SetTimer(XTP_TID_ANIMATION, kFadeIntervalMs, nullptr);
    m_bTimerRunning = TRUE;
}

// A null rectangle discards the back buffer, so the next paint rebuilds everything; a client size
// change discards it too.
void CXTPCommandBarAnimation::RedrawRect(LPCRECT rectIn, BOOL animate)
{
    const HWND window = m_pBar->GetSafeHwnd();
    if (!window)
        return;
    if (!rectIn)
        DeleteBackBuffer();
    const CSize client = AnimationClientSize(window);
    if (m_pBackBuffer && m_pBackBuffer->GetSize() != client)
        DeleteBackBuffer();
    if (!rectIn || !m_pBackBuffer || !IsAnimationEnabled()) {
        // Painting does the rest, from scratch.
        m_bFullRedraw = TRUE;
        ::InvalidateRect(window, rectIn, FALSE);
        return;
    }
    CRect rect;
    // Only the part inside the client area is drawn; a rectangle wholly outside does nothing.
    if (!rect.IntersectRect(rectIn, CRect(0, 0, client.cx, client.cy)))
        return;

    CAnimationWindowDC screen(window);
    std::unique_ptr<CImage> image = screen.Get() ? DrawNewImage(screen.Get(), rect) : nullptr;
    if (!image) {
        m_bFullRedraw = TRUE;
        ::InvalidateRect(window, &rect, FALSE);
        return;
    }

    if (animate) {
        auto fade = std::make_unique<CAnimateInfo>();
        fade->rect = rect;
        fade->step = 1;
        if (!fade->imageOld.Create(screen.Get(), client)) {
            m_bFullRedraw = TRUE;
            ::InvalidateRect(window, &rect, FALSE);
            return;
        }
        // The old image takes the back buffer before it changes; the back buffer then takes the
        // new image, so it already holds the final state while the fade runs.
        AnimationCopyImage(fade->imageOld.GetDC(), m_pBackBuffer->GetDC(), client);
        AnimationCopyImage(m_pBackBuffer->GetDC(), image->GetDC(), client);
        // Flush GDI before reading the pixels of the DIB sections directly.
        ::GdiFlush();
        // Identical pixels mean nothing visible changed: no fade is started and the screen is left
        // as it is.
        if (std::memcmp(fade->imageOld.GetBits(), image->GetBits(), image->GetByteCount()) == 0)
            return;
        if (!fade->imageNew.Create(screen.Get(), client))
            return;
        AnimationCopyImage(fade->imageNew.GetDC(), image->GetDC(), client);
        // Older fades wholly inside the rectangle are replaced by this one.
        DropCoveredFades(rect, FALSE);
        m_fades.push_back(std::move(fade));
        StartTimer();
        CAnimateInfo& added = *m_fades.back();
        // The first step is shown at once instead of waiting for the first tick.
        DrawStep(screen.Get(), added);
        return;
    }

    // Partly covered fades get this rectangle excluded, so their remaining steps leave the pixels
    // copied below untouched.
    DropCoveredFades(rect, TRUE);
    AnimationCopyImage(m_pBackBuffer->GetDC(), image->GetDC(), client);
    // Only the rectangle reaches the window, although the copy spans the whole client area.
    CAnimationClipScope clip(screen.Get());
    ::IntersectClipRect(screen.Get(), rect.left, rect.top, rect.right, rect.bottom);
    AnimationCopyImage(screen.Get(), m_pBackBuffer->GetDC(), client);
}

// ---- fades ---------------------------------------------------------------------------------------------

void CXTPCommandBarAnimation::DrawStep(HDC screen, CAnimateInfo& fade)
{
    // Each step is clipped to the fade's rectangle minus its exclusions.
    CAnimationClipScope clip(screen);
    ::IntersectClipRect(screen, fade.rect.left, fade.rect.top, fade.rect.right, fade.rect.bottom);
    for (const CRect& exclusion : fade.exclusions)
        ::ExcludeClipRect(screen, exclusion.left, exclusion.top, exclusion.right, exclusion.bottom);
    const CSize size = fade.imageNew.GetSize();
    // The last step shows the back buffer, which holds the final picture, instead of a blend.
    if (fade.step >= kFadeSteps) {
        if (m_pBackBuffer && m_pBackBuffer->GetSize() == size)
            AnimationCopyImage(screen, m_pBackBuffer->GetDC(), size);
    } else {
        CImage blended;
        if (blended.Create(screen, size)) {
            ::GdiFlush();
            BlendImages(fade.imageNew.GetBits(), fade.imageOld.GetBits(), blended.GetBits(),
                        blended.GetByteCount(), fade.step);
            AnimationCopyImage(screen, blended.GetDC(), size);
        }
    }
    // The step advances even when the blend image cannot be made, so that frame is skipped, not
    // repeated.
    ++fade.step;
}

// Steps start at 1, and drawing step kFadeSteps moves a fade to kFadeSteps + 1, which the removal
// below then drops.
void CXTPCommandBarAnimation::OnAnimationTimer()
{
    const HWND window = m_pBar->GetSafeHwnd();
    if (!window) {
        m_fades.clear();
        return;
    }
    {
        CAnimationWindowDC screen(window);
        for (auto& fade : m_fades) {
            // Without a context every fade is marked finished and removed in this tick.
            if (screen.Get())
                DrawStep(screen.Get(), *fade);
            else
                fade->step = kFadeSteps + 1;
        }
    }
    m_fades.erase(std::remove_if(m_fades.begin(), m_fades.end(),
                                 [](const std::unique_ptr<CAnimateInfo>& fade) { return fade->step > kFadeSteps; }),
                  m_fades.end());
    if (m_fades.empty())
        StopAnimations();
}

// ---- painting ------------------------------------------------------------------------------------------

void CXTPCommandBarAnimation::OnPaint(CPaintDC& paintDC)
{
    const HWND window = m_pBar->GetSafeHwnd();
    const CSize client = AnimationClientSize(window);
    CRect clip(paintDC.m_ps.rcPaint);
    // An empty paint rectangle is taken as the whole client area.
    if (clip.IsRectEmpty())
        clip.SetRect(0, 0, client.cx, client.cy);
    if (m_pBackBuffer && m_pBackBuffer->GetSize() != client)
        DeleteBackBuffer();

    // Neither buffered painting nor animation: the bar draws straight through a temporary buffer,
    // and any stored buffer and fades are dropped.
    if (!m_bBufferedPainting && !IsAnimationEnabled()) {
        DeleteBackBuffer();
        {
            CXTPBufferDC buffer(paintDC);
            m_pBar->DrawBar(&buffer, clip);
        }
        StopAnimations();
    } else if (m_bFullRedraw || !m_pBackBuffer) {
        if (!m_pBackBuffer) {
            auto buffer = std::make_unique<CImage>();
            if (buffer->Create(paintDC.GetSafeHdc(), client)) {
                m_pBackBuffer = std::move(buffer);
                // A new buffer starts blank, so the whole client area is drawn into it, not just
                // the paint rectangle.
                clip.SetRect(0, 0, client.cx, client.cy);
            }
        }
        if (m_pBackBuffer) {
            {
                CAnimationClipScope scope(m_pBackBuffer->GetDC());
                ::IntersectClipRect(m_pBackBuffer->GetDC(), clip.left, clip.top, clip.right, clip.bottom);
                CDC dc;
                dc.Attach(m_pBackBuffer->GetDC());
                m_pBar->DrawBar(&dc, clip);
                dc.Detach();
            }
            AnimationCopyImage(paintDC.GetSafeHdc(), m_pBackBuffer->GetDC(), client);
        } else {
            // No memory for a buffer: draw as an unbuffered bar would.
            CXTPBufferDC buffer(paintDC);
            m_pBar->DrawBar(&buffer, clip);
        }
        // Fades are stopped because their old and new images no longer match the rebuilt picture.
        StopAnimations();
    } else {
        // RedrawRect keeps the back buffer current, so a plain paint only copies it.
        AnimationCopyImage(paintDC.GetSafeHdc(), m_pBackBuffer->GetDC(), client);
    }
    // The next paint only copies, unless RedrawRect sets the flag again.
    m_bFullRedraw = FALSE;
}
