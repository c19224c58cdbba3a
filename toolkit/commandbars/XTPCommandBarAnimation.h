#pragma once
// CXTPCommandBarAnimation: the painting of one command bar. It keeps a back buffer of the bar's
// client area so that a bar can be repainted without flicker, and it fades changed parts of a bar
// in: a redraw of a rectangle with animation draws the new picture, and six timer ticks of 50 ms
// blend it over the old one.
//
// Without the bar's animation switch (or the paint manager's "animate bar redraws") and without
// buffered painting, a bar paints exactly as a plain double-buffered window would: the back buffer
// only exists while one of the two is on.
//
// Everything runs on the bar's user-interface thread; the fade timer is a timer of the bar window.

#include "framework/Rect.h"
#include "framework/window/Dc.h"

#include <memory>
#include <vector>

class CXTPCommandBar;

class CXTPCommandBarAnimation {
public:
    // The images of a fade: 32-bit top-down DIB sections of the bar's client size.
    class CImage {
    public:
        CImage() = default;
        CImage(const CImage&) = delete;
        CImage& operator=(const CImage&) = delete;
        ~CImage();
        // A new image of the size in a memory context with the layout of the reference context.
        [[nodiscard]] BOOL Create(HDC reference, CSize size);
        HDC GetDC() const { return m_hDC; }
        BYTE* GetBits() const { return m_pBits; }
        size_t GetByteCount() const { return static_cast<size_t>(m_size.cx) * m_size.cy * 4; }
        CSize GetSize() const { return m_size; }

    private:
        HDC m_hDC = nullptr;
        HBITMAP m_hBitmap = nullptr;
        HGDIOBJ m_hOldBitmap = nullptr;
        BYTE* m_pBits = nullptr;   // owned by the bitmap
        CSize m_size;
    };

    // One running fade.
    class CAnimateInfo {
    public:
        CImage imageNew;
        CImage imageOld;
        CRect rect;
        int step = 1;                     // 1..6
        std::vector<CRect> exclusions;    // parts drawn meanwhile, not touched by later steps
    };

    static constexpr int kFadeSteps = 6;
    static constexpr UINT kFadeIntervalMs = 50;

    explicit CXTPCommandBarAnimation(CXTPCommandBar* bar) : m_pBar(bar) {}
    CXTPCommandBarAnimation(const CXTPCommandBarAnimation&) = delete;
    CXTPCommandBarAnimation& operator=(const CXTPCommandBarAnimation&) = delete;
    ~CXTPCommandBarAnimation();

    // Redraws the rectangle (null: the whole bar), faded in when animate is set.
    void RedrawRect(LPCRECT rect, BOOL animate);
    // The bar's WM_PAINT.
    void OnPaint(CPaintDC& dc);
    // One tick of timer 707907.
    void OnAnimationTimer();
    void StopAnimations();
    // The bar's WM_DESTROY.
    void OnDestroy();

    BOOL IsAnimationEnabled() const;
    void SetAnimationEnabled(BOOL enable) { m_bAnimationEnabled = enable; }
    BOOL GetAnimationEnabled() const { return m_bAnimationEnabled; }
    void SetBufferedPainting(BOOL on) { m_bBufferedPainting = on; }
    BOOL GetBufferedPainting() const { return m_bBufferedPainting; }

    BOOL HasBackBuffer() const { return m_pBackBuffer != nullptr; }
    int GetFadeCount() const { return static_cast<int>(m_fades.size()); }

    // out[i] = (new[i] * a + old[i] * (255 - a)) / 256 with a = step * 255 / 6.
    static void BlendImages(const BYTE* newBits, const BYTE* oldBits, BYTE* out, size_t count, int step);

private:
    void DeleteBackBuffer() { m_pBackBuffer.reset(); }
    // The bar drawn over a copy of the back buffer, clipped to the rectangle. Null on failure.
    std::unique_ptr<CImage> DrawNewImage(HDC reference, const CRect& rect);
    void DrawStep(HDC screen, CAnimateInfo& fade);
    void DropCoveredFades(const CRect& rect, BOOL excludePartlyCovered);
    void StartTimer();

    CXTPCommandBar* m_pBar;                  // not owned: the owner
    BOOL m_bFullRedraw = FALSE;
    BOOL m_bTimerRunning = FALSE;
    BOOL m_bAnimationEnabled = FALSE;
    BOOL m_bBufferedPainting = FALSE;
    std::unique_ptr<CImage> m_pBackBuffer;
    std::vector<std::unique_ptr<CAnimateInfo>> m_fades;
};
