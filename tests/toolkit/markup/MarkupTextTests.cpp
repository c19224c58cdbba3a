// Text blocks and text elements under real GDI. The expected lines, piece positions and sizes are
// worked out here from GetTextExtentPoint32W of the same font on a DC of our own, independently of
// the layout code; renderings are compared pixel by pixel (RGB) with a DIB this test draws itself
// with ExtTextOutW at the expected positions. Hyperlinks are driven through the context's message
// handling on a hidden window.

#include "MarkupDocumentSupport.h"

#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupInline.h"
#include "toolkit/markup/XTPMarkupParser.h"
#include "toolkit/markup/XTPMarkupStackPanel.h"
#include "toolkit/markup/XTPMarkupTextBlock.h"

#include <functional>
#include <string>
#include <vector>

using namespace markuptests;

namespace {

// Every block made by NewBlock gets this FontSize, and the Oracle's font uses the same value as a
// negative lfHeight, so both measure the same glyphs.
constexpr int kFontSize = 16;

// The font a run of FontSize kFontSize gets, measured on a memory DC of our own.
class Oracle {
public:
    // Copies the context's default font and asks GDI for a character height of kFontSize pixels; a
    // negative lfHeight means character height, without internal leading.
    explicit Oracle(const LOGFONTW& base)
    {
        LOGFONTW lf = base;
        lf.lfHeight = -kFontSize;
        m_lf = lf;
        m_hDC = CreateCompatibleDC(nullptr);
        m_hFont = CreateFontIndirectW(&lf);
        // The old object is kept so the destructor can select it back before it deletes the font,
        // since a font should not be deleted while it is still selected into a DC.
        m_hOld = SelectObject(m_hDC, m_hFont);
        TEXTMETRICW metrics = {};
        GetTextMetricsW(m_hDC, &metrics);
        descent = metrics.tmDescent;
        SIZE space = {};
        GetTextExtentPoint32W(m_hDC, L" ", 1, &space);
        // The line height is taken from the extent of a single space: every line of this one font
        // is expected to be exactly this tall, an empty line included.
        height = space.cy;
    }
    ~Oracle()
    {
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hFont);
        DeleteDC(m_hDC);
    }
    Oracle(const Oracle&) = delete;
    Oracle& operator=(const Oracle&) = delete;

    // Width in pixels in the oracle's font. Empty text gives 0 without a GDI call, which is what
    // the expected empty lines and pieces need.
    int W(const std::wstring& text) const
    {
        if (text.empty())
            return 0;
        SIZE size = {};
        GetTextExtentPoint32W(m_hDC, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    HFONT Font() const { return m_hFont; }

    int height = 0;  // of a space: every line of one font
    int descent = 0;

private:
    LOGFONTW m_lf = {};
    HDC m_hDC = nullptr;
    HFONT m_hFont = nullptr;
    HGDIOBJ m_hOld = nullptr;
};

// A 32-bit top-down DIB section, white at first.
class Dib {
public:
    Dib(int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the section top-down: row 0 is the top row, and the pixel at (x,
        // y) is m_pBits[y * width + x].
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        // At 32 bits with BI_RGB, each DWORD holds blue in its low byte, then green, then red, and
        // Pixel reorders these into a COLORREF.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_hDC = CreateCompatibleDC(nullptr);
        m_hBitmap = CreateDIBSection(m_hDC, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_pBits), nullptr, 0);
        m_hOld = SelectObject(m_hDC, m_hBitmap);
        RECT all = {0, 0, width, height};
        FillRect(m_hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // GDI may batch drawing calls; flushing before the bits are read (here and in the
        // comparisons) makes the white fill visible through m_pBits.
        GdiFlush();
    }
    ~Dib()
    {
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDC);
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    HDC DC() const { return m_hDC; }
    COLORREF Pixel(int x, int y) const
    {
        const DWORD value = m_pBits[y * m_width + x];
        // Example: the DWORD 0x00FF0000 is pure red and comes back as RGB(255, 0, 0), whose
        // COLORREF value is 0x0000FF.
        return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    }
    // Pixels that differ in RGB, with the first one named.
    int Differences(const Dib& other, std::string* first) const
    {
        GdiFlush();
        int count = 0;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                if (Pixel(x, y) == other.Pixel(x, y))
                    continue;
                if (count++ == 0 && first) {
                    char text[96];
                    snprintf(text, sizeof(text), "(%d,%d) %06lX vs %06lX", x, y,
                             static_cast<unsigned long>(Pixel(x, y)), static_cast<unsigned long>(other.Pixel(x, y)));
                    *first = text;
                }
            }
        }
        return count;
    }
    int CountColour(COLORREF colour, const RECT& region) const
    {
        GdiFlush();
        int count = 0;
        // The region is clamped to the bitmap, so a rectangle reaching past an edge counts only
        // the pixels inside.
        for (int y = std::max<int>(0, region.top); y < std::min<int>(m_height, region.bottom); ++y)
            for (int x = std::max<int>(0, region.left); x < std::min<int>(m_width, region.right); ++x)
                count += Pixel(x, y) == colour ? 1 : 0;
        return count;
    }

private:
    int m_width, m_height;
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    DWORD* m_pBits = nullptr;
};

// The text of a piece: the characters of a run's range.
std::wstring PieceText(const MARKUP_TEXT_PIECE& piece)
{
    // UI containers and pieces without a text position read as "<ui>", which keeps Dump readable
    // for mixed lines.
    if (!MarkupDynamicCast<CXTPMarkupRun>(piece.pInline) || piece.from == XTP_MARKUP_NO_POSITION)
        return L"<ui>";
    // from and to are addresses inside the run's text, so the piece's characters are the half-open
    // range between them.
    const auto* from = reinterpret_cast<const wchar_t*>(piece.from);
    const auto* to = reinterpret_cast<const wchar_t*>(piece.to);
    return std::wstring(from, to);
}

// One vector of piece texts for each laid-out line, in the order the block keeps them.
std::vector<std::vector<std::wstring>> Lines(const CXTPMarkupTextBlock* block)
{
    std::vector<std::vector<std::wstring>> lines;
    for (const MARKUP_TEXT_LINE& line : block->GetLines()) {
        lines.emplace_back();
        for (const MARKUP_TEXT_PIECE& piece : line.pieces)
            lines.back().push_back(PieceText(piece));
    }
    return lines;
}

// Lines are joined with "/" and pieces with "|": lines "aa", " bb" and "dd" dump as "aa| bb/dd",
// so one string comparison checks both the line breaks and the piece boundaries.
std::string Dump(const std::vector<std::vector<std::wstring>>& lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += i ? "/" : "";
        for (size_t j = 0; j < lines[i].size(); ++j)
            out += (j ? "|" : "") + Narrow(lines[i][j].c_str());
    }
    return out;
}

