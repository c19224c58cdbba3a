// The markup label on a static control of a plain parent window, as a dialog's data exchange
// attaches it: the documents it keeps alive, the background it takes from its parent or from the
// toolkit's colour manager, and the mouse reaching its markup host before the static control.

#include "app/MarkupStatic.h"

#include "framework/Handle.h"
#include "framework/window/WinApp.h"

#include "tests/app/MarkupTreeSupport.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/markup/XTPMarkupButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace markuptree;
using namespace testsupport;

namespace {

class CLabelTestApp : public CWinApp {
public:
    CLabelTestApp() : CWinApp(L"Markup Label Tests") {}
};

// What the parent answers to WM_CTLCOLORSTATIC; null: no brush.
HBRUSH g_parentBrush = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLORSTATIC)
        return reinterpret_cast<LRESULT>(g_parentBrush);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

constexpr wchar_t kParentClass[] = L"TarnwickMarkupLabelParent";
constexpr int kLabelId = 1032;
constexpr wchar_t kLinkDocument[] =
    L"<Border >\t<TextBlock Padding='2, 2, 2, 2' FontSize='20'>Go <Hyperlink Tag='target'>there</Hyperlink>"
    L"</TextBlock>\t</Border>";

// Records the Click events that reach it.
struct ClickLog {
    void OnClick(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs*)
    {
        senders.push_back(sender);
        tags.push_back(StringValue(sender, CXTPMarkupFrameworkElement::m_pTagProperty));
    }
    std::vector<CXTPMarkupObject*> senders;
    std::vector<std::wstring> tags;
};

class MarkupLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        WNDCLASSW type{};
        type.lpfnWndProc = ParentProc;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        type.lpszClassName = kParentClass;
        ::RegisterClassW(&type);
        parent = ::CreateWindowExW(0, kParentClass, L"markup label parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                   420, 200, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        ReleaseHeldButtons();
        g_parentBrush = nullptr;
        if (parent)
            ::DestroyWindow(parent);
        AfxDeleteTempMaps();
    }

    // A static control as a template would give it, taken over by label.
    bool Attach(CMarkupStatic& label)
    {
        HWND control = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 10, 380, 60, parent,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabelId)),
                                         ::GetModuleHandleW(nullptr), nullptr);
        return control && label.SubclassWindow(control);
    }
    static RECT Client(HWND window)
    {
        RECT client{};
        ::GetClientRect(window, &client);
        return client;
    }
    // Waits until the label shows only colour.
    static bool ShowsOnly(HWND label, COLORREF colour)
    {
        return PumpUntil([&] { return RegionIs(CaptureClient(label), Client(label), colour); });
    }

    CLabelTestApp app;
    HWND parent = nullptr;
};

} // namespace

TEST_F(MarkupLabelTest, ANewTextReleasesTheOldRootAndTheLastOneGoesWithTheLabel)
{
    const auto showAndPaint = [](CMarkupStatic& label, const wchar_t* markup) {
        label.SetMarkupText(markup);
        label.UpdateWindow();
    };
    {
        // the engine makes its shared objects (types, default styles) on first use
        CMarkupStatic warmUp;
        ASSERT_TRUE(Attach(warmUp));
        showAndPaint(warmUp, kLinkDocument);
    }
    const LONG before = CXTPMarkupObject::GetLiveObjectCount();

    auto label = std::make_unique<CMarkupStatic>();
    ASSERT_TRUE(Attach(*label));
    showAndPaint(*label, kLinkDocument);
    CXTPMarkupUIElement* first = label->GetMarkupElement();
    ASSERT_NE(first, nullptr);
    first->AddRef();
    const LONG oneShown = CXTPMarkupObject::GetLiveObjectCount();

    showAndPaint(*label, kLinkDocument);
    ASSERT_NE(label->GetMarkupElement(), nullptr);
    EXPECT_NE(label->GetMarkupElement(), first);
    EXPECT_EQ(first->GetRefCount(), 1) << "the label still holds the replaced root";
    first->Release();
    EXPECT_EQ(CXTPMarkupObject::GetLiveObjectCount(), oneShown) << "more than one document is alive";

    label.reset();
    EXPECT_EQ(CXTPMarkupObject::GetLiveObjectCount(), before) << "the label's last document outlived it";
}

TEST_F(MarkupLabelTest, TheBackgroundIsTheParentsBrushOrElseTheColourManagersButtonFace)
{
    // a button face that no system colour has: only the colour manager can paint it
    CXTPColorManager* colours = GetColorManager();
    colours->SetCustomColor(COLOR_BTNFACE, RGB(12, 180, 90));
    const COLORREF buttonFace = colours->GetColor(COLOR_BTNFACE);
    ASSERT_NE(buttonFace, ::GetSysColor(COLOR_BTNFACE));
    const COLORREF brushColour = RGB(200, 30, 40);
    const UniqueGdiObject brush(::CreateSolidBrush(brushColour));

    CMarkupStatic label;
    ASSERT_TRUE(Attach(label));
    ASSERT_TRUE(BringToForeground(parent));
    struct Row {
        const char* parentAnswers;
        HBRUSH brush;
        COLORREF background;
    } const rows[] = {
        {"no brush", nullptr, buttonFace},
        {"a brush", static_cast<HBRUSH>(brush.Get()), brushColour},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.parentAnswers);
        g_parentBrush = row.brush;
        // nothing, and a document that does not parse, show the background alone
        for (const wchar_t* markup : {L"", L"<Border><NoSuchElement/></Border>", L"<TextBlock>cut"}) {
            label.SetMarkupText(markup);
            EXPECT_EQ(label.GetMarkupElement(), nullptr) << Utf8(markup);
            EXPECT_TRUE(ShowsOnly(label.m_hWnd, row.background)) << Utf8(markup);
        }
        // a document draws over the same background
        label.SetMarkupText(L"<TextBlock Padding='4, 4, 4, 4' FontSize='24'>Text</TextBlock>");
        ASSERT_NE(label.GetMarkupElement(), nullptr);
        const RECT client = Client(label.m_hWnd);
        const int area = client.right * client.bottom;
        EXPECT_TRUE(PumpUntil([&] {
            const RgbImage image = CaptureClient(label.m_hWnd);
            const int background = CountColour(image, client, row.background);
            return image.At(client.right - 1, client.bottom - 1) == row.background && background < area &&
                   background > area / 2;
        })) << "the text is not drawn over the background";
    }
    colours->SetCustomColor(COLOR_BTNFACE, static_cast<COLORREF>(-1));
}

