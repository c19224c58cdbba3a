// The paint manager's drawing of what surrounds the command bars: the status bar, dock bars,
// message bars, the MDI workspace and keyboard tips, and the animations with which popups open.
//
// The animations run on the user-interface thread and block it for about the animation time; they
// sleep between frames, so a bad step count or time must never reach the division or the Sleep
// (a negative time converted to a DWORD sleeps for about 49 days).

#include "toolkit/themes/XTPPaintManager.h"

#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPKeyboardTip.h"
#include "toolkit/commandbars/XTPMessageBar.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPStatusBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPMarkupServices.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Visual-style parts of the "STATUS" class: the size grip, and its width at the right edge.
constexpr int kStatusGripperPart = 3;
constexpr int kStatusGripperWidth = 18;
// The background, a pane's border, and the border of the last pane (which holds the grip).
constexpr int kStatusBarBackgroundPart = 0;
constexpr int kStatusPaneBorderPart = 1;
constexpr int kStatusGripperPanePart = 2;
// Every switch of a switch pane is this wide.
constexpr int kStatusSwitchWidth = 18;
// The message bar's close button (SC_CLOSE) draws a cross of its own.
constexpr UINT kMessageBarCloseCommand = 0xF060;

// The popup animation types the popup bar chooses; others (none, random already resolved) do nothing.
constexpr int kAnimateUnfold = 2;
constexpr int kAnimateSlide = 3;
constexpr int kAnimateFade = 4;

// A 32-bit DIB section owned by image, with its pixels; null pixels when it cannot be made.
BYTE* MakeDib(CBitmap& image, HDC dc, int width, int height)
{
    void* bits = nullptr;
    if (!image.Attach(CreateAlphaDibSection(dc, width, height, &bits)))
        return nullptr;
    return static_cast<BYTE*>(bits);
}

// Whether a 32-bit image of this size stays below what a DIB section can address; a byte count
// computed past INT_MAX must not reach CreateDIBSection at all.
bool FitsDibSection(int width, int height)
{
    return width > 0 && height > 0 && static_cast<int64_t>(width) * height * 4 <= INT_MAX;
}

// A 32-bit image of a rectangle's size, selected into a memory context of its own.
struct ScratchImage {
    CBitmap image;
    CDC memory;    // declared after the image: deleted first, it lets go of the image
    BYTE* bits = nullptr;
    size_t pixels = 0;

    bool Make(CDC* dc, int width, int height)
    {
        if (!FitsDibSection(width, height))
            return false;
        bits = MakeDib(image, dc->GetSafeHdc(), width, height);
        if (!bits || !memory.CreateCompatibleDC(dc))
            return false;
        memory.SelectObject(&image);
        pixels = static_cast<size_t>(width) * height;
        return true;
    }
    size_t PixelCount() const { return pixels; }
};

void SleepFor(int milliseconds)
{
    if (milliseconds > 0)
        ::Sleep(static_cast<DWORD>(milliseconds));
}

}    // namespace

// ---- the status bar ------------------------------------------------------------------------------

void CXTPPaintManager::FillStatusBarBackground(CDC* dc, CWnd* statusBar)
{
    CRect client(0, 0, 0, 0);
    InitClientRectOfWnd(client, statusBar);
    if (m_bUseStatusBarTheme && m_themeStatus->GetThemeHandle()) {
        m_themeStatus->DrawThemeBackground(dc->GetSafeHdc(), kStatusBarBackgroundPart, 0, &client, nullptr);
        return;
    }
    XTPFillSkinColor(dc, &client, GetColor(COLOR_BTNFACE));
}