// Fixture for laid-out and drawn text: a hidden popup window for the context, GDI-only fills, and
// an Oracle built from the context's default font.
class MarkupTextTest : public MarkupTest {
protected:
    void SetUp() override
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TarnwickMarkupTextHost";
        // Registering again in a later test fails because the class already exists; the result is
        // ignored and the existing class is used.
        RegisterClassW(&wc);
        // Without WS_VISIBLE the popup is never shown; it only gives the context a window handle.
        m_hWnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        // The count covers the context too: what it holds (delegates, its tip window) goes with it.
        MarkupTest::SetUp();
        // Created after the baseline, unlike the style fixture's context, so everything the
        // context allocates must be gone once TearDown has released it.
        m_pContext = CreateMarkupContext(m_hWnd);
        // Fills through GDI, so that expected pixels are plain GDI too.
        m_pContext->EnableGdiPlus(FALSE);
        m_pOracle = new Oracle(m_pContext->GetDefaultLogFont());
    }
    void TearDown() override
    {
        // Order: the tree, then the context refcount check, then the oracle and the context, and
        // the live-object comparison last, once everything the test made is gone.
        MarkupRelease(m_pRoot);
        EXPECT_EQ(1, m_pContext->GetRefCount()) << "an element still holds the context";
        delete m_pOracle;
        ReleaseMarkupContext(&m_pContext);
        DestroyWindow(m_hWnd);
        MarkupTest::TearDown();
    }

    // Like the style fixture's Build, but it returns the root: null on failure, with the message
    // kept in m_strError to stream into assertion failures.
    CXTPMarkupUIElement* Build(const wchar_t* text)
    {
        MarkupRelease(m_pRoot);
        CXTPMarkupParser parser;
        parser.SetBuffer(text, text + wcslen(text));
        CXTPMarkupBuilder builder(m_pContext);
        m_pRoot = builder.Parse(&parser);
        m_strError = m_pRoot ? std::string() : Narrow(builder.GetLastError());
        return m_pRoot;
    }
    CXTPMarkupTextBlock* NewBlock()
    {
        MarkupRelease(m_pRoot);
        // Made through the context's type factory instead of the parser, so each table row starts
        // from a bare block.
        m_pRoot = MarkupDynamicCast<CXTPMarkupTextBlock>(m_pContext->CreateObject(CXTPMarkupTextBlock::MarkupType()));
        Block()->SetFontSize(kFontSize);
        return Block();
    }
    CXTPMarkupTextBlock* Block() const { return MarkupDynamicCast<CXTPMarkupTextBlock>(m_pRoot); }
    // Measures the root for the width and arranges it in its desired size at the origin.
    SIZE Layout(int width)
    {
        CXTPMarkupDrawingContext measuring(m_pContext);
        // The offered height is far beyond any case, so only the width decides the layout.
        m_pRoot->Measure(&measuring, width, 1000);
        const SIZE desired = m_pRoot->GetDesiredSize();
        // Arranged at no less than the offered width, so alignment and justification have the
        // whole offer to spread into even when the desired width is smaller.
        m_pRoot->Arrange(RECT{0, 0, std::max<int>(desired.cx, width), desired.cy});
        return desired;
    }

    HWND m_hWnd = nullptr;
    CXTPMarkupContext* m_pContext = nullptr;
    CXTPMarkupUIElement* m_pRoot = nullptr;
    Oracle* m_pOracle = nullptr;
    std::string m_strError;
};

// One layout row. Widths are functions of the Oracle, so they hold for whatever default font the
// system supplies.
struct TextCase {
    const char* what;
    const wchar_t* text; // null: no inlines at all
    int wrapping;
    int trimming;
    RECT padding;
    std::function<int(const Oracle&)> width; // the width offered inside the padding
    std::vector<std::vector<std::wstring>> lines;
};

