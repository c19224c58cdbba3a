// The install-script panel's roads through the program itself, on a GUI-script project whose setup
// program is the recognised Inno Setup fixture, with the test setup program beside it in the
// package and three recorded steps: the arguments dialog's OK, the setup program chosen with the
// browse button, and a step edited by a double click, by Enter and by its menu. What the panel
// shows is read from its windows; what the package holds, from its data file after closing.

#include "engine/model/Feature.h"
#include "engine/model/FileEntry.h"
#include "engine/model/MsgAction.h"
#include "engine/storage/PackageFile.h"
#include "engine/storage/Projects.h"

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include "tests/app/scripts/ScriptSteps.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

using namespace testsupport;

// A namespace of its own: the unity build puts this file beside the recording road.
namespace scriptpanelroad {
namespace {

// Ids of the panel, of the file picker, of the arguments dialog and of the step editor.
constexpr int kSetupPath = 1069, kBrowse = 1024, kArguments = 1002, kArgumentsButton = 1004, kSteps = 1000;
constexpr int kPickerList = 1000;
constexpr int kArgumentsText = 1002;
constexpr int kStepText = 1051;
constexpr wchar_t kStepEditorCaption[] = L"Action Properties";
constexpr int kInstallScriptNode = 2;   // Files, Registry, Install Script, Uninstall Script

CFileEntry Entry(const CString& path, int kind, const CString& source = CString())
{
    CFileEntry entry;
    entry.m_path = path;
    entry.m_kind = kind;
    entry.m_sourcePath = source;
    return entry;
}

class ScriptPanelRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AppDriver::ResetDataFolder());
        CProjects made;
        ASSERT_TRUE(CreatePackage(L"ScriptRoad", scratch.Path(), made));
        CFeature project;
        project.m_name = L"Road";
        project.m_conversionMode = CFeature::modeGuiScript;
        project.m_files.Add(Entry(L"Temp\\", CFileEntry::kindRoot));
        project.m_files.Add(Entry(L"Temp\\detect_innosetup.exe", CFileEntry::kindFile, FixturePath(L"detect_innosetup.exe")));
        project.m_files.Add(Entry(L"Temp\\setupprog.exe", CFileEntry::kindFile, ModuleFolder() + L"\\setupprog.exe"));
        project.m_installerPath = L"Temp\\detect_innosetup.exe";
        project.m_installerArguments = L"/OLD";
        project.m_installScript.Add(Step(CMsgAction::kindSetText, CMsgAction::controlEdit, L"abc"));
        project.m_installScript.Add(Step(CMsgAction::kindClick, CMsgAction::controlCheckBox, L"I agree"));
        project.m_installScript.Add(Step(CMsgAction::kindClick, CMsgAction::controlButton, L"Next"));
        made[0].m_projects.Add(project);
        dataFile = AppDriver::DataFolder() + L"\\tarnwick.dat";
        ASSERT_TRUE(SaveDataFile(dataFile, made));

