// The start page in the main view, made the way the program makes it (frame, view and document of
// one template, the packages tree loading the page at its creation): its texts, its layout over the
// view as it is resized, its pixels, and its hyperlink driven with real input, which alone opens
// the new-project wizard. Rectangles come from the markup tree's own layout, colours from the
// system and from the elements.

#include "app/MainFrame.h"
#include "app/TarnwickView.h"

#include "engine/files/Globals.h"
#include "engine/storage/Projects.h"

#include "framework/window/Dc.h"
#include "framework/window/WinApp.h"

#include "resources/app/AppResource.h"

#include "toolkit/markup/XTPMarkupBrush.h"
#include "toolkit/markup/XTPMarkupDecorator.h"
#include "toolkit/markup/XTPMarkupInline.h"
#include "toolkit/markup/XTPMarkupTextBlock.h"

#include "tests/app/MainFrameFixture.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <prsht.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// The installer-type table, an "XML" resource that is no markup page (linked into this program).
constexpr UINT kInstallerTableId = 4;
// The wizard's title as Windows shows it: its pages' caption.
constexpr wchar_t kWizardPageCaption[] = L"Tarnwick - New Project";

// Every object of the type below root, in document order.
template <class T>
void Collect(CXTPMarkupObject* root, std::vector<T*>& found)
{
    if (!root)
        return;
    if (T* match = MarkupDynamicCast<T>(root))
        found.push_back(match);
    for (int i = 0; i < root->GetLogicalChildrenCount(); ++i)
        Collect(root->GetLogicalChild(i), found);
}

template <class T>
std::vector<T*> All(CXTPMarkupObject* root)
{
    std::vector<T*> found;
    Collect(root, found);
    return found;
}

// The text an element holds, its runs joined.
std::wstring TextOf(CXTPMarkupObject* element)
{
    std::wstring text;
    for (CXTPMarkupRun* run : All<CXTPMarkupRun>(element))
        text += run->GetText() ? run->GetText() : L"";
    return text;
}

CXTPMarkupTextBlock* BlockWithText(CXTPMarkupObject* root, const std::wstring& text)
{
    for (CXTPMarkupTextBlock* block : All<CXTPMarkupTextBlock>(root))
        if (TextOf(block) == text)
            return block;
    return nullptr;
}

// The element's offset in the view's client area: the page is arranged over the whole of it.
POINT ClientOrigin(const CXTPMarkupVisual* element)
{
    POINT origin = {0, 0};
    for (const CXTPMarkupVisual* walk = element; walk; walk = walk->GetVisualParent()) {
        origin.x += walk->GetVisualOffset().x;
        origin.y += walk->GetVisualOffset().y;
    }
    return origin;
}

// Where the element was laid out, in client coordinates.
CRect LaidOut(const CXTPMarkupVisual* element)
{
    const POINT origin = ClientOrigin(element);
    const SIZE size = element->GetRenderSize();
    return CRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
}

bool Inside(CXTPMarkupObject* object, CXTPMarkupObject* ancestor)
{
    for (CXTPMarkupObject* walk = object; walk; walk = walk->GetLogicalParent())
        if (walk == ancestor)
            return true;
    return false;
}

// The text pieces of the hyperlink, in client coordinates; empty before the page was laid out.
CRect LinkRect(CXTPMarkupHyperlink* link)
{
    auto* block = MarkupDynamicCast<CXTPMarkupTextBlock>(link->GetParentFrameworkElement());
    CRect box;
    if (!block)
        return box;
    for (const MARKUP_TEXT_LINE& line : block->GetLines())
        for (const MARKUP_TEXT_PIECE& piece : line.pieces)
            if (Inside(piece.pInline, link)) {
                const RECT rect = piece.GetRect();
                box.UnionRect(box, &rect);
            }
    const POINT origin = ClientOrigin(block);
    box.OffsetRect(origin);
    return box;
}

COLORREF ForegroundOf(CXTPMarkupObject* element)
{
    auto* brush = MarkupDynamicCast<CXTPMarkupSolidColorBrush>(element->GetValue(CXTPMarkupTextElement::m_pForegroundProperty));
    return brush ? brush->GetColor() & 0xFFFFFF : CLR_INVALID;
}

