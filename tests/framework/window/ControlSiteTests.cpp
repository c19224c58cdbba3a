// ActiveX controls hosted through the framework's control site, with the stand-in browser
// registered as the web browser's class: the real activation (the registry, the server's class
// factory) and the real in-place hosting run, and the stand-in's log says what the control saw.

#include "framework/window/OleControlSite.h"
#include "framework/window/WinApp.h"
#include "framework/window/Wnd.h"

#include "tests/support/StandInBrowser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <memory>
#include <string>

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"Control Site Tests") {}
};

CRect ChildRect(HWND child)
{
    RECT rect = {};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return CRect(rect);
}

bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class ControlSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
        ASSERT_TRUE(registration.Ok()) << "the stand-in server is beside the test program";
        AfxEnableControlContainer();
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                    320, 240, nullptr, nullptr));
        log = standin::GetLog();
        ASSERT_NE(nullptr, log);
    }
    void TearDown() override
    {
        if (parent.m_hWnd)
            parent.DestroyWindow();
        EXPECT_EQ(0, log ? log->liveObjects : 0) << "every object of the control was let go";
        AfxDeleteTempMaps();
        ::OleUninitialize();
    }

    CTestApp app;
    standin::Registration registration;
    CWnd parent;
    standin::Log* log = nullptr;
};

TEST_F(ControlSiteTest, AControlRunsInPlaceInItsParentMovesThroughItsSiteAndClosesWithItsWrapper)
{
    CWnd control;
    ASSERT_TRUE(control.CreateControl(standin::kBrowserClassId, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 20, 110, 70),
                                      &parent, 321));
    // The wrapper holds the control's own window, a child of the parent with the id and place asked.
    ASSERT_NE(nullptr, control.m_hWnd);
    EXPECT_EQ(log->window, control.m_hWnd);
    EXPECT_EQ(parent.m_hWnd, ::GetParent(control.m_hWnd));
    EXPECT_EQ(321, ::GetDlgCtrlID(control.m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(control.m_hWnd));
    EXPECT_EQ(CRect(10, 20, 110, 70), ChildRect(control.m_hWnd));
    EXPECT_EQ(&control, CWnd::FromHandlePermanent(control.m_hWnd));
    EXPECT_EQ(parent.m_hWnd, log->activationParent);
    EXPECT_EQ(CRect(10, 20, 110, 70), CRect(log->activationRect)) << "the in-place site's position";
    // This control wants its site before it initialises.
    EXPECT_EQ(std::wstring(L"SetClientSite(container) DoVerb"), std::wstring(log->events));

    // The site: in place in the parent, a frame at the top-level window, the control's IUnknown.
    COleControlSite* site = AfxGetControlSite(&control);
    ASSERT_NE(nullptr, site);
    EXPECT_TRUE(site->IsInPlaceActive());
    IOleObject* object = nullptr;
    ASSERT_EQ(S_OK, AfxGetControlUnknown(&control)->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)));
    IOleClientSite* clientSite = nullptr;
    ASSERT_EQ(S_OK, object->GetClientSite(&clientSite));
    object->Release();
    IOleInPlaceSite* inPlace = nullptr;
    ASSERT_EQ(S_OK, clientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)));
    IOleControlSite* controlSite = nullptr;
    EXPECT_EQ(S_OK, clientSite->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&controlSite)));
    if (controlSite)
        controlSite->Release();
    clientSite->Release();
    HWND window = nullptr;
    EXPECT_EQ(S_OK, inPlace->GetWindow(&window));
    EXPECT_EQ(parent.m_hWnd, window);
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT position = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {};
    info.cb = sizeof(info);
    ASSERT_EQ(S_OK, inPlace->GetWindowContext(&frame, &document, &position, &clip, &info));
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(nullptr, document);
    EXPECT_EQ(CRect(10, 20, 110, 70), CRect(position));
    EXPECT_EQ(parent.m_hWnd, info.hwndFrame);
    EXPECT_EQ(S_OK, frame->GetWindow(&window));
    EXPECT_EQ(parent.m_hWnd, window);
    RECT border = {};
    EXPECT_EQ(INPLACE_E_NOTOOLSPACE, frame->RequestBorderSpace(&border)) << "no tool space to lend";
    frame->Release();
    inPlace->Release();

    // Moving the wrapper tells the control, which moves its window itself.
    control.MoveWindow(30, 40, 50, 60);
    EXPECT_EQ(CRect(30, 40, 80, 100), CRect(log->lastObjectRect));
    EXPECT_EQ(CRect(30, 40, 80, 100), ChildRect(control.m_hWnd));
    EXPECT_EQ(CRect(30, 40, 80, 100), site->GetRect());

    // Destroying the wrapper deactivates, closes and lets go of the control, and its window goes.
    const HWND controlWindow = control.m_hWnd;
    EXPECT_TRUE(control.DestroyWindow());
    EXPECT_FALSE(::IsWindow(controlWindow));
    EXPECT_EQ(nullptr, control.m_hWnd);
    EXPECT_EQ(nullptr, AfxGetControlSite(&control));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(controlWindow));
    EXPECT_TRUE(EndsWith(log->events, L"SetObjectRects InPlaceDeactivate Close SetClientSite(null) Release(last)"))
        << testsupport::Utf8(log->events);
}

