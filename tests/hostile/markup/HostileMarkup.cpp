#include "tests/hostile/markup/HostileMarkup.h"

#include "tests/hostile/markup/HostileMarkupGenerator.h"

#include "app/MarkupStatic.h"
#include "app/wizard/WizardRules.h"
#include "framework/window/WinApp.h"
#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupUIElement.h"

#include <algorithm>
#include <cstring>

namespace hostile {

namespace {

// The program's start page, as its resource file holds it.
const char kStartPage[] =
#include "HostileStartPage.inc"
    ;

// The label's size: the program's view at its smallest usual size.
constexpr int kLabelWidth = 640;
constexpr int kLabelHeight = 480;

const wchar_t kParentClass[] = L"TarnwickHostileMarkupParent";

Seed TextSeed(const std::string& name, std::string text)
{
    // (the resource file starts with a byte-order mark, which the label is never handed)
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    Seed seed;
    seed.name = name;
    seed.form = Form::Text;
    seed.bytes.assign(text.begin(), text.end());
    return seed;
}

std::vector<Seed> MarkupSeeds()
{
    // A wizard header as the wizard makes it from a setup program's own texts.
    const CString header = MakeWizardHeaderMarkup(L"Northwind Setup Tools", L"https://www.example.com/setup");
    return {TextSeed("start page", kStartPage), TextSeed("wizard header", Utf8(header.GetString()))};
}

// One label for the process, in a window of its own, made on first use on the thread that loads.
struct LabelHost {
    HWND parent = nullptr;
    CMarkupStatic label;

