// Hostile documents: generated markup that crashed the process (a stack overflow), threw out of the
// build, or made a build or a layout take the square of its size or never end. Each row is
// parsed, laid out and drawn, and released, on a thread with the program's own stack, and must
// either build or fail with the builder's error; rows whose fault was a quadratic cost also count
// the work they cause, so that they fail without a clock.

#include "MarkupDocumentSupport.h"

#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupDecorator.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupInline.h"
#include "toolkit/markup/XTPMarkupParser.h"
#include "toolkit/markup/XTPMarkupPathGeometry.h"
#include "toolkit/markup/XTPMarkupShape.h"
#include "toolkit/markup/XTPMarkupStackPanel.h"
#include "toolkit/markup/XTPMarkupStyle.h"
#include "toolkit/markup/XTPMarkupTextBlock.h"
#include "toolkit/markup/XTPMarkupThickness.h"
#include "toolkit/markup/XTPMarkupUniformGrid.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace markuptests {

// Written "CountedRun": a run that counts the characters it is asked to measure.
class CCountedRun : public CXTPMarkupRun {
    DECLARE_MARKUPCLASS(CCountedRun)
public:
    SIZE MeasureRange(CXTPMarkupDrawingContext* dc, MarkupTextPosition from, MarkupTextPosition to) override
    {
        const wchar_t* start = reinterpret_cast<const wchar_t*>(from);
        const wchar_t* end = reinterpret_cast<const wchar_t*>(to);
        if (start && end)
            s_measured += end - start;
        return CXTPMarkupRun::MeasureRange(dc, from, to);
    }
    static inline long long s_measured = 0;
};

IMPLEMENT_MARKUPCLASS(L"CountedRun", CCountedRun, CXTPMarkupRun, &CreateMarkupObject<CCountedRun>, nullptr)

// Written "CountedStackPanel": a stack panel that counts how often its type is asked for, which a
// resource lookup does at every ancestor it walks through, and how often its children are, which
// working out a visual's bounds does. (Declared by hand: the usual macro answers the type without
// counting.)
class CCountedStackPanel : public CXTPMarkupStackPanel {
public:
    static CXTPMarkupType* MarkupType();
    CXTPMarkupType* GetType() const override
    {
        ++s_typeReads;
        return MarkupType();
    }
    CXTPMarkupVisual* GetVisualChild(int index) const override
    {
        ++s_childReads;
        return CXTPMarkupStackPanel::GetVisualChild(index);
    }
    static inline long long s_typeReads = 0;
    static inline long long s_childReads = 0;

private:
    static CXTPMarkupType* s_pMarkupType;
};

IMPLEMENT_MARKUPCLASS(L"CountedStackPanel", CCountedStackPanel, CXTPMarkupStackPanel,
                      &CreateMarkupObject<CCountedStackPanel>, nullptr)

// A key that counts how often a dictionary compares it.
class CCountedKey : public CXTPMarkupObject {
public:
    explicit CCountedKey(long long* compares) : m_pCompares(compares) {}
    BOOL IsEqual(const CXTPMarkupObject* other) const override
    {
        ++*m_pCompares;
        return other == this;
    }

private:
    long long* m_pCompares;
};

// Written "OfferProbe": an element that keeps the least and the largest bounded length it was
// offered for its content (after its margins), over every probe of a document.
class COfferProbe : public CXTPMarkupFrameworkElement {
    DECLARE_MARKUPCLASS(COfferProbe)
public:
    SIZE MeasureOverride(CXTPMarkupDrawingContext*, int availableWidth, int availableHeight) override
    {
        for (const int length : {availableWidth, availableHeight}) {
            s_least = std::min(s_least, length);
            if (length != XTP_MARKUP_UNBOUNDED)
                s_largestBounded = std::max(s_largestBounded, length);
        }
        ++s_measured;
        return SIZE{4, 4};
    }
    static void Reset()
    {
        s_least = INT_MAX;
        s_largestBounded = 0;
        s_measured = 0;
    }
    static inline int s_least = INT_MAX;
    static inline int s_largestBounded = 0;
    static inline int s_measured = 0;
};

IMPLEMENT_MARKUPCLASS(L"OfferProbe", COfferProbe, CXTPMarkupFrameworkElement, &CreateMarkupObject<COfferProbe>,
                      nullptr)

} // namespace markuptests

using namespace markuptests;