void CXTPPaintManager::DrawStatusPaneBorder(CDC* dc, CRect rect, CXTPStatusBarPane* pane, BOOL lastPane)
{
    if (m_bUseStatusBarTheme && m_themeStatus->GetThemeHandle()) {
        m_themeStatus->DrawThemeBackground(dc->GetSafeHdc(), lastPane ? kStatusGripperPanePart : kStatusPaneBorderPart, 0,
                                           &rect, nullptr);
        return;
    }
    // A button pane draws its own face instead of a sunken frame.
    if (!pane->IsButton())
        Draw3dRect(dc, rect, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
}

void CXTPPaintManager::DrawStatusPaneDivider(CDC* dc, CRect rect, CXTPStatusBarPane*)
{
    Draw3dRect(dc, CRect(rect.left - 2, rect.top, rect.left, rect.bottom), COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
}

void CXTPPaintManager::DrawStatusBarSizeGrip(CDC* dc, CRect clientRect)
{
    if (m_bUseStatusBarTheme && m_themeStatus->GetThemeHandle()) {
        const CRect grip(clientRect.right - kStatusGripperWidth, clientRect.top, clientRect.right, clientRect.bottom);
        m_themeStatus->DrawThemeBackground(dc->GetSafeHdc(), kStatusGripperPart, 0, &grip, nullptr);
        return;
    }
    // Three diagonal ridges, each two shadow lines above one highlight line; a pen line leaves out
    // its end point, so each ridge ends on the edge's last pixel.
    const int w = clientRect.right;
    const int h = clientRect.bottom;
    for (int i = 0; i <= 8; i += 4) {
        DrawLine(dc, w - i - 3, h - 2, w - 1, h - i - 4, COLOR_BTNSHADOW);
        DrawLine(dc, w - i - 4, h - 2, w - 1, h - i - 5, COLOR_BTNSHADOW);
        DrawLine(dc, w - i - 5, h - 2, w - 1, h - i - 6, COLOR_BTNHIGHLIGHT);
    }
}

void CXTPPaintManager::DrawStatusBarButtonFace(CDC* dc, CRect rect, CXTPStatusBarPane* pane)
{
    const BOOL hot = pane->IsHot();
    if (hot || pane->IsPressed() || pane->IsChecked())
        DrawRectangle(dc, rect, hot, pane->IsPressed(), TRUE, pane->IsChecked(), FALSE, 1, 1);
}

int CXTPPaintManager::DrawStatusBarSwitchPane(CDC* dc, CRect rect, CXTPStatusBarPane* pane)
{
    auto* switches = dynamic_cast<CXTPStatusBarSwitchPane*>(pane);
    if (!switches)
        return 0;
    const int count = switches->GetStatusSwitchCount();
    if (!dc) {
        // Measuring: every switch gets the same width.
        for (int i = 0; i < count; ++i)
            switches->GetStatusSwitchAt(i)->nWidth = kStatusSwitchWidth;
        return count * kStatusSwitchWidth;
    }
    CXTPStatusBar* bar = pane->GetStatusBar();
    CXTPImageManager* images = bar ? bar->GetImageManager() : nullptr;
    int x = rect.left;
    for (int i = 0; i < count; ++i) {
        const CXTPStatusBarSwitchPane::SWITCH* item = switches->GetStatusSwitchAt(i);
        const CRect slot(x, rect.top, x + item->nWidth, rect.bottom);
        x = slot.right;
        const BOOL enabled = pane->IsEnabled() && item->bEnabled;
        DrawRectangle(dc, slot, item->bHot, item->bPressed, enabled, item->bChecked, FALSE, 1, 0);
        DrawStatusSwitchIcon(dc, slot, images, item->nID, enabled, item->bChecked);
    }
    return 0;
}

void CXTPPaintManager::DrawStatusSwitchIcon(CDC* dc, const CRect& slot, CXTPImageManager* icons, UINT id,
                                            BOOL enabled, BOOL checked)
{
    CXTPImageManagerIcon* icon = icons ? icons->LookupIcon(id, 0) : nullptr;
    if (!icon)
        return;
    CXTPIconImage& image = !enabled ? icon->GetDisabledImage()
                                    : (checked ? icon->GetCheckedImage() : icon->GetNormalImage());
    const int left = slot.left + (slot.Width() - icon->GetWidth()) / 2;
    const int top = slot.top + (slot.Height() - icon->GetHeight()) / 2;
    icon->Draw(dc->GetSafeHdc(), left, top, image, icon->GetWidth(), icon->GetHeight());
}

void CXTPPaintManager::DrawStatusBarPane(CDC* dc, CRect rect, CXTPStatusBarPane* pane)
{
    CXTPStatusBar* bar = pane->GetStatusBar();
    if (pane->GetBackgroundColor() != static_cast<COLORREF>(-1)) {
        CRect fill = rect;
        if (pane->HasBorders())
            fill.DeflateRect(1, 1);
        XTPFillSkinColor(dc, &fill, pane->GetBackgroundColor());
    }
    if (pane->IsButton())
        DrawStatusBarButtonFace(dc, rect, pane);

    CFont* font = pane->GetFont();
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    const CRect padding = pane->GetPadding();
    rect.DeflateRect(padding.left, padding.top, padding.right, padding.bottom);

    const BOOL enabled = pane->IsEnabled();
    COLORREF textColor = m_clrStatusTextColor;
    if (pane->IsButton() && (pane->IsHot() || pane->IsPressed()))
        textColor = GetRectangleTextColor(pane->IsHot(), pane->IsPressed(), enabled, FALSE, FALSE, 1, 1);
    if (!enabled)
        textColor = pane->GetTextGrayColor() != static_cast<COLORREF>(-1) ? pane->GetTextGrayColor() : m_clrGrayTextColor;
    else if (pane->GetTextColor() != static_cast<COLORREF>(-1))
        textColor = pane->GetTextColor();
    CXTPMarkupUIElement* markup = pane->GetMarkupUIElement();
    if (bar)
        XTPMarkup::SetDefaults(bar->GetMarkupContext(), font ? static_cast<HFONT>(font->GetSafeHandle()) : nullptr,
                               textColor);

    const CString& text = pane->GetText();
    CXTPImageManagerIcon* icon = pane->GetImage();
    int contentWidth = markup ? XTPMarkup::Measure(markup, INT_MAX, INT_MAX).cx : dc->GetTextExtent(text).cx;
    if (icon)
        contentWidth += icon->GetWidth() + (text.IsEmpty() ? 0 : 2);
    if (contentWidth < rect.Width()) {
        if (pane->GetTextAlignment() == 2)
            rect.left = rect.right - contentWidth;
        else if (pane->GetTextAlignment() == 1)
            rect.left += (rect.Width() - contentWidth) / 2;
    }

    if (icon && icon->GetWidth() <= rect.Width()) {
        CXTPIconImage& image = enabled ? icon->GetNormalImage() : icon->GetDisabledImage();
        const int top = rect.top + (rect.Height() - icon->GetHeight()) / 2;
        icon->Draw(dc->GetSafeHdc(), rect.left, top, image, icon->GetWidth(), icon->GetHeight());
        rect.left += icon->GetWidth() + 2;
    }

    if (enabled || !bar || bar->GetDrawDisabledText()) {
        if (markup) {
            XTPMarkup::Measure(markup, rect.Width(), rect.Height());
            XTPMarkup::Render(markup, dc->GetSafeHdc(), &rect);
        } else {
            dc->SetBkMode(TRANSPARENT);
            XTPSetSkinTextColor(dc, textColor);
            dc->DrawText(text, &rect, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
        }
    }
    if (oldFont)
        dc->SelectObject(oldFont);
}

// ---- dock bars, message bars, workspace, keyboard tips -------------------------------------------

void CXTPPaintManager::FillDockBarBackground(CDC* dc, CXTPDockBar* dockBar)
{
    CRect client(0, 0, 0, 0);
    InitClientRectOfWnd(client, dockBar);
    XTPFillSkinColor(dc, &client, GetColor(COLOR_BTNFACE));
}

void CXTPPaintManager::FillMessageBarBackground(CDC* dc, CXTPMessageBar* messageBar)
{
    if (!dc || !messageBar)
        return;
    XTPFillSkinColor(dc, messageBar->GetClientRect(), GetColor(COLOR_BTNFACE));
    CRect message = messageBar->GetMessageRect();
    if (message.IsRectEmpty())
        return;
    Draw3dRect(dc, message, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    message.DeflateRect(1, 1);
    if (!message.IsRectEmpty())
        XTPFillSkinColor(dc, &message, GetColor(COLOR_INFOBK));
}

void CXTPPaintManager::DrawMessageBarButton(CDC* dc, CXTPMessageBarButton* button)
{
    if (!dc || !button)
        return;
    const CRect rect = button->m_rcButton;
    const bool closeButton = button->m_nID == kMessageBarCloseCommand;
    if (button->m_bPressed) {
        XTPFillSkinColor(dc, &rect, GetColor(COLOR_BTNFACE));
        DrawRectangle(dc, rect, button->m_bHot, TRUE, TRUE, FALSE, FALSE, xtpBarTypeNormal, xtpBarTop);
    } else if (button->m_bHot) {
        XTPFillSkinColor(dc, &rect, GetColor(COLOR_BTNFACE));
        DrawRectangle(dc, rect, TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypeNormal, xtpBarTop);
    } else if (!closeButton) {
        // A resting close button shows only its cross, so the bar reads as one surface.
        FillRectAndFrame(dc, rect, COLOR_BTNSHADOW, COLOR_BTNFACE);
    }
    if (!closeButton)
        return;
    // The cross: two strokes of two pixels each, drawn as four one-pixel lines in the context's
    // own pen (the host picks the glyph colour by selecting a pen).
    const CPoint m = rect.CenterPoint();
    const POINT strokes[4][2] = {
        {{m.x - 4, m.y - 3}, {m.x + 3, m.y + 4}},
        {{m.x - 3, m.y - 3}, {m.x + 4, m.y + 4}},
        {{m.x - 4, m.y + 3}, {m.x + 3, m.y - 4}},
        {{m.x - 3, m.y + 3}, {m.x + 4, m.y - 4}},
    };
    for (const auto& stroke : strokes) {
        dc->MoveTo(stroke[0]);
        dc->LineTo(stroke[1]);
    }
}

void CXTPPaintManager::FillWorkspace(CDC* dc, CRect rect)
{
    XTPFillSkinColor(dc, &rect, GetColor(COLOR_APPWORKSPACE));
}

void CXTPPaintManager::DrawKeyboardTip(CDC* dc, CXTPCommandBarKeyboardTip* tip, BOOL flag)
{
    // A non-zero flag is the call made while the tip window is set up (a theme may shape the
    // window there); the base theme draws only on paint.
    if (flag || !dc || !tip || !tip->GetSafeHwnd())
        return;
    CRect client;
    tip->GetClientRect(&client);
    CFont* oldFont = dc->SelectObject(&m_fontStatus);
    XTPFillSkinColor(dc, &client, GetColor(24));
    XTPFrameSkinColor(dc, &client, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
    dc->SetBkMode(TRANSPARENT);
    XTPSetSkinTextColor(dc, GetColor(tip->m_bEnabled ? 23 : 17));
    dc->DrawText(tip->m_strTip, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(oldFont);
}

// ---- animations ----------------------------------------------------------------------------------

void CXTPPaintManager::AnimatePopupBar(CDC* destination, CDC* source, CRect rect, int animationType)
{
    const int steps = m_nAnimationSteps;
    const int time = m_nAnimationTime;
    // A negative time would make each wait about 49 days; an empty popup still takes its frames.
    if (steps <= 0 || time < 0)
        return;
    const int width = rect.Width();
    const int height = rect.Height();
    const int frameTime = time / steps;
    HDC dest = destination->GetSafeHdc();
    HDC src = source->GetSafeHdc();
    // A copy: what the observer does cannot take the function it runs away from under it.
    const AnimationFrameObserver observer = m_animationFrameObserver;
    auto FrameShown = [&observer](int step) {
        if (observer)
            observer(step);
    };

    switch (animationType) {
    case kAnimateUnfold:
        for (int k = 1; k <= steps; ++k) {
            const int cx = k * width / steps;
            const int cy = k * height / steps;
            ::BitBlt(dest, rect.left, rect.top, cx, cy, src, width - cx, height - cy, SRCCOPY);
            FrameShown(k);
            SleepFor(frameTime);
        }
        break;
    case kAnimateSlide:
        for (int k = 1; k <= steps; ++k) {
            const int cy = k * height / steps;
            ::BitBlt(dest, rect.left, rect.top, width, cy, src, 0, height - cy, SRCCOPY);
            FrameShown(k);
            SleepFor(frameTime);
        }
        break;
    case kAnimateFade: {
        if (steps < 2 || !FitsDibSection(width, height))
            return;
        CBitmap newImage;
        CBitmap oldImage;
        CBitmap work;
        const BYTE* fresh = MakeDib(newImage, dest, width, height);
        const BYTE* old = MakeDib(oldImage, dest, width, height);
        BYTE* out = MakeDib(work, dest, width, height);
        // Declared after the images: deleted first, it lets go of the one selected into it.
        CDC memory;
        if (!fresh || !old || !out || !memory.CreateCompatibleDC(destination))
            return;    // the popup simply paints without fading in

        memory.SelectObject(&newImage);
        ::BitBlt(memory, 0, 0, width, height, src, 0, 0, SRCCOPY);
        memory.SelectObject(&oldImage);
        ::BitBlt(memory, 0, 0, width, height, dest, 0, 0, SRCCOPY);
        memory.SelectObject(&work);
        ::GdiFlush();

        const size_t pixels = static_cast<size_t>(width) * height;
        for (int k = 1; k < steps; ++k) {
            const DWORD frameStart = ::GetTickCount();
            const int a = 255 * k / steps;
            for (size_t i = 0; i < pixels; ++i) {
                // Blue, green and red; the fourth byte is left as it is.
                for (size_t c = 0; c < 3; ++c) {
                    const size_t at = i * 4 + c;
                    out[at] = static_cast<BYTE>((fresh[at] * a + old[at] * (255 - a)) >> 8);
                }
            }
            ::BitBlt(dest, rect.left, rect.top, width, height, memory, 0, 0, SRCCOPY);
            FrameShown(k);
            // Slow frames use up their own wait, so the whole fade keeps to the time.
            const DWORD spent = ::GetTickCount() - frameStart;
            if (spent < static_cast<DWORD>(frameTime))
                SleepFor(frameTime - static_cast<int>(spent));
        }
        // The popup's own painting shows the finished image after the last blend.
        break;
    }
    default:
        break;
    }
}

int CXTPPaintManager::AnimateExpanding(CXTPPopupBar* popupBar, CDC* destination, CDC* source, BOOL down)
{
    const int steps = m_nAnimationSteps;
    const int time = m_nAnimationTime;
    if (steps <= 0 || time < 0 || !popupBar || !destination || !source)
        return 0;
    // A bar without a window or without an area still takes its steps, copying nothing.
    CRect client(0, 0, 0, 0);
    if (popupBar->GetSafeHwnd())
        popupBar->GetClientRect(&client);
    const int width = client.Width();

    // The runs of the final layout: consecutive visible controls with the same rarely-used flag,
    // as vertical spans of the source, in the order the menu unrolls (down: from the top).
    struct Run {
        int top, bottom;
        BOOL grows;
    };
    std::vector<Run> runs;
    const int count = popupBar->GetControlCount();
    for (int n = 0; n < count; ++n) {
        CXTPControl* control = popupBar->GetControl(down ? n : count - 1 - n);
        if (!control->IsVisible() || control->GetParent() != popupBar)
            continue;
        const CRect rect = control->GetRect();
        const BOOL grows = control->IsRarelyUsed();
        if (!runs.empty() && runs.back().grows == grows) {
            runs.back().top = std::min(runs.back().top, static_cast<int>(rect.top));
            runs.back().bottom = std::max(runs.back().bottom, static_cast<int>(rect.bottom));
        } else {
            runs.push_back(Run{static_cast<int>(rect.top), static_cast<int>(rect.bottom), grows});
        }
    }
    // Each run reaches to the next one, so the borders and gaps between controls travel along; the
    // rest of the bar is a last run of its own.
    if (down) {
        int edge = client.top;
        for (Run& run : runs) {
            run.top = edge;
            edge = std::max(edge, run.bottom);
        }
        runs.push_back(Run{edge, static_cast<int>(client.bottom), FALSE});
    } else {
        int edge = client.bottom;
        for (Run& run : runs) {
            run.bottom = edge;
            edge = std::min(edge, run.top);
        }
        runs.push_back(Run{static_cast<int>(client.top), edge, FALSE});
    }

    HDC dest = destination->GetSafeHdc();
    HDC src = source->GetSafeHdc();
    const int frameTime = time / steps;
    for (int k = 1; k <= steps; ++k) {
        int at = down ? client.top : client.bottom;
        for (const Run& run : runs) {
            const int height = run.bottom - run.top;
            if (height <= 0)
                continue;
            const int shown = run.grows ? height * k / steps : height;
            if (shown <= 0)
                continue;
            const int y = down ? at : at - shown;
            ::StretchBlt(dest, client.left, y, width, shown, src, client.left, run.top, width, height, SRCCOPY);
            at = down ? at + shown : at - shown;
        }
        SleepFor(frameTime);
    }
    return steps;
}

// ---- opaque fills for glass ----------------------------------------------------------------------

void CXTPPaintManager::FillRectOpaque(CDC* dc, CRect rect, COLORREF color)
{
    ScratchImage scratch;
    if (!scratch.Make(dc, rect.Width(), rect.Height()))
        return;
    const COLORREF rgb = GetColor(color);
    const DWORD pixel = 0xFF000000u | (static_cast<DWORD>(GetRValue(rgb)) << 16) |
                        (static_cast<DWORD>(GetGValue(rgb)) << 8) | GetBValue(rgb);
    auto* bits = reinterpret_cast<DWORD*>(scratch.bits);
    for (size_t i = 0; i < scratch.PixelCount(); ++i)
        bits[i] = pixel;
    ::BitBlt(dc->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), scratch.memory, 0, 0, SRCCOPY);
}

void CXTPPaintManager::MakeRectOpaque(CDC* dc, CRect rect)
{
    ScratchImage scratch;
    if (!scratch.Make(dc, rect.Width(), rect.Height()))
        return;
    ::BitBlt(scratch.memory, 0, 0, rect.Width(), rect.Height(), dc->GetSafeHdc(), rect.left, rect.top, SRCCOPY);
    ::GdiFlush();
    for (size_t i = 0; i < scratch.PixelCount(); ++i)
        scratch.bits[i * 4 + 3] = 0xFF;
    ::BitBlt(dc->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), scratch.memory, 0, 0, SRCCOPY);
}