    bool Make()
    {
        if (parent && ::IsWindow(parent))
            return true;
        ProfileApp();
        WNDCLASSW type{};
        type.lpfnWndProc = ::DefWindowProcW;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        type.lpszClassName = kParentClass;
        ::RegisterClassW(&type);
        parent = ::CreateWindowExW(0, kParentClass, L"hostile markup", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                   kLabelWidth + 40, kLabelHeight + 60, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                   nullptr);
        if (!parent)
            return false;
        HWND control = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 0, kLabelWidth,
                                         kLabelHeight, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        return control && label.SubclassWindow(control);
    }
};

LabelHost& Host()
{
    // Never destroyed: the process ends with it (a worker may be killed at any time anyway).
    static LabelHost* host = new LabelHost();
    return *host;
}

void Pump()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

Result LoadMarkup(const Seed&, const std::vector<uint8_t>& bytes)
{
    LabelHost& host = Host();
    if (!host.Make())
        return Result::Fault("the label's window could not be made");
    // Texts reach the program as wide strings; bytes that are no UTF-8 become what the conversion
    // makes of them, as a damaged file's would.
    const std::wstring text = Wide(std::string(bytes.begin(), bytes.end()));
    host.label.SetMarkupText(text.c_str());
    // The paint lays the document out and draws it.
    ::RedrawWindow(host.label.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    CXTPMarkupUIElement* root = host.label.GetMarkupElement();
    if (!root)
        return Result::Refused();
    const SIZE size = root->GetRenderSize();
    if (size.cx < 0 || size.cy < 0 || size.cx > kLabelWidth || size.cy > kLabelHeight)
        return Result::Fault("the root was laid out at " + std::to_string(size.cx) + " x " + std::to_string(size.cy) +
                             " in a label of " + std::to_string(kLabelWidth) + " x " + std::to_string(kLabelHeight));
    return Result::Loaded();
}

// ---- Documents drawn from the vocabulary

// The sizes each generated document is laid out and drawn at: the program's page, a sliver, a tall
// narrow column and a wide strip.
constexpr SIZE kGeneratedSizes[] = {{kLabelWidth, kLabelHeight}, {1, 1}, {97, 700}, {1000, 24}};
// Elements moved over and clicked at the page's size, at most (a document holds a few dozen), and
// elements moved over at the other sizes: a click repaints the label, and every repaint lays the
// document out again.
constexpr size_t kMaxTargets = 48;
constexpr size_t kMaxHoverTargets = 12;

std::string TagOf(const CXTPMarkupObject* element)
{
    const CXTPMarkupType* type = element->GetType();
    const wchar_t* name = type ? (type->GetTag() ? type->GetTag() : type->GetTypeName()) : L"?";
    return Utf8(name ? name : L"?");
}

bool WithinWindow(LONG length)
{
    return length >= 0 && length <= XTP_MARKUP_UNBOUNDED_LIMIT;
}

// Every element of the laid-out tree, root first (at most kMaxTargets, for the mouse), and the first
// one whose desired or rendered size is no size a window can have ("" when none is).
std::string WalkLaidOut(CXTPMarkupUIElement* root, std::vector<CXTPMarkupUIElement*>& elements)
{
    std::string fault;
    std::vector<CXTPMarkupUIElement*> pending{root};
    while (!pending.empty()) {
        CXTPMarkupUIElement* element = pending.back();
        pending.pop_back();
        if (elements.size() < kMaxTargets)
            elements.push_back(element);
        const SIZE desired = element->GetDesiredSize();
        const SIZE rendered = element->GetRenderSize();
        if (fault.empty() && !(WithinWindow(desired.cx) && WithinWindow(desired.cy) && WithinWindow(rendered.cx) &&
                               WithinWindow(rendered.cy)))
            fault = "<" + TagOf(element) + "> was laid out at " + std::to_string(rendered.cx) + " x " +
                    std::to_string(rendered.cy) + " (desired " + std::to_string(desired.cx) + " x " +
                    std::to_string(desired.cy) + ")";
        for (int i = element->GetVisualChildrenCount() - 1; i >= 0; --i) {
            if (CXTPMarkupUIElement* child = MarkupDynamicCast<CXTPMarkupUIElement>(element->GetVisualChild(i)))
                pending.push_back(child);
        }
    }
    return fault;
}

LPARAM PointParameter(LONG x, LONG y)
{
    const auto clamp16 = [](LONG v) { return static_cast<WORD>(static_cast<SHORT>(std::clamp<LONG>(v, -32768, 32767))); };
    return MAKELPARAM(clamp16(x), clamp16(y));
}

Input GeneratedInput(const std::vector<Seed>&, uint64_t number)
{
    const GeneratedMarkup document = GenerateMarkupDocument(number);
    const std::string text = Utf8(document.text);
    Input input;
    input.seed = 0;
    input.bytes.assign(text.begin(), text.end());
    input.description = document.description;
    return input;
}

std::vector<Seed> VocabularySeeds()
{
    // The generator needs no seed; the one seed names what it draws from.
    Seed seed;
    seed.name = "markup vocabulary (" + std::to_string(GeneratedMarkupPairCount()) + " element and property pairs)";
    seed.form = Form::Text;
    return {seed};
}

Result LoadGeneratedMarkup(const Seed&, const std::vector<uint8_t>& bytes)
{
    LabelHost& host = Host();
    if (!host.Make())
        return Result::Fault("the label's window could not be made");
    const HWND label = host.label.GetSafeHwnd();
    const std::wstring text = Wide(std::string(bytes.begin(), bytes.end()));
    host.label.SetMarkupText(text.c_str());
    Result result = Result::Loaded();
    for (const SIZE& size : kGeneratedSizes) {
        const bool pageSize = &size == &kGeneratedSizes[0];
        ::SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        // The paint lays the document out at the label's size and draws it.
        ::RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        CXTPMarkupUIElement* root = host.label.GetMarkupElement();
        if (!root) {
            result = Result::Refused();
            break;
        }
        std::vector<CXTPMarkupUIElement*> elements;
        const std::string fault = WalkLaidOut(root, elements);
        if (!fault.empty()) {
            result = Result::Fault(fault + " in a label of " + std::to_string(size.cx) + " x " + std::to_string(size.cy));
            break;
        }
        // Over every element and, at the page's size, a click on it, at its centre as the host
        // places it. The points are taken first: what the mouse does may change the tree.
        std::vector<POINT> targets;
        for (CXTPMarkupUIElement* element : elements) {
            const RECT rect = host.label.GetElementRect(element);
            targets.push_back({rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2});
        }
        // Posted, as input arrives: a press that starts a modal loop (a scroll bar's arrow repeats
        // until the button comes up) finds its release in the queue.
        if (!pageSize && targets.size() > kMaxHoverTargets)
            targets.resize(kMaxHoverTargets);
        for (const POINT& point : targets) {
            const LPARAM at = PointParameter(point.x, point.y);
            ::PostMessageW(label, WM_MOUSEMOVE, 0, at);
            if (pageSize) {
                ::PostMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, at);
                ::PostMessageW(label, WM_LBUTTONUP, 0, at);
            }
            Pump();
        }
        ::PostMessageW(label, WM_MOUSEMOVE, 0, PointParameter(-1, -1));
        ::PostMessageW(label, WM_MOUSELEAVE, 0, 0);
        Pump();
    }
    ::SetWindowPos(label, nullptr, 0, 0, kLabelWidth, kLabelHeight, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    return result;
}

} // namespace

Loader GeneratedMarkupLoader()
{
    Loader loader;
    loader.name = "markup-generated";
    loader.makeSeeds = VocabularySeeds;
    loader.load = LoadGeneratedMarkup;
    loader.makeInput = GeneratedInput;
    return loader;
}

Loader MarkupLoader()
{
    Loader loader;
    loader.name = "markup";
    loader.makeSeeds = MarkupSeeds;
    loader.load = LoadMarkup;
    return loader;
}

} // namespace hostile
