// A pane layout survives a restart: the layout sample (layoutsample/LayoutSample.cpp) runs twice in
// one prefix; the first run rearranges its panes by real mouse input (drags 4002's group by its
// caption onto the frame's right edge, drags the group of 4003 and 4004 onto 4000's caption so
// that they become its tabs, clicks 4001's pin), then floats 4004 in a window shrunk to its caption
// in collapse mode, and closes, saving the layout to its profile; the second shows the same
// groups, tabs, panels, tree, rectangles and visibility, and the floating window at the same
// place, collapsed, with the same full height to grow back to. The sample parks the pointer in a
// corner of the screen, away from the floating window, which would grow under it, and from the
// bottom panel, whose tab would slide out.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD LayoutSampleTimeoutMs = 120000;
const wchar_t LayoutSampleProfileKey[] = L"Software\\Tarnwick Tests\\LayoutSample";

CString LayoutReportPath(const wchar_t* name)
{
    return testsupport::ModuleFolder() + L"\\layout-report-" + name + L".txt";
}

void RunLayoutSample(const CString& switches)
{
    const CString commandLine =
        L"\"" + testsupport::ModuleFolder() + L"\\toolkit_docking_layout_sample.exe\" " + switches;
    const testsupport::ChildResult result = testsupport::RunChild(commandLine, LayoutSampleTimeoutMs);
    ASSERT_TRUE(result.started) << "error " << result.error;
    ASSERT_FALSE(result.timedOut) << testsupport::Utf8(switches.GetString());
    // 3: an input step did not give its arrangement.
    EXPECT_EQ(result.exitCode, 0u) << testsupport::Utf8(switches.GetString());
}

std::vector<std::string> ReadLayoutReport(const CString& path)
{
    std::vector<std::string> lines;
    std::vector<uint8_t> bytes;
    if (!testsupport::ReadAllBytes(path, bytes))
        return lines;
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(text, line))
        lines.push_back(line);
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

TEST(DockingLayoutRestartTest, ArrangementComesBackAfterARestart)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, LayoutSampleProfileKey);
    ASSERT_TRUE(::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 2, ::GetSystemMetrics(SM_CYSCREEN) - 2));
    const CString first = LayoutReportPath(L"first");
    const CString second = LayoutReportPath(L"second");
    ::DeleteFileW(first);
    ::DeleteFileW(second);

    RunLayoutSample(L"/arrange /report \"" + first + L"\" /close");
    const std::vector<std::string> arranged = ReadLayoutReport(first);
    ASSERT_EQ(arranged.size(), 7u) << JoinLines(arranged);
    // What the first run arranged: 4003 is a tab beside 4000 (which took the selection when 4004,
    // selected in the group it came with, floated away), 4001 is pinned to the bottom edge, 4002's
    // group stands at the right edge of the frame in a row around the rest, across its height.
    EXPECT_EQ(arranged[0].rfind("pane 4000 tabs=4000,4003 selected=1 ", 0), 0u) << arranged[0];
    EXPECT_EQ(arranged[1].rfind("pane 4001 hidden side=3 tabs=4001 panel=", 0), 0u) << arranged[1];
    EXPECT_EQ(arranged[1].find("panel=none"), std::string::npos) << arranged[1];
    EXPECT_EQ(arranged[2].rfind("pane 4002 tabs=4002 selected=1 rect=592,0,792,", 0), 0u) << arranged[2];
    EXPECT_EQ(arranged[3].rfind("pane 4003 tabs=4000,4003 selected=0 ", 0), 0u) << arranged[3];
    for (const std::string& line : arranged)
        EXPECT_FALSE(line.size() >= 7 && line.compare(line.size() - 7, 7, " hidden") == 0)
            << "every window shown is visible: " << line;
    EXPECT_EQ(arranged[5], "tree row(column(row(column(tabs(4000 4003 ) ) client ) ) tabs(4002 ) )") << arranged[5];
    // 4004's window where it was floated, shrunk to its caption, remembering its full height.
    int left = 0, top = 0, right = 0, bottom = 0, collapsed = 0, expanded = 0;
    ASSERT_EQ(std::sscanf(arranged[6].c_str(), "floating 4004 window=%d,%d,%d,%d collapsed=%d expanded=%d", &left,
                          &top, &right, &bottom, &collapsed, &expanded),
              6)
        << arranged[6];
    EXPECT_EQ(left, 520);
    EXPECT_EQ(top, 140);
    EXPECT_EQ(right, 720);
    EXPECT_EQ(collapsed, 1);
    EXPECT_EQ(expanded, 220);
    EXPECT_LT(bottom - top, 60) << "shrunk to its caption";

    RunLayoutSample(L"/report \"" + second + L"\" /close");
    EXPECT_EQ(JoinLines(ReadLayoutReport(second)), JoinLines(arranged));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, LayoutSampleProfileKey);
}

}    // namespace
