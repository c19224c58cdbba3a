// The shared control data with the prefix's own fonts and the toolkit's cursors, which this test
// program carries in its resources like the program does.

#include "toolkit/foundation/XTPAuxData.h"

#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPResourceManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {


// Zero-initialised, so a font without a handle yields an all-zero LOGFONT instead of stack
// garbage.
LOGFONTW LogFontOf(const CFont& font)
{
    LOGFONTW lf = {};
    font.GetLogFont(&lf);
    return lf;
}

}    // namespace

TEST(AuxData, OneInstanceWithEveryCursorAndFont)
{
    CXTPAuxData& data = GetAuxData();
    // GetAuxData returns the same instance on every call.
    EXPECT_EQ(&data, &GetAuxData());
    // True only when all seven cursors load.
    EXPECT_TRUE(data.LoadAuxCursors());
    for (HCURSOR cursor : {data.hcurDragCopy, data.hcurDragMove, data.hcurDragNone, data.hcurHand,
                           data.hcurHSplitBar, data.hcurVSplitBar, data.hcurMove})
        EXPECT_NE(nullptr, cursor);

    EXPECT_TRUE(data.UpdateFonts());
    for (const CFont* font : {&data.font, &data.fontBold, &data.fontULine, &data.fontVert, &data.fontVertBold,
                              &data.fontIconTitle, &data.fontIconTitleBold, &data.fontMarlett, &data.fontStatus,
                              &data.fontSmCaption})
        EXPECT_NE(nullptr, font->GetSafeHandle());
    EXPECT_EQ(FW_BOLD, LogFontOf(data.fontBold).lfWeight);
    EXPECT_EQ(1, LogFontOf(data.fontULine).lfUnderline);
    // LOGFONT angles are in tenths of a degree: 2700 is 270 degrees for the vertical font's
    // escapement, and 900 below is 90 degrees of orientation.
    EXPECT_EQ(2700, LogFontOf(data.fontVert).lfEscapement);
    EXPECT_EQ(900, LogFontOf(data.fontVertBold).lfOrientation);
    EXPECT_EQ(FW_BOLD, LogFontOf(data.fontVertBold).lfWeight);
}

TEST(AuxData, VerticalFaceAndSymbolFontFollowTheSystemFonts)
{
    CXTPAuxData& data = GetAuxData();
    NONCLIENTMETRICSW metrics;
    ASSERT_TRUE(GetNonClientMetrics(&metrics));
    // GetNonClientMetrics fills in cbSize with kNonClientMetricsSize.
    EXPECT_EQ(kNonClientMetricsSize, metrics.cbSize);
    // The test prefix's menu font is Tahoma, and a Tahoma menu keeps Tahoma for the vertical fonts
    // whether Arial is installed or not.
    ASSERT_STREQ(L"Tahoma", metrics.lfMenuFont.lfFaceName) << "the test prefix's menu font";
    EXPECT_STREQ(L"Tahoma", data.GetVerticalFace());
    EXPECT_STREQ(L"Tahoma", LogFontOf(data.fontVert).lfFaceName);
    // The base font takes the menu font's face.
    EXPECT_STREQ(metrics.lfMenuFont.lfFaceName, LogFontOf(data.font).lfFaceName);

    LOGFONTW iconTitle;
    GetIconTitleLogFont(&iconTitle);
    LOGFONTW symbol = LogFontOf(data.fontMarlett);
    EXPECT_STREQ(L"Marlett", symbol.lfFaceName);
    // The Marlett font takes the icon-title font's height with the default character set.
    EXPECT_EQ(iconTitle.lfHeight, symbol.lfHeight);
    EXPECT_EQ(DEFAULT_CHARSET, symbol.lfCharSet);
}

TEST(AuxData, ColoursAndMetrics)
{
    CXTPAuxData& data = GetAuxData();
    data.UpdateAuxColors();
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), data.clr3DFace);
    EXPECT_EQ(::GetSysColor(COLOR_GRADIENTINACTIVECAPTION), data.clrGradInActiveCapt);
    // clrXP is indexed from 0 while the colour manager's slots start at 30: clrXP[0] is colour 30
    // and clrXP[19] is colour 49.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(GetColorManager()->GetColor(30 + i), data.clrXP[i]) << "colour " << 30 + i;
    EXPECT_EQ(::GetSystemMetrics(SM_CXSMICON), data.cxSmIcon);
    EXPECT_EQ(18, data.cxSize);
    EXPECT_EQ(::GetSystemMetrics(SM_CYMENU), data.cyMenuItem);
    EXPECT_GE(data.nComCtlVersion, 0x40000u);
}

