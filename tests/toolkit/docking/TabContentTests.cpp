// The content of one tab drawn into a DIB: the picture of the tab's state, turned a quarter on a
// vertical strip that asks for it, and where the icon and a vertical caption go in a tab of a
// strip on the left, top to bottom and bottom to top.
#include "TabTestSupport.h"

#include "tests/toolkit/foundation/ImageTestSupport.h"
#include "tests/support/DibCanvas.h"
#include "toolkit/foundation/XTPImageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using testsupport::DibCanvas;

namespace {

constexpr COLORREF kNormal = RGB(200, 0, 0);
constexpr COLORREF kHot = RGB(0, 200, 0);
constexpr COLORREF kChecked = RGB(0, 0, 200);
constexpr COLORREF kDisabled = RGB(200, 200, 0);

// A strip whose tabs all show one icon, drawn by the tab as the docking and ribbon hosts do.
class IconStrip : public tabtests::TestStrip {
public:
    using TestStrip::TestStrip;
    BOOL DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw, CSize& szIcon) const override
    {
        if (!item || !icon)
            return icon != nullptr;
        if (bDraw)
            item->DrawIcon(pDC, CRect(pt, szIcon), icon);
        return TRUE;
    }
    void SetHot(CXTPTabManagerItem* item) { m_pHighlighted = item; }
    CXTPImageManagerIcon* icon = nullptr;    // not owned
};

// An icon with a picture of its own colour for each state the tabs use.
class StateIcon {
public:
    StateIcon()
    {
        HICON normal = imagetest::Solid24BitIcon(kNormal);
        icon->SetNormalIcon(normal);
        ::DestroyIcon(normal);
        CXTPIconImage hot, checked, disabled;
        hot.SetIcon(imagetest::Solid24BitIcon(kHot));
        checked.SetIcon(imagetest::Solid24BitIcon(kChecked));
        disabled.SetIcon(imagetest::Solid24BitIcon(kDisabled));
        icon->SetHotImage(hot);
        icon->SetCheckedImage(checked);
        icon->SetDisabledImage(disabled);
    }
    StateIcon(const StateIcon&) = delete;
    StateIcon& operator=(const StateIcon&) = delete;
    ~StateIcon() { icon->InternalRelease(); }
    CXTPImageManagerIcon* icon = new CXTPImageManagerIcon(1, 16, 16);
};

// The bounding box of the pixels of a colour in a rectangle of the canvas; empty when none.
CRect BoxOf(const DibCanvas& canvas, const CRect& area, COLORREF colour, bool equal = true)
{
    CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if ((canvas.At(x, y) == colour) == equal) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box.left == INT_MAX ? CRect() : box;
}

std::string Show(const CRect& rc)
{
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom) + ")";
}

class TabContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        strip.icon = stateIcon.icon;
        strip.AddTabs({60, 60, 60, 60});
    }
    CXTPTabPaintManager paint;
    IconStrip strip{&paint};
    StateIcon stateIcon;
    DibCanvas canvas{200, 120};
};

}    // namespace

// Each tab shows the picture of its state: disabled before hot before selected before normal.
TEST_F(TabContent, TheIconShowsThePictureOfTheTabsState)
{
    strip.SetSelectedItem(strip.GetItem(1));
    strip.SetHot(strip.GetItem(2));
    strip.GetItem(3)->SetEnabled(FALSE);
    const struct {
        int tab;
        COLORREF expected;
        const char* state;
    } cases[] = {{0, kNormal, "normal"}, {1, kChecked, "selected"}, {2, kHot, "hot"}, {3, kDisabled, "disabled"}};
    canvas.Clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const CRect at(20 + 30 * c.tab, 10, 36 + 30 * c.tab, 26);
        strip.GetItem(c.tab)->DrawIcon(CDC::FromHandle(canvas.DC()), at, stateIcon.icon);
        ::GdiFlush();
        EXPECT_EQ(Show(at), Show(BoxOf(canvas, CRect(0, 0, 200, 40), c.expected)));
    }
    // A hot tab that is disabled shows the disabled picture; a hot selected one the hot picture.
    strip.SetHot(strip.GetItem(3));
    canvas.Clear();
    strip.GetItem(3)->DrawIcon(CDC::FromHandle(canvas.DC()), CRect(0, 0, 16, 16), stateIcon.icon);
    ::GdiFlush();
    EXPECT_EQ(kDisabled, canvas.At(8, 8));
    strip.SetHot(strip.GetItem(1));
    strip.GetItem(1)->DrawIcon(CDC::FromHandle(canvas.DC()), CRect(0, 0, 16, 16), stateIcon.icon);
    ::GdiFlush();
    EXPECT_EQ(kHot, canvas.At(8, 8));
}