TEST_F(ControlSiteTest, AProgIdNamesTheSameControlAsItsClassId)
{
    // The browser's ProgID is the system's, and names the class the stand-in answers.
    CWnd control;
    ASSERT_TRUE(control.CreateControl(L"Shell.Explorer.2", nullptr, WS_CHILD, CRect(0, 0, 40, 30), &parent, 5));
    EXPECT_EQ(log->window, control.m_hWnd);
    EXPECT_FALSE(::IsWindowVisible(control.m_hWnd)) << "no WS_VISIBLE, not shown";
}

TEST_F(ControlSiteTest, NothingIsMadeOrKeptForWhatIsNoControl)
{
    struct Row {
        const char* what;
        const wchar_t* classId;
    };
    const Row rows[] = {
        {"an unknown ProgID", L"No.Such.Control"},
        {"an unregistered class id", L"{7A3C1E52-0D4B-4F6E-8C21-9B5D3E7F1A60}"},
        {"a class id that does not parse", L"{not-a-class-id}"},
        {"an empty name", L""},
        {"an object without IOleObject", standin::kPlainObjectClassId},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CWnd control;
        EXPECT_FALSE(control.CreateControl(row.classId, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 30), &parent, 5));
        EXPECT_EQ(nullptr, control.m_hWnd);
        EXPECT_EQ(nullptr, AfxGetControlSite(&control));
        EXPECT_EQ(nullptr, ::GetWindow(parent.m_hWnd, GW_CHILD)) << "no window left behind";
        EXPECT_EQ(0, log->liveObjects);
    }

    // A wrapper that holds a window already, and a parent without one, make nothing either.
    CWnd control;
    ASSERT_TRUE(control.CreateControl(standin::kBrowserClassId, nullptr, WS_CHILD, CRect(0, 0, 40, 30), &parent, 5));
    EXPECT_FALSE(control.CreateControl(standin::kBrowserClassId, nullptr, WS_CHILD, CRect(0, 0, 40, 30), &parent, 6));
    EXPECT_EQ(5, ::GetDlgCtrlID(control.m_hWnd));
    CWnd orphan, noWindow;
    EXPECT_FALSE(orphan.CreateControl(standin::kBrowserClassId, nullptr, WS_CHILD, CRect(0, 0, 40, 30), &noWindow, 7));
    EXPECT_FALSE(orphan.CreateControl(standin::kBrowserClassId, nullptr, WS_CHILD, CRect(0, 0, 40, 30), nullptr, 7));
}

TEST_F(ControlSiteTest, AControlWhoseWindowWentWithItsParentIsStillClosedByItsWrapper)
{
    auto control = std::make_unique<CWnd>();
    ASSERT_TRUE(control->CreateControl(standin::kBrowserClassId, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 30),
                                       &parent, 5));
    const HWND controlWindow = control->m_hWnd;
    parent.DestroyWindow();
    EXPECT_FALSE(::IsWindow(controlWindow));
    EXPECT_EQ(nullptr, control->m_hWnd) << "the window's end let go of the wrapper";
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(controlWindow));
    EXPECT_NE(nullptr, AfxGetControlSite(control.get())) << "the control itself is still open";
    EXPECT_EQ(3, log->liveObjects);
    control.reset();
    EXPECT_TRUE(EndsWith(log->events, L"InPlaceDeactivate Close SetClientSite(null) Release(last)"));
}

TEST_F(ControlSiteTest, Bug_ASiteAtItsLastReleaseWithItsControlStillSetClosesItAndIsFreedOnce)
{
    CLSID clsid;
    ASSERT_EQ(S_OK, ::CLSIDFromString(standin::kBrowserClassId, &clsid));
    auto* site = new COleControlSite(parent.m_hWnd);
    HWND window = nullptr;
    ASSERT_EQ(S_OK, site->CreateControl(clsid, CRect(0, 0, 40, 30), &window));
    // The control lets go of both sites it held while it stays open, as it does when it is handed
    // a site of another host: the wrapper's reference is then the site's last.
    IOleInPlaceObject* inPlace = nullptr;
    IOleObject* object = nullptr;
    ASSERT_EQ(S_OK, site->GetControlUnknown()->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)));
    ASSERT_EQ(S_OK, site->GetControlUnknown()->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)));
    inPlace->InPlaceDeactivate();
    inPlace->Release();
    object->SetClientSite(nullptr);
    object->Release();
    ASSERT_EQ(nullptr, log->clientSite);

    // The destructor closes the control, whose calls back must not bring the count to zero again
    // (a second delete of the site: a damaged heap under the check).
    site->InternalRelease();
    EXPECT_TRUE(EndsWith(log->events, L"Close SetClientSite(null) Release(last)")) << testsupport::Utf8(log->events);
    EXPECT_FALSE(::IsWindow(window));
}

} // namespace