// One missing cursor used to stop the loading: the splitter cursors after it stayed unloaded.
TEST(AuxData, MissingCursorLeavesTheOthersLoaded)
{
    // A resource module that lacks cursor 9308.
    CXTPAuxData data;
    // m_cursorReader replaces the resource lookup for this instance only; every id except 9308
    // still loads from the resource manager.
    data.m_cursorReader = [](UINT id) { return id == 9308 ? nullptr : GetResourceManager()->LoadCursor(id); };
    // Any missing cursor makes LoadAuxCursors return false, but loading goes on through the other
    // cursors, as the checks below show.
    EXPECT_FALSE(data.LoadAuxCursors());
    EXPECT_EQ(nullptr, data.hcurDragCopy);
    EXPECT_NE(nullptr, data.hcurDragMove);
    EXPECT_NE(nullptr, data.hcurHSplitBar);
    EXPECT_NE(nullptr, data.hcurVSplitBar);
    EXPECT_NE(nullptr, data.hcurMove);
}

TEST(AuxData, CreateFontFromReplacesOnlyGivenFields)
{
    LOGFONTW base;
    ClearLogFont(base);
    base.lfHeight = -13;
    base.lfWeight = FW_NORMAL;
    base.lfUnderline = 1;
    wcscpy(base.lfFaceName, L"Tahoma");
    CFont font;
    // Only the weight is given here, so the base underline of 1 is kept.
    ASSERT_TRUE(CXTPAuxData::CreateFontFrom(base, font, FW_BOLD));
    LOGFONTW made = LogFontOf(font);
    EXPECT_EQ(FW_BOLD, made.lfWeight);
    EXPECT_EQ(1, made.lfUnderline);    // 0xFF keeps it
    // A weight of -1 keeps the base FW_NORMAL, and an underline of 0 replaces the base 1.
    ASSERT_TRUE(CXTPAuxData::CreateFontFrom(base, font, -1, 0));    // replaces the handle
    EXPECT_EQ(0, LogFontOf(font).lfUnderline);
    EXPECT_EQ(FW_NORMAL, LogFontOf(font).lfWeight);
}

TEST(AuxData, DropDownControlTypes)
{
    // Of types 0 to 11, only 2, 3 and 5 count as drop-down types.
    for (int type = 0; type < 12; ++type)
        EXPECT_EQ(type == 2 || type == 3 || type == 5, IsDropDownControlType(type) != FALSE) << "type " << type;
}

namespace {

// A GDI that refuses the font of one place in the creation order. Wine's CreateFontIndirectW
// accepts any LOGFONT it is given (it fails only without handle room), so the refusal is made here.
class AuxDataRefusingFont : public CXTPAuxData {
public:
    explicit AuxDataRefusingFont(int refused) : m_refused(refused)
    {
        // Every font that UpdateFonts makes passes through m_fontMaker, so the refusal can be
        // placed at one position in the creation order.
        m_fontMaker = [this](const LOGFONTW& logFont, CFont& made, int weight, BYTE underline, int orientation,
                             int escapement) {
            // The post-increment compares the zero-based index of this call before counting it:
            // with m_refused 3 the fourth call fails. A refused call deletes the target's old
            // handle, so that font is left without one.
            if (m_calls++ == m_refused) {
                made.DeleteObject();
                return FALSE;
            }
            return CreateFontFrom(logFont, made, weight, underline, orientation, escapement);
        };
    }
    int m_refused;
    int m_calls = 0;
};

}    // namespace

