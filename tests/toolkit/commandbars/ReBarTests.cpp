// Toolbars as bands of the frame's rebar: the command bars find the toolkit's rebar among the
// frame's children, put custom toolbars into it and take a band away with its toolbar.

#include "ToolBarTestSupport.h"

#include "toolkit/commandbars/XTPReBar.h"

using namespace testsupport;

namespace {

// The frame's rebar; it goes with the frame's window, as a frame's own bars do.
template <class TReBar>
class CAutoReBar : public TReBar {
public:
    CAutoReBar() { this->m_bAutoDelete = TRUE; }
};

class ReBarTest : public ToolBarFrameTest {
protected:
    CXTPReBar* AddReBar()
    {
        auto* reBar = new CAutoReBar<CXTPReBar>;
        if (!reBar->Create(frame)) {
            delete reBar;
            return nullptr;
        }
        return reBar;
    }
    static REBARBANDINFOW BandInfo(CReBar* reBar, int index, UINT mask)
    {
        REBARBANDINFOW band{};
        band.cbSize = REBARBANDINFOW_V6_SIZE;
        band.fMask = mask;
        ::SendMessageW(reBar->GetSafeHwnd(), RB_GETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&band));
        return band;
    }
    static bool InDockBar(CXTPDockBar* dockBar, CXTPToolBar* bar)
    {
        for (const auto& row : Rows(dockBar)) {
            for (CXTPToolBar* inRow : row) {
                if (inRow == bar)
                    return true;
            }
        }
        return false;
    }
};

TEST_F(ReBarTest, ToolBarsBecomeBandsThatAreFoundReadBackAndRemovedWithTheirBars)
{
    CXTPReBar* reBar = AddReBar();
    ASSERT_NE(nullptr, reBar);
    ASSERT_EQ(reBar, commandBars->GetFrameReBar());

    CXTPToolBar* first = AddBar(L"First", 3);
    CXTPToolBar* second = AddBar(L"Second", 2, xtpBarTop, 7101);
    CXTPToolBar* docked = AddBar(L"Docked", 2, xtpBarTop, 7201);
    ASSERT_TRUE(first && second && docked);
    CXTPDockBar* top = commandBars->GetDockBar(xtpBarTop);
    ASSERT_TRUE(InDockBar(top, first));
    first->SetBarID(301);
    second->SetBarID(302);
    const CSize firstSize = first->CalcDockedSize(32000, xtpLayoutHorzDock | xtpLayoutHorz);

    commandBars->AddToolBarBand(first);
    commandBars->AddToolBarBand(second);
    ASSERT_EQ(2, reBar->GetBandCount());

    struct Band {
        CXTPToolBar* bar;
        int index;
    };
    for (const Band& band : {Band{first, 0}, Band{second, 1}}) {
        SCOPED_TRACE(band.index);
        EXPECT_EQ(band.index, reBar->FindBand(band.bar));
        EXPECT_EQ(band.bar, reBar->GetBandToolBar(band.index));
        EXPECT_EQ(reBar->GetSafeHwnd(), ::GetParent(band.bar->GetSafeHwnd())) << "the band holds the bar's window";
        EXPECT_EQ(nullptr, band.bar->GetDockBar());
        EXPECT_FALSE(InDockBar(top, band.bar)) << "the bar left its dock bar";
        EXPECT_EQ(0u, band.bar->GetFlags() & xtpBarFlagDockAny) << "a band's bar docks nowhere else";
        EXPECT_FALSE(band.bar->HasGripper()) << "the band draws the gripper";
        const REBARBANDINFOW info = BandInfo(reBar, band.index, RBBIM_ID | RBBIM_STYLE);
        EXPECT_EQ(static_cast<UINT>(band.bar->GetBarID()), info.wID);
        EXPECT_EQ(static_cast<UINT>(RBBS_BREAK | RBBS_GRIPPERALWAYS), info.fStyle & (RBBS_BREAK | RBBS_GRIPPERALWAYS));
    }
    EXPECT_EQ(-1, reBar->FindBand(docked));
    EXPECT_TRUE(InDockBar(top, docked)) << "a bar never given to the rebar stays docked";
    for (int index : {-1, 2, 100})
        EXPECT_EQ(nullptr, reBar->GetBandToolBar(index)) << index;
    EXPECT_EQ(-1, reBar->FindBand(nullptr));

    // The band keeps the bar at the size it was laid out for, on one line.
    CRect firstRect = RectInParent(first);
    EXPECT_EQ(firstSize.cy, firstRect.Height());
    EXPECT_GE(firstRect.Width(), firstSize.cx);

    // The frame gives the rebar a strip as high as its two rows of bands.
    Relayout();
    CRect strip = RectInParent(reBar);
    EXPECT_TRUE(reBar->IsWindowVisible());
    EXPECT_GE(strip.Height(), first->GetBorders().top + 2 * firstSize.cy) << "two rows: each band breaks";
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(client.Width(), strip.Width());

    // Removing a toolbar takes its band away; the other band moves up.
    commandBars->RemoveToolBar(first);
    EXPECT_EQ(1, reBar->GetBandCount());
    EXPECT_EQ(0, reBar->FindBand(second));
    EXPECT_EQ(second, reBar->GetBandToolBar(0));

    // A custom toolbar is put into the rebar as it is made.
    CXTPToolBar* custom = commandBars->CreateCustomToolBar(L"Custom", 400);
    ASSERT_NE(nullptr, custom);
    EXPECT_EQ(2, reBar->GetBandCount());
    EXPECT_EQ(1, reBar->FindBand(custom));
    EXPECT_EQ(400u, BandInfo(reBar, 1, RBBIM_ID).wID);

    commandBars->RemoveToolBar(second);
    commandBars->RemoveToolBar(custom);
    EXPECT_EQ(0, reBar->GetBandCount());
}

