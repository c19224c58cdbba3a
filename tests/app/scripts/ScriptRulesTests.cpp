// The install-script panel's window-free rules: row texts and images, the header markup (escaped,
// with only the maker's web address as a link), finding the tested project, and the hand-over of
// a test run's results from the replaying thread.

#include "app/NodeData.h"
#include "app/scripts/ScriptRules.h"

#include "engine/model/MsgAction.h"
#include "engine/replay/JobProcess.h"
#include "engine/replay/ScriptActions.h"

#include "ScriptSteps.h"
#include "tests/app/MarkupTreeSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace markuptree;
using testsupport::Utf8;

namespace {

// Only the id is set; the tests below find projects by it and otherwise use the scripts a default
// CFeature starts with.
CFeature Project(const wchar_t* id)
{
    CFeature project;
    project.m_id = id;
    return project;
}

// Replays that give up at once on a window that is not there.
class ScriptTestRunTest : public ::testing::Test {
protected:
    // One attempt, no pause and no highlight: a step whose window is missing fails on its first
    // try, so the replay tests below end at once instead of waiting through retries.
    void SetUp() override
    {
        ReplayTiming quick;
        quick.attempts = 1;
        quick.attemptPauseMs = 0;
        quick.highlightMs = 0;
        SetReplayTimingForTests(quick);
    }
    // Puts the default timing back, so the single-attempt timing set in SetUp does not carry over
    // to later tests.
    void TearDown() override { SetReplayTimingForTests(ReplayTiming()); }
};

} // namespace

// Each row pairs a step kind and control type with the expected row text and image index. Unknown
// values such as 42/99 or -1/-1 fall back to the words "Action" and "Control". The control's text
// is always quoted, even when it is empty.
TEST(ScriptRows, ActionColumnAndImageFollowKindAndType)
{
    struct Row {
        int kind;
        int type;
        const wchar_t* text;
        const char* shown;
        int image;
    };
    // Click has image 0, Select and UnSelect share 1, SetText has 2, and Timeout and Right Click
    // have no image (-1).
    const Row rows[] = {
        {CMsgAction::kindSetText, CMsgAction::controlEdit, L"abc", "Set Text Edit 'abc'", 2},
        {CMsgAction::kindClick, CMsgAction::controlButton, L"Next >", "Click Button 'Next >'", 0},
        {CMsgAction::kindSelect, CMsgAction::controlCheckBox, L"I agree", "Select CheckBox 'I agree'", 1},
        {CMsgAction::kindUnSelect, CMsgAction::controlTreeview, L"", "UnSelect Treeview ''", 1},
        {CMsgAction::kindTimeout, CMsgAction::controlWindow, L"x", "Timeout Window 'x'", -1},
        {CMsgAction::kindRightClick, CMsgAction::controlRadioButton, L"", "Right Click Radio button ''", -1},
        {42, 99, L"odd", "Action Control 'odd'", -1},
        {-1, -1, L"", "Action Control ''", -1},
    };
    for (const Row& row : rows) {
        // Labels any failure with the expected row text, so the failing row is named.
        SCOPED_TRACE(row.shown);
        const CMsgAction step = Step(row.kind, row.type, row.text, 0);
        EXPECT_EQ(Utf8(StepRowText(step).GetString()), row.shown);
        // StepRowImage is given only the kind, so the control type cannot change the image.
        EXPECT_EQ(StepRowImage(row.kind), row.image);
    }
}

TEST(ScriptRows, ModeChoosesTheScript)
{
    CFeature project = Project(L"{A}");
    // The pointers must lead into the project itself, not to copies. Only the install and
    // uninstall modes map to a script; every other mode listed, and a null project, give nullptr.
    EXPECT_EQ(ScriptOfMode(&project, kInstallScriptMode), &project.m_installScript);
    EXPECT_EQ(ScriptOfMode(&project, kUninstallScriptMode), &project.m_uninstallScript);
    for (int mode : {0, 1, 2, 3, 6, -1})
        EXPECT_EQ(ScriptOfMode(&project, mode), nullptr) << mode;
    EXPECT_EQ(ScriptOfMode(static_cast<CFeature*>(nullptr), kInstallScriptMode), nullptr);
}

