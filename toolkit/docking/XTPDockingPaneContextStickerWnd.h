#pragma once
// The docking stickers: small shaped windows a drag shows over the container under the pointer
// (a cross with an arrow per side it may dock at and a centre for attaching as tabs) and near
// the four edges of the frame's docking area (one arrow each). The images come from the PNG
// resources 9451-9455; pure green is transparent, and a window's region is made of the runs of
// non-black pixels of its parts drawn on black.
#include "framework/window/Wnd.h"
#include "toolkit/docking/XTPDockingPaneBase.h"
#include <functional>
#include <map>
#include <vector>

// Parts of a sticker (bits of its code). Without xtpStickerCross the window is a frame-edge
// sticker showing one arrow.
enum XTPDockingPaneStickerPart {
    xtpStickerNone = 0,
    xtpStickerLeft = 0x1,
    xtpStickerRight = 0x2,
    xtpStickerTop = 0x4,
    xtpStickerBottom = 0x8,
    xtpStickerCenter = 0x10,
    xtpStickerCross = 0x20,
};

class CXTPDockingPaneContextStickers;

class CXTPDockingPaneContextStickerWnd : public CWnd {
public:
    explicit CXTPDockingPaneContextStickerWnd(CXTPDockingPaneContextStickers* context);

    // Draws every part of the code at its place in the window's client coordinates, the
    // highlighted part in its highlighted form. A part whose image does not load is left out.
    void DrawSticker(CDC* dc);
    // The part under the screen point (one bit of xtpStickerLeft..xtpStickerCenter) or 0, judged
    // on the normal shapes whatever the colour scheme.
    int HitTest(CPoint screenPoint);

    int GetCode() const { return m_typeSticker; }
    int GetHighlighted() const { return m_selectedSticker; }
    // Changes the highlighted part and repaints when it changed.
    void SetHighlighted(int part);

    int m_typeSticker = 0;        // bits of XTPDockingPaneStickerPart
    int m_selectedSticker = 0;    // highlighted part, 0 for none

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

    CXTPDockingPaneContextStickers* m_pContext;    // not owned
};

// The stickers of one drag: the windows, the regions cached per code, the style and the
// colour scheme. The drag context owns one and forwards to it.
class CXTPDockingPaneContextStickers {
public:
    struct Options {
        int style = 1;               // 1 flat (PNG 9455), 0 classic (PNGs 9451-9454)
        int colorScheme = -1;        // 2 olive, 3 silver, other blue; -1 asks the colour manager
        HWND ownerFrame = nullptr;   // the manager's site frame, owner of the popups
    };

    // What UpdateStickers needs to know of one move.
    struct Update {
        const CRect* stickerRect = nullptr;          // screen rectangle of the target; null: none
        CXTPDockingPaneBase* target = nullptr;       // container under the pointer (may be null)
        BOOL targetIsClient = FALSE;                 // the target is the client container
        CXTPDockingPaneBase* topContainer = nullptr; // the layout's top container
        CRect topRect;                               // its screen rectangle
        // What the drag answers: may the object dock at the target's side, be attached to it.
        // Either missing: no arrows and no centre.
        std::function<BOOL(CXTPDockingPaneBase* target, XTPDockingPaneDirection direction)> canDock;
        std::function<BOOL(CXTPDockingPaneBase* target)> canAttach;
        // True once the site's answers ended the drag: the owner asked may close the frame,
        // which takes the site and these stickers with it, or take the dragged object away.
        // Null: the site never ends.
        std::function<bool()> siteGone;
    };

    CXTPDockingPaneContextStickers() = default;
    explicit CXTPDockingPaneContextStickers(const Options& options) : m_options(options) {}
    CXTPDockingPaneContextStickers(const CXTPDockingPaneContextStickers&) = delete;
    CXTPDockingPaneContextStickers& operator=(const CXTPDockingPaneContextStickers&) = delete;
    ~CXTPDockingPaneContextStickers();

    void SetOptions(const Options& options) { m_options = options; }
    const Options& GetOptions() const { return m_options; }
    int GetStyle() const { return m_options.style; }
    // 2 olive, 3 silver, anything else blue.
    int GetColorScheme() const;

    // Width and height of a sticker of the code: a single arrow without the cross bit gives the
    // frame-edge size, anything else the cross size.
    static CSize StickerSize(int code, int style);

    // A shown sticker window over the rectangle, shaped as its drawing (empty when none of its
    // images loaded), or null for code 0, a cross without parts, or when no bitmap could be made
    // to draw it in.
    CXTPDockingPaneContextStickerWnd* CreateSticker(const CRect& rect, int code);
    void DestroyStickers();
    // Forgets the cached regions (the end of a drag).
    void EmptyRegionCache();
    // Called on every move with stickers on: shows the cross over the target and the frame-edge
    // arrows, and keeps the windows as they are while the target stays the same. FALSE when an
    // answer of the site ended the drag: then nothing of this object was touched after it.
    [[nodiscard]] BOOL UpdateStickers(const Update& update);

    // The first window whose HitTest answers a part, with that part; null and 0 otherwise.
    CXTPDockingPaneContextStickerWnd* HitTest(CPoint screenPoint, int* part);
    // Highlights the part in the window and clears every other window's highlight.
    void Highlight(CXTPDockingPaneContextStickerWnd* window, int part);

    int GetStickerCount() const { return static_cast<int>(m_stickers.size()); }
    CXTPDockingPaneContextStickerWnd* GetSticker(int index) const { return m_stickers[index]; }
    CXTPDockingPaneBase* GetStickersShownFor() const { return m_pShownFor; }

private:
    friend class CXTPDockingPaneContextStickerWnd;
    // Top-down 0x00RRGGBB pixels of a PNG; empty when it did not load.
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<DWORD> bits;
    };
    const Pixels& GetImage(UINT id);
    HRGN GetRegion(int code, CSize size);    // owned by the cache

    Options m_options;
    std::vector<CXTPDockingPaneContextStickerWnd*> m_stickers;    // owned
    std::map<int, HRGN> m_regions;                                // owned
    std::map<UINT, Pixels> m_images;
    CXTPDockingPaneBase* m_pShownFor = nullptr;                   // not owned
};
