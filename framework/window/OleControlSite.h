#pragma once
// COleControlSite: the container's side of one ActiveX control hosted in a window (CWnd::
// CreateControl makes one and keeps it). It creates the control by class id, gives it the client
// site, runs it in place in the container window and tells it where it lies; the control answers
// with its own child window, which the CWnd then wraps.
//
// The site lends the control four interfaces, nested in one reference-counted object: the client
// site, the in-place site, the control site, and a frame that has neither menus nor tool space
// (the control is a child of an ordinary window, not of a document in a frame). A control may be
// handed another client site later (the HTML tip gives its browser one of its own); the in-place
// site it was activated with stays this one.
//
// Lifetime: the CWnd holds the site's first reference; the control holds its own on what it was
// handed until it is closed. DestroyControl deactivates and closes the control and lets go of it;
// the control's window goes with it. Everything runs on the thread that created the control (an
// apartment-threaded, in-process control), which must have COM initialised.

#include "framework/CmdTarget.h"
#include "framework/Rect.h"

#include <ocidl.h>
#include <oleidl.h>

class COleControlSite : public CCmdTarget {
    DECLARE_DYNAMIC(COleControlSite)
public:
    // The site of a control that will live in the container window (not owned).
    explicit COleControlSite(HWND container);
    ~COleControlSite() override;

    // Creates the control of the class in process, hands it this site, runs it in place at rect
    // (client coordinates of the container) and answers its window. S_OK, or the result of the
    // step that failed (E_FAIL for a control without a window); on a failure nothing of the
    // control is kept.
    HRESULT CreateControl(REFCLSID clsid, const RECT& rect, HWND* window);
    // Deactivates and closes the control and lets go of it; nothing when there is none.
    void DestroyControl();
    // Gives the control its new rectangle in the container's client coordinates; the control
    // moves its window itself.
    HRESULT MoveControl(const RECT& rect);

    // The control's IUnknown (no reference added), null when there is none.
    IUnknown* GetControlUnknown() const { return m_pObject; }
    HWND GetContainer() const { return m_hWndContainer; }
    // The control's rectangle as last set, in the container's client coordinates.
    CRect GetRect() const { return m_rect; }
    BOOL IsInPlaceActive() const { return m_bInPlaceActive; }

    BEGIN_INTERFACE_PART(OleClientSite, IOleClientSite)
        STDMETHOD(SaveObject)() override;
        STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) override;
        STDMETHOD(GetContainer)(IOleContainer** container) override;
        STDMETHOD(ShowObject)() override;
        STDMETHOD(OnShowWindow)(BOOL show) override;
        STDMETHOD(RequestNewObjectLayout)() override;
    END_INTERFACE_PART(OleClientSite)

    BEGIN_INTERFACE_PART(OleInPlaceSite, IOleInPlaceSite)
        STDMETHOD(GetWindow)(HWND* window) override;
        STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
        STDMETHOD(CanInPlaceActivate)() override;
        STDMETHOD(OnInPlaceActivate)() override;
        STDMETHOD(OnUIActivate)() override;
        STDMETHOD(GetWindowContext)(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                    LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) override;
        STDMETHOD(Scroll)(SIZE extent) override;
        STDMETHOD(OnUIDeactivate)(BOOL undoable) override;
        STDMETHOD(OnInPlaceDeactivate)() override;
        STDMETHOD(DiscardUndoState)() override;
        STDMETHOD(DeactivateAndUndo)() override;
        STDMETHOD(OnPosRectChange)(LPCRECT position) override;
    END_INTERFACE_PART(OleInPlaceSite)

    BEGIN_INTERFACE_PART(OleControlSite, IOleControlSite)
        STDMETHOD(OnControlInfoChanged)() override;
        STDMETHOD(LockInPlaceActive)(BOOL lock) override;
        STDMETHOD(GetExtendedControl)(IDispatch** control) override;
        STDMETHOD(TransformCoords)(POINTL* himetric, POINTF* container, DWORD flags) override;
        STDMETHOD(TranslateAccelerator)(MSG* message, DWORD modifiers) override;
        STDMETHOD(OnFocus)(BOOL gotFocus) override;
        STDMETHOD(ShowPropertyFrame)() override;
    END_INTERFACE_PART(OleControlSite)

    BEGIN_INTERFACE_PART(OleInPlaceFrame, IOleInPlaceFrame)
        STDMETHOD(GetWindow)(HWND* window) override;
        STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
        STDMETHOD(GetBorder)(LPRECT border) override;
        STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS widths) override;
        STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS widths) override;
        STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* object, LPCOLESTR name) override;
        STDMETHOD(InsertMenus)(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
        STDMETHOD(SetMenu)(HMENU shared, HOLEMENU descriptor, HWND activeObject) override;
        STDMETHOD(RemoveMenus)(HMENU shared) override;
        STDMETHOD(SetStatusText)(LPCOLESTR text) override;
        STDMETHOD(EnableModeless)(BOOL enable) override;
        STDMETHOD(TranslateAccelerator)(LPMSG message, WORD id) override;
    END_INTERFACE_PART(OleInPlaceFrame)

    DECLARE_INTERFACE_MAP()

private:
    // Deactivates, closes and lets go of the control; the caller keeps this object alive meanwhile.
    void CloseControl();

    HWND m_hWndContainer = nullptr;                  // not owned
    CRect m_rect;
    IOleObject* m_pObject = nullptr;                 // one reference
    IOleInPlaceObject* m_pInPlaceObject = nullptr;   // one reference, while in place
    BOOL m_bInPlaceActive = FALSE;
};

class CWnd;
// The site of the control that wnd hosts (CWnd::CreateControl), null for any other window.
COleControlSite* AfxGetControlSite(const CWnd* wnd);
// The hosted control's IUnknown (no reference added), null for any other window.
inline IUnknown* AfxGetControlUnknown(const CWnd* wnd)
{
    COleControlSite* site = AfxGetControlSite(wnd);
    return site ? site->GetControlUnknown() : nullptr;
}