        ASSERT_TRUE(program.Start());
        main = program.MainWindowPastTheWizard();
        ASSERT_NE(main, nullptr);
        HWND packages = WaitForPackagesTree(main);
        ASSERT_NE(packages, nullptr);
        HTREEITEM node = NextTreeItem(packages, NextTreeItem(packages, nullptr, TVGN_ROOT), TVGN_CHILD);
        node = NextTreeItem(packages, node, TVGN_CHILD);
        for (int i = 0; i < kInstallScriptNode && node; ++i)
            node = NextTreeItem(packages, node, TVGN_NEXT);
        ASSERT_NE(node, nullptr);
        ::SendMessageW(packages, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
        ASSERT_TRUE(WaitFor([&] { return (steps = FindDescendant(main, {L"SysListView32", nullptr, kSteps})) != nullptr; },
                            20000))
            << "the install-script panel does not show";
        ASSERT_EQ(ReadSelectedTreeItem(packages), L"Install Script");
        ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"Set Text Edit 'abc'", L"Click CheckBox 'I agree'",
                                                     L"Click Button 'Next'"}));
    }
    void TearDown() override
    {
        if (program.IsRunning()) {
            EXPECT_TRUE(program.Close());
        }
    }

    HWND PanelControl(int id) const { return FindDescendant(main, {nullptr, nullptr, id}); }
    std::vector<std::wstring> Rows() const { return ReadListViewColumn(steps, 0); }
    HWND Dialog(const wchar_t* title) const { return program.WaitForTopLevel({L"#32770", title, -1}); }
    static bool Dismiss(HWND dialog, int button)
    {
        return AppDriver::PressButton(dialog, button) && WaitFor([&] { return !::IsWindow(dialog); }, 20000);
    }
    // Clicks the step row and waits until it is selected.
    ::testing::AssertionResult SelectStep(int row, bool twice = false)
    {
        if (!BringToForeground(main) || !ClickListViewRow(steps, row, twice))
            return ::testing::AssertionFailure() << "step " << row << " could not be clicked";
        if (!WaitFor([&] { return ::SendMessageW(steps, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == row; },
                     20000))
            return ::testing::AssertionFailure() << "the click did not select step " << row;
        return ::testing::AssertionSuccess();
    }
    // Answers the step editor: its text becomes text, then OK; the row then shows the new text.
    ::testing::AssertionResult EditStepText(HWND editor, const wchar_t* text)
    {
        if (!editor)
            return ::testing::AssertionFailure() << "no step editor came";
        HWND box = WaitForControl(editor, kStepText);
        if (!box || !SetText(box, text) || !Dismiss(editor, IDOK))
            return ::testing::AssertionFailure() << "the step editor could not be answered";
        return ::testing::AssertionSuccess();
    }
    // The package's project as the program saved it when it closed.
    CFeature SavedProject()
    {
        CFeature project;
        EXPECT_TRUE(program.Close());
        CProjects saved;
        EXPECT_TRUE(LoadDataFile(dataFile, saved));
        if (saved.GetSize() == 1 && saved[0].m_projects.GetSize() == 1)
            project = saved[0].m_projects[0];
        return project;
    }

    ScratchFolder scratch;
    CString dataFile;
    AppDriver program;
    HWND main = nullptr;
    HWND steps = nullptr;
};

} // namespace

// The arguments button opens the maker's switches on the current arguments and OK stores what the
// dialog holds; the browse button offers the package's programs, and the one chosen becomes the
// setup program (the arguments button then follows the new file's maker: none).
TEST_F(ScriptPanelRoad, TheArgumentsDialogsOkAndTheBrowsedSetupProgramAreStored)
{
    HWND argumentsButton = PanelControl(kArgumentsButton);
    ASSERT_NE(argumentsButton, nullptr);
    ASSERT_TRUE(::IsWindowEnabled(argumentsButton)) << "the Inno Setup fixture is recognised";
    ASSERT_TRUE(Click(argumentsButton));
    HWND arguments = Dialog(L"Edit Command line parameters");
    ASSERT_NE(arguments, nullptr) << "the arguments button opened no dialog";
    HWND text = WaitForControl(arguments, kArgumentsText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(WindowText(text), L"/OLD");
    ASSERT_TRUE(SetText(text, L"/VERYSILENT /NORESTART"));
    ASSERT_TRUE(Dismiss(arguments, IDOK));
    EXPECT_TRUE(WaitFor([&] { return WindowText(PanelControl(kArguments)) == L"/VERYSILENT /NORESTART"; }, 20000))
        << "the panel shows " << Utf8(WindowText(PanelControl(kArguments)));

    ASSERT_TRUE(Click(PanelControl(kBrowse)));
    HWND picker = Dialog(L"Files");
    ASSERT_NE(picker, nullptr) << "the browse button opened no picker";
    HWND list = WaitForControl(picker, kPickerList);
    ASSERT_NE(list, nullptr);
    std::vector<std::wstring> offered;
    ASSERT_TRUE(WaitFor([&] { return (offered = ReadListViewColumn(list, 0)).size() == 2; }, 20000))
        << "the picker offers " << offered.size() << " rows";
    const int row = offered[0] == L"setupprog.exe" ? 0 : 1;
    ASSERT_EQ(offered[static_cast<size_t>(row)], L"setupprog.exe");
    ASSERT_TRUE(BringToForeground(picker));
    ASSERT_TRUE(ClickListViewRow(list, row));
    // The picker opens with the current setup program selected, so OK is enabled before the
    // click lands; and the posted OK would overtake the click's input, which the program takes
    // from its queue only after posted messages. Wait for the click itself.
    ASSERT_TRUE(WaitFor([&] { return ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == row; },
                        20000))
        << "the click did not select the row";
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(picker, IDOK)) != FALSE; }, 20000))
        << "OK stays disabled on a file row";
    ASSERT_TRUE(Dismiss(picker, IDOK));
    EXPECT_TRUE(WaitFor([&] { return WindowText(PanelControl(kSetupPath)) == L"Temp\\setupprog.exe"; }, 20000))
        << "the panel shows " << Utf8(WindowText(PanelControl(kSetupPath)));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowEnabled(PanelControl(kArgumentsButton)); }, 20000))
        << "the test setup program has no maker whose switches could be offered";

    const CFeature project = SavedProject();
    EXPECT_EQ(project.m_installerPath, L"Temp\\setupprog.exe");
    EXPECT_EQ(project.m_installerArguments, L"/VERYSILENT /NORESTART");
}

