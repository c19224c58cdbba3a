// The hostile markup documents one at a time, timed: bench_markup_hostile_cases <case> <size>
// generates the document, then parses, lays out at 640 x 480, draws and releases it on a thread
// with the program's own 2 MB stack, and prints
//   <case> <size>: parse <p> ms, layout <l> ms, render <r> ms, release <x> ms[, error "<text>"]
// A document that overflows the stack ends the thread or the process (either is reported as a
// crash); one that never ends is stopped by the script's time limit.
#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupParser.h"
#include "toolkit/markup/XTPMarkupUIElement.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// tarnwick.exe runs documents on its main thread, with the linker's default 2 MB stack.
constexpr SIZE_T kProgramStackReserve = 2 * 1024 * 1024;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring Repeat(const std::wstring& part, int count)
{
    std::wstring text;
    text.reserve(part.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

// One attribute of markup extensions nested size deep.
std::wstring NestedExtensions(int size)
{
    return L"<Border Tag='" + Repeat(L"{StaticResource ", size) + L"key" + std::wstring(static_cast<size_t>(size), L'}') +
           L"'/>";
}

// Styles each based on the one before; the inner border uses the last.
std::wstring BasedOnChain(int size)
{
    std::wstring text = L"<Border><Border.Resources><Style x:Key='s0' TargetType='Border'>"
                        L"<Setter Property='Background' Value='Red'/></Style>";
    for (int i = 1; i < size; ++i)
        text += L"<Style x:Key='s" + std::to_wstring(i) + L"' TargetType='Border' BasedOn='{StaticResource s" +
                std::to_wstring(i - 1) + L"}'/>";
    text += L"</Border.Resources><Border Style='{StaticResource s" + std::to_wstring(size - 1) + L"}'/></Border>";
    return text;
}

std::wstring Dictionary(int size)
{
    std::wstring text = L"<Border><Border.Resources>";
    for (int i = 0; i < size; ++i)
        text += L"<SolidColorBrush x:Key='b" + std::to_wstring(i) + L"' Color='Red'/>";
    text += L"</Border.Resources><Border Background='{StaticResource b" + std::to_wstring(size - 1) +
            L"}'/></Border>";
    return text;
}

std::wstring Text(const std::wstring& content)
{
    return L"<TextBlock TextWrapping='Wrap'>" + content + L"</TextBlock>";
}

// size elements of the tag nested, an empty border innermost.
std::wstring Nested(const wchar_t* tag, int size)
{
    const std::wstring open = std::wstring(L"<") + tag + L">";
    const std::wstring close = std::wstring(L"</") + tag + L">";
    return Repeat(open, size) + L"<Border/>" + Repeat(close, size);
}

// size resources, each an element holding the one before in its Tag; forty borders use the last.
std::wstring SharedResources(int size)
{
    std::wstring text = L"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='brush' Color='Red'/>"
                        L"<Border x:Key='e0' Background='{StaticResource brush}'/>";
    for (int i = 1; i < size; ++i)
        text += L"<Border x:Key='e" + std::to_wstring(i) + L"' Background='{StaticResource brush}' Tag='{StaticResource e" +
                std::to_wstring(i - 1) + L"}'/>";
    text += L"</StackPanel.Resources>";
    for (int i = 0; i < 40; ++i)
        text += L"<Border Height='4' Background='{StaticResource brush}' Tag='{StaticResource e" +
                std::to_wstring(size - 1) + L"}'/>";
    return text + L"</StackPanel>";
}

bool MakeDocument(const std::wstring& name, int size, std::wstring& text)
{
    if (name == L"extensions")
        text = NestedExtensions(size);
    else if (name == L"basedon")
        text = BasedOnChain(size);
    else if (name == L"dictionary")
        text = Dictionary(size);
    else if (name == L"word")
        text = Text(std::wstring(static_cast<size_t>(size), L'x'));
    else if (name == L"words")
        text = Text(Repeat(L"word ", size));
    else if (name == L"shared")
        text = SharedResources(size);
    else if (name == L"Border" || name == L"Canvas" || name == L"StackPanel" || name == L"DockPanel" ||
             name == L"WrapPanel" || name == L"Grid" || name == L"UniformGrid" || name == L"ScrollViewer")
        text = Nested(name.c_str(), size);
    else
        return false;
    return true;
}

struct Run {
    CXTPMarkupContext* context = nullptr;
    const std::wstring* text = nullptr;
    double parse = 0, layout = 0, render = 0, release = 0;
    std::wstring error;
};

DWORD WINAPI RunDocument(void* parameter)
{
    Run* run = static_cast<Run*>(parameter);
    double start = Now();
    CXTPMarkupParser parser;
    parser.SetBuffer(run->text->c_str(), run->text->c_str() + run->text->size());
    CXTPMarkupUIElement* root = nullptr;
    {
        CXTPMarkupBuilder builder(run->context);
        root = builder.Parse(&parser);
        run->error = static_cast<const wchar_t*>(builder.GetLastError());
    }
    run->parse = Now() - start;
    if (!root)
        return 0;
    start = Now();
    {
        CXTPMarkupDrawingContext dc(run->context);
        root->Measure(&dc, kWidth, kHeight);
    }
    root->Arrange(RECT{0, 0, kWidth, kHeight});
    run->layout = Now() - start;
    start = Now();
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
    run->render = Now() - start;
    start = Now();
    root->Release();
    run->release = Now() - start;
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring text;
    if (argc != 3 || !MakeDocument(argv[1], _wtoi(argv[2]), text)) {
        std::fprintf(stderr, "usage: bench_markup_hostile_cases <case> <size>\n");
        return 2;
    }
    CXTPMarkupContext* context = CreateMarkupContext(nullptr);
    Run run;
    run.context = context;
    run.text = &text;
    HANDLE thread =
        CreateThread(nullptr, kProgramStackReserve, RunDocument, &run, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread)
        return 1;
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    if (code != 0) {
        // (a stack overflow ends the thread, or the process, without unwinding)
        std::printf("%ls %ls: crashed (0x%08lX)\n", argv[1], argv[2], code);
        return 3;
    }
    std::printf("%ls %ls: parse %.1f ms, layout %.1f ms, render %.1f ms, release %.1f ms", argv[1], argv[2], run.parse,
                run.layout, run.render, run.release);
    if (!run.error.empty())
        std::printf(", error \"%ls\"", run.error.c_str());
    std::printf("\n");
    ReleaseMarkupContext(&context);
    return 0;
}
