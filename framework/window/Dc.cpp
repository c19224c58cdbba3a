/*
 * Wraps GDI device contexts: each CDC holds a handle in m_hDC, used for output and setters, and
 * one in m_hAttribDC, used for queries and getters; every path here sets both to the same handle.
 * The DcMap handle map ties handles to objects. Attach and Detach add and remove a permanent
 * entry, FromHandle can hand out temporary wrappers built by DcTraits, and DeleteTempMap drops
 * those. CPaintDC, CClientDC and CWindowDC get their context in the constructor and throw a
 * resource exception on failure. Their destructors Detach before handing the context back, so
 * ~CDC's DeleteDC finds no handle and deletes nothing.
 */
#include "framework/window/Dc.h"

#include "framework/Exception.h"
#include "framework/window/DrawingHandleMap.h"
#include "framework/window/Wnd.h"

namespace {

// Tells DcMap how to make and drop CDC wrappers for handles that no CDC has attached.
struct DcTraits {
    using Object = CDC;
    using Handle = HDC;
    static CDC* MakeTemporary(HDC handle)
    {
        // Both handles get the borrowed context, so getters and setters on the wrapper reach the
        // same device.
        CDC* dc = new CDC;
        dc->m_hDC = dc->m_hAttribDC = handle;
        return dc;
    }
    // Clearing the handles means that if the wrapper is then destroyed, ~CDC's DeleteDC sees no
    // handle and leaves the borrowed context alone.
    static void Forget(CDC* dc) { dc->m_hDC = dc->m_hAttribDC = nullptr; }
    // Places no condition on which CDC may stand for which HDC.
    static bool Fits(CDC*, HDC) { return true; }
};
using DcMap = DrawingHandleMap<DcTraits>;

} // namespace

// ---- CDC ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDC, CObject)

CDC::~CDC()
{
    DeleteDC();
}

// Answers through DcMap: either the object that Attach registered for the handle, or a wrapper
// built by DcTraits::MakeTemporary.
CDC* PASCAL CDC::FromHandle(HDC handle)
{
    return DcMap::FromHandle(handle);
}

void PASCAL CDC::DeleteTempMap()
{
    DcMap::DeleteTemps();
}

BOOL CDC::Attach(HDC handle)
{
    // Refuses a null handle and refuses an object that already holds one, so a CDC is tied to at
    // most one context and the map never sees a second entry for it.
    if (!handle || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = handle;
    DcMap::SetPermanent(handle, this);
    return TRUE;
}

HDC CDC::Detach()
{
    // The caller takes over the returned handle, which is null when nothing was attached; the map
    // entry is removed before the fields are cleared.
    HDC handle = m_hDC;
    if (handle)
        DcMap::RemovePermanent(handle, this);
    m_hDC = m_hAttribDC = nullptr;
    return handle;
}

BOOL CDC::CreateDC(const wchar_t* driver, const wchar_t* device, const wchar_t* output, const DEVMODEW* initData)
{
    // A failed creation gives a null handle, which Attach turns into FALSE.
    return Attach(::CreateDCW(driver, device, output, initData));
}

BOOL CDC::CreateIC(const wchar_t* driver, const wchar_t* device, const wchar_t* output, const DEVMODEW* initData)
{
    return Attach(::CreateICW(driver, device, output, initData));
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    // A null dc passes a null HDC, which gives a memory context compatible with the screen.
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    // Detaching first drops the map entry; an empty object answers FALSE without calling GDI. The
    // destructor relies on this.
    HDC handle = Detach();
    return handle ? ::DeleteDC(handle) : FALSE;
}

int CDC::SaveDC()
{
    return ::SaveDC(m_hDC);
}

BOOL CDC::RestoreDC(int savedDC)
{
    return ::RestoreDC(m_hDC, savedDC);
}

int CDC::GetDeviceCaps(int index) const
{
    // Queries read the attribute handle, while drawing and setting use the output handle; the same
    // split runs through all the accessors below.
    return ::GetDeviceCaps(m_hAttribDC, index);
}

CPen* CDC::SelectObject(CPen* pen)
{
    // Each typed overload answers the object that was selected before, wrapped through FromHandle,
    // so the caller can select it back; a null argument answers nullptr and leaves the context
    // untouched.
    return pen ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject))) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return brush ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject))) : nullptr;
}

CFont* CDC::SelectObject(CFont* font)
{
    return font ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject))) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject))) : nullptr;
}

int CDC::SelectObject(CRgn* region)
{
    // ERROR is answered for a null region without calling GDI.
    if (!region)
        return ERROR;
    // For a region SelectObject answers the region type, not a handle.
    return static_cast<int>(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, region->m_hObject)));
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    return object ? CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject)) : nullptr;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    // The raw overload wraps nothing and answers the previous handle as GDI gives it.
    return ::SelectObject(m_hDC, object);
}

