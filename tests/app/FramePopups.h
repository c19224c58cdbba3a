#pragma once
// The main frame's command-bar popups seen from the test: a popup runs its own message loop, so
// a test opens it by real input and looks at it from a thread timer, which that loop dispatches
// on the user-interface thread, where the bars may be read and driven.

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPPopupBar.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace framepopups {

// The popup bars of this thread whose windows show, the last opened last.
inline std::vector<CXTPPopupBar*> ShownPopupBars()
{
    std::vector<CXTPPopupBar*> popups;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            CWnd* object = CWnd::FromHandlePermanent(window);
            if (::IsWindowVisible(window) && object && object->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)))
                reinterpret_cast<std::vector<CXTPPopupBar*>*>(found)->push_back(static_cast<CXTPPopupBar*>(object));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&popups));
    return {popups.rbegin(), popups.rend()};
}

// The shown controls of a bar as "caption:on" or "caption:off", a group start preceded by "-".
inline std::vector<std::string> ShownItems(const CXTPCommandBar* bar)
{
    std::vector<std::string> items;
    for (int i = 0; bar && i < bar->GetControlCount(); ++i) {
        CXTPControl* control = bar->GetControl(i);
        if (!control->IsVisible())
            continue;
        if (control->GetBeginGroup() && !items.empty())
            items.push_back("-");
        items.push_back(testsupport::Utf8(control->GetCaption().GetString()) + (control->GetEnabled() ? ":on" : ":off"));
    }
    return items;
}

// The screen point at the centre of a control.
inline POINT CentreOnScreen(const CXTPControl* control)
{
    const CRect rect = control->GetRect();
    POINT point{rect.CenterPoint().x, rect.CenterPoint().y};
    ::ClientToScreen(control->GetParent()->GetSafeHwnd(), &point);
    return point;
}

// Offers the shown popups to the step every few milliseconds, on this thread, until it answers
// true (the step closes the popups itself when it is done with them). Past the time-out every
// popup is closed, so that a test fails instead of hanging in a popup's loop.
class PopupWatch {
public:
    using Step = std::function<bool(const std::vector<CXTPPopupBar*>& shown)>;

    explicit PopupWatch(Step step) : m_step(std::move(step))
    {
        s_current = this;
        m_deadline = ::GetTickCount64() + testsupport::kGuiTimeoutMs;
        m_timer = ::SetTimer(nullptr, 0, 20, &PopupWatch::Tick);
    }
    PopupWatch(const PopupWatch&) = delete;
    PopupWatch& operator=(const PopupWatch&) = delete;
    ~PopupWatch()
    {
        ::KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    bool Done() const { return m_done; }
    bool TimedOut() const { return m_timedOut; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        PopupWatch* self = s_current;
        // a step that pumps meets its own timer
        if (!self || self->m_busy || self->m_done)
            return;
        self->m_busy = true;
        if (::GetTickCount64() > self->m_deadline) {
            self->m_timedOut = true;
            self->m_done = true;
            CXTPCommandBars::EndAllTracking();
        } else {
            const std::vector<CXTPPopupBar*> shown = ShownPopupBars();
            if (!shown.empty() && self->m_step(shown))
                self->m_done = true;
        }
        self->m_busy = false;
    }

    static inline PopupWatch* s_current = nullptr;
    Step m_step;
    ULONGLONG m_deadline = 0;
    UINT_PTR m_timer = 0;
    bool m_busy = false;
    bool m_done = false;
    bool m_timedOut = false;
};

} // namespace framepopups