// A toolbar only the saved controls hold is added back as the bars load: the rebar is told of it
// as of any new toolbar, so it comes back as a band, not loose in a dock bar beside the rebar.
TEST_F(ReBarTest, AToolbarOnlyTheSavedStateHoldsComesBackAsABand)
{
    CXTPReBar* reBar = AddReBar();
    ASSERT_NE(nullptr, reBar);
    constexpr int kOwnBarId = 650;
    CXTPToolBar* own = AddBar(L"Own", 2);
    ASSERT_NE(nullptr, own);
    own->SetBarID(kOwnBarId);
    own->SetBuiltIn(FALSE);
    CMemFile saved;
    XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
    params.bSaveOnlyCustomized = FALSE;
    params.pCommandBars = commandBars;
    ASSERT_TRUE(commandBars->SaveControlsStream(&saved, params));
    const std::vector<BYTE> bytes = saved.Data();
    commandBars->RemoveToolBar(own);
    ASSERT_EQ(nullptr, commandBars->GetToolBarById(kOwnBarId));
    ASSERT_EQ(0, reBar->GetBandCount());

    CMemFile stream(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    ASSERT_TRUE(commandBars->LoadControlsFromFile(&stream, TRUE));
    Relayout();
    CXTPToolBar* loaded = commandBars->GetToolBarById(kOwnBarId);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(0, reBar->FindBand(loaded)) << "the rebar was not told of the loaded toolbar";
    EXPECT_EQ(reBar->GetSafeHwnd(), ::GetParent(loaded->GetSafeHwnd()));
    EXPECT_EQ(nullptr, loaded->GetDockBar());
    commandBars->RemoveToolBar(loaded);
    EXPECT_EQ(0, reBar->GetBandCount());
}

TEST_F(ReBarTest, OnlyTheToolkitsRebarTakesBands)
{
    // The framework's own rebar at the same id is no place for command bars.
    auto* plain = new CAutoReBar<CReBar>;
    ASSERT_TRUE(plain->Create(frame));
    EXPECT_EQ(nullptr, commandBars->GetFrameReBar());
    CXTPToolBar* bar = AddBar(L"Bar", 2);
    ASSERT_NE(nullptr, bar);
    commandBars->AddToolBarBand(bar);
    EXPECT_EQ(0, plain->GetBandCount());
    EXPECT_EQ(commandBars->GetDockBar(xtpBarTop), bar->GetDockBar());
    commandBars->RemoveToolBarBand(bar);

    // Without a rebar, nothing is added or removed.
    plain->DestroyWindow();
    EXPECT_EQ(nullptr, commandBars->GetFrameReBar());
    commandBars->AddToolBarBand(bar);
    EXPECT_EQ(commandBars->GetDockBar(xtpBarTop), bar->GetDockBar());

    CXTPReBar* reBar = AddReBar();
    ASSERT_NE(nullptr, reBar);
    EXPECT_FALSE(reBar->AddToolBar(nullptr));
}

} // namespace