TEST(ScriptHeader, NamesTheMakerAsksForTheFileOrShowsNothing)
{
    // With no installer file the header asks for one. The maker name and web address are not used,
    // so there are no links, only image "12".
    const ParsedMarkup missing(MakeScriptHeaderMarkup(false, L"Inno", L"http://x"));
    ASSERT_NE(missing.Root(), nullptr);
    EXPECT_EQ(missing.Content().text, L"Please, select the installer file.");
    EXPECT_TRUE(missing.Content().links.empty());
    EXPECT_EQ(missing.Content().imageSources, std::vector<std::wstring>{L"12"});

    // With a file but an empty maker name the markup is empty, so no header is shown.
    EXPECT_TRUE(MakeScriptHeaderMarkup(true, L"", L"http://x").IsEmpty());

    const ParsedMarkup named(MakeScriptHeaderMarkup(true, L"Inno Setup", L"http://www.jrsoftware.org/"));
    ASSERT_NE(named.Root(), nullptr);
    const MarkupContent shown = named.Content();
    // The name and address are joined by one space. The address is the only link, with the address
    // as both its tag and its text.
    EXPECT_EQ(shown.text, L"Inno Setup http://www.jrsoftware.org/");
    ASSERT_EQ(shown.links.size(), 1u);
    EXPECT_EQ(shown.links[0].tag, L"http://www.jrsoftware.org/");
    EXPECT_EQ(shown.links[0].text, L"http://www.jrsoftware.org/");
    EXPECT_EQ(shown.imageSources, std::vector<std::wstring>{L"12"});
}

TEST(ScriptHeader, TextFromTheSetupProgramCannotAddLinks)
{
    // a maker name read from a manifest that tries to close the text block and add its own link
    const wchar_t name[] = L"Evil</TextBlock><TextBlock><Hyperlink Tag='C:\\windows\\calc.exe'>x</Hyperlink>&amp;";
    // Both quote kinds and an ampersand in the address check that it is escaped inside the link's
    // tag as well as in its text.
    const wchar_t web[] = L"http://a.example/?q='1'&r=\"2\"";
    const ParsedMarkup header(MakeScriptHeaderMarkup(true, name, web));
    ASSERT_NE(header.Root(), nullptr);
    const MarkupContent shown = header.Content();
    ASSERT_EQ(shown.links.size(), 1u);
    EXPECT_EQ(shown.links[0].tag, web);
    EXPECT_EQ(shown.links[0].text, web);
    // The tags and the entity in the name must come back as literal text, with still just the one
    // link. So MakeScriptHeaderMarkup has to escape the name rather than paste it into the markup.
    EXPECT_EQ(shown.text, std::wstring(name) + L" " + web);
}

TEST(ScriptProjects, FoundByIdAndHeldBySelection)
{
    CProjects projects;
    // Two packages; the tested project is the second project of package 1.
    projects.SetSize(2);
    projects[0].m_projects.Add(Project(L"{11111111-0000-0000-0000-000000000000}"));
    projects[1].m_projects.Add(Project(L"{22222222-0000-0000-0000-000000000000}"));
    projects[1].m_projects.Add(Project(L"{33333333-0000-0000-0000-000000000000}"));
    const CString tested = L"{33333333-0000-0000-0000-000000000000}";

    // Starting at -1 shows that FindProjectById really wrote the package index 1.
    int package = -1;
    EXPECT_EQ(FindProjectById(projects, L"{33333333-0000-0000-0000-000000000000}", &package),
              &projects[1].m_projects[1]);
    EXPECT_EQ(package, 1);
    EXPECT_EQ(FindProjectById(projects, L"{33333333-0000-0000-0000-000000000000}"), &projects[1].m_projects[1]);
    CString lower = tested;
    lower.MakeLower();
    EXPECT_EQ(FindProjectById(projects, lower), &projects[1].m_projects[1]) << "ids compare without regard to case";
    EXPECT_EQ(FindProjectById(projects, L"{44444444-0000-0000-0000-000000000000}"), nullptr);
    // An empty id matches no project.
    EXPECT_EQ(FindProjectById(projects, L""), nullptr);

    struct Row {
        NodeKind kind;
        int package;
        int project;
        bool holds;
    };
    // Package 1 holds the tested project, and so do project 1/1 and the nodes under it, such as
    // its install script and files. Package 0, the other project 1/0 and the out-of-range package
    // 5 do not.
    const Row rows[] = {
        {NodeKind::package, 1, 0, true},         {NodeKind::project, 1, 1, true},
        {NodeKind::installScript, 1, 1, true},   {NodeKind::files, 1, 1, true},
        {NodeKind::package, 0, 0, false},        {NodeKind::project, 1, 0, false},
        {NodeKind::project, 0, 0, false},        {NodeKind::package, 5, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(row.kind) << " " << row.package << " " << row.project);
        const TreeSelection selection{true, MakeNodeData(row.kind, row.package, row.project)};
        EXPECT_EQ(SelectionHoldsProject(projects, selection, tested), row.holds);
    }
    // Both an empty selection and an empty tested id hold nothing.
    EXPECT_FALSE(SelectionHoldsProject(projects, TreeSelection{}, tested));
    EXPECT_FALSE(SelectionHoldsProject(projects, {true, MakeNodeData(NodeKind::package, 1, 0)}, L""));
}