TEST_F(MarkupLabelTest, TheMouseReachesTheMarkupHostFirstAndAClickRunsTheOwnersHandler)
{
    ClickLog log;
    CMarkupStatic label;
    ASSERT_TRUE(Attach(label));
    label.AddHandler(CXTPMarkupHyperlink::m_pClickEvent, CreateMarkupClassDelegate<ClickLog>(&log, &ClickLog::OnClick));
    label.SetMarkupText(kLinkDocument);
    ASSERT_TRUE(BringToForeground(parent));
    std::optional<RECT> link;
    ASSERT_TRUE(PumpUntil([&] { return (link = LinkPiece(label.GetMarkupElement(), L"target")).has_value(); }))
        << "the link was never laid out";
    CXTPMarkupHyperlink* hyperlink = FirstLink(label.GetMarkupElement());
    ASSERT_NE(hyperlink, nullptr);

    // the plain text is no link: pressing on it raises nothing
    const std::optional<RECT> text = TextPiece(label.GetMarkupElement(), L"Go");
    ASSERT_TRUE(text.has_value());
    MessageRecorder ups(label.m_hWnd, {WM_LBUTTONUP});
    ASSERT_TRUE(ClickClient(label.m_hWnd, Centre(*text)));
    ASSERT_TRUE(PumpUntil([&] { return ups.Count(WM_LBUTTONUP) == 1; }));
    PumpPending();
    EXPECT_TRUE(log.senders.empty());

    // over the link the host sets the hand cursor, which the static control would reset
    ASSERT_TRUE(MovePointerToClient(label.m_hWnd, Centre(*link)));
    ASSERT_TRUE(PumpUntil([&] { return hyperlink->IsMouseOver() != FALSE; }));
    EXPECT_EQ(label.GetHostWindow(), label.m_hWnd);
    EXPECT_TRUE(PumpUntil([] { return ::GetCursor() == ::LoadCursorW(nullptr, IDC_HAND); }));

    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([&] { return hyperlink->IsPressed() != FALSE; }));
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([&] { return !log.senders.empty(); }));
    PumpPending();
    ASSERT_EQ(log.senders.size(), 1u);
    EXPECT_EQ(log.senders[0], hyperlink);
    EXPECT_EQ(log.tags[0], L"target");
}

// Click is shared by links and buttons, so the program's link handlers hear button clicks too:
// only a hyperlink is claimed (marked handled), and only a string Tag is answered, an empty one too.
TEST_F(MarkupLabelTest, OnlyAHyperlinksClickIsClaimedAndItsStringTagAnswered)
{
    CMarkupStatic label;
    label.SetMarkupText(L"<StackPanel><TextBlock><Hyperlink Tag='target'>a</Hyperlink> <Hyperlink>b</Hyperlink>"
                        L" <Hyperlink Tag=''>c</Hyperlink></TextBlock><Button Tag='button'>d</Button></StackPanel>");
    std::vector<CXTPMarkupHyperlink*> links;
    CXTPMarkupObject* button = nullptr;
    WalkMarkup(label.GetMarkupElement(), [&](CXTPMarkupObject* object) {
        if (auto* link = MarkupDynamicCast<CXTPMarkupHyperlink>(object))
            links.push_back(link);
        if (object->IsKindOf(CXTPMarkupButtonBase::MarkupType()))
            button = object;
    });
    ASSERT_EQ(links.size(), 3u);
    ASSERT_NE(button, nullptr);

    const struct {
        const char* name;
        CXTPMarkupObject* sender;
        const wchar_t* tag;    // null: no answer
        bool claimed;
    } cases[] = {
        {"link with a Tag", links[0], L"target", true},
        {"link without a Tag", links[1], nullptr, true},
        {"link with an empty Tag", links[2], L"", true},
        {"button with a Tag", button, nullptr, false},
        {"no sender", nullptr, nullptr, false},
    };
    const auto text = [](const std::optional<CString>& tag) {
        return tag ? std::optional<std::wstring>(static_cast<const wchar_t*>(*tag)) : std::nullopt;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::wstring> expected = c.tag ? std::optional<std::wstring>(c.tag) : std::nullopt;
        auto* args = new CXTPMarkupRoutedEventArgs(CXTPMarkupButtonBase::m_pClickEvent, c.sender);
        EXPECT_EQ(text(ClaimedHyperlinkTag(c.sender, args)), expected);
        EXPECT_EQ(args->IsHandled() != FALSE, c.claimed);
        args->Release();
        // handlers may be called without arguments
        EXPECT_EQ(text(ClaimedHyperlinkTag(c.sender, nullptr)), expected);
    }
}