// Each way to edit a step opens the step editor on the selected step, and what it changes shows
// in that row and lands in the package: a double click on step 0, Enter on step 1, the menu's
// "Edit" (right click, then the first item) on step 2.
TEST_F(ScriptPanelRoad, AStepIsEditedByDoubleClickByEnterAndByItsMenu)
{
    ASSERT_TRUE(SelectStep(0));
    ASSERT_TRUE(ClickListViewRow(steps, 0, true));
    ASSERT_TRUE(EditStepText(Dialog(kStepEditorCaption), L"typed")) << "double click";
    EXPECT_TRUE(WaitFor([&] { return Rows()[0] == L"Set Text Edit 'typed'"; }, 20000)) << Utf8(Rows()[0]);

    ASSERT_TRUE(SelectStep(1));
    ASSERT_TRUE(WaitFor([&] { return FocusOfThread(steps) == steps; }, 20000)) << "the step list has no focus";
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    ASSERT_TRUE(EditStepText(Dialog(kStepEditorCaption), L"I accept")) << "Enter";
    EXPECT_TRUE(WaitFor([&] { return Rows()[1] == L"Click CheckBox 'I accept'"; }, 20000)) << Utf8(Rows()[1]);

    // a right click on the selected row shows the step menu at the pointer
    ASSERT_TRUE(SelectStep(2));
    POINT at{};
    ::GetCursorPos(&at);
    ASSERT_TRUE(ClickAt(at, MouseButton::Right));
    ASSERT_TRUE(WaitFor([&] { return ::FindWindowW(L"#32768", nullptr) != nullptr; }, 20000)) << "no step menu";
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    ASSERT_TRUE(EditStepText(Dialog(kStepEditorCaption), L"Finish")) << "the menu's Edit";
    EXPECT_TRUE(WaitFor([&] { return Rows()[2] == L"Click Button 'Finish'"; }, 20000)) << Utf8(Rows()[2]);

    const CFeature project = SavedProject();
    ASSERT_EQ(project.m_installScript.GetSize(), 3);
    EXPECT_EQ(project.m_installScript[0].m_controlText, L"typed");
    EXPECT_EQ(project.m_installScript[1].m_controlText, L"I accept");
    EXPECT_EQ(project.m_installScript[2].m_controlText, L"Finish");
}

} // namespace scriptpanelroad