// With the rotate-icons option a square icon on a vertical strip turns a quarter clockwise: the
// left half of the picture comes out on top. On a horizontal strip, or without the option, or in a
// rectangle that is not square, it stays upright.
TEST_F(TabContent, IconsTurnOnVerticalStripsThatAskForIt)
{
    HICON half = imagetest::LeftHalfIcon(kNormal);
    auto* icon = new CXTPImageManagerIcon(2, 16, 16);
    ASSERT_TRUE(icon->SetNormalIcon(half));
    ::DestroyIcon(half);
    const struct {
        const char* name;
        int position;
        BOOL rotate;
        CRect at;
        CRect red;    // where the left half lands
    } cases[] = {
        {"vertical strip, rotating", xtpTabPositionLeft, TRUE, CRect(10, 10, 26, 26), CRect(10, 10, 26, 18)},
        {"right-hand strip, rotating", xtpTabPositionRight, TRUE, CRect(10, 10, 26, 26), CRect(10, 10, 26, 18)},
        {"vertical strip, not rotating", xtpTabPositionLeft, FALSE, CRect(10, 10, 26, 26), CRect(10, 10, 18, 26)},
        {"horizontal strip, rotating", xtpTabPositionTop, TRUE, CRect(10, 10, 26, 26), CRect(10, 10, 18, 26)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        paint.SetPosition(c.position);
        paint.m_bRotateImageOnVerticalDraw = c.rotate;
        canvas.Clear();
        strip.GetItem(0)->DrawIcon(CDC::FromHandle(canvas.DC()), c.at, icon);
        ::GdiFlush();
        EXPECT_EQ(Show(c.red), Show(BoxOf(canvas, CRect(0, 0, 60, 60), kNormal)));
        // The transparent half shows what was there.
        EXPECT_EQ(Show(c.red), Show(BoxOf(canvas, CRect(0, 0, 60, 60), RGB(255, 255, 255), false)));
    }
    icon->InternalRelease();
}

// On a strip at the left a tab's content runs down the tab: the icon centred across it at the
// top, after the caption margin, and the caption below it, centred across; bottom-to-top text puts
// the icon at the bottom and the caption above it.
TEST_F(TabContent, VerticalCaptionsAndTheirIcon)
{
    paint.SetPosition(xtpTabPositionLeft);
    CXTPTabManagerItem* item = strip.GetItem(0);
    item->SetCaption(L"Wide caption");
    item->m_nContentLength = 0;    // no centring of a shorter content along the tab
    strip.SetSelectedItem(strip.GetItem(1));
    const COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
    const COLORREF white = RGB(255, 255, 255);
    const CRect tab(40, 4, 68, 114);    // 28 across, 110 along
    const int margin = paint.m_rcButtonTextPadding.left + paint.m_rcButtonMargin.left;
    const int across = tab.left + tab.Width() / 2 - 8;    // the icon centred across the tab
    for (const BOOL topDown : {TRUE, FALSE}) {
        SCOPED_TRACE(topDown ? "top to bottom" : "bottom to top");
        paint.m_bVerticalTextTopToBottom = topDown;
        paint.RefreshMetrics();
        canvas.Clear();
        paint.DrawTabContent(CDC::FromHandle(canvas.DC()), item, tab, TRUE);
        ::GdiFlush();
        const CRect icon = BoxOf(canvas, CRect(0, 0, 200, 120), kNormal);
        const CRect expectedIcon = topDown ? CRect(across, tab.top + margin - 1, across + 16, tab.top + margin + 15)
                                           : CRect(across, tab.bottom - 16, across + 16, tab.bottom);
        EXPECT_EQ(Show(expectedIcon), Show(icon));
        // The caption's ink, away from the icon, lies in the tab, centred across it (within a
        // pixel or two of antialiasing), on the far side of the icon.
        const CRect area = topDown ? CRect(0, icon.bottom, 200, 120) : CRect(0, 0, 200, icon.top);
        const CRect ink = BoxOf(canvas, area, white, false);
        ASSERT_FALSE(ink.IsRectEmpty());
        EXPECT_GE(ink.left, tab.left);
        EXPECT_LE(ink.right, tab.right);
        EXPECT_NEAR((ink.left + ink.right) / 2, (tab.left + tab.right) / 2, 3) << Show(ink);
        EXPECT_GT(ink.Height(), 2 * ink.Width()) << "the caption runs along the tab: " << Show(ink);
        if (topDown)
            EXPECT_GE(ink.top, icon.bottom + 2);
        else
            EXPECT_LE(ink.bottom, icon.top - 1);
        EXPECT_GT(BoxOf(canvas, area, text).Width(), 0) << "drawn in the text colour";
    }
}