namespace {

// tarnwick.exe runs documents on its main thread, with the linker's default 2 MB stack.
constexpr SIZE_T kProgramStackReserve = 2 * 1024 * 1024;
// Far beyond what any row takes once mended; a row that runs this long hangs.
constexpr DWORD kHangLimitMs = 120000;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct HostileRun {
    CXTPMarkupContext* context = nullptr;
    const std::wstring* text = nullptr;
    std::function<void(CXTPMarkupUIElement*)> inspect; // runs on the built tree, after drawing
    std::wstring error;
    bool built = false;
};

DWORD WINAPI RunHostileDocument(void* parameter)
{
    HostileRun* run = static_cast<HostileRun*>(parameter);
    CXTPMarkupParser parser;
    parser.SetBuffer(run->text->c_str(), run->text->c_str() + run->text->size());
    CXTPMarkupUIElement* root = nullptr;
    {
        CXTPMarkupBuilder builder(run->context);
        root = builder.Parse(&parser);
        run->error = builder.GetLastError();
    }
    if (!root)
        return 0;
    run->built = true;
    {
        CXTPMarkupDrawingContext dc(run->context);
        root->Measure(&dc, kWidth, kHeight);
    }
    root->Arrange(RECT{0, 0, kWidth, kHeight});
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ old = SelectObject(memory, bitmap);
    {
        CXTPMarkupDrawingContext dc(run->context, memory, nullptr);
        root->Render(&dc);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (run->inspect)
        run->inspect(root);
    root->Release();
    return 0;
}

class MarkupHostileTest : public MarkupTest {
protected:
    void SetUp() override
    {
        CCountedRun::MarkupType();
        CCountedStackPanel::MarkupType();
        COfferProbe::MarkupType();
        m_pContext = CreateMarkupContext(nullptr);
        MarkupTest::SetUp();
    }
    void TearDown() override
    {
        MarkupTest::TearDown();
        EXPECT_EQ(1, m_pContext->GetRefCount()) << "an element still holds the context";
        ReleaseMarkupContext(&m_pContext);
    }

    // Builds, lays out, draws and releases the document on the program's stack; the build's error
    // text, empty when it built.
    std::wstring Run(const std::wstring& text, std::function<void(CXTPMarkupUIElement*)> inspect = nullptr)
    {
        HostileRun run;
        run.context = m_pContext;
        run.text = &text;
        run.inspect = std::move(inspect);
        HANDLE thread = CreateThread(nullptr, kProgramStackReserve, RunHostileDocument, &run,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (!thread)
            return L"no thread";
        if (WaitForSingleObject(thread, kHangLimitMs) != WAIT_OBJECT_0) {
            // The thread may hold any lock: nothing more can run in this process.
            std::fprintf(stderr, "the document was not done in %lu ms\n", kHangLimitMs);
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        CloseHandle(thread);
        EXPECT_EQ(0u, code) << "the run ended abnormally";
        return run.built ? L"" : (run.error.empty() ? L"no error text" : run.error);
    }

    CXTPMarkupContext* m_pContext = nullptr;
};

// The text up to the builder's ". Line n, position m".
std::wstring Message(const std::wstring& error)
{
    const size_t line = error.rfind(L". Line ");
    return line == std::wstring::npos ? error : error.substr(0, line);
}

std::wstring Repeat(const std::wstring& part, int count)
{
    std::wstring text;
    text.reserve(part.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

// ---- Documents

// One attribute of markup extensions nested count deep.
std::wstring NestedExtensions(int count)
{
    return L"<Border Tag='" + Repeat(L"{StaticResource ", count) + L"key" + std::wstring(static_cast<size_t>(count), L'}') +
           L"'/>";
}

// Styles each based on the one before, the first setting the background; the inner border uses
// the last.
std::wstring BasedOnChain(int count)
{
    std::wstring text = L"<Border><Border.Resources><Style x:Key='s0' TargetType='Border'>"
                        L"<Setter Property='Background' Value='Red'/></Style>";
    for (int i = 1; i < count; ++i)
        text += L"<Style x:Key='s" + std::to_wstring(i) + L"' TargetType='Border' BasedOn='{StaticResource s" +
                std::to_wstring(i - 1) + L"}'/>";
    text += L"</Border.Resources><Border x:Name='inner' Style='{StaticResource s" + std::to_wstring(count - 1) +
            L"}'/></Border>";
    return text;
}

// A dictionary of count brushes; the inner border uses the last. With a repeated key, the last
// brush takes the first one's key again.
std::wstring LargeDictionary(int count, bool repeatedKey = false)
{
    std::wstring text = L"<Border><Border.Resources>";
    for (int i = 0; i < count; ++i) {
        const int key = repeatedKey && i == count - 1 ? 0 : i;
        text += L"<SolidColorBrush x:Key='b" + std::to_wstring(key) + L"' Color='Red'/>";
    }
    text += L"</Border.Resources><Border Background='{StaticResource b" + std::to_wstring(count - 1) +
            L"}'/></Border>";
    return text;
}

// Resources each holding the one before in its Tag.
std::wstring TagChain(int count)
{
    std::wstring text = L"<Border><Border.Resources><Border x:Key='e0'/>";
    for (int i = 1; i < count; ++i)
        text += L"<Border x:Key='e" + std::to_wstring(i) + L"' Tag='{StaticResource e" + std::to_wstring(i - 1) +
                L"}'/>";
    text += L"</Border.Resources></Border>";
    return text;
}

// count elements of the tag nested, an empty border innermost.
std::wstring Nested(const std::wstring& tag, int count)
{
    return Repeat(L"<" + tag + L">", count) + L"<Border/>" + Repeat(L"</" + tag + L">", count);
}

// ---- The rows

TEST_F(MarkupHostileTest, NestedMarkupExtensionsAreRefusedBeforeTheyRecurse)
{
    const std::wstring refused = L"Markup extensions are nested more than " +
                                 std::to_wstring(CXTPMarkupBuilder::maxExtensionNesting) + L" levels deep";
    for (int count : {CXTPMarkupBuilder::maxExtensionNesting + 1, 10000, 100000}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(refused, Message(Run(NestedExtensions(count))));
    }
    // As deep as allowed, the innermost key is looked up (and is missing here).
    EXPECT_EQ(L"Cannot find resource named 'key'. Resource names are case sensitive",
              Message(Run(NestedExtensions(CXTPMarkupBuilder::maxExtensionNesting))));
}

TEST_F(MarkupHostileTest, LongBasedOnChainsAreRefusedAndTheLongestAllowedOneApplies)
{
    const int longest = CXTPMarkupStyle::maxBasedOnDepth + 1; // styles in the longest chain
    const std::wstring refused = L"Styles are based on one another more than " +
                                 std::to_wstring(CXTPMarkupStyle::maxBasedOnDepth) + L" levels deep";
    for (int count : {longest + 1, 10000, 50000}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(refused, Message(Run(BasedOnChain(count))));
    }
    // The base's setter reaches the end of the longest chain.
    bool checked = false;
    EXPECT_EQ(L"", Run(BasedOnChain(longest), [&](CXTPMarkupUIElement* root) {
                  CXTPMarkupObject* inner = root->GetVisualChild(0);
                  ASSERT_NE(nullptr, inner);
                  const CXTPMarkupBrush* brush =
                      MarkupDynamicCast<CXTPMarkupBrush>(inner->GetValue(CXTPMarkupBorder::m_pBackgroundProperty));
                  ASSERT_NE(nullptr, brush);
                  EXPECT_EQ(RGB(255, 0, 0), brush->GetColor() & 0xFFFFFF);
                  checked = true;
              }));
    EXPECT_TRUE(checked);
}

TEST_F(MarkupHostileTest, ResourcesHoldingOneAnotherAreReleasedWithoutRecursing)
{
    EXPECT_EQ(L"", Run(TagChain(10000)));
    EXPECT_EQ(L"", Run(TagChain(30000)));
}

TEST_F(MarkupHostileTest, LargeDictionariesBuild)
{
    bool checked = false;
    // (The lookups' cost is shown by counting below; a size that the heap check gets through.)
    EXPECT_EQ(L"", Run(LargeDictionary(20000), [&](CXTPMarkupUIElement* root) {
                  CXTPMarkupObject* inner = root->GetVisualChild(0);
                  ASSERT_NE(nullptr, inner);
                  EXPECT_NE(nullptr, inner->GetValue(CXTPMarkupBorder::m_pBackgroundProperty));
                  checked = true;
              }));
    EXPECT_TRUE(checked);
    // A key used again is still found at the far end of a large dictionary.
    EXPECT_EQ(L"Dictionary key is already used. Key attributes must be unique.",
              Message(Run(LargeDictionary(5000, true))));
}

TEST_F(MarkupHostileTest, DictionaryLookupsDoNotScanTheDictionary)
{
    constexpr int kKeys = 20000;
    long long compares = 0;
    CXTPMarkupResourceDictionary* dictionary = new CXTPMarkupResourceDictionary();
    std::vector<CCountedKey*> keys;
    for (int i = 0; i < kKeys; ++i) {
        keys.push_back(new CCountedKey(&compares));
        ASSERT_TRUE(dictionary->Add(keys.back(), new CXTPMarkupInt(i)));
    }
    for (int i = 0; i < kKeys; ++i) {
        const CXTPMarkupInt* value = MarkupDynamicCast<CXTPMarkupInt>(dictionary->Lookup(keys[i]));
        ASSERT_NE(nullptr, value);
        EXPECT_EQ(i, static_cast<int>(*value));
    }
    // Each add and each lookup compares with a few keys at most, not with every key before it.
    EXPECT_LT(compares, 4LL * kKeys);
    dictionary->Release();
    for (CCountedKey* key : keys)
        key->Release();
}

// One word far wider than the block, wrapped: broken into lines of at most the block's width, each
// character measured a bounded number of times however long the word is.
TEST_F(MarkupHostileTest, AWordOfAMillionCharactersWrapsInLinearTime)
{
    constexpr int kLength = 1000000;
    const std::wstring text = L"<TextBlock TextWrapping='Wrap'><CountedRun>" +
                              std::wstring(static_cast<size_t>(kLength), L'x') + L"</CountedRun></TextBlock>";
    CCountedRun::s_measured = 0;
    bool checked = false;
    EXPECT_EQ(L"", Run(text, [&](CXTPMarkupUIElement* root) {
                  CXTPMarkupTextBlock* block = MarkupDynamicCast<CXTPMarkupTextBlock>(root);
                  ASSERT_NE(nullptr, block);
                  long long characters = 0;
                  for (const MARKUP_TEXT_LINE& line : block->GetLines()) {
                      ASSERT_EQ(1u, line.pieces.size());
                      const MARKUP_TEXT_PIECE& piece = line.pieces[0];
                      characters += reinterpret_cast<const wchar_t*>(piece.to) -
                                    reinterpret_cast<const wchar_t*>(piece.from);
                      ASSERT_LE(line.width, kWidth);
                  }
                  EXPECT_EQ(kLength, characters);
                  EXPECT_GT(block->GetLines().size(), 1000u);
                  checked = true;
              }));
    EXPECT_TRUE(checked);
    EXPECT_LT(CCountedRun::s_measured, 64LL * kLength);
}

// As deep as the builder allows, every kind of panel and a chain of scroll viewers builds, lays out,
// draws and is released on the program's stack; one level more is refused.
TEST_F(MarkupHostileTest, TheDeepestDocumentOfEveryPanelKindBuildsAndOneLevelMoreIsRefused)
{
    const int deepest = CXTPMarkupBuilder::maxNestingDepth - 1; // the innermost border is the last level
    const std::wstring refused = L"Elements are nested more than " +
                                 std::to_wstring(CXTPMarkupBuilder::maxNestingDepth) + L" levels deep";
    for (const wchar_t* tag : {L"Border", L"Canvas", L"StackPanel", L"DockPanel", L"WrapPanel", L"Grid",
                               L"UniformGrid", L"ScrollViewer"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(L"", Run(Nested(tag, deepest)));
        EXPECT_EQ(refused, Message(Run(Nested(tag, deepest + 1))));
    }
}

// Each element finds its implicit style by walking its own logical ancestors up to the dictionary
// that holds it: the square of the depth in all, which the deepest document still builds well
// within its time.
TEST_F(MarkupHostileTest, DeepPanelsLookTheirStylesUpThroughEveryAncestor)
{
    const int deepest = CXTPMarkupBuilder::maxNestingDepth - 1;
    CCountedStackPanel::s_typeReads = 0;
    bool checked = false;
    EXPECT_EQ(L"", Run(L"<Border><Border.Resources><Style TargetType='CountedStackPanel'>"
                       L"<Setter Property='Margin' Value='1'/></Style></Border.Resources>" +
                           Nested(L"CountedStackPanel", deepest - 1) + L"</Border>",
                       [&](CXTPMarkupUIElement* root) {
                           // The innermost panel found the style at the top.
                           CXTPMarkupVisual* walk = root;
                           while (walk->GetVisualChildrenCount() > 0 &&
                                  MarkupDynamicCast<CCountedStackPanel>(walk->GetVisualChild(0)))
                               walk = walk->GetVisualChild(0);
                           CXTPMarkupFrameworkElement* innermost = MarkupDynamicCast<CCountedStackPanel>(walk);
                           ASSERT_NE(nullptr, innermost);
                           const CXTPMarkupThickness* margin = innermost->GetMargin();
                           ASSERT_NE(nullptr, margin);
                           EXPECT_EQ(1, margin->GetLeft());
                           checked = true;
                       }));
    EXPECT_TRUE(checked);
    // Every panel passes through each panel above it, asking its type there.
    const long long panels = deepest - 1;
    EXPECT_GT(CCountedStackPanel::s_typeReads, panels * (panels - 1) / 2);
}

// Arranging a tree once updated the bounds of every visual below each one it arranged: the square of
// the depth for a chain of panels (or of scroll viewers, 470 ms at the deepest).
TEST_F(MarkupHostileTest, DeepPanelsAreArrangedWithoutRevisitingTheirDescendants)
{
    const int deepest = CXTPMarkupBuilder::maxNestingDepth - 1;
    CCountedStackPanel::s_childReads = 0;
    bool checked = false;
    EXPECT_EQ(L"", Run(Nested(L"CountedStackPanel", deepest), [&](CXTPMarkupUIElement* root) {
                  // The innermost border is inside its panels' bounds, which take in their children.
                  EXPECT_EQ(kWidth, root->GetBoundRect().right);
                  checked = true;
              }));
    EXPECT_TRUE(checked);
    EXPECT_LT(CCountedStackPanel::s_childReads, 100LL * deepest);
}

// Elements kept as resources and used many times over stay one object each: forty levels, each
// holding the one before, used by forty borders.
TEST_F(MarkupHostileTest, ElementsSharedThroughResourcesStayShared)
{
    constexpr int kLevels = 40;
    std::wstring text = L"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='brush' Color='Red'/>"
                        L"<Border x:Key='e0' Background='{StaticResource brush}'/>";
    for (int i = 1; i < kLevels; ++i)
        text += L"<Border x:Key='e" + std::to_wstring(i) + L"' Background='{StaticResource brush}' Tag='{StaticResource e" +
                std::to_wstring(i - 1) + L"}'/>";
    text += L"</StackPanel.Resources>";
    for (int i = 0; i < kLevels; ++i)
        text += L"<Border Height='4' Background='{StaticResource brush}' Tag='{StaticResource e" +
                std::to_wstring(kLevels - 1) + L"}'/>";
    text += L"</StackPanel>";
    bool checked = false;
    EXPECT_EQ(L"", Run(text, [&](CXTPMarkupUIElement* root) {
                  ASSERT_EQ(kLevels, root->GetVisualChildrenCount());
                  const CXTPMarkupObject* first = root->GetVisualChild(0)->GetValue(CXTPMarkupFrameworkElement::m_pTagProperty);
                  ASSERT_NE(nullptr, first);
                  for (int i = 1; i < kLevels; ++i)
                      EXPECT_EQ(first, root->GetVisualChild(i)->GetValue(CXTPMarkupFrameworkElement::m_pTagProperty));
                  checked = true;
              }));
    EXPECT_TRUE(checked);
}

// ---- One-line documents

// Sizes a window can have: every laid-out size and every converted length lies within them.
bool WithinWindow(long long length)
{
    return length >= -XTP_MARKUP_UNBOUNDED_LIMIT && length <= XTP_MARKUP_UNBOUNDED_LIMIT;
}

void ExpectLaidOutWithinWindow(CXTPMarkupUIElement* element)
{
    const SIZE desired = element->GetDesiredSize();
    EXPECT_TRUE(WithinWindow(desired.cx) && desired.cx >= 0) << desired.cx;
    EXPECT_TRUE(WithinWindow(desired.cy) && desired.cy >= 0) << desired.cy;
    const SIZE rendered = element->GetRenderSize();
    EXPECT_TRUE(WithinWindow(rendered.cx) && rendered.cx >= 0) << rendered.cx;
    EXPECT_TRUE(WithinWindow(rendered.cy) && rendered.cy >= 0) << rendered.cy;
    for (int i = 0; i < element->GetVisualChildrenCount(); ++i) {
        if (CXTPMarkupUIElement* child = MarkupDynamicCast<CXTPMarkupUIElement>(element->GetVisualChild(i)))
            ExpectLaidOutWithinWindow(child);
    }
}

int IntValue(CXTPMarkupObject* element, CXTPMarkupDependencyProperty* property)
{
    const CXTPMarkupInt* value = MarkupDynamicCast<CXTPMarkupInt>(element->GetValue(property));
    return value ? static_cast<int>(*value) : INT_MIN;
}

// A style on a text block: a setter of FontSize and the triggers given.
std::wstring TextBlockWithTriggers(const std::wstring& triggers)
{
    return L"<TextBlock><TextBlock.Style><Style TargetType='TextBlock'><Setter Property='FontSize' Value='10'/>"
           L"<Style.Triggers>" + triggers + L"</Style.Triggers></Style></TextBlock.Style>text</TextBlock>";
}

std::wstring SetterTrigger(const wchar_t* watched, const wchar_t* value, const wchar_t* set, const wchar_t* setValue)
{
    return std::wstring(L"<Trigger Property='") + watched + L"' Value='" + value + L"'><Trigger.Setters><Setter Property='" +
           set + L"' Value='" + setValue + L"'/></Trigger.Setters></Trigger>";
}

// Documents of one line that once ended the process, or left a value no window can have: each
// builds, lays out, draws and is released, and the row's check runs on what was built.
TEST_F(MarkupHostileTest, OneLineDocumentsWithValuesAtTheEdgesBuildAndStayWithinAWindow)
{
    const std::wstring fourChildren = L"<Border Width='10' Height='10'/><Border Width='10' Height='10'/>"
                                      L"<Border Width='10' Height='10'/><Border Width='10' Height='10'/>";
    auto grid = [](int columns, int rows, int firstColumn) {
        return [=](CXTPMarkupUIElement* root) {
            CXTPMarkupUniformGrid* uniform = MarkupDynamicCast<CXTPMarkupUniformGrid>(root);
            ASSERT_NE(nullptr, uniform);
            EXPECT_EQ(columns, uniform->GetComputedColumns());
            EXPECT_EQ(rows, uniform->GetComputedRows());
            EXPECT_EQ(firstColumn, uniform->GetComputedFirstColumn());
            ExpectLaidOutWithinWindow(root);
        };
    };
    auto fontSize = [](std::vector<int> allowed) {
        return [=](CXTPMarkupUIElement* root) {
            const int size = IntValue(root, CXTPMarkupTextElement::m_pFontSizeProperty);
            EXPECT_NE(allowed.end(), std::find(allowed.begin(), allowed.end(), size)) << size;
        };
    };
    auto width = [](int expected) {
        return [=](CXTPMarkupUIElement* root) {
            EXPECT_EQ(expected, IntValue(root, CXTPMarkupFrameworkElement::m_pWidthProperty));
            ExpectLaidOutWithinWindow(root);
        };
    };
    auto margin = [](int left, int top, int right, int bottom) {
        return [=](CXTPMarkupUIElement* root) {
            const CXTPMarkupThickness* thickness = MarkupDynamicCast<CXTPMarkupThickness>(
                root->GetValue(CXTPMarkupFrameworkElement::m_pMarginProperty));
            ASSERT_NE(nullptr, thickness);
            EXPECT_EQ(left, thickness->GetLeft());
            EXPECT_EQ(top, thickness->GetTop());
            EXPECT_EQ(right, thickness->GetRight());
            EXPECT_EQ(bottom, thickness->GetBottom());
        };
    };
    auto pathBounds = [](long long left, long long top, long long right, long long bottom) {
        return [=](CXTPMarkupUIElement* root) {
            CXTPMarkupPath* path = MarkupDynamicCast<CXTPMarkupPath>(root);
            ASSERT_NE(nullptr, path);
            ASSERT_NE(nullptr, path->GetData());
            const RECT bounds = path->GetData()->GetBounds();
            EXPECT_EQ(left, bounds.left);
            EXPECT_EQ(top, bounds.top);
            EXPECT_EQ(right, bounds.right);
            EXPECT_EQ(bottom, bounds.bottom);
            ExpectLaidOutWithinWindow(root);
        };
    };
    const auto laidOut = [](CXTPMarkupUIElement* root) { ExpectLaidOutWithinWindow(root); };
    // The first run's font: no taller than 2048 pixels, of either sign (taller than any screen; a
    // glyph 2^15 pixels high takes seconds to draw).
    const auto fontHeight = [](LONG expected) {
        return [=](CXTPMarkupUIElement* root) {
            CXTPMarkupTextBlock* block = MarkupDynamicCast<CXTPMarkupTextBlock>(root);
            ASSERT_NE(nullptr, block);
            ASSERT_NE(nullptr, block->GetInlines());
            ASSERT_GT(block->GetInlines()->GetCount(), 0);
            CXTPMarkupRun* run = MarkupDynamicCast<CXTPMarkupRun>(block->GetInlines()->GetInline(0));
            ASSERT_NE(nullptr, run);
            LOGFONTW lf{};
            run->GetLogFont(&lf);
            EXPECT_EQ(expected, lf.lfHeight);
            ExpectLaidOutWithinWindow(root);
        };
    };
    const int limit = XTP_MARKUP_UNBOUNDED_LIMIT;
    const int side = XTP_MARKUP_COORDINATE_LIMIT;
    const long long beyond = XTP_MARKUP_COORDINATE_LIMIT + 1LL; // as single-precision floats round it
    const std::wstring forty = L"1234567890123456789012345678901234567890";
    struct Row {
        const char* name;
        std::wstring text;
        std::function<void(CXTPMarkupUIElement*)> check;
    };
    const Row rows[] = {
        // Counts near 2^31 wrapped the computed count to 0, which both layout passes divide by.
        {"uniform grid of 2^31-1 columns", L"<UniformGrid Columns='2147483647'>" + fourChildren + L"</UniformGrid>",
         grid(2147483647, 1, 0)},
        {"uniform grid of 2^31-1 rows", L"<UniformGrid Rows='2147483647'>" + fourChildren + L"</UniformGrid>",
         grid(1, 2147483647, 0)},
        {"uniform grid of 2^31-1 columns from the third", L"<UniformGrid Columns='2147483647' FirstColumn='2'>" +
         fourChildren + L"</UniformGrid>", grid(2147483647, 1, 2)},
        // The products of the cell size and a count saturate.
        {"uniform grid of 2^31-1 columns of wide cells", L"<UniformGrid Columns='2147483647' Rows='1'>"
         L"<Border Width='100000'/></UniformGrid>", grid(2147483647, 1, 0)},
        {"uniform grid of four cells in 2^31-1 rows", L"<UniformGrid Rows='2147483647' Columns='1' Height='1000000000'>" +
         fourChildren + L"</UniformGrid>", grid(1, 2147483647, 0)},
        // Triggers that set what they watch: each change started another nested pass until the
        // stack ran out. They end, with one of the values they flip between.
        {"trigger that feeds itself", TextBlockWithTriggers(SetterTrigger(L"FontSize", L"10", L"FontSize", L"11")),
         fontSize({10, 11})},
        {"triggers that feed each other",
         TextBlockWithTriggers(SetterTrigger(L"FontSize", L"10", L"FontWeight", L"Bold") +
                               SetterTrigger(L"FontWeight", L"Bold", L"FontSize", L"11") +
                               SetterTrigger(L"FontSize", L"11", L"FontWeight", L"Normal") +
                               SetterTrigger(L"FontWeight", L"Normal", L"FontSize", L"10")),
         fontSize({10, 11})},
        // Unit conversions wrapped (in), overflowed a double-to-int cast (cm, mm) or gave MulDiv's -1
        // (pt); each now holds to what a window can be.
        {"width in inches past 2^31", L"<Border Width='99999999in'/>", width(limit)},
        {"width in points past 2^31", L"<Border Width='2147483647pt'/>", width(limit)},
        {"negative width in centimetres", L"<Border Width='-99999999cm'/>", width(-limit)},
        {"width in millimetres past 2^31", L"<Border Width='2147483647mm'/>", width(limit)},
        {"width of a few inches", L"<Border Width='2in'/>", width(192)},
        {"width of 3 points", L"<Border Width='3pt'/>", width(4)},
        // Sides near 2^31 wrapped the sums of sides that the layout makes.
        {"margin in inches past 2^31", L"<Border Margin='99999999in'/>", margin(side, side, side, side)},
        {"margins in centimetres past 2^31", L"<Border Margin='1cm, -99999999cm, 99999999cm, 2cm'/>",
         margin(37, -side, side, 75)},
        {"margin of 2^31-1", L"<Border Margin='2147483647'/>", margin(side, side, side, side)},
        {"margins of -2^31 and 2^31-1", L"<Border Margin='-2147483648, 2147483647, -2147483648, 2147483647'/>",
         margin(-side, side, -side, side)},
        // Coordinates of 40 digits became float infinity, cast to LONG for the bounds.
        {"path of 40-digit coordinates", L"<Path Stroke='Black' Data='M 0 0 L " + forty + L" -" + forty + L"'/>",
         pathBounds(0, -beyond, beyond, 0)},
        {"path of relative steps adding up past 2^31",
         L"<Path Stroke='Black' Data='M 0 0 l 2000000000 0 l 2000000000 0 l 2000000000 0'/>", pathBounds(0, 0, beyond, 0)},
        // Sizes that the generated documents found laid out larger than any window: a minimum of
        // 2^31-1, and sums of children, sides and paddings that ran past it.
        {"minimum width of 2^31-1", L"<Border MinWidth='2147483647' MinHeight='2147483646'/>", laidOut},
        {"stack of three borders each near 2^31 high", L"<StackPanel><Border Height='2000000000'/>"
         L"<Border Height='2000000000'/><Border Height='2000000000'/></StackPanel>", laidOut},
        {"border whose sides add up past 2^31", L"<Border BorderThickness='2147483647' Padding='2147483647'>"
         L"<TextBlock>x</TextBlock></Border>", laidOut},
        {"wrap panel of items 2^31-1 wide", L"<WrapPanel ItemWidth='2147483647' ItemHeight='2147483647'>"
         L"<Border/><Border/><Border/></WrapPanel>", laidOut},
        {"radio button padded past 2^31", L"<RadioButton Padding='2147483647'>x</RadioButton>", laidOut},
        {"button padded past 2^31", L"<Button Padding='2147483647'>x</Button>", laidOut},
        {"dock panel with a margin of -2^31", L"<DockPanel Margin='-2147483648'><Border DockPanel.Dock='Top' "
         L"Height='2000000000'/><Border DockPanel.Dock='Left' Width='2000000000'/><Border/></DockPanel>", laidOut},
        {"grid column of a 40-digit minimum width", L"<Grid><Grid.ColumnDefinitions><ColumnDefinition MinWidth='" +
         forty + L"'/><ColumnDefinition/></Grid.ColumnDefinitions><Border Grid.ColumnSpan='2'/></Grid>", laidOut},
        {"grid child with margins of 99999999in", L"<Grid><Grid.ColumnDefinitions><ColumnDefinition Width='Auto'/>"
         L"</Grid.ColumnDefinitions><WrapPanel Margin='99999999in'><Border Width='73'/></WrapPanel></Grid>", laidOut},
        {"point list from -2^31 to 2^31-1", L"<Polygon Stroke='Black' Points='-2147483647,-2147483647 2147483647,2147483647'/>",
         laidOut},
        // Sums that the test build's arithmetic traps found: each wrapped silently before.
        {"canvas child 2^31-1 from the left and top", L"<Canvas><Border Canvas.Left='2147483647' Canvas.Top='2147483647'"
         L" Width='10' Height='10'/></Canvas>", laidOut},
        {"canvas child -2^31 from the right and bottom", L"<Canvas><Border Canvas.Right='-2147483648'"
         L" Canvas.Bottom='-2147483648' Width='10' Height='10'/></Canvas>", laidOut},
        {"line from -2^31 to 2^31-1", L"<Line Stroke='Black' X1='-2147483648' Y1='-2147483648' X2='2147483647'"
         L" Y2='2147483647'/>", laidOut},
        {"flat line at 2^31-1 with a pen 2^31-1 wide", L"<Line Stroke='Black' StrokeThickness='2147483647' X1='2147483647'"
         L" Y1='2147483647' X2='2147483647' Y2='2147483647'/>", laidOut},
        {"font size of -2^31", L"<TextBlock FontSize='-2147483648'>x</TextBlock>", laidOut},
        // Fonts of 2^15 pixels held a label's paint for more than ten seconds.
        {"font size of 2^15", L"<TextBlock FontSize='32768'>two words</TextBlock>", fontHeight(-2048)},
        {"font size of 2^15-1 in a check box", L"<CheckBox TextBlock.FontSize='32767'>two words</CheckBox>", laidOut},
        {"font size of -2^15", L"<TextBlock FontSize='-32768'>x</TextBlock>", fontHeight(2048)},
        {"font size of 2048", L"<TextBlock FontSize='2048'>x</TextBlock>", fontHeight(-2048)},
        {"font size of 12", L"<TextBlock FontSize='12'>x</TextBlock>", fontHeight(-12)},
        {"grid of a star too large for a double beside a plain one", L"<Grid Width='300'><Grid.ColumnDefinitions>"
         L"<ColumnDefinition Width='" + std::wstring(400, L'9') + L"*'/><ColumnDefinition Width='*'/>"
         L"</Grid.ColumnDefinitions><Border Grid.Column='0'/><Border Grid.Column='1'/></Grid>", laidOut},
        {"grid of two stars too large for a double", L"<Grid Width='300' Height='300'><Grid.RowDefinitions>"
         L"<RowDefinition Height='" + std::wstring(400, L'9') + L"*'/><RowDefinition Height='" + std::wstring(400, L'9') +
         L"*'/></Grid.RowDefinitions><Border Grid.Row='0'/><Border Grid.Row='1'/></Grid>", laidOut},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool checked = false;
        EXPECT_EQ(L"", Run(row.text, [&](CXTPMarkupUIElement* root) {
                      row.check(root);
                      checked = true;
                  }));
        EXPECT_TRUE(checked);
    }
}

// The document drawn into a white 32-bit bitmap of the test's size: its pixels, row by row
// (0x00RRGGBB).
std::vector<DWORD> RenderOnWhite(CXTPMarkupUIElement* root)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC memory = CreateCompatibleDC(nullptr);
    DWORD* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    std::vector<DWORD> pixels;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        std::fill(bits, bits + kWidth * kHeight, 0x00FFFFFFu);
        {
            CXTPMarkupDrawingContext dc(root->GetMarkupContext(), memory, nullptr);
            root->Render(&dc);
        }
        GdiFlush();
        for (int i = 0; i < kWidth * kHeight; ++i)
            pixels.push_back(bits[i] & 0x00FFFFFFu);
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    return pixels;
}

// Negative sizes, lengths and thicknesses: every size an element offers a child lies in 0 .. the
// unbounded limit (or is the unbounded length), and every length and thickness is bounded on both
// sides where it is read. A row that fails traps in the test build (0xC000001D: a sum or a
// difference wrapped), offers a probe less than 0, or draws outside the element's box. Each probe
// and shape stands with a margin, as a panel's children do.
TEST_F(MarkupHostileTest, NegativeSizesOfferNothingBelowZeroAndDrawInsideTheirBox)
{
    // A box of 20 x 20 at (100, 100): what it draws stays in it.
    constexpr int kLeft = 100, kTop = 100, kSide = 20;
    const auto inBox = [](CXTPMarkupUIElement* root) {
        const std::vector<DWORD> pixels = RenderOnWhite(root);
        ASSERT_EQ(static_cast<size_t>(kWidth) * kHeight, pixels.size());
        int outside = 0, inside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool in = x >= kLeft && x < kLeft + kSide && y >= kTop && y < kTop + kSide;
                if (pixels[static_cast<size_t>(y) * kWidth + x] != 0x00FFFFFFu)
                    ++(in ? inside : outside);
            }
        }
        EXPECT_EQ(0, outside) << "pixels drawn outside the element's box (" << inside << " inside it)";
    };
    const auto probed = [](CXTPMarkupUIElement* root) {
        EXPECT_GT(COfferProbe::s_measured, 0) << "no probe was measured";
        EXPECT_GE(COfferProbe::s_least, 0) << "a child was offered a negative length";
        EXPECT_LE(COfferProbe::s_largestBounded, XTP_MARKUP_UNBOUNDED_LIMIT);
        ExpectLaidOutWithinWindow(root);
    };
    const auto laidOut = [](CXTPMarkupUIElement* root) { ExpectLaidOutWithinWindow(root); };
    const std::wstring probe = L"<OfferProbe Margin='1'/>";
    const std::wstring minus = L"-2147483648";
    // Every size property of an element at -2^31 at once.
    const std::wstring allSizes = L" Width='" + minus + L"' MinWidth='" + minus + L"' MaxWidth='" + minus +
                                  L"' Height='" + minus + L"' MinHeight='" + minus + L"' MaxHeight='" + minus + L"'";
    const std::wstring box = L" Canvas.Left='100' Canvas.Top='100' Width='20' Height='20'";
    struct Row {
        const char* name;
        std::wstring text;
        std::function<void(CXTPMarkupUIElement*)> check;
    };
    const Row rows[] = {
        // The element's own limits: a maximum of -2^31 was subtracted from its client box.
        {"border with a width and minimum of -2^31", L"<Border MinWidth='" + minus + L"' Width='" + minus + L"'/>",
         laidOut},
        {"border with every size at -2^31, centred", L"<Border HorizontalAlignment='Center' VerticalAlignment='Center'" +
         allSizes + L"/>", laidOut},
        {"probe with every size at -2^31", L"<Border><OfferProbe Margin='1'" + allSizes + L"/></Border>", probed},
        // What a panel or a frame offers its child out of a negative size.
        {"border child through a border thickness", L"<Border BorderThickness='1' Padding='1'" + allSizes + L">" +
         probe + L"</Border>", probed},
        {"border of negative thickness and padding", L"<Border BorderThickness='-1000' Padding='" + minus + L"'>" +
         probe + L"</Border>", probed},
        {"button content", L"<Button Padding='1'" + allSizes + L">" + probe + L"</Button>", probed},
        {"check box content", L"<CheckBox Padding='1'" + allSizes + L">" + probe + L"</CheckBox>", probed},
        {"radio button of negative padding", L"<RadioButton Padding='" + minus + L"'>" + probe + L"</RadioButton>",
         probed},
        {"dock panel children", L"<DockPanel" + allSizes + L"><OfferProbe Margin='1' DockPanel.Dock='Left'/>" + probe +
         L"</DockPanel>", probed},
        {"wrap panel items of -2^31", L"<WrapPanel ItemWidth='" + minus + L"' ItemHeight='" + minus + L"'>" + probe +
         L"<Border Margin='1'/></WrapPanel>", probed},
        {"stack panel child", L"<StackPanel" + allSizes + L">" + probe + L"</StackPanel>", probed},
        {"uniform grid cells", L"<UniformGrid Columns='2'" + allSizes + L">" + probe + probe + L"</UniformGrid>", probed},
        {"grid columns of -2^31", L"<Grid><Grid.ColumnDefinitions><ColumnDefinition Width='" + minus + L"' MinWidth='" +
         minus + L"' MaxWidth='" + minus + L"'/><ColumnDefinition Width='Auto' MinWidth='" + minus +
         L"'/></Grid.ColumnDefinitions><Grid.RowDefinitions><RowDefinition Height='" + minus +
         L"'/></Grid.RowDefinitions><OfferProbe Margin='1'/><OfferProbe Margin='1' Grid.Column='1'/></Grid>", probed},
        {"scroll viewer content", L"<ScrollViewer" + allSizes + L">" + probe + L"</ScrollViewer>", probed},
        {"text block of negative padding", L"<TextBlock Padding='" + minus + L"' TextAlignment='Right'" + allSizes +
         L">words in a line</TextBlock>", laidOut},
        // Shapes and frames: a pen of -2^31 was halved and subtracted from the box, a negative pen or
        // side grew the fill past the box, and a pen of 2^31-1 in a translucent or gradient stroke
        // wrapped the frame's strips.
        {"rectangle with a pen of -2^31", L"<Canvas><Rectangle Fill='Red' Stroke='Blue' StrokeThickness='" + minus +
         L"'" + box + L"/></Canvas>", inBox},
        {"rectangle with a pen of -10", L"<Canvas><Rectangle Fill='Red' Stroke='Blue' StrokeThickness='-10'" + box +
         L"/></Canvas>", inBox},
        {"rounded rectangle with a pen of -10", L"<Canvas><Rectangle Fill='Red' Stroke='Blue' StrokeThickness='-10'"
         L" RadiusX='4' RadiusY='4'" + box + L"/></Canvas>", inBox},
        {"rectangle with a translucent pen of 2^31-1", L"<Canvas><Rectangle Fill='Red' Stroke='#80FF0000'"
         L" StrokeThickness='2147483647'" + box + L"/></Canvas>", inBox},
        {"rectangle with a gradient pen of 2^31-1", L"<Canvas><Rectangle StrokeThickness='2147483647'" + box +
         L"><Rectangle.Stroke><LinearGradientBrush><GradientStop Color='Red' Offset='0'/><GradientStop Color='Blue'"
         L" Offset='1'/></LinearGradientBrush></Rectangle.Stroke></Rectangle></Canvas>", inBox},
        {"border of sides of -10", L"<Canvas><Border Background='Red' BorderBrush='Blue' BorderThickness='-10'" + box +
         L"/></Canvas>", inBox},
        {"border of translucent sides of -10 and 2^31-1", L"<Canvas><Border BorderBrush='#80FF0000'"
         L" BorderThickness='-10, 2147483647, -10, 2147483647'" + box + L"/></Canvas>", inBox},
        {"border of gradient sides of -2^31", L"<Canvas><Border BorderThickness='" + minus + L"'" + box +
         L"><Border.BorderBrush><LinearGradientBrush><GradientStop Color='Red' Offset='0'/></LinearGradientBrush>"
         L"</Border.BorderBrush></Border></Canvas>", inBox},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        COfferProbe::Reset();
        bool checked = false;
        EXPECT_EQ(L"", Run(row.text, [&](CXTPMarkupUIElement* root) {
                      row.check(root);
                      checked = true;
                  }));
        EXPECT_TRUE(checked);
    }
}

// A thickness made in code is bounded as one read from a document: its sides are summed and
// subtracted from boxes wherever it is used.
TEST_F(MarkupHostileTest, ThicknessesMadeInCodeAreBoundedOnBothSides)
{
    const int side = XTP_MARKUP_COORDINATE_LIMIT;
    CXTPMarkupThickness* made = new CXTPMarkupThickness(INT_MIN, INT_MAX, -7, 9);
    EXPECT_EQ(-side, made->GetLeft());
    EXPECT_EQ(side, made->GetTop());
    EXPECT_EQ(-7, made->GetRight());
    EXPECT_EQ(9, made->GetBottom());
    const RECT deflated = MarkupDeflateRect(RECT{0, 0, XTP_MARKUP_UNBOUNDED_LIMIT, 10}, made);
    EXPECT_EQ(-side, deflated.left);
    EXPECT_EQ(XTP_MARKUP_UNBOUNDED_LIMIT, deflated.right) << "a box deflated by a negative side is held to the limit";
    made->Release();
}

} // namespace
