// A row of text with a hyperlink, as the start page shows one, in a real window under real input:
// the host relays its messages to the markup context and paints through it, and a Click delegate
// on the context records what it receives. The pointer is moved and the button pressed with
// SendInput; the test asserts first on what the elements and Windows report, then on pixels.

#include "MarkupButtonSupport.h"
#include "MarkupDocumentSupport.h"
#include "MarkupHostWindow.h"

#include "tests/support/GuiSupport.h"
#include "toolkit/markup/XTPMarkupButton.h"
#include "toolkit/markup/XTPMarkupInline.h"
#include "toolkit/markup/XTPMarkupTextBlock.h"

#include <string>
#include <vector>

using namespace markuptests;
using namespace testsupport;

namespace {

class MarkupHyperlinkWindowTest : public MarkupTest {
public:
    void OnClick(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs*)
    {
        m_senders.push_back(sender);
        const CXTPMarkupString* tag =
            MarkupDynamicCast<CXTPMarkupString>(sender->GetValue(CXTPMarkupFrameworkElement::m_pTagProperty));
        m_tags.push_back(tag ? tag->GetBuffer() : L"");
    }

protected:
    void SetUp() override
    {
        m_hWnd = CreateMarkupHost(320, 60, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ASSERT_NE(nullptr, m_hWnd);
        // The count covers the context, its delegate and its tip window, all let go with it.
        MarkupTest::SetUp();
        m_pContext = CreateMarkupContext(m_hWnd);
        m_pContext->AddHandler(CXTPMarkupHyperlink::m_pClickEvent,
                               CreateMarkupClassDelegate(this, &MarkupHyperlinkWindowTest::OnClick));
        ASSERT_TRUE(ShowHostedDocument(m_hWnd, m_pContext,
                                       L"<TextBlock HorizontalAlignment='Center' VerticalAlignment='Center'"
                                       L" FontSize='20'><Hyperlink Tag='x'>Open a sample</Hyperlink>"
                                       L"</TextBlock>"));
        // The text's rectangle in the window: the block is centred and holds one piece.
        auto* block = MarkupDynamicCast<CXTPMarkupTextBlock>(g_markupHost.root);
        ASSERT_EQ(1u, block->GetLines().size());
        ASSERT_EQ(1u, block->GetLines()[0].pieces.size());
        m_rcText = block->GetLines()[0].pieces[0].GetRect();
        const POINT offset = block->GetVisualOffset();
        OffsetRect(&m_rcText, offset.x, offset.y);
        ASSERT_GT(m_rcText.right - m_rcText.left, 40);
        MovePointerToClient(m_hWnd, POINT{5, 5});
        PumpUntil([this] { return m_pContext->GetMouseOverElement() == g_markupHost.root || !m_pContext->GetMouseOverElement(); });
    }
    void TearDown() override
    {
        ReleaseMarkupElement(&g_markupHost.root);
        EXPECT_EQ(1, m_pContext->GetRefCount());
        ReleaseMarkupContext(&m_pContext);
        DestroyWindow(m_hWnd);
        MarkupTest::TearDown();
    }

    CXTPMarkupHyperlink* Link() const
    {
        return MarkupDynamicCast<CXTPMarkupHyperlink>(
            MarkupDynamicCast<CXTPMarkupTextBlock>(g_markupHost.root)->GetInlines()->GetInline(0));
    }
    POINT OverLink() const { return POINT{(m_rcText.left + m_rcText.right) / 2, (m_rcText.top + m_rcText.bottom) / 2}; }
    // Waits for a repaint after which the text shows in the colour (and not in the other).
    bool TextTurns(COLORREF colour, COLORREF other)
    {
        return PumpUntil([&] {
            const RgbImage image = CaptureClient(m_hWnd);
            return CountColour(image, m_rcText, colour) > 20 && CountColour(image, m_rcText, other) == 0;
        });
    }

    HWND m_hWnd = nullptr;
    CXTPMarkupContext* m_pContext = nullptr;
    RECT m_rcText = {};
    std::vector<CXTPMarkupObject*> m_senders;
    std::vector<std::wstring> m_tags;
};

TEST_F(MarkupHyperlinkWindowTest, HoverTurnsTheLinkRedWithTheHandCursor)
{
    EXPECT_TRUE(TextTurns(RGB(0, 0, 255), RGB(255, 0, 0)));
    ASSERT_TRUE(MovePointerToClient(m_hWnd, OverLink()));
    ASSERT_TRUE(PumpUntil([this] { return Link()->IsMouseOver(); }));
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)), GetCursor());
    EXPECT_TRUE(TextTurns(RGB(255, 0, 0), RGB(0, 0, 255)));
    ASSERT_TRUE(MovePointerToClient(m_hWnd, POINT{5, 5}));
    ASSERT_TRUE(PumpUntil([this] { return !Link()->IsMouseOver(); }));
    EXPECT_TRUE(TextTurns(RGB(0, 0, 255), RGB(255, 0, 0)));
    EXPECT_TRUE(m_senders.empty());
}