TEST_F(ScriptTestRunTest, ReplaysItsOwnCopyAndHandsResultsOverInOrder)
{
    CProjects projects;
    projects.SetSize(1);
    projects[0].m_projects.Add(Project(L"{AAAAAAAA-0000-0000-0000-000000000000}"));
    CMsgActions& script = projects[0].m_projects[0].m_installScript;
    script.Add(Step(CMsgAction::kindSetText, CMsgAction::controlEdit, L"name", 1));
    script.Add(Step(CMsgAction::kindClick, CMsgAction::controlCheckBox, L"agree", 1));
    script.Add(Step(CMsgAction::kindClick, CMsgAction::controlButton, L"Next >", 0));
    script.Add(Step(CMsgAction::kindClick, CMsgAction::controlButton, L"never reached", 0));
    script[0].m_result = L"old";

    // The run gets the id in lower case and its own copy of the script. The copy's results start
    // empty even though the project's step 0 holds "old".
    CScriptTestRun run(L"{aaaaaaaa-0000-0000-0000-000000000000}", kInstallScriptMode, script);
    EXPECT_EQ(run.Steps().GetSize(), 4);
    EXPECT_TRUE(run.Steps()[0].m_result.IsEmpty()) << "the copy starts without results";

    int notified = 0;
    // Steps 0 and 1 are built with 1 as their last argument and steps 2 and 3 with 0. The replay
    // goes on past the first two failures and stops at the third, so the fourth step never runs.
    // The callback fires once per reported step.
    std::thread replay([&] { run.Play(false, [&] { ++notified; }); });
    replay.join();
    // the thread wrote its own copy only
    EXPECT_EQ(Utf8(script[0].m_result.GetString()), "old");
    EXPECT_EQ(notified, 3) << "the third step failed and may not continue";

    // the list grew before the project meanwhile: it is found by its id
    projects.InsertAt(0, CProjectSettings());
    // The reports are (step index, text) pairs in step order. Each one says "was not found"
    // because none of the windows exists.
    const auto reports = run.TakeReports();
    ASSERT_EQ(reports.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reports[static_cast<size_t>(i)].first, i);
        EXPECT_NE(reports[static_cast<size_t>(i)].second.Find(L"was not found"), -1)
            << Utf8(reports[static_cast<size_t>(i)].second.GetString());
    }
    // TakeReports empties what it hands over, so a second call returns nothing.
    EXPECT_TRUE(run.TakeReports().empty()) << "each result is handed over once";
    // Returns the step indices it wrote: 0, 1 and 2. Step 3 keeps its empty result, and the
    // uninstall script is left alone because the run was in install mode.
    const std::vector<int> written = ApplyTestReports(projects, run.ProjectId(), run.Mode(), reports);
    EXPECT_EQ(written, (std::vector<int>{0, 1, 2}));
    const CMsgActions& shown = projects[1].m_projects[0].m_installScript;
    EXPECT_EQ(Utf8(shown[2].m_result.GetString()), "Button 'Next >' was not found");
    EXPECT_TRUE(shown[3].m_result.IsEmpty());
    EXPECT_TRUE(projects[1].m_projects[0].m_uninstallScript.IsEmpty());
}

TEST_F(ScriptTestRunTest, ResultsForAGoneProjectOrStepAreDropped)
{
    CProjects projects;
    projects.SetSize(1);
    projects[0].m_projects.Add(Project(L"{BBBBBBBB-0000-0000-0000-000000000000}"));
    projects[0].m_projects[0].m_uninstallScript.Add(Step(CMsgAction::kindClick, CMsgAction::controlButton, L"a", 0));
    // Index 1 is past the end of the one-step uninstall script and -1 is before its start. Both
    // are skipped, so only index 0 is written.
    const std::vector<std::pair<int, CString>> reports = {{0, L"ok"}, {1, L"past the end"}, {-1, L"before"}};
    EXPECT_EQ(ApplyTestReports(projects, L"{BBBBBBBB-0000-0000-0000-000000000000}", kUninstallScriptMode, reports),
              (std::vector<int>{0}));
    EXPECT_EQ(Utf8(projects[0].m_projects[0].m_uninstallScript[0].m_result.GetString()), "ok");
    // An id that matches no project writes nothing at all.
    EXPECT_TRUE(ApplyTestReports(projects, L"{CCCCCCCC-0000-0000-0000-000000000000}", kUninstallScriptMode, reports)
                    .empty());
}

TEST_F(ScriptTestRunTest, CancelStopsAfterTheStepUnderWay)
{
    CMsgActions script;
    for (int i = 0; i < 5; ++i)
        script.Add(Step(CMsgAction::kindClick, CMsgAction::controlButton, L"b", 1));
    CScriptTestRun run(L"{D}", kInstallScriptMode, script);
    // The callback cancels after the first step reports. The replay stops there, so only one of
    // the five steps has a report.
    run.Play(false, [&] { run.Cancel(); });
    EXPECT_TRUE(run.IsCancelled());
    EXPECT_EQ(run.TakeReports().size(), 1u);
}