TEST_F(MarkupTextTest, LayoutTable)
{
    // Short names for the enum values; a zero in a row leaves the block's default untouched.
    const int wrap = CXTPMarkupTextBlock::wrapWrap, overflow = CXTPMarkupTextBlock::wrapWithOverflow;
    const int characters = CXTPMarkupTextBlock::trimCharacterEllipsis, words = CXTPMarkupTextBlock::trimWordEllipsis;
    const RECT none = {0, 0, 0, 0};
    auto wide = [](const Oracle&) { return 1000; };
    // Worked rows: "aaaaaaa" at W(aaa) + 1 fits three characters a line, so 3, 3 and 1. With room
    // for "ab cd e..." CharacterEllipsis keeps "ab cd e", while WordEllipsis falls back to "ab
    // cd".
    const TextCase cases[] = {
        {"no inlines: one empty line a space high", nullptr, 0, 0, none, wide, {{L""}}},
        {"an empty Text: no line", L"", 0, 0, none, wide, {}},
        {"two words wrap into two lines, the space dropped", L"abcd efgh", wrap, 0, none,
         [](const Oracle& o) { return o.W(L"abcd") + 3; }, {{L"abcd"}, {L"efgh"}}},
        {"without wrapping one line overflows", L"abcd efgh", 0, 0, none,
         [](const Oracle& o) { return o.W(L"abcd"); }, {{L"abcd efgh"}}},
        {"a long word is broken between characters", L"aaaaaaa", wrap, 0, none,
         [](const Oracle& o) { return o.W(L"aaa") + 1; }, {{L"aaa"}, {L"aaa"}, {L"a"}}},
        {"at least one character a line", L"aaa", wrap, 0, none, [](const Oracle&) { return 1; },
         {{L"a"}, {L"a"}, {L"a"}}},
        {"WrapWithOverflow keeps the long word whole", L"aaaaaaa bb", overflow, 0, none,
         [](const Oracle& o) { return o.W(L"aaa"); }, {{L"aaaaaaa"}, {L"bb"}}},
        {"a trailing line feed adds an empty line", L"ab\n", 0, 0, none, wide, {{L"ab"}, {L""}}},
        {"two line feeds leave an empty line between", L"a\n\nb", 0, 0, none, wide, {{L"a"}, {L""}, {L"b"}}},
        {"CR LF breaks once", L"ab\r\ncd", 0, 0, none, wide, {{L"ab"}, {L"cd"}}},
        {"a lone CR is never drawn and breaks nothing", L"a\rb", wrap, 0, none, wide, {{L"a", L"b"}}},
        {"padding moves the text", L"ab", 0, 0, RECT{3, 4, 5, 6}, wide, {{L"ab"}}},
        {"leading spaces of the first line stay", L"  ab", wrap, 0, none, wide, {{L"  ab"}}},
        {"indentation after a line feed stays", L"a\n  b", wrap, 0, none, wide, {{L"a"}, {L"  b"}}},
        {"leading spaces of a wrapped line go", L"abcd   efgh", wrap, 0, none,
         [](const Oracle& o) { return o.W(L"abcd") + 3; }, {{L"abcd"}, {L"efgh"}}},
        {"CharacterEllipsis cuts between characters", L"abcdefgh", 0, characters, none,
         [](const Oracle& o) { return o.W(L"abc") + o.W(L"...") + 1; }, {{L"abc", L"..."}}},
        {"CharacterEllipsis in the middle of a word", L"ab cd efgh", 0, characters, none,
         [](const Oracle& o) { return o.W(L"ab cd e") + o.W(L"..."); }, {{L"ab cd e", L"..."}}},
        {"WordEllipsis cuts after the last whole word", L"ab cd efgh", 0, words, none,
         [](const Oracle& o) { return o.W(L"ab cd e") + o.W(L"..."); }, {{L"ab cd", L"..."}}},
        {"a line that fits is not trimmed", L"ab", 0, characters, none, wide, {{L"ab"}}},
        {"trimming does nothing while wrapping", L"ab cd efgh", wrap, characters, none,
         [](const Oracle& o) { return o.W(L"ab cd") + 2; }, {{L"ab cd"}, {L"efgh"}}},
    };
    const Oracle& o = *m_pOracle;
    for (const TextCase& row : cases) {
        SCOPED_TRACE(row.what);
        CXTPMarkupTextBlock* block = NewBlock();
        if (row.text)
            block->SetText(row.text);
        if (row.wrapping)
            block->SetTextWrapping(static_cast<CXTPMarkupTextBlock::TextWrapping>(row.wrapping));
        if (row.trimming)
            block->SetTextTrimming(static_cast<CXTPMarkupTextBlock::TextTrimming>(row.trimming));
        // Padding is set on every row, mostly zero, and the offered width adds both side paddings,
        // so row.width is the room between them.
        const RECT& pad = row.padding;
        block->SetPadding(pad.left, pad.top, pad.right, pad.bottom);
        const int available = row.width(o);
        const SIZE desired = Layout(available + pad.left + pad.right);
        EXPECT_EQ(Dump(row.lines), Dump(Lines(block)));

        // Every piece where its text puts it, every line one space high (one font).
        int widest = 0;
        const auto& lines = block->GetLines();
        // Both limits keep a wrong count of lines or pieces from indexing past either vector; the
        // Dump comparison above already reports such a mismatch.
        for (size_t i = 0; i < lines.size() && i < row.lines.size(); ++i) {
            int x = pad.left;
            for (size_t j = 0; j < lines[i].pieces.size() && j < row.lines[i].size(); ++j) {
                const RECT rc = lines[i].pieces[j].GetRect();
                // Each piece is measured alone in the oracle font, and x adds them up, so pieces
                // must sit edge to edge: in "abc" + "..." the ellipsis starts at W(abc).
                const int width = o.W(row.lines[i][j]);
                EXPECT_EQ(x, rc.left) << i << "," << j;
                EXPECT_EQ(pad.top + static_cast<int>(i) * o.height, rc.top) << i << "," << j;
                EXPECT_EQ(width, rc.right - rc.left) << i << "," << j;
                EXPECT_EQ(o.height, rc.bottom - rc.top) << i << "," << j;
                x += width;
            }
            // The widest line, measured inside the padding, is what GetLayoutSize must report.
            widest = std::max<int>(widest, x - pad.left);
        }
        // The layout may be wider than the width offered (no wrapping, or an unbreakable word);
        // the desired size stops at the offer and the rest is clipped.
        EXPECT_EQ(widest, block->GetLayoutSize().cx);
        // Example: without wrapping, "abcd efgh" offered W(abcd) lays out W("abcd efgh") wide, yet
        // its desired width is W(abcd) plus the padding.
        EXPECT_EQ(pad.left + pad.right + std::min(widest, available), desired.cx);
        // An empty Text has no lines, so its desired height is the padding alone, while a block
        // with no inlines has one line a space high.
        EXPECT_EQ(pad.top + pad.bottom + static_cast<int>(row.lines.size()) * o.height, desired.cy);
    }
}

TEST_F(MarkupTextTest, SurrogatePairsAreNeverSplit)
{
    // U+1D11E takes two UTF-16 units, a high then a low surrogate. With such pairs on both sides
    // of a space and widths down to 1 pixel, breaks and cuts are forced next to pairs.
    const std::wstring text = L"a\U0001D11E\U0001D11Eb \U0001D11E\U0001D11E\U0001D11E";
    // Zero runs wrapping instead of trimming; the other values go to SetTextTrimming, and the
    // ellipsis pieces they add are skipped below.
    for (int trimming : {0, 1, 2}) {
        for (int width : {1, 5, 12, 20}) {
            SCOPED_TRACE(std::to_string(trimming) + " " + std::to_string(width));
            CXTPMarkupTextBlock* block = NewBlock();
            block->SetText(text.c_str());
            if (trimming)
                block->SetTextTrimming(static_cast<CXTPMarkupTextBlock::TextTrimming>(trimming));
            else
                block->SetTextWrapping(CXTPMarkupTextBlock::wrapWrap);
            Layout(width);
            std::wstring joined;
            for (const auto& line : Lines(block)) {
                for (const std::wstring& piece : line) {
                    if (piece == L"...")
                        continue;
                    if (!piece.empty()) {
                        // No piece may begin with a low surrogate or end with a high one, which is
                        // what splitting a pair would produce.
                        EXPECT_FALSE(IS_LOW_SURROGATE(piece.front())) << Narrow(piece.c_str());
                        EXPECT_FALSE(IS_HIGH_SURROGATE(piece.back())) << Narrow(piece.c_str());
                    }
                    joined += piece;
                }
            }
            // Only wrapping keeps all the text, so only then is the joined text compared with the
            // original minus its one space; trimming drops characters.
            if (!trimming) {
                // Wrapping drops only the space at the start of a wrapped line.
                std::wstring expected = text;
                expected.erase(expected.find(L' '), 1);
                std::wstring got = joined;
                // The space may stay at the end of a line or be dropped at the start of the next;
                // removing at most one occurrence makes either outcome compare equal.
                const size_t space = got.find(L' ');
                if (space != std::wstring::npos)
                    got.erase(space, 1);
                EXPECT_EQ(expected, got);
            }
        }
    }
}