TEST_F(MarkupHyperlinkWindowTest, AClickRunsTheDelegateOnceWithTheLinkAndItsTag)
{
    ASSERT_TRUE(MovePointerToClient(m_hWnd, OverLink()));
    ASSERT_TRUE(PumpUntil([this] { return Link()->IsMouseOver(); }));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([this] { return Link()->IsPressed(); }));
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([this] { return !m_senders.empty(); }));
    PumpPending();
    ASSERT_EQ(1u, m_senders.size());
    EXPECT_EQ(Link(), m_senders[0]);
    EXPECT_EQ(L"x", m_tags[0]);
}

TEST_F(MarkupHyperlinkWindowTest, APressKeptWhileThePointerLeavesClicksOnAReleaseBackOverTheLink)
{
    // Press on the link, drag off and back, release over it: one Click.
    ASSERT_TRUE(MovePointerToClient(m_hWnd, OverLink()));
    ASSERT_TRUE(PumpUntil([this] { return Link()->IsMouseOver(); }));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([this] { return Link()->IsPressed(); }));
    ASSERT_TRUE(MovePointerToClient(m_hWnd, POINT{5, 5}));
    ASSERT_TRUE(PumpUntil([this] { return !Link()->IsMouseOver(); }));
    EXPECT_TRUE(Link()->IsPressed()) << "leaving the link kept its press";
    ASSERT_TRUE(MovePointerToClient(m_hWnd, OverLink()));
    ASSERT_TRUE(PumpUntil([this] { return Link()->IsMouseOver(); }));
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([this] { return !m_senders.empty(); }));
    EXPECT_FALSE(Link()->IsPressed());

    // Then press elsewhere and release over the link: the link was never pressed, nothing runs.
    ASSERT_TRUE(MovePointerToClient(m_hWnd, POINT{5, 5}));
    ASSERT_TRUE(PumpUntil([this] { return !Link()->IsMouseOver(); }));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    PumpPending();
    ASSERT_TRUE(MovePointerToClient(m_hWnd, OverLink()));
    ASSERT_TRUE(PumpUntil([this] { return Link()->IsMouseOver(); }));
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    PumpPending();
    // A later move proves the button-up was dispatched before the check.
    ASSERT_TRUE(MovePointerToClient(m_hWnd, POINT{OverLink().x + 1, OverLink().y}));
    PumpPending();
    ASSERT_EQ(1u, m_senders.size());
    EXPECT_EQ(Link(), m_senders[0]);
    EXPECT_FALSE(Link()->IsPressed());
}