bool CentredIn(const CRect& rect, int width)
{
    return rect.Width() > 0 && std::abs(rect.left - (width - rect.right)) <= 1;
}

class StartPageTest : public mainframetests::MainFrameFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        // the page is read through the XML DOM, a COM server
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        DataFolder = scratch.Path();
        dataFile = scratch / L"tarnwick.dat";
        CProjects made;
        ASSERT_TRUE(CreatePackage(L"Office", scratch.Path(), made));
        CFeature project;
        project.m_name = L"Repack";
        project.m_conversionMode = CFeature::modeRepackage;
        made[0].m_projects.Add(project);
        ASSERT_TRUE(SaveDataFile(dataFile, made));

        frame = Open();
        ASSERT_NE(frame, nullptr) << "no main frame";
        view = frame->MainView();
        ASSERT_NE(view, nullptr);
        // the remembered node shows its panel; the Start Page command uncovers the page
        frame->SendMessage(WM_COMMAND, ID_VIEW_START_PAGE);
        ASSERT_EQ(view->ShownPanel(), nullptr);
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
        ASSERT_TRUE(MovePointerToClient(frame->Tree().m_hWnd, POINT{5, 5}));
    }

    void TearDown() override
    {
        Close(frame);
        ::CoUninitialize();
    }

    CRect Client() const
    {
        CRect client;
        view->GetClientRect(&client);
        return client;
    }

    CXTPMarkupHyperlink* Link() const
    {
        const std::vector<CXTPMarkupHyperlink*> links = All<CXTPMarkupHyperlink>(view->StartPage());
        return links.size() == 1 ? links[0] : nullptr;
    }

    // Waits until the page has been laid out for the view's present size (which happens as it
    // is painted) and answers the link's rectangle then.
    CRect WaitForLayout()
    {
        CRect link;
        PumpUntil([&] {
            CXTPMarkupUIElement* root = view->StartPage();
            if (!root || !Link())
                return false;
            link = LinkRect(Link());
            const CRect client = Client();
            return CRect(root->GetFinalRect()) == client && !link.IsRectEmpty();
        });
        return link;
    }

    // Runs click while a helper closes any dialog that opens (the wizard, or a message box);
    // answers the dialogs seen. Returns once the view has handled the button's release, so a
    // dialog the click opened has come and gone by then.
    int DialogsDuring(const std::function<void()>& click)
    {
        std::atomic<int> seen{0};
        MessageRecorder released(view->m_hWnd, {WM_LBUTTONUP});
        {
            ModalDriver guard({L"#32770", nullptr}, [&](HWND dialog) {
                ++seen;
                ::PostMessageW(dialog, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            });
            click();
            EXPECT_TRUE(PumpUntil([&] { return released.Contains(WM_LBUTTONUP); }));
            PumpPending();
        }
        return seen;
    }

    CMainFrame* frame = nullptr;    // deletes itself with its window
    CtarnwickView* view = nullptr;  // not owned: dies with the frame
};

} // namespace