TEST_F(MarkupTextTest, JustifyAndAlignment)
{
    const Oracle& o = *m_pOracle;
    // Justify: the free space of a wrapped line goes between its words; the last line stays left.
    CXTPMarkupTextBlock* block = NewBlock();
    block->SetText(L"aa bb cc dd");
    block->SetTextWrapping(CXTPMarkupTextBlock::wrapWrap);
    block->SetTextAlignment(CXTPMarkupTextBlock::alignTextJustify);
    // Room for "aa", " bb" and " cc" plus 5 pixels: the first line ends after "cc" with 5 pixels
    // left to hand out.
    const int width = o.W(L"aa") + o.W(L" bb") + o.W(L" cc") + 5;
    Layout(width);
    ASSERT_EQ("aa| bb| cc/dd", Dump(Lines(block)));
    const auto& first = block->GetLines()[0].pieces;
    EXPECT_EQ(0, first[0].GetRect().left);
    EXPECT_EQ(o.W(L"aa") + 2, first[1].GetRect().left);           // 5 / 2
    EXPECT_EQ(o.W(L"aa") + o.W(L" bb") + 5, first[2].GetRect().left); // then the remaining 3
    // The last line is not justified and starts at 0.
    EXPECT_EQ(0, block->GetLines()[1].pieces[0].GetRect().left);

    // Right and Center take the free space before the line.
    for (auto alignment : {CXTPMarkupTextBlock::alignTextRight, CXTPMarkupTextBlock::alignTextCenter}) {
        block = NewBlock();
        block->SetText(L"ab");
        block->SetTextAlignment(alignment);
        CXTPMarkupDrawingContext measuring(m_pContext);
        // Measured and arranged by hand in a 100-pixel slot, so the free space is known: 100 -
        // W(ab), and centring takes its integer half.
        block->Measure(&measuring, 100, 100);
        block->Arrange(RECT{0, 0, 100, o.height});
        const int free = 100 - o.W(L"ab");
        EXPECT_EQ(alignment == CXTPMarkupTextBlock::alignTextRight ? free : free / 2,
                  block->GetLines()[0].pieces[0].GetRect().left);
    }
}

TEST_F(MarkupTextTest, BaselineTableMovesSubscriptAndSuperscript)
{
    // FontSize 16 on the block, so the runs' font matches the Oracle's.
    ASSERT_NE(nullptr, Build(L"<TextBlock FontSize='16'><Run>a</Run><Run BaselineAlignment='Subscript'>b</Run>"
                             L"<Run BaselineAlignment='Superscript'>c</Run><Run BaselineAlignment='Top'>d</Run>"
                             L"</TextBlock>"))
        << m_strError;
    const Oracle& o = *m_pOracle;
    Layout(1000);
    ASSERT_EQ("a|b|c|d", Dump(Lines(Block())));
    const auto& pieces = Block()->GetLines()[0].pieces;
    // With descent D, a subscript moves down by D - D/2 and a superscript up by the same amount:
    // for D = 5 that is +3 and -3. Top and plain pieces stay at 0.
    const int D = o.descent;
    EXPECT_EQ(0, pieces[0].GetRect().top);
    EXPECT_EQ(D - D / 2, pieces[1].GetRect().top);
    EXPECT_EQ(D / 2 - D, pieces[2].GetRect().top);
    EXPECT_EQ(0, pieces[3].GetRect().top);
    // Vertical shifts leave horizontal placement alone: "c" starts after the widths of "a" and
    // "b".
    EXPECT_EQ(o.W(L"a") + o.W(L"b"), pieces[2].GetRect().left);
}

// Draws the expected text with ExtTextOutW at a position, in a colour.
void DrawExpected(const Dib& dib, const Oracle& o, int x, int y, const wchar_t* text, COLORREF colour)
{
    // The oracle's font is selected for this one call and the previous object put back, so the
    // DIB's DC is left as it was found.
    HGDIOBJ old = SelectObject(dib.DC(), o.Font());
    // Transparent mode leaves the background fill visible between the glyphs, which the expected
    // images need.
    SetBkMode(dib.DC(), TRANSPARENT);
    SetTextColor(dib.DC(), colour);
    // With the DC's default text alignment, (x, y) is the top-left of the text cell, the same
    // corner a piece's rectangle gives.
    ExtTextOutW(dib.DC(), x, y, 0, nullptr, text, static_cast<UINT>(wcslen(text)), nullptr);
    SelectObject(dib.DC(), old);
}

void FillExpected(const Dib& dib, const RECT& rc, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dib.DC(), &rc, brush);
    DeleteObject(brush);
}

TEST_F(MarkupTextTest, RenderingMatchesTextDrawnAtTheExpectedPlaces)
{
    const Oracle& o = *m_pOracle;
    // Two wrapped lines on the block's own background.
    CXTPMarkupTextBlock* block = NewBlock();
    block->SetText(L"abcd efgh");
    block->SetTextWrapping(CXTPMarkupTextBlock::wrapWrap);
    // Black foreground and yellow background are local values on the block; SetValue takes them
    // and the test never releases them.
    block->SetValue(CXTPMarkupTextElement::m_pForegroundProperty, new CXTPMarkupSolidColorBrush(RGB(0, 0, 0)));
    block->SetValue(CXTPMarkupTextElement::m_pBackgroundProperty, new CXTPMarkupSolidColorBrush(RGB(255, 255, 0)));
    // Offered W(abcd) + 3, "abcd efgh" wraps into two lines, so the desired height is two line
    // heights.
    const SIZE size = Layout(o.W(L"abcd") + 3);
    Dib actual(120, 60), expected(120, 60);
    {
        // The drawing context lives only inside this block, so it is gone before the pixels are
        // compared.
        CXTPMarkupDrawingContext drawing(m_pContext, actual.DC(), nullptr);
        block->Render(&drawing);
    }
    // The expected image: the block's render size filled yellow, then each line drawn at x = 0 and
    // y = line index times the line height.
    FillExpected(expected, RECT{0, 0, block->GetRenderSize().cx, block->GetRenderSize().cy}, RGB(255, 255, 0));
    EXPECT_EQ(2 * o.height, size.cy);
    DrawExpected(expected, o, 0, 0, L"abcd", RGB(0, 0, 0));
    DrawExpected(expected, o, 0, o.height, L"efgh", RGB(0, 0, 0));
    std::string first;
    EXPECT_EQ(0, actual.Differences(expected, &first)) << first;
    // Guards the comparison: if the font drew no black pixels at all, the two images would match
    // trivially.
    EXPECT_GT(actual.CountColour(RGB(0, 0, 0), RECT{0, 0, 120, 60}), 10);
}