TEST(AuxData, AFontThatCannotBeMadeEndsTheSequenceAndKeepsTheFontsBeforeIt)
{
    // The order in which UpdateFonts makes them.
    const auto fontsOf = [](CXTPAuxData& data) {
        return std::vector<const CFont*>{&data.font,          &data.fontBold,          &data.fontULine,
                                         &data.fontVert,      &data.fontVertBold,      &data.fontIconTitle,
                                         &data.fontIconTitleBold, &data.fontStatus,    &data.fontSmCaption,
                                         &data.fontMarlett};
    };
    // Refusals at the first, second, fourth, sixth, ninth and tenth position, including both ends
    // of the sequence.
    for (int refused : {0, 1, 3, 5, 8, 9}) {
        SCOPED_TRACE(testing::Message() << "font " << refused << " refused");
        AuxDataRefusingFont data(refused);    // the constructor already made the fonts once
        // Reset so the count covers only the UpdateFonts call below.
        data.m_calls = 0;
        // The last font in the order has a handle, so a full set existed before the refused
        // update.
        ASSERT_NE(nullptr, data.fontMarlett.GetSafeHandle());
        EXPECT_FALSE(data.UpdateFonts());
        // For example, with refused 3 calls 0 to 2 succeed and call 3 fails, giving 4 calls and
        // nothing after.
        EXPECT_EQ(refused + 1, data.m_calls) << "no font is tried after the refused one";
        const auto fonts = fontsOf(data);
        for (int i = 0; i < static_cast<int>(fonts.size()); ++i)
            EXPECT_EQ(i < refused, fonts[i]->GetSafeHandle() != nullptr) << "font " << i;
        // Once GDI makes them again, a new update makes all ten.
        data.m_refused = -1;
        data.m_calls = 0;
        EXPECT_TRUE(data.UpdateFonts());
        EXPECT_EQ(10, data.m_calls);
        for (const CFont* font : fonts)
            EXPECT_NE(nullptr, font->GetSafeHandle());
    }
}

TEST(AuxData, ToolRecordsAreEqualByWindowAndIdOnly)
{
    // A real window handle, so the rows below can compare one real window against another window
    // or against none.
    const HWND window = ::GetDesktopWindow();
    TOOLINFOW base = {};
    base.cbSize = sizeof(base);
    base.hwnd = window;
    base.uId = 7;
    base.uFlags = TTF_SUBCLASS;
    base.rect = {1, 2, 3, 4};
    base.lpszText = const_cast<wchar_t*>(L"text");

    TOOLINFOW noWindow = {};
    noWindow.uId = 7;

    struct Row {
        const char* what;
        const TOOLINFOW* first;
        TOOLINFOW second;
        bool secondIsNull;
        bool equal;
    };
    // Copies base and applies one change, so each row differs from base in a single field.
    const auto with = [&base](auto change) {
        TOOLINFOW copy = base;
        change(copy);
        return copy;
    };
    const Row rows[] = {
        {"identical", &base, base, false, true},
        {"other window", &base, with([](TOOLINFOW& t) { t.hwnd = reinterpret_cast<HWND>(0x1234); }), false, false},
        {"other id", &base, with([](TOOLINFOW& t) { t.uId = 8; }), false, false},
        {"other flags", &base, with([](TOOLINFOW& t) { t.uFlags = TTF_IDISHWND; }), false, true},
        {"other rectangle", &base, with([](TOOLINFOW& t) { t.rect = {9, 9, 19, 19}; }), false, true},
        {"other text", &base, with([](TOOLINFOW& t) { t.lpszText = const_cast<wchar_t*>(L"else"); }), false, true},
        {"other size", &base, with([](TOOLINFOW& t) { t.cbSize = 40; }), false, true},
        {"absent against a window", &base, {}, true, false},
        {"absent against no window, any id", &noWindow, {}, true, true},
        {"no window, other id", &noWindow, with([](TOOLINFOW& t) { t = TOOLINFOW{}; }), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const TOOLINFOW* second = row.secondIsNull ? nullptr : &row.second;
        EXPECT_EQ(row.equal, ToolRecordsEqual(row.first, second) != FALSE);
        // Both argument orders are checked, so a null on either side gives the same answer.
        EXPECT_EQ(row.equal, ToolRecordsEqual(second, row.first) != FALSE) << "either order";
    }
    // Two absent records are equal.
    EXPECT_TRUE(ToolRecordsEqual(nullptr, nullptr));
}