// A link and a push button in one window, with a context handler bound to each one's Click event:
// links and buttons share one Click, so each handler hears the clicks of both.
class SharedClickWindowTest : public MarkupTest {
public:
    void OnButtonClick(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs* args)
    {
        m_buttonClicks.push_back(Heard(sender, args));
    }
    void OnLinkClick(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs* args)
    {
        m_linkClicks.push_back(Heard(sender, args));
    }

protected:
    void SetUp() override
    {
        m_hWnd = CreateMarkupHost(300, 120, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ASSERT_NE(nullptr, m_hWnd);
        MarkupTest::SetUp();
        m_pContext = CreateMarkupContext(m_hWnd);
        m_pContext->AddHandler(CXTPMarkupButtonBase::m_pClickEvent,
                               CreateMarkupClassDelegate(this, &SharedClickWindowTest::OnButtonClick));
        m_pContext->AddHandler(CXTPMarkupHyperlink::m_pClickEvent,
                               CreateMarkupClassDelegate(this, &SharedClickWindowTest::OnLinkClick));
        ASSERT_TRUE(ShowHostedDocument(
            m_hWnd, m_pContext,
            L"<StackPanel Background='White'>"
            L"<TextBlock x:Name='text' FontSize='20' HorizontalAlignment='Left'>"
            L"<Hyperlink Tag='link'>Open a sample</Hyperlink></TextBlock>"
            L"<Button x:Name='push' Tag='button' Width='100' Height='30' HorizontalAlignment='Left'>"
            L"Push</Button>"
            L"</StackPanel>"));
        ASSERT_TRUE(RestPointerOutside(m_hWnd, m_pContext, kOutside));
    }
    void TearDown() override
    {
        PressButton(MouseButton::Left, false);
        ReleaseMarkupElement(&g_markupHost.root);
        EXPECT_EQ(1, m_pContext->GetRefCount());
        ReleaseMarkupContext(&m_pContext);
        DestroyWindow(m_hWnd);
        MarkupTest::TearDown();
    }

    static std::wstring Heard(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs* args)
    {
        const CXTPMarkupString* tag =
            MarkupDynamicCast<CXTPMarkupString>(sender->GetValue(CXTPMarkupFrameworkElement::m_pTagProperty));
        const bool fromSource = args->GetSource() == sender;
        return std::wstring(tag ? tag->GetBuffer() : L"?") + (fromSource ? L"" : L" (not the source)");
    }
    CXTPMarkupInputElement* Named(const wchar_t* name)
    {
        return MarkupDynamicCast<CXTPMarkupInputElement>(FindNamed(g_markupHost.root, name));
    }
    // The left-aligned text block holds the link alone, so its centre is on the link's text.
    POINT CentreOf(const wchar_t* name)
    {
        const RECT rc = m_pContext->GetElementRect(Named(name));
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    bool IsOver(CXTPMarkupObject* element)
    {
        for (CXTPMarkupObject* walk = m_pContext->GetMouseOverElement(); walk; walk = walk->GetLogicalParent()) {
            if (walk == element)
                return true;
        }
        return false;
    }

    static constexpr POINT kOutside = {280, 110};

    HWND m_hWnd = nullptr;
    CXTPMarkupContext* m_pContext = nullptr;
    std::vector<std::wstring> m_buttonClicks;
    std::vector<std::wstring> m_linkClicks;
};

TEST_F(SharedClickWindowTest, EachClickHandlerHearsBothTheLinkAndTheButton)
{
    EXPECT_EQ(CXTPMarkupButtonBase::m_pClickEvent, CXTPMarkupHyperlink::m_pClickEvent);
    auto* block = MarkupDynamicCast<CXTPMarkupTextBlock>(Named(L"text"));
    ASSERT_NE(nullptr, block);
    CXTPMarkupObject* link = block->GetInlines()->GetInline(0);
    ASSERT_NE(nullptr, MarkupDynamicCast<CXTPMarkupHyperlink>(link));
    const struct {
        const wchar_t* target;     // the element the pointer is put on
        CXTPMarkupObject* hovered; // the element that must see the pointer before the press
        const wchar_t* tag;
    } cases[] = {
        {L"text", link, L"link"},
        {L"push", Named(L"push"), L"button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.tag));
        m_buttonClicks.clear();
        m_linkClicks.clear();
        ASSERT_TRUE(MovePointerToClient(m_hWnd, CentreOf(c.target)));
        ASSERT_TRUE(PumpUntil([&] { return IsOver(c.hovered); }));
        ASSERT_TRUE(PressButton(MouseButton::Left, true));
        PumpPending();
        ASSERT_TRUE(PressButton(MouseButton::Left, false));
        ASSERT_TRUE(PumpUntil([&] { return !m_buttonClicks.empty() || !m_linkClicks.empty(); }));
        // A later move proves the button-up was dispatched completely before the check.
        ASSERT_TRUE(MovePointerToClient(m_hWnd, kOutside));
        ASSERT_TRUE(PumpUntil([&] { return !IsOver(c.hovered); }));
        EXPECT_EQ(std::vector<std::wstring>{c.tag}, m_buttonClicks);
        EXPECT_EQ(std::vector<std::wstring>{c.tag}, m_linkClicks);
    }
}

} // namespace