TEST_F(MarkupTextTest, HyperlinkUnderlineKeepsTheLinkColourOverARedRun)
{
    // The Hyperlink's blue default style overrides the block's green, and the inner run's local
    // red applies to its own glyphs.
    ASSERT_NE(nullptr, Build(L"<TextBlock FontSize='16' Foreground='#00FF00'><Hyperlink>ab<Run Foreground='#FF0000'>"
                             L"cd</Run></Hyperlink></TextBlock>"))
        << m_strError;
    const Oracle& o = *m_pOracle;
    Layout(1000);
    ASSERT_EQ("ab|cd", Dump(Lines(Block())));
    Dib actual(120, 40), expected(120, 40);
    {
        CXTPMarkupDrawingContext drawing(m_pContext, actual.DC(), nullptr);
        Block()->Render(&drawing);
    }
    const int ab = o.W(L"ab"), cd = o.W(L"cd");
    // The bar's thickness T is a third of the descent, at least 1, and the underline starts T
    // below the baseline H - D: for H = 19 and D = 4, T = 1 and top = 16.
    const int H = o.height, D = o.descent, T = std::max(D / 3, 1);
    DrawExpected(expected, o, 0, 0, L"ab", RGB(0, 0, 255));
    DrawExpected(expected, o, ab, 0, L"cd", RGB(255, 0, 0));
    const int top = H - D + T;
    FillExpected(expected, RECT{0, top, ab, top + T}, RGB(0, 0, 255));
    // The bar under "cd" is expected in the link's blue, not the run's red.
    FillExpected(expected, RECT{ab, top, ab + cd, top + T}, RGB(0, 0, 255));
    std::string first;
    EXPECT_EQ(0, actual.Differences(expected, &first)) << first;
    // The bar under the red run is blue all along.
    EXPECT_EQ(cd * T, actual.CountColour(RGB(0, 0, 255), RECT{ab, top, ab + cd, top + T}));
}

TEST_F(MarkupTextTest, InlineBackgroundAndStrikethroughBar)
{
    // "ab" is a bare string and becomes its own run; "cd" has a green background and a
    // strikethrough.
    ASSERT_NE(nullptr, Build(L"<TextBlock FontSize='16' Foreground='#000000'>ab<Run Background='#00FF00'"
                             L" TextDecorations='Strikethrough'>cd</Run></TextBlock>"))
        << m_strError;
    const Oracle& o = *m_pOracle;
    Layout(1000);
    ASSERT_EQ("ab|cd", Dump(Lines(Block())));
    Dib actual(120, 40);
    {
        CXTPMarkupDrawingContext drawing(m_pContext, actual.DC(), nullptr);
        Block()->Render(&drawing);
    }
    const int ab = o.W(L"ab"), cd = o.W(L"cd");
    const int H = o.height, D = o.descent, T = std::max(D / 3, 1);
    // The run's background covers its piece only; the bar crosses it in the run's colour.
    EXPECT_EQ(0, actual.CountColour(RGB(0, 255, 0), RECT{0, 0, ab, H}));
    // More than half of the run's cell must be green; its glyph pixels are black, so the whole
    // cell is not required.
    EXPECT_LT(cd * H / 2, actual.CountColour(RGB(0, 255, 0), RECT{ab, 0, ab + cd, H}));
    // The strike bar's top is H - D + D - (H - D) / 2: for H = 19 and D = 4 that is 15 + 4 - 7 =
    // 12.
    const int top = H - D + D - (H - D) / 2;
    // Across the whole width of "cd" the bar is black, the run's inherited foreground, and no
    // green shows through it.
    EXPECT_EQ(cd * T, actual.CountColour(RGB(0, 0, 0), RECT{ab, top, ab + cd, top + T}));
    EXPECT_EQ(0, actual.CountColour(RGB(0, 255, 0), RECT{ab, top, ab + cd, top + T}));
}

TEST_F(MarkupTextTest, ContentConverterMakesABlockOfOneRun)
{
    CXTPMarkupBuilder builder(m_pContext);
    CXTPMarkupString* text = CreateMarkupString(L"Caption");
    // A string is converted into a TextBlock of one run that carries the string and is bound to
    // the builder's context; the caller owns the result.
    CXTPMarkupObject* converted = MarkupConvertContent(&builder, text);
    text->Release();
    CXTPMarkupTextBlock* block = MarkupDynamicCast<CXTPMarkupTextBlock>(converted);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(m_pContext, block->GetMarkupContext());
    ASSERT_EQ(1, block->GetInlines()->GetCount());
    EXPECT_STREQ(L"Caption", MarkupDynamicCast<CXTPMarkupRun>(block->GetInlines()->GetInline(0))->GetText());
    converted->Release();
    // Null content converts to null.
    EXPECT_EQ(nullptr, MarkupConvertContent(&builder, nullptr));
}