TEST_F(StartPageTest, TheTreeLoadsThePageWithItsTextsCentredOverTheViewAndItFollowsTheViewsSize)
{
    CXTPMarkupUIElement* root = view->StartPage();
    ASSERT_NE(root, nullptr) << "the tree loaded no start page";
    EXPECT_TRUE(root->IsKindOf(CXTPMarkupPage::MarkupType()));
    CXTPMarkupTextBlock* welcome = BlockWithText(root, L"Welcome to Tarnwick");
    ASSERT_NE(welcome, nullptr);
    EXPECT_NE(BlockWithText(root, L"What is Tarnwick?"), nullptr);
    CXTPMarkupTextBlock* description = BlockWithText(
        root, L"Tarnwick quickly converts setup executable (exe) packages to the Windows Installer package (MSI). "
              L"The built-in script recorder allows you effectively automate the software installation process. "
              L"You can create an unattended installation package with just a few clicks. A single MSI package "
              L"can contain multiple applications.");
    ASSERT_NE(description, nullptr) << "the description's source lines are joined by single spaces";
    ASSERT_NE(Link(), nullptr);
    EXPECT_EQ(TextOf(Link()), L"Click here to start New Project Wizard");

    // Laid out over the whole client area: the welcome line and the link centred, the description
    // wrapped inside its box of at most 512 pixels.
    const CRect link = WaitForLayout();
    CRect client = Client();
    const CRect welcomeRect = LaidOut(welcome);
    EXPECT_TRUE(CentredIn(welcomeRect, client.Width())) << welcomeRect.left << ".." << welcomeRect.right;
    EXPECT_TRUE(CentredIn(link, client.Width())) << link.left << ".." << link.right;
    EXPECT_GT(description->GetLines().size(), 1u);
    const CRect box = LaidOut(All<CXTPMarkupBorder>(root).at(0));
    EXPECT_LE(box.Width(), 512);
    EXPECT_TRUE(CentredIn(box, client.Width()));
    EXPECT_LT(welcomeRect.bottom, box.top);
    EXPECT_LT(box.bottom, link.top);

    // Drawn: the welcome text on the window colour, the link in its own colour.
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    const COLORREF linkColour = ForegroundOf(Link());
    ASSERT_NE(linkColour, CLR_INVALID);
    ASSERT_NE(linkColour, window);
    RgbImage image;
    ASSERT_TRUE(PumpUntil([&] {
        image = CaptureClient(view->m_hWnd);
        return !image.IsEmpty() &&
               welcomeRect.Width() * welcomeRect.Height() - CountColour(image, welcomeRect, window) > 30 &&
               CountColour(image, link, linkColour, 40) > 20;
    })) << "the welcome line and the link are not drawn";
    EXPECT_TRUE(RegionIs(image, CRect(0, welcomeRect.top, welcomeRect.left - 1, welcomeRect.bottom), window))
        << "beside the welcome line the page shows the window colour";

    // A narrower window uncovers nothing, yet the whole page is laid out and drawn again for it.
    frame->SetWindowPos(nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    CRect narrower;
    ASSERT_TRUE(PumpUntil([&] {
        client = Client();
        narrower = LinkRect(Link());
        return client.Width() < 600 && CRect(root->GetFinalRect()) == client && CentredIn(narrower, client.Width());
    })) << "the link stays at " << narrower.left << ".." << narrower.right << " in a view " << client.Width()
        << " wide";
    EXPECT_LT(narrower.left, link.left);
    EXPECT_TRUE(CentredIn(LaidOut(welcome), client.Width()));
    EXPECT_TRUE(PumpUntil([&] {
        image = CaptureClient(view->m_hWnd);
        return !image.IsEmpty() && CountColour(image, narrower, linkColour, 40) > 20;
    })) << "the link is not drawn where it now is";
}

TEST_F(StartPageTest, TheLinkShowsTheHandAndOpensTheWizardWhileAClickBesideItOpensNothing)
{
    const CRect link = WaitForLayout();
    ASSERT_FALSE(link.IsRectEmpty());
    const POINT over = link.CenterPoint();

    // The cursor is the page's: a move within the link keeps the hand, which the view's own
    // handling of WM_SETCURSOR would turn back into its class's arrow.
    ASSERT_TRUE(MovePointerToClient(view->m_hWnd, over));
    ASSERT_TRUE(PumpUntil([&] { return Link()->IsMouseOver(); }));
    MessageRecorder moves(view->m_hWnd, {WM_MOUSEMOVE});
    const POINT nudged = {over.x + 1, over.y};
    ASSERT_TRUE(MovePointerToClient(view->m_hWnd, nudged));
    ASSERT_TRUE(PumpUntil([&] {
        const auto last = moves.Last(WM_MOUSEMOVE);
        return last && last->lParam == MAKELPARAM(nudged.x, nudged.y);
    }));
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));

    // Beside the link, on the page.
    const POINT beside = {link.left - 40, over.y};
    ASSERT_GT(beside.x, 0);
    EXPECT_EQ(DialogsDuring([&] { ASSERT_TRUE(ClickClient(view->m_hWnd, beside)); }), 0);

    // On the link: the wizard, owned by the main window, which the helper cancels.
    HWND wizard = nullptr;
    std::wstring title;
    HWND owner = nullptr;
    HWND page = nullptr;
    {
        // any dialog: one of another title must not stay open either
        ModalDriver driver({L"#32770", nullptr}, [&](HWND found) {
            wizard = found;
            title = WindowText(found);
            owner = ::GetWindow(found, GW_OWNER);
            page = reinterpret_cast<HWND>(::SendMessageW(found, PSM_GETCURRENTPAGEHWND, 0, 0));
            ::PostMessageW(found, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        });
        ASSERT_TRUE(ClickClient(view->m_hWnd, over));
        ASSERT_TRUE(PumpUntil([&] { return driver.Wait(0); })) << "no wizard opened";
        ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(wizard); })) << "the wizard stays open";
    }
    EXPECT_EQ(title, kWizardPageCaption);
    EXPECT_NE(page, nullptr) << "no property sheet";
    EXPECT_EQ(owner, frame->m_hWnd);
    EXPECT_EQ(projects.GetSize(), 1) << "a cancelled wizard adds nothing";
    EXPECT_EQ(view->ShownPanel(), nullptr);
}