CGdiObject* CDC::SelectStockObject(int index)
{
    // An index with no stock object answers nullptr and selects nothing.
    HGDIOBJ stock = ::GetStockObject(index);
    return stock ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}

CPen* CDC::GetCurrentPen() const
{
    // GetCurrentObject reads the output handle; the result is wrapped through FromHandle like the
    // SelectObject results.
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}

CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

// Every Set answers the previous value, so callers can save and put back the state.
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
int CDC::GetROP2() const { return ::GetROP2(m_hAttribDC); }
int CDC::SetROP2(int drawMode) { return ::SetROP2(m_hDC, drawMode); }
int CDC::GetPolyFillMode() const { return ::GetPolyFillMode(m_hAttribDC); }
int CDC::SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hAttribDC); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
int CDC::GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
int CDC::SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hAttribDC); }
UINT CDC::SetTextAlign(UINT flags) { return ::SetTextAlign(m_hDC, flags); }

POINT CDC::GetViewportOrg() const
{
    // The point starts at (0,0), so a failed GDI call answers the origin (0,0) rather than
    // garbage; the same holds for the other Get and Set pairs below.
    POINT point = {0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &point);
    return point;
}

POINT CDC::SetViewportOrg(int x, int y)
{
    POINT old = {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}

POINT CDC::SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }

POINT CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT old = {0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return old;
}

POINT CDC::GetWindowOrg() const
{
    POINT point = {0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &point);
    return point;
}

POINT CDC::SetWindowOrg(int x, int y)
{
    POINT old = {0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}

POINT CDC::SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }

POINT CDC::OffsetWindowOrg(int dx, int dy)
{
    POINT old = {0, 0};
    ::OffsetWindowOrgEx(m_hDC, dx, dy, &old);
    return old;
}

// Extents only take effect in the MM_ISOTROPIC and MM_ANISOTROPIC map modes.
SIZE CDC::SetViewportExt(int cx, int cy)
{
    SIZE old = {0, 0};
    ::SetViewportExtEx(m_hDC, cx, cy, &old);
    return old;
}

SIZE CDC::SetWindowExt(int cx, int cy)
{
    SIZE old = {0, 0};
    ::SetWindowExtEx(m_hDC, cx, cy, &old);
    return old;
}

void CDC::DPtoLP(LPPOINT points, int count) const { ::DPtoLP(m_hAttribDC, points, count); }
// A RECT is laid out as two POINTs, top-left then bottom-right, so both corners are converted in
// one call.
void CDC::DPtoLP(LPRECT rect) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(rect), 2); }
void CDC::LPtoDP(LPPOINT points, int count) const { ::LPtoDP(m_hAttribDC, points, count); }
void CDC::LPtoDP(LPRECT rect) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(rect), 2); }

int CDC::GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }

int CDC::SelectClipRgn(CRgn* region)
{
    // A null region passes a null HRGN, which removes the clipping region.
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
}

int CDC::SelectClipRgn(CRgn* region, int mode)
{
    return ::ExtSelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr, mode);
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
// The rect overloads dereference their pointer, so it must not be null.
int CDC::ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
int CDC::OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::RectVisible(LPCRECT rect) const { return ::RectVisible(m_hDC, rect); }

POINT CDC::GetCurrentPosition() const
{
    POINT point = {0, 0};
    ::GetCurrentPositionEx(m_hAttribDC, &point);
    return point;
}

POINT CDC::MoveTo(int x, int y)
{
    // Answers the previous current position, which starts as (0,0) if the call fails.
    POINT old = {0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

POINT CDC::MoveTo(POINT point) { return MoveTo(point.x, point.y); }
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::LineTo(POINT point) { return LineTo(point.x, point.y); }
BOOL CDC::Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
BOOL CDC::Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }

void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush)
{
    ::FrameRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

void CDC::InvertRect(LPCRECT rect) { ::InvertRect(m_hDC, rect); }

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    // A null region or brush answers FALSE and draws nothing.
    return region && brush ? ::FillRgn(m_hDC, static_cast<HRGN>(region->m_hObject), static_cast<HBRUSH>(brush->m_hObject)) : FALSE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height)
{
    return region && brush ? ::FrameRgn(m_hDC, static_cast<HRGN>(region->m_hObject), static_cast<HBRUSH>(brush->m_hObject), width, height) : FALSE;
}

BOOL CDC::PaintRgn(CRgn* region)
{
    return region ? ::PaintRgn(m_hDC, static_cast<HRGN>(region->m_hObject)) : FALSE;
}