TEST_F(MarkupTextTest, ContentRules)
{
    // Strings become runs, UI elements inline UI containers; a LineBreak is a run of one line feed.
    ASSERT_NE(nullptr, Build(L"<TextBlock>a <Bold>b</Bold><LineBreak/><Span>c<StackPanel/></Span>"
                             L"<InlineUIContainer><StackPanel/><StackPanel x:Name='last'/></InlineUIContainer>"
                             L"</TextBlock>"))
        << m_strError;
    CXTPMarkupInlineCollection* inlines = Block()->GetInlines();
    // Five inlines: the run "a ", Bold, LineBreak, Span and the InlineUIContainer.
    ASSERT_EQ(5, inlines->GetCount());
    EXPECT_STREQ(L"a ", MarkupDynamicCast<CXTPMarkupRun>(inlines->GetInline(0))->GetText());
    EXPECT_STREQ(L"\n", MarkupDynamicCast<CXTPMarkupLineBreak>(inlines->GetInline(2))->GetText());
    CXTPMarkupSpan* span = MarkupDynamicCast<CXTPMarkupSpan>(inlines->GetInline(3));
    ASSERT_NE(nullptr, span);
    // Inside a Span, a UI element is wrapped in an InlineUIContainer of its own.
    ASSERT_EQ(2, span->GetInlines()->GetCount());
    EXPECT_NE(nullptr, MarkupDynamicCast<CXTPMarkupRun>(span->GetInlines()->GetInline(0)));
    CXTPMarkupInlineUIContainer* wrapped = MarkupDynamicCast<CXTPMarkupInlineUIContainer>(span->GetInlines()->GetInline(1));
    ASSERT_NE(nullptr, wrapped);
    EXPECT_NE(nullptr, MarkupDynamicCast<CXTPMarkupStackPanel>(wrapped->GetChild()));
    CXTPMarkupInlineUIContainer* container = MarkupDynamicCast<CXTPMarkupInlineUIContainer>(inlines->GetInline(4));
    ASSERT_NE(nullptr, container);
    const CXTPMarkupString* name =
        MarkupDynamicCast<CXTPMarkupString>(container->GetChild()->GetValue(CXTPMarkupObject::m_pNameProperty));
    ASSERT_NE(nullptr, name);
    // An InlineUIContainer given two UI children keeps the later one, so its child is the one
    // named "last".
    EXPECT_STREQ(L"last", name->GetBuffer());
    // Document order across spans.
    EXPECT_EQ(inlines->GetInline(1)->GetFirstInline(), inlines->GetInline(0)->GetNextInline());
    EXPECT_EQ(wrapped, span->GetInlines()->GetInline(0)->GetNextInline());
    EXPECT_EQ(container, wrapped->GetNextInline());
    EXPECT_EQ(nullptr, container->GetNextInline());

    // "Text" replaces the inlines written in markup.
    Block()->SetText(L"new");
    // The collection pointer taken before SetText still refers to the block's inlines, which now
    // hold a single run.
    ASSERT_EQ(1, inlines->GetCount());
    EXPECT_STREQ(L"new", MarkupDynamicCast<CXTPMarkupRun>(inlines->GetInline(0))->GetText());

    const struct {
        const wchar_t* text;
        const char* error;
    } errors[] = {
        {L"<TextBlock><Span><SolidColorBrush/></Span></TextBlock>",
         "'CXTPMarkupSolidColorBrush' object cannot be added to 'CXTPMarkupInlineCollection'. Object cannot be "
         "converted to type 'CXTPMarkupInline'"},
        {L"<TextBlock><InlineUIContainer><SolidColorBrush/></InlineUIContainer></TextBlock>",
         "'CXTPMarkupSolidColorBrush' object cannot be added to 'CXTPMarkupInlineUIContainer'. Object cannot be "
         "converted to type 'CXTPMarkupUIElement'"},
    };
    // Each invalid child makes the build fail; only the message before the location suffix is
    // compared.
    for (const auto& row : errors) {
        EXPECT_EQ(nullptr, Build(row.text));
        EXPECT_EQ(row.error, m_strError.substr(0, m_strError.find(". Line ")));
    }
}