TEST_F(StartPageTest, AHyperlinkWithoutATagDoesNothingWhenClicked)
{
    view->SetStartPage(view->CXTPMarkupContext::Parse(
        L"<Page><TextBlock HorizontalAlignment='Center' VerticalAlignment='Center' FontSize='20'>"
        L"<Hyperlink>Untagged</Hyperlink></TextBlock></Page>"));
    const CRect link = WaitForLayout();
    ASSERT_FALSE(link.IsRectEmpty());

    const int dialogs = DialogsDuring([&] {
        ASSERT_TRUE(MovePointerToClient(view->m_hWnd, link.CenterPoint()));
        ASSERT_TRUE(PumpUntil([&] { return Link()->IsMouseOver(); }));
        ASSERT_TRUE(PressButton(MouseButton::Left, true));
        ASSERT_TRUE(PumpUntil([&] { return Link()->IsPressed(); }));
        ASSERT_TRUE(PressButton(MouseButton::Left, false));
    });
    EXPECT_FALSE(Link()->IsPressed()) << "the release reached the link as a click";
    EXPECT_EQ(dialogs, 0);
}

TEST_F(StartPageTest, LoadingAgainReleasesTheOldPageAndAResourceThatIsNoPageChangesNothing)
{
    // every live element of the page holds one reference to the view's markup context
    CXTPMarkupUIElement* first = view->StartPage();
    ASSERT_NE(first, nullptr);
    const LONG references = view->GetRefCount();
    EXPECT_GT(references, 10);

    frame->Tree().ShowStartPage();
    EXPECT_NE(view->StartPage(), nullptr);
    EXPECT_NE(view->StartPage(), first);
    EXPECT_EQ(view->GetRefCount(), references) << "the replaced page was not released";

    CXTPMarkupUIElement* shown = view->StartPage();
    const HMODULE module = ::GetModuleHandleW(nullptr);
    EXPECT_EQ(BuildPageResource(view, module, 9999), nullptr) << "a missing resource";
    EXPECT_EQ(BuildPageResource(view, module, kInstallerTableId), nullptr) << "XML that is no page";
    EXPECT_EQ(BuildPageResource(nullptr, module, IDR_START_PAGE), nullptr) << "no context";
    EXPECT_EQ(view->StartPage(), shown);
    EXPECT_EQ(view->GetRefCount(), references) << "a failed build left elements behind";
}

TEST(StartPageView, APrinterPageIsScaledToNinetySixDotsPerInchAndTheScreenIsNot)
{
    CtarnwickView view;
    for (const BOOL printing : {FALSE, TRUE}) {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dc.m_bPrinting = printing;
        view.OnPrepareDC(&dc);
        SIZE windowExtent{};
        SIZE viewportExtent{};
        ::GetWindowExtEx(dc.m_hDC, &windowExtent);
        ::GetViewportExtEx(dc.m_hDC, &viewportExtent);
        if (!printing) {
            EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
            continue;
        }
        EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
        EXPECT_EQ(windowExtent.cx, 96);
        EXPECT_EQ(windowExtent.cy, 96);
        EXPECT_EQ(viewportExtent.cx, dc.GetDeviceCaps(LOGPIXELSX));
        EXPECT_EQ(viewportExtent.cy, dc.GetDeviceCaps(LOGPIXELSY));
    }
}