void CDC::DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }
BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
BOOL CDC::DrawFrameControl(LPRECT rect, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rect, type, state); }
BOOL CDC::DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
BOOL CDC::DrawIcon(POINT point, HICON icon) { return DrawIcon(point.x, point.y, icon); }

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    // ExtTextOut with ETO_OPAQUE fills with the background colour: the fastest solid fill, and it
    // needs no brush. The previous background colour is put back so callers keep theirs.
    COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // Origin and size become a rectangle: (10, 20, 5, 3) gives {10, 20, 15, 23}, right and bottom
    // exclusive.
    RECT rect = {x, y, x + cx, y + cy};
    FillSolidRect(&rect, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left lines stop one pixel short, so the right and bottom lines own both far
    // corners. For cx=4, cy=3 at (0,0): the top is x 0..2 and the left is y 0..1 in topLeft; the
    // right is x=3, y 0..2, and the bottom is y=2, x 0..3, in bottomRight.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
BOOL CDC::SetPixelV(int x, int y, COLORREF color) { return ::SetPixelV(m_hDC, x, y, color); }
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop)
{
    // A null source passes a null HDC, which only raster operations that ignore the source can
    // use.
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc,
                        srcWidth, srcHeight, rop);
}

// count is in characters, not bytes.
BOOL CDC::TextOut(int x, int y, const wchar_t* text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }
BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const wchar_t* text, UINT count, const int* widths)
{
    return ::ExtTextOutW(m_hDC, x, y, options, rect, text, count, widths);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const int* widths)
{
    return ExtTextOut(x, y, options, rect, text, static_cast<UINT>(text.GetLength()), widths);
}

int CDC::DrawText(const wchar_t* text, int count, LPRECT rect, UINT format)
{
    return ::DrawTextW(m_hDC, text, count, rect, format);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    return DrawText(text, text.GetLength(), rect, format);
}

SIZE CDC::GetTextExtent(const wchar_t* text, int count) const
{
    // Measured on the attribute context with the font selected there; a failure answers a zero
    // size.
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(m_hAttribDC, text, count, &size);
    return size;
}

SIZE CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
BOOL CDC::GetTextMetrics(TEXTMETRICW* metrics) const { return ::GetTextMetricsW(m_hAttribDC, metrics); }
int CDC::GetTextFace(int count, wchar_t* faceName) const { return ::GetTextFaceW(m_hAttribDC, count, faceName); }

int CDC::GetTextFace(CString& faceName) const
{
    // With no buffer, GetTextFaceW answers the length the name needs, including its terminator.
    // That length sizes the buffer, and ReleaseBuffer then finds the end at the terminator.
    int length = ::GetTextFaceW(m_hAttribDC, 0, nullptr);
    int copied = ::GetTextFaceW(m_hAttribDC, length, faceName.GetBuffer(length));
    faceName.ReleaseBuffer();
    return copied;
}

CBrush* PASCAL CDC::GetHalftoneBrush()
{
    // Made once for the process (thread-safe static initialisation); never deleted, so it
    // outlives every window that draws drag feedback with it.
    static CBrush* brush = [] {
        // Each row is one WORD because monochrome scan lines are word-aligned. Even rows are
        // 0x5555 and odd rows 0x5555<<1 = 0xAAAA, so the 8 pixels read from each row's first byte
        // alternate 0x55 and 0xAA, a checkerboard.
        WORD pattern[8];
        for (int row = 0; row < 8; ++row)
            pattern[row] = static_cast<WORD>(0x5555 << (row & 1));
        CBitmap bitmap;
        auto* made = new CBrush;
        // If the bitmap cannot be made, the brush is still returned, but it has no GDI object.
        if (bitmap.CreateBitmap(8, 8, 1, 1, pattern))
            made->CreatePatternBrush(&bitmap);    // the brush keeps its own copy of the pattern
        return made;
    }();
    return brush;
}

// ---- window contexts ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    // Both a null window and a failing BeginPaint throw. m_ps keeps the paint data that EndPaint
    // needs in the destructor.
    if (!m_hWnd || !Attach(::BeginPaint(m_hWnd, &m_ps)))
        AfxThrowResourceException();
}

CPaintDC::~CPaintDC()
{
    // Detached first: the context belongs to the paint cycle and must not go to DeleteDC.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    // A null window passes a null HWND, which gives a context for the whole screen. Only a failing
    // GetDC throws.
    if (!Attach(::GetDC(m_hWnd)))
        AfxThrowResourceException();
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    // The window context covers the non-client area too. A null window gives the entire screen.
    if (!Attach(::GetWindowDC(m_hWnd)))
        AfxThrowResourceException();
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