TEST_F(MarkupTextTest, RunFontsFollowTheirProperties)
{
    // Courier New and 12pt are set on the block and inherited. Italic and Bold wrap the first two
    // runs, and the last two faces are 32 and 31 characters long.
    ASSERT_NE(nullptr, Build(L"<TextBlock FontSize='12pt' FontFamily='Courier New'><Italic><Bold><Run x:Name='bi'>a</Run>"
                             L"<Run x:Name='normal' FontWeight='Normal'>b</Run></Bold></Italic>"
                             L"<Run x:Name='long' FontFamily='ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef'>c</Run>"
                             L"<Run x:Name='fits' FontFamily='ABCDEFGHIJKLMNOPQRSTUVWXYZabcde' FontQuality='ClearType'"
                             L" FontCharset='2'>d</Run></TextBlock>"))
        << m_strError;
    std::vector<CXTPMarkupRun*> runs;
    // Walks every run in document order, starting from the first inline inside the Italic span.
    for (CXTPMarkupInline* inl = Block()->GetInlines()->GetInline(0)->GetFirstInline(); inl; inl = inl->GetNextInline())
        runs.push_back(MarkupDynamicCast<CXTPMarkupRun>(inl));
    ASSERT_EQ(4u, runs.size());
    LOGFONTW lf = {};
    runs[0]->GetLogFont(&lf);
    // Bold gives 700 and Italic 1. 12pt is expected as a character height of 16 pixels (12 * 4 /
    // 3).
    EXPECT_EQ(700, lf.lfWeight);
    EXPECT_EQ(1, lf.lfItalic);
    EXPECT_EQ(-16, lf.lfHeight);
    EXPECT_STREQ(L"Courier New", lf.lfFaceName);
    runs[1]->GetLogFont(&lf);
    // The local FontWeight Normal (400) beats the Bold span, while italic still comes from the
    // enclosing Italic.
    EXPECT_EQ(400, lf.lfWeight);
    EXPECT_EQ(1, lf.lfItalic);
    // A 32-character face does not fit its field: the context's default face stays, nothing is cut.
    runs[2]->GetLogFont(&lf);
    EXPECT_STREQ(m_pContext->GetDefaultLogFont().lfFaceName, lf.lfFaceName);
    runs[3]->GetLogFont(&lf);
    // 31 characters plus the terminator fill LOGFONT's 32-character face field exactly, so this
    // face is taken.
    EXPECT_STREQ(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", lf.lfFaceName);
    // The ClearType quality and the charset 2 written in the markup arrive unchanged.
    EXPECT_EQ(5, lf.lfQuality);
    EXPECT_EQ(2, lf.lfCharSet);
    // Before Windows XP there is no ClearType quality to ask for.
    const CXTPOsVersionCache saved = GetOsVersionCache();
    OSVERSIONINFOW windows2000 = saved.GetRecord();
    windows2000.dwMajorVersion = 5;
    windows2000.dwMinorVersion = 0;
    windows2000.dwPlatformId = VER_PLATFORM_WIN32_NT;
    GetOsVersionCache() = CXTPOsVersionCache(windows2000);
    runs[3]->GetLogFont(&lf);
    GetOsVersionCache() = saved;
    EXPECT_EQ(m_pContext->GetDefaultLogFont().lfQuality, lf.lfQuality);

    // Preparing takes the font from the context's cache and the descent from its metrics.
    CXTPMarkupDrawingContext measuring(m_pContext);
    const int fonts = m_pContext->GetFontCount();
    runs[0]->PrepareMeasure(&measuring);
    // Preparing with a font not seen before adds exactly one entry to the context's font cache.
    EXPECT_EQ(fonts + 1, m_pContext->GetFontCount());
    TEXTMETRICW metrics = {};
    GetTextMetricsW(measuring.GetDC(), &metrics);
    // The run's font stays selected on the measuring DC: its descent is the baseline offset, and
    // weight 700 shows it is the bold font.
    EXPECT_EQ(metrics.tmDescent, runs[0]->GetBaselineOffset());
    EXPECT_EQ(700, metrics.tmWeight);
}

// A run that counts its font preparations: one per layout of its block.
class CCountingRun : public CXTPMarkupRun {
public:
    // Counts each preparation, then does the normal one.
    void PrepareMeasure(CXTPMarkupDrawingContext* dc) override
    {
        ++m_nPrepared;
        CXTPMarkupRun::PrepareMeasure(dc);
    }
    int m_nPrepared = 0;
};

TEST_F(MarkupTextTest, LinesAreKeptUntilWidthOrContentChanges)
{
    CXTPMarkupTextBlock* block = NewBlock();
    // The test keeps its own reference beside the one the collection takes, so it can read the
    // counter after every change; that reference is dropped at the end.
    auto* run = new CCountingRun();
    run->SetText(L"abcd efgh");
    run->AddRef();
    block->GetInlines()->Add(run);
    CXTPMarkupDrawingContext measuring(m_pContext);
    block->Measure(&measuring, 200, 100);
    EXPECT_EQ(1, run->m_nPrepared);
    // Neither wrapping nor trimming: the lines do not depend on the width.
    block->Measure(&measuring, 50, 100);
    EXPECT_EQ(1, run->m_nPrepared);
    // Arranging completes the layout pass before the property changes below.
    block->Arrange(RECT{0, 0, 50, 40});
    // A render-only change keeps them; a measure change rebuilds them at once.
    block->SetValue(CXTPMarkupTextElement::m_pForegroundProperty, new CXTPMarkupSolidColorBrush(RGB(1, 2, 3)));
    // Foreground affects only rendering: no new preparation.
    EXPECT_EQ(1, run->m_nPrepared);
    block->SetFontSize(20);
    // FontSize affects measuring, so the lines are rebuilt right away; at least one more
    // preparation is required, and more are allowed.
    EXPECT_LE(2, run->m_nPrepared);
    // A run's own text change reaches its block.
    const int beforeText = run->m_nPrepared;
    // A change to the run's own text must invalidate its block's lines.
    run->SetText(L"abcd");
    EXPECT_LT(beforeText, run->m_nPrepared);
    // With wrapping every new width lays out again.
    block->SetTextWrapping(CXTPMarkupTextBlock::wrapWrap);
    const int afterWrap = run->m_nPrepared;
    block->Measure(&measuring, 40, 100);
    // Once wrapping is on, a new width means exactly one new layout.
    EXPECT_EQ(afterWrap + 1, run->m_nPrepared);
    run->Release();
}

// ---- Hyperlinks through the context's message handling

class MarkupHyperlinkTest : public MarkupTextTest {
public:
    // Records each sender and its Tag, with an empty string when the sender has no string Tag, and
    // checks that the event is Click.
    void OnClick(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs* args)
    {
        m_senders.push_back(sender);
        const CXTPMarkupString* tag =
            MarkupDynamicCast<CXTPMarkupString>(sender->GetValue(CXTPMarkupFrameworkElement::m_pTagProperty));
        m_tags.push_back(tag ? tag->GetBuffer() : L"");
        EXPECT_EQ(CXTPMarkupHyperlink::m_pClickEvent, args->GetEvent());
    }

protected:
    void SetUp() override
    {
        MarkupTextTest::SetUp();
        // The delegate is added on the context, not on the hyperlink.
        m_pContext->AddHandler(CXTPMarkupHyperlink::m_pClickEvent,
                               CreateMarkupClassDelegate(this, &MarkupHyperlinkTest::OnClick));
        ASSERT_NE(nullptr, Build(L"<TextBlock FontSize='16'><Hyperlink Tag='x'>link</Hyperlink> more</TextBlock>"))
            << m_strError;
        Layout(1000);
        const Oracle& o = *m_pOracle;
        // Points at mid-height of the first line: inside "link" after "li", inside " more" after
        // "link mo", and 5 pixels past the end of the text, where only the block is.
        m_ptLink = POINT{o.W(L"li"), o.height / 2};
        m_ptElsewhere = POINT{o.W(L"link mo"), o.height / 2};
        m_ptEmpty = POINT{o.W(L"link more") + 5, o.height / 2};
    }
    void Send(UINT message, POINT at)
    {
        LRESULT result = 0;
        // Only WM_LBUTTONDOWN carries MK_LBUTTON as key state; the point goes into lParam as
        // client coordinates.
        m_pContext->HandleMessage(m_pRoot, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                                  MAKELPARAM(at.x, at.y), &result);
    }
    CXTPMarkupHyperlink* Link() const
    {
        // The Hyperlink is the block's first inline.
        return MarkupDynamicCast<CXTPMarkupHyperlink>(Block()->GetInlines()->GetInline(0));
    }

    POINT m_ptLink = {}, m_ptElsewhere = {}, m_ptEmpty = {};
    std::vector<CXTPMarkupObject*> m_senders;
    std::vector<std::wstring> m_tags;
};

TEST_F(MarkupHyperlinkTest, HitTestAnswersTheRunOrTheBlock)
{
    // At the link's point, the hit is the run inside the hyperlink, two logical parents below it;
    // past the text the hit is the block itself.
    CXTPMarkupInputElement* run = Block()->InputHitTest(m_ptLink.x, m_ptLink.y);
    EXPECT_NE(nullptr, MarkupDynamicCast<CXTPMarkupRun>(run));
    EXPECT_EQ(Link(), run->GetLogicalParent()->GetLogicalParent());
    EXPECT_EQ(Block(), Block()->InputHitTest(m_ptEmpty.x, m_ptEmpty.y));
    // Text content reports the box of the block that lays it out (tooltips, invalidation).
    const RECT block = m_pContext->GetElementRect(Block());
    const RECT link = m_pContext->GetElementRect(Link());
    EXPECT_TRUE(EqualRect(&block, &link));
    EXPECT_FALSE(IsRectEmpty(&link));
}

TEST_F(MarkupHyperlinkTest, ClickNeedsDownAndUpOverTheLink)
{
    // Move, press and release all over the link: the click fires only on the release, with the
    // link as sender and its Tag "x".
    Send(WM_MOUSEMOVE, m_ptLink);
    EXPECT_TRUE(Link()->IsMouseOver());
    Send(WM_LBUTTONDOWN, m_ptLink);
    EXPECT_TRUE(m_senders.empty());
    Send(WM_LBUTTONUP, m_ptLink);
    ASSERT_EQ(1u, m_senders.size());
    EXPECT_EQ(Link(), m_senders[0]);
    EXPECT_EQ(L"x", m_tags[0]);

    // Pressed on the link, dragged off and back, released over it: a click.
    Send(WM_LBUTTONDOWN, m_ptLink);
    Send(WM_MOUSEMOVE, m_ptElsewhere);
    EXPECT_FALSE(Link()->IsMouseOver());
    EXPECT_TRUE(Link()->IsPressed()) << "leaving keeps the press";
    Send(WM_MOUSEMOVE, m_ptLink);
    Send(WM_LBUTTONUP, m_ptLink);
    EXPECT_EQ(2u, m_senders.size());
    // The click also ends the press.
    EXPECT_FALSE(Link()->IsPressed());

    // Pressed on the link, dragged off, released elsewhere: nothing, but the press stays, so a
    // button up over the link after a press elsewhere clicks.
    Send(WM_LBUTTONDOWN, m_ptLink);
    Send(WM_MOUSEMOVE, m_ptElsewhere);
    Send(WM_LBUTTONUP, m_ptElsewhere);
    EXPECT_EQ(2u, m_senders.size());
    EXPECT_TRUE(Link()->IsPressed());
    Send(WM_LBUTTONDOWN, m_ptElsewhere);
    Send(WM_MOUSEMOVE, m_ptLink);
    Send(WM_LBUTTONUP, m_ptLink);
    EXPECT_EQ(3u, m_senders.size());

    // Pressed elsewhere only and released over the link: nothing.
    Send(WM_MOUSEMOVE, m_ptElsewhere);
    Send(WM_LBUTTONDOWN, m_ptElsewhere);
    Send(WM_MOUSEMOVE, m_ptLink);
    Send(WM_LBUTTONUP, m_ptLink);
    EXPECT_EQ(3u, m_senders.size());
    // A double click arrives as a press and clicks once more.
    Send(WM_LBUTTONDBLCLK, m_ptLink);
    Send(WM_LBUTTONUP, m_ptLink);
    EXPECT_EQ(4u, m_senders.size());
}

// A button message carries the pointer's place, and the system need not send a move before it:
// the element under the button's own point gets it, not the one under the last move.
TEST_F(MarkupHyperlinkTest, Bug_AButtonGoesToTheElementUnderItsOwnPointWithNoMoveBeforeIt)
{
    // Pressed on the link and let go elsewhere: no click, and the press stays.
    Send(WM_MOUSEMOVE, m_ptLink);
    // The release point is off the link even with no move there: no click, and IsMouseOver follows
    // the release point.
    Send(WM_LBUTTONDOWN, m_ptLink);
    Send(WM_LBUTTONUP, m_ptElsewhere);
    EXPECT_TRUE(m_senders.empty()) << "let go off the link";
    EXPECT_TRUE(Link()->IsPressed());
    EXPECT_FALSE(Link()->IsMouseOver());

    // Pressed elsewhere with the last move still over the link, let go over the link: the press
    // kept from before clicks; the press elsewhere did not reach the link.
    Send(WM_MOUSEMOVE, m_ptLink);
    // The press goes to the element under its own point, elsewhere, so the link keeps its earlier
    // press and the release over it clicks.
    Send(WM_LBUTTONDOWN, m_ptElsewhere);
    Send(WM_LBUTTONUP, m_ptLink);
    EXPECT_EQ(1u, m_senders.size());
    EXPECT_FALSE(Link()->IsPressed());

    // Pressed elsewhere (no press kept) and let go over the link with no move between: nothing.
    Send(WM_MOUSEMOVE, m_ptElsewhere);
    Send(WM_LBUTTONDOWN, m_ptElsewhere);
    // No press is kept from before, so the release over the link clicks nothing, though it does
    // set IsMouseOver.
    Send(WM_LBUTTONUP, m_ptLink);
    EXPECT_EQ(1u, m_senders.size());
    EXPECT_TRUE(Link()->IsMouseOver()) << "the release brought the pointer over the link";
}

TEST_F(MarkupHyperlinkTest, TurnsRedUnderTheMouseAndRepaintsTheBlock)
{
    // The link's own effective Foreground, or CLR_INVALID when there is none.
    auto colour = [this] {
        const CXTPMarkupBrush* brush = Link()->GetForeground();
        return brush ? brush->GetColor() : CLR_INVALID;
    };
    // Blue comes from the Hyperlink's default style; the move over the link turns it red through
    // the IsMouseOver trigger.
    EXPECT_EQ(RGB(0, 0, 255), colour());
    Send(WM_MOUSEMOVE, m_ptLink);
    EXPECT_EQ(RGB(255, 0, 0), colour());
    // The run inside inherits the trigger's colour.
    const CXTPMarkupBrush* inner = MarkupDynamicCast<CXTPMarkupRun>(Link()->GetInlines()->GetInline(0))->GetForeground();
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(RGB(255, 0, 0), inner->GetColor());
    // Moving to the empty area past the text takes the mouse off the link, and blue returns.
    Send(WM_MOUSEMOVE, m_ptEmpty);
    EXPECT_EQ(RGB(0, 0, 255), colour());
}

} // namespace
