#include "tests/hostile/markup/HostileMarkup.h"

#include "app/MarkupStatic.h"
#include "app/wizard/WizardRules.h"
#include "framework/window/WinApp.h"
#include "toolkit/markup/XTPMarkupUIElement.h"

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

} // namespace

Loader MarkupLoader()
{
    Loader loader;
    loader.name = "markup";
    loader.makeSeeds = MarkupSeeds;
    loader.load = LoadMarkup;
    return loader;
}

} // namespace hostile
