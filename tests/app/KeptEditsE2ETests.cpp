// What a user types into the program's editors is still there when they come back, whichever way
// they left: the program itself, driven with real clicks on its tree and real keys.
//
// One table: its rows are the editors (a panel field, reached through a node of the packages
// tree), its columns the ways of leaving. Each cell types a value of its own into the field, leaves,
// comes back and reads the field; a column that makes no sense for a row says so. The closing and
// the restart come last, once per row, and read the saved file as well as the field.

#include "engine/model/MsgAction.h"
#include "engine/storage/Projects.h"
#include "engine/storage/PackageFile.h"

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <commctrl.h>

using namespace testsupport;

namespace {

// Commands of the main window.
constexpr UINT kOpenProjectCommand = 32775;
constexpr UINT kNewProjectCommand = 32779;
constexpr UINT kDeleteItemCommand = 32780;
constexpr UINT kBuildCommand = 32784;

// Fields of the panels, by control id.
constexpr int kPackageVersion = 1010;
constexpr int kPackageCompany = 1012;
constexpr int kPackagePerUser = 1098;
constexpr int kProjectDescription = 1016;
constexpr int kProjectConditions = 1019;
constexpr int kScriptArguments = 1002;
constexpr int kPlayButton = 1007;
constexpr int kProgramsList = 1056;
constexpr int kPickButton = 1039;
constexpr int kRecordButton = 1008;
// The splitter panels' first pane (the registry's key tree, the files' folder tree), and the
// commands that open a label edit on a new node there.
constexpr int kPanelTree = 0xE900;
constexpr UINT kNewRegistryKey = 32804;
constexpr UINT kNewFilesFolder = 32792;

// A node of the packages tree by position: the package, then the child indexes below it
// ({1} the second package, {0, 0, 2} the first project's third node, "Install Script").
using NodePath = std::vector<int>;

HTREEITEM NodeAt(HWND tree, const NodePath& path)
{
    HTREEITEM node = NextTreeItem(tree, nullptr, TVGN_ROOT);
    for (size_t level = 0; node && level < path.size(); ++level) {
        if (level > 0)
            node = NextTreeItem(tree, node, TVGN_CHILD);
        for (int i = 0; node && i < path[level]; ++i)
            node = NextTreeItem(tree, node, TVGN_NEXT);
    }
    return node;
}

// The active window of the thread that owns window, as that thread last set it.
HWND ActiveOfThread(HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndActive;
}

HTREEITEM SelectedNode(HWND tree)
{
    return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// An edit box, a check box, or the label edit of a new node in a panel's own tree (its field is
// the command that opens it, on the panel tree's root node panelRoot).
enum class FieldKind { edit, check, label };

struct Editor {
    const char* name;
    NodePath node;
    int field;
    FieldKind kind;
    // where the ways of leaving go; empty: that way makes no sense for this editor
    NodePath samePanelOtherPackage;
    NodePath otherProjectSamePackage;
    NodePath otherKind;
    // whether a package list loaded from the saved file holds the value
    std::function<bool(const CProjects&, const std::wstring&)> stored;
    int panelRoot = 0;
};

bool HasKeyNamed(const CRegistryEntries& records, const std::wstring& name)
{
    for (const CRegistryEntry& record : records) {
        const std::wstring path = record.m_keyPath.GetString();
        if (path.find(L"\\" + name + L"\\") != std::wstring::npos)
            return true;
    }
    return false;
}

bool HasFolderNamed(const CFileEntries& entries, const std::wstring& name)
{
    for (const CFileEntry& entry : entries) {
        const std::wstring path = entry.m_path.GetString();
        if (path.find(L"\\" + name + L"\\") != std::wstring::npos)
            return true;
    }
    return false;
}

// The fixture's packages: "Alpha" with the projects "One" and "Two", "Beta" with "Three", all
// three with scripts, and one more package per editor, each deleted by one row of the table.
// Nodes below a script project: 0 "Files", 1 "Registry", 2 "Install Script", 3 "Uninstall Script".
const std::vector<Editor>& Editors()
{
    static const std::vector<Editor> editors = {
        {"package settings: version (edit)", {0}, kPackageVersion, FieldKind::edit, {1}, {}, {0, 0},
         [](const CProjects& p, const std::wstring& v) { return p[0].m_productVersion.GetString() == v; }},
        {"package settings: company (edit)", {0}, kPackageCompany, FieldKind::edit, {1}, {}, {0, 0},
         [](const CProjects& p, const std::wstring& v) { return p[0].m_companyName.GetString() == v; }},
        {"package settings: per-user (check box)", {0}, kPackagePerUser, FieldKind::check, {1}, {}, {0, 0},
         [](const CProjects& p, const std::wstring& v) { return (p[0].m_perUser ? L"1" : L"0") == v; }},
        {"project settings: description (edit)", {0, 0}, kProjectDescription, FieldKind::edit, {1, 0}, {0, 1},
         {0, 0, 0}, [](const CProjects& p, const std::wstring& v) { return p[0].m_projects[0].m_description.GetString() == v; }},
        {"project settings: conditions (edit)", {0, 0}, kProjectConditions, FieldKind::edit, {1, 0}, {0, 1},
         {0, 0, 1}, [](const CProjects& p, const std::wstring& v) { return p[0].m_projects[0].m_conditions.GetString() == v; }},
        {"install script: arguments (edit)", {0, 0, 2}, kScriptArguments, FieldKind::edit, {1, 0, 2}, {0, 1, 2},
         {0, 0, 0},
         [](const CProjects& p, const std::wstring& v) { return p[0].m_projects[0].m_installerArguments.GetString() == v; }},
        {"uninstall script: arguments (edit)", {0, 0, 3}, kScriptArguments, FieldKind::edit, {1, 0, 3}, {0, 1, 3},
         {0, 0, 2},
         [](const CProjects& p, const std::wstring& v) { return p[0].m_projects[0].m_uninstallArguments.GetString() == v; }},
        {"registry: new key (label edit)", {0, 0, 1}, static_cast<int>(kNewRegistryKey), FieldKind::label, {1, 0, 1},
         {0, 1, 1}, {0, 0, 0},
         [](const CProjects& p, const std::wstring& v) { return HasKeyNamed(p[0].m_projects[0].m_registry, v); }, 1},
        {"files: new folder (label edit)", {0, 0, 0}, static_cast<int>(kNewFilesFolder), FieldKind::label, {1, 0, 0},
         {0, 1, 0}, {0, 0, 1},
         [](const CProjects& p, const std::wstring& v) { return HasFolderNamed(p[0].m_projects[0].m_files, v); }, 0},
    };
    return editors;
}

// The ways of leaving an editor, in the order the table walks them.
enum class Way {
    samePanelOtherPackage,
    otherProjectSamePackage,
    otherKind,
    treeKeys,
    build,
    play,
    record,
    playPicked,
    addNewProject,
    openProject,
    deleteOtherPackage,
    backAndFront,
    closeAndRestart,
};

struct WayInfo {
    Way way;
    const char* name;
};
constexpr WayInfo kWays[] = {
    {Way::samePanelOtherPackage, "same kind, another package"},
    {Way::otherProjectSamePackage, "another project, same package"},
    {Way::otherKind, "a node of another kind"},
    {Way::treeKeys, "the tree's keys"},
    {Way::build, "Build (cancelled)"},
    {Way::play, "Play (no setup program: refused)"},
    {Way::record, "Record (no setup program: refused)"},
    {Way::playPicked, "Play, a program picked from the installed programs (OK)"},
    {Way::addNewProject, "Add New Project (cancelled)"},
    {Way::openProject, "Open Project (cancelled)"},
    {Way::deleteOtherPackage, "deleting another package"},
    {Way::backAndFront, "window to the back and front"},
    {Way::closeAndRestart, "closing, then a restart"},
};

CFeature ScriptProject(const wchar_t* name)
{
    CFeature project;
    project.m_name = name;
    project.m_conversionMode = CFeature::modeGuiScript;
    // a root folder, where the files editor makes new folders
    CFileEntry root;
    root.m_path = L"ProgramFilesFolder\\";
    root.m_kind = CFileEntry::kindRoot;
    project.m_files.Add(root);
    return project;
}

bool SaveFixture(const ScratchFolder& scratch)
{
    if (!AppDriver::ResetDataFolder())
        return false;
    CProjects made;
    if (!CreatePackage(L"Alpha", scratch.Path(), made) || !CreatePackage(L"Beta", scratch.Path(), made))
        return false;
    made[0].m_projects.Add(ScriptProject(L"One"));
    made[0].m_projects.Add(ScriptProject(L"Two"));
    made[1].m_projects.Add(ScriptProject(L"Three"));
    // the first project's root folder lists one file and one shortcut to it, for their dialogs
    const CString source = scratch / L"kept.txt";
    if (!WriteAllBytes(source, {'k', 'e', 'p', 't'}))
        return false;
    CFileEntry file;
    file.m_path = L"ProgramFilesFolder\\kept.txt";
    file.m_kind = CFileEntry::kindFile;
    file.m_sourcePath = source;
    made[0].m_projects[0].m_files.Add(file);
    CFileEntry shortcut;
    shortcut.m_path = L"ProgramFilesFolder\\Kept";
    shortcut.m_kind = CFileEntry::kindShortcut;
    shortcut.m_attributes = 0;
    shortcut.m_sourcePath = L"ProgramFilesFolder\\kept.txt";
    made[0].m_projects[0].m_files.Add(shortcut);
    // project Two's install script has one step, for the step editor; project Three has a setup
    // program whose maker is recognised (its arguments button then opens the arguments dialog)
    CMsgAction step;
    step.m_kind = CMsgAction::kindSetText;
    step.m_controlType = CMsgAction::controlEdit;
    step.m_controlText = L"step-text";
    made[0].m_projects[1].m_installScript.Add(step);
    CFileEntry setup;
    setup.m_path = L"ProgramFilesFolder\\setup.exe";
    setup.m_kind = CFileEntry::kindFile;
    setup.m_sourcePath = FixturePath(L"detect_innosetup.exe");
    made[1].m_projects[0].m_files.Add(setup);
    made[1].m_projects[0].m_installerPath = setup.m_path;
    for (size_t i = 0; i < Editors().size(); ++i) {
        CString name;
        name.Format(L"Spare%d", static_cast<int>(i));
        if (!CreatePackage(name, scratch.Path(), made))
            return false;
        made[made.GetSize() - 1].m_projects.Add(ScriptProject(L"Only"));
    }
    return SaveDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", made);
}

// A plain window of this process that takes the front from the program.
class OtherWindow {
public:
    OtherWindow()
    {
        m_window = ::CreateWindowExW(0, L"STATIC", L"elsewhere", WS_POPUP | WS_VISIBLE | WS_BORDER, 700, 500, 200,
                                     100, nullptr, nullptr, nullptr, nullptr);
    }
    ~OtherWindow()
    {
        if (m_window)
            ::DestroyWindow(m_window);
    }
    HWND Handle() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// The program on the fixture, and the moves a user makes in it.
class EditsProgram {
public:
    bool Start()
    {
        if (!m_program.Start() || !(m_main = m_program.WaitForMainWindow()))
            return false;
        // the packages tree has id 0; the panels' own trees are splitter panes
        WaitFor([&] { return (m_tree = FindDescendant(m_main, {L"SysTreeView32", nullptr, 0})) != nullptr; }, 20000);
        return m_tree != nullptr;
    }
    AppDriver& Program() { return m_program; }
    HWND Main() const { return m_main; }
    HWND Tree() const { return m_tree; }

    // Selects a node with a click on its label; true once the tree has it selected.
    bool Select(const NodePath& path)
    {
        HTREEITEM node = NodeAt(m_tree, path);
        if (!node)
            return false;
        if (SelectedNode(m_tree) == node)
            return true;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!BringToForeground(m_main) || !ClickTreeItem(m_tree, node))
                continue;
            if (WaitFor([&] { return SelectedNode(m_tree) == node; }, 10000))
                return true;
        }
        return false;
    }

    // The shown field of the editor (for a label edit: the panel's tree); null when it does not show.
    HWND Field(const Editor& editor) const
    {
        const AppWindowQuery query = editor.kind == FieldKind::label
                                         ? AppWindowQuery{L"SysTreeView32", nullptr, kPanelTree}
                                         : AppWindowQuery{nullptr, nullptr, editor.field};
        HWND field = nullptr;
        WaitFor([&] { return (field = FindDescendant(m_main, query)) != nullptr; }, 20000);
        return field;
    }

    // What the field shows: an edit's text, "1" or "0" for a check box, a tree's labels (one a line).
    std::wstring Shown(const Editor& editor) const
    {
        HWND field = Field(editor);
        if (!field)
            return L"(no field)";
        switch (editor.kind) {
        case FieldKind::edit:
            return WindowText(field);
        case FieldKind::check: {
            DWORD_PTR state = 0;
            ::SendMessageTimeoutW(field, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 10000, &state);
            return state == BST_CHECKED ? L"1" : L"0";
        }
        case FieldKind::label:
            break;
        }
        std::wstring lines;
        for (const std::wstring& item : ReadTreeItems(field))
            lines += item.substr(item.find_first_not_of(L' ')) + L"\n";
        return lines;
    }
    bool Shows(const Editor& editor, const std::wstring& value) const
    {
        const std::wstring shown = Shown(editor);
        return editor.kind == FieldKind::label ? shown.find(L"\n" + value + L"\n") != std::wstring::npos ||
                                                     shown.compare(0, value.size() + 1, value + L"\n") == 0
                                               : shown == value;
    }

    // Puts value into the field as a user does: a click in the box, every character selected by
    // the keyboard and typed over; a check box is clicked until it shows the value; a label edit
    // is opened by its command and typed into, and left open. False when the input did not land.
    bool Enter(const Editor& editor, const std::wstring& value)
    {
        HWND field = Field(editor);
        if (!field || !BringToForeground(m_main))
            return false;
        switch (editor.kind) {
        case FieldKind::check:
            if (!Shows(editor, value) && !ClickCentre(field))
                return false;
            return WaitFor([&] { return Shows(editor, value); }, 20000);
        case FieldKind::label: {
            HTREEITEM root = NextTreeItem(field, nullptr, TVGN_ROOT);
            for (int i = 0; root && i < editor.panelRoot; ++i)
                root = NextTreeItem(field, root, TVGN_NEXT);
            DWORD_PTR selected = 0;
            if (!root || !::SendMessageTimeoutW(field, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root),
                                                SMTO_ABORTIFHUNG, 10000, &selected))
                return false;
            ::PostMessageW(field, WM_COMMAND, static_cast<WPARAM>(editor.field), 0);
            HWND edit = nullptr;
            if (!WaitFor([&] { return (edit = reinterpret_cast<HWND>(::SendMessageW(field, TVM_GETEDITCONTROL, 0, 0))) != nullptr; },
                         20000) ||
                !BringToForeground(m_main) || !WaitFor([&] { return FocusOfThread(m_main) == edit; }, 20000))
                return false;
            if (!PressKeys({VK_END}) || !PressKeys({VK_SHIFT, VK_HOME}) || !TypeText(value))
                return false;
            return WaitFor([&] { return WindowText(edit) == value; }, 20000);
        }
        case FieldKind::edit:
            break;
        }
        bool focused = false;
        for (int attempt = 0; attempt < 3 && !focused; ++attempt) {
            if (!BringToForeground(m_main) || !ClickCentre(field))
                continue;
            focused = WaitFor([&] { return FocusOfThread(m_main) == field; }, 5000);
        }
        if (!focused || !PressKeys({VK_END}) || !PressKeys({VK_SHIFT, VK_HOME}) || !TypeText(value))
            return false;
        return WaitFor([&] { return WindowText(field) == value; }, 20000);
    }

    // A dialog of the program other than the main window, waiting for it.
    HWND WaitForDialog(DWORD timeoutMs = 30000) const
    {
        return m_program.WaitForTopLevel({L"#32770", nullptr, -1}, timeoutMs);
    }
    bool Cancel(HWND dialog) const
    {
        return dialog && ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0) &&
               WaitFor([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 30000);
    }

    bool Close() { return m_program.Close(); }

private:
    AppDriver m_program;
    HWND m_main = nullptr;
    HWND m_tree = nullptr;
};

// An installed program for the uninstall script's picker: the test setup program, which writes
// its command line to a result file and ends.
constexpr wchar_t kPickedName[] = L"Tarnwick Kept Edits Pick";
constexpr wchar_t kPickedKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TarnwickKeptEditsPick";

// Where the test setup program writes its result when its command line names no other place: the
// typed arguments of the uninstall script replace the picked command's own switches, its /result
// among them.
std::wstring PickedResultPath()
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"setupprog-result.txt";
}

// Lists the program among the installed ones for its lifetime.
class PickableProgram {
public:
    PickableProgram()
    {
        const std::wstring command = L"\"" + std::wstring(ModuleFolder().GetString()) +
                                     L"\\setupprog.exe\" /silent /result:\"" + PickedResultPath() + L"\"";
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPickedKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        m_made = SetString(key, L"DisplayName", kPickedName) && SetString(key, L"UninstallString", command);
        ::RegCloseKey(key);
    }
    ~PickableProgram()
    {
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPickedKey);
        ::DeleteFileW(PickedResultPath().c_str());
    }
    bool Made() const { return m_made; }

private:
    static bool SetString(HKEY key, const wchar_t* name, const std::wstring& value)
    {
        return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    bool m_made = false;
};

// Leaves the editor (shown, with value typed) by way, and comes back to it. Returns an empty text
// when done, else the step that did not come; "n/a" when the way makes no sense here.
std::string LeaveAndComeBack(EditsProgram& program, const Editor& editor, Way way, size_t row,
                              const std::wstring& value)
{
    const auto via = [&](const NodePath& elsewhere) -> std::string {
        if (elsewhere.empty())
            return "n/a";
        if (!program.Select(elsewhere))
            return "the other node was not selected";
        return program.Select(editor.node) ? "" : "the editor's node was not selected again";
    };
    switch (way) {
    case Way::samePanelOtherPackage:
        return via(editor.samePanelOtherPackage);
    case Way::otherProjectSamePackage:
        return via(editor.otherProjectSamePackage);
    case Way::otherKind:
        return via(editor.otherKind);
    case Way::treeKeys: {
        // a click on the node already selected puts the keys in the tree; Down leaves, Up comes back
        HTREEITEM node = NodeAt(program.Tree(), editor.node);
        if (!BringToForeground(program.Main()) || !ClickTreeItem(program.Tree(), node) ||
            !WaitFor([&] { return FocusOfThread(program.Main()) == program.Tree(); }, 20000))
            return "the tree took no focus";
        if (!PressKeys({VK_DOWN}) || !WaitFor([&] { return SelectedNode(program.Tree()) != node; }, 20000))
            return "Down did not leave";
        if (!PressKeys({VK_UP}) || !WaitFor([&] { return SelectedNode(program.Tree()) == node; }, 20000))
            return "Up did not come back";
        return "";
    }
    case Way::build:
    case Way::addNewProject:
    case Way::openProject: {
        const UINT command = way == Way::build ? kBuildCommand
                             : way == Way::addNewProject ? kNewProjectCommand
                                                         : kOpenProjectCommand;
        if (!program.Program().PostCommand(command))
            return "the command was not posted";
        HWND dialog = program.WaitForDialog();
        if (!dialog)
            return "no dialog came";
        return program.Cancel(dialog) ? "" : "the dialog stayed";
    }
    case Way::play:
    case Way::record: {
        // the buttons are the script panel's; with no setup program the program says so (or
        // asks which installed program to run) and nothing starts
        if (editor.field != kScriptArguments)
            return "n/a";
        HWND button = FindDescendant(program.Main(), {L"Button", nullptr, way == Way::play ? kPlayButton : kRecordButton});
        if (!button || !BringToForeground(program.Main()) || !ClickCentre(button))
            return "the button was not clicked";
        if (!program.WaitForDialog())
            return "nothing was said";
        // every box and dialog it opens is cancelled, until none comes again
        while (HWND dialog = program.WaitForDialog(3000)) {
            if (!program.Cancel(dialog))
                return "a dialog stayed";
        }
        return "";
    }
    case Way::playPicked: {
        // the uninstall script's Play asks which installed program to run: the one picked starts
        // with the arguments typed, and the panel goes on showing them
        if (editor.field != kScriptArguments || editor.node != NodePath{0, 0, 3})
            return "n/a";
        ::DeleteFileW(PickedResultPath().c_str());
        HWND play = FindDescendant(program.Main(), {L"Button", nullptr, kPlayButton});
        HWND record = FindDescendant(program.Main(), {L"Button", nullptr, kRecordButton});
        if (!play || !record || !BringToForeground(program.Main()) || !ClickCentre(play))
            return "the button was not clicked";
        HWND question = program.Program().WaitForMessageBox(L"Tarnwick Professional");
        if (!question || !AppDriver::PressButton(question, IDOK))
            return "no question came";
        HWND picker = program.Program().WaitForTopLevel({L"#32770", L"Installed Programs", -1});
        if (!picker)
            return "the installed programs did not come";
        HWND list = ::GetDlgItem(picker, kProgramsList);
        int pickedRow = -1;
        WaitFor([&] {
            const std::vector<std::wstring> names = ReadListViewColumn(list, 0);
            const auto at = std::find(names.begin(), names.end(), std::wstring(kPickedName));
            pickedRow = at == names.end() ? -1 : static_cast<int>(at - names.begin());
            return pickedRow >= 0;
        }, 20000);
        if (pickedRow < 0 || !BringToForeground(picker) || !ClickListViewRow(list, pickedRow) ||
            !WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(picker, kPickButton)) != FALSE; }, 20000))
            return "the program was not picked";
        HWND pick = ::GetDlgItem(picker, kPickButton);
        if (!BringToForeground(picker) || !ClickCentre(pick) || !WaitFor([&] { return !::IsWindow(picker); }, 30000))
            return "the picker stayed";
        // the picked program has ended once its result says so; the panel's test of its empty
        // script has ended once Record is offered again
        std::string result;
        const std::string typed = Utf8(program.Shown(editor));
        if (!WaitFor([&] {
                std::vector<uint8_t> bytes;
                if (!ReadAllBytes(PickedResultPath().c_str(), bytes))
                    return false;
                result.assign(bytes.begin(), bytes.end());
                return result.find("state=ended") != std::string::npos;
            }, 30000))
            return "the picked program did not run";
        if (result.find(typed) == std::string::npos)
            return "the picked program did not get the arguments typed: " + result;
        if (!WaitFor([&] { return ::IsWindowEnabled(record) != FALSE; }, 30000))
            return "the test did not end";
        return "";
    }
    case Way::deleteOtherPackage: {
        // the spare package of this row, unlisted with No (its files stay)
        const NodePath spare = {static_cast<int>(2 + (Editors().size() - 1 - row))};
        if (!program.Select(spare))
            return "the spare package was not selected";
        if (!program.Program().PostCommand(kDeleteItemCommand))
            return "the command was not posted";
        HWND box = program.Program().WaitForMessageBox(L"Tarnwick Professional");
        if (!box || !AppDriver::PressButton(box, IDNO))
            return "no question came";
        if (!WaitFor([&] { return !::IsWindow(box); }, 30000))
            return "the question stayed";
        return program.Select(editor.node) ? "" : "the editor's node was not selected again";
    }
    case Way::backAndFront: {
        OtherWindow other;
        if (!other.Handle() || !BringToForeground(other.Handle()))
            return "the other window did not come to the front";
        // the system has the other window in front at once, the program learns it from a message
        // of its own: brought back before it read that, it would never have been at the back
        if (!WaitFor([&] { return ActiveOfThread(program.Main()) != program.Main(); }, 20000))
            return "the program did not see its window go to the back";
        // an open label edit ends, accepted, when its window goes to the back: the name typed is
        // the folder's or key's while the program is behind (a new folder beside files too)
        if (editor.kind == FieldKind::label) {
            HWND tree = program.Field(editor);
            if (!WaitFor([&] { return ::SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0) == 0; }, 20000))
                return "the label edit stayed open at the back";
            if (!program.Shows(editor, value))
                return "at the back, the tree shows '" + Utf8(program.Shown(editor)) + "'";
        }
        return BringToForeground(program.Main()) ? "" : "the program did not come back to the front";
    }
    case Way::closeAndRestart:
        break;
    }
    return "n/a";
}

// The value a cell types: short, its own, and as a user would type it; a check box turns over.
std::wstring CellValue(const EditsProgram& program, const Editor& editor, size_t row, size_t column)
{
    if (editor.kind == FieldKind::check)
        return program.Shows(editor, L"1") ? L"0" : L"1";
    // (the uninstall script's Play starts the picked program with what was typed in place of its own
    // switches: the test program must be told to work without its window)
    const std::wstring silent = std::string(editor.name) == "uninstall script: arguments (edit)" ? L"/silent " : L"";
    return silent + L"v" + std::to_wstring(row) + L"." + std::to_wstring(column) + L"-typed";
}

} // namespace

TEST(KeptEdits, Bug_AVersionTypedForOnePackageSurvivesAClickOnAnotherPackage)
{
    ScratchFolder scratch;
    ASSERT_TRUE(SaveFixture(scratch));
    EditsProgram program;
    ASSERT_TRUE(program.Start());
    const Editor& version = Editors()[0];
    ASSERT_TRUE(program.Select({0}));
    ASSERT_TRUE(program.Enter(version, L"9.8.7"));
    ASSERT_TRUE(program.Select({1})) << "the second package was not selected";
    EXPECT_NE(Utf8(program.Shown(version)), "9.8.7") << "the second package shows the first one's version";
    ASSERT_TRUE(program.Select({0})) << "the first package was not selected again";
    EXPECT_TRUE(WaitFor([&] { return program.Shows(version, L"9.8.7"); }, 10000))
        << "the first package's version box shows '" << Utf8(program.Shown(version)) << "'";
    ASSERT_TRUE(program.Close());
    CProjects saved;
    ASSERT_TRUE(LoadDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", saved));
    ASSERT_GE(saved.GetSize(), 2);
    EXPECT_EQ(Utf8(saved[0].m_productVersion.GetString()), "9.8.7");
    EXPECT_NE(Utf8(saved[1].m_productVersion.GetString()), "9.8.7");
}

TEST(KeptEdits, Bug_KeysTypedAfterTheWindowComesBackToTheFrontGoToTheBoxTheUserLeft)
{
    ScratchFolder scratch;
    ASSERT_TRUE(SaveFixture(scratch));
    EditsProgram program;
    ASSERT_TRUE(program.Start());
    const Editor& description = Editors()[3];
    ASSERT_TRUE(program.Select(description.node));
    ASSERT_TRUE(program.Enter(description, L"left here"));
    HWND box = program.Field(description);
    ASSERT_EQ(FocusOfThread(program.Main()), box);
    {
        OtherWindow other;
        ASSERT_NE(other.Handle(), nullptr);
        ASSERT_TRUE(BringToForeground(other.Handle()));
        ASSERT_TRUE(BringToForeground(program.Main()));
    }
    EXPECT_TRUE(WaitFor([&] { return FocusOfThread(program.Main()) == box; }, 10000))
        << "the focus came back to " << DescribeWindow(FocusOfThread(program.Main()));
    ASSERT_TRUE(PressKeys({VK_END}));
    ASSERT_TRUE(TypeText(L"!"));
    EXPECT_TRUE(WaitFor([&] { return WindowText(box) == L"left here!"; }, 10000))
        << "the box shows '" << Utf8(WindowText(box)) << "'";
    ASSERT_TRUE(program.Close());
}

// A build runs in the background so that the user can keep editing: its lines come into the output
// list while the keys the user types go on landing in the box being edited, and once its result
// is read the keys go there again. The package's files are large enough that packing them lasts
// while the keys are typed.
TEST(KeptEdits, Bug_KeysTypedIntoTheVersionBoxWhileABuildWritesItsLinesStayInTheBox)
{
    constexpr int kFiles = 3;
    constexpr size_t kFileBytes = 6u << 20;
    constexpr wchar_t kMessageCaption[] = L"Tarnwick Professional";
    ScratchFolder scratch;
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    CProjects made;
    ASSERT_TRUE(CreatePackage(L"Typing", scratch.Path(), made));
    CFeature project;
    project.m_name = L"Large";
    project.m_conversionMode = CFeature::modeRepackage;
    CFileEntry root;
    root.m_path = L"ProgramFilesFolder\\";
    root.m_kind = CFileEntry::kindRoot;
    project.m_files.Add(root);
    uint32_t noise = 0x2545F491u;
    for (int i = 0; i < kFiles; ++i) {
        std::vector<uint8_t> bytes(kFileBytes);
        for (uint8_t& byte : bytes) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            byte = static_cast<uint8_t>(noise % 40 + 'A');
        }
        CString name;
        name.Format(L"large%d.bin", i);
        const CString source = scratch / name;
        ASSERT_TRUE(WriteAllBytes(source, bytes));
        CFileEntry file;
        file.m_path = L"ProgramFilesFolder\\" + name;
        file.m_kind = CFileEntry::kindFile;
        file.m_sourcePath = source;
        project.m_files.Add(file);
    }
    made[0].m_projects.Add(project);
    ASSERT_TRUE(SaveDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", made));
    const CString output = scratch / L"out";
    ASSERT_TRUE(::CreateDirectoryW(output, nullptr));

    EditsProgram program;
    ASSERT_TRUE(program.Start());
    const Editor& version = Editors()[0];
    ASSERT_TRUE(program.Select({0}));
    ASSERT_TRUE(program.Enter(version, L"1.2"));
    HWND box = program.Field(version);

    ASSERT_TRUE(program.Program().PostCommand(kBuildCommand));
    HWND build = program.Program().WaitForTopLevel({L"#32770", L"Build Typing", -1}, 30000);
    ASSERT_NE(build, nullptr);
    ::SendMessageW(::GetDlgItem(build, 1036), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(output.GetString()));
    ::SendMessageW(::GetDlgItem(build, 1035), CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(AppDriver::PressButton(build, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(build); }, 30000));

    // the build has begun packing the files: its lines come while the user types
    HWND list = nullptr;
    size_t linesBefore = 0;
    ASSERT_TRUE(WaitFor([&] {
        list = FindOutputList(program.Main());
        const std::vector<std::wstring> lines = list ? ReadListBoxItems(list) : std::vector<std::wstring>();
        linesBefore = lines.size();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::wstring& line) { return line.rfind(L"> CompressFile:", 0) == 0; });
    }, 60000)) << "the build wrote no line of packing";
    ASSERT_EQ(program.Program().WaitForMessageBox(kMessageCaption, 0), nullptr)
        << "the build ended before the keys came: the test's files are too small for this machine";
    EXPECT_TRUE(WaitFor([&] { return FocusOfThread(program.Main()) == box; }, 10000))
        << "a line took the focus to " << DescribeWindow(FocusOfThread(program.Main()));
    ASSERT_TRUE(PressKeys({VK_END}));
    ASSERT_TRUE(TypeText(L".3.4"));
    EXPECT_TRUE(WaitFor([&] { return WindowText(box) == L"1.2.3.4"; }, 20000))
        << "the box shows '" << Utf8(WindowText(box)) << "'";

    HWND result = program.Program().WaitForMessageBox(kMessageCaption, 180000);
    ASSERT_NE(result, nullptr) << "the build did not end";
    EXPECT_EQ(Utf8(MessageBoxText(result)), "MSI package was created successfully!");
    EXPECT_GT(ReadListBoxItems(list).size(), linesBefore) << "no line came after the keys";
    ASSERT_TRUE(AppDriver::PressButton(result, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(result); }, 20000));
    // the result read, the keys go back to the box
    EXPECT_TRUE(WaitFor([&] { return FocusOfThread(program.Main()) == box; }, 10000))
        << "after the result the focus is in " << DescribeWindow(FocusOfThread(program.Main()));
    ASSERT_TRUE(TypeText(L"5"));
    EXPECT_TRUE(WaitFor([&] { return WindowText(box) == L"1.2.3.45"; }, 20000))
        << "the box shows '" << Utf8(WindowText(box)) << "'";
    ASSERT_TRUE(program.Close());
    CProjects saved;
    ASSERT_TRUE(LoadDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", saved));
    ASSERT_GE(saved.GetSize(), 1);
    EXPECT_EQ(Utf8(saved[0].m_productVersion.GetString()), "1.2.3.45");
}

// Every editor, left every way and come back to; what each cell found is printed as a grid.
TEST(KeptEdits, Bug_EveryEditorKeepsWhatWasTypedWhicheverWayTheUserLeavesAndComesBack)
{
    ScratchFolder scratch;
    ASSERT_TRUE(SaveFixture(scratch));
    PickableProgram picked;
    ASSERT_TRUE(picked.Made());
    const std::vector<Editor>& editors = Editors();
    std::map<std::pair<size_t, size_t>, std::string> grid;

    {
        EditsProgram program;
        ASSERT_TRUE(program.Start());
        for (size_t column = 0; column < std::size(kWays); ++column) {
            const WayInfo& way = kWays[column];
            if (way.way == Way::closeAndRestart)
                continue;
            for (size_t row = 0; row < editors.size(); ++row) {
                const Editor& editor = editors[row];
                SCOPED_TRACE(std::string(editor.name) + " / " + way.name);
                ASSERT_TRUE(program.Select(editor.node)) << "the editor's node was not selected";
                const std::wstring value = CellValue(program, editor, row, column);
                ASSERT_TRUE(program.Enter(editor, value)) << "'" << Utf8(value) << "' could not be typed";
                const std::string step = LeaveAndComeBack(program, editor, way.way, row, value);
                if (step == "n/a") {
                    grid[{row, column}] = "n/a";
                    continue;
                }
                ASSERT_EQ(step, "");
                const bool kept = WaitFor([&] { return program.Shows(editor, value); }, 5000);
                grid[{row, column}] = kept ? "kept" : "LOST";
                EXPECT_TRUE(kept) << "typed '" << Utf8(value) << "', shown '" << Utf8(program.Shown(editor)) << "'";
            }
        }
        ASSERT_TRUE(program.Close());
    }

    // Closing: each row types once more and the program closes with the field still focused (a
    // label edit still open); the saved file holds the value, and the next start shows it.
    const size_t column = std::size(kWays) - 1;
    std::wstring typed;
    for (size_t row = 0; row <= editors.size(); ++row) {
        EditsProgram program;
        ASSERT_TRUE(program.Start());
        if (row > 0) {
            const Editor& before = editors[row - 1];
            SCOPED_TRACE(std::string(before.name) + " / after a restart");
            ASSERT_TRUE(program.Select(before.node));
            const bool shown = WaitFor([&] { return program.Shows(before, typed); }, 5000);
            EXPECT_TRUE(shown) << "typed '" << Utf8(typed) << "', shown '" << Utf8(program.Shown(before)) << "'";
            if (!shown)
                grid[{row - 1, column}] = "LOST";
        }
        if (row == editors.size()) {
            ASSERT_TRUE(program.Close());
            break;
        }
        const Editor& editor = editors[row];
        SCOPED_TRACE(std::string(editor.name) + " / closing");
        ASSERT_TRUE(program.Select(editor.node));
        typed = CellValue(program, editor, row, column);
        ASSERT_TRUE(program.Enter(editor, typed));
        ASSERT_TRUE(program.Close());
        CProjects saved;
        ASSERT_TRUE(LoadDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", saved));
        ASSERT_GE(saved.GetSize(), 1);
        ASSERT_GE(saved[0].m_projects.GetSize(), 1);
        const bool inFile = editor.stored(saved, typed);
        EXPECT_TRUE(inFile) << "typed '" << Utf8(typed) << "', not in the saved file";
        grid[{row, column}] = inFile ? "kept" : "LOST";
    }

    std::string table = "\n";
    for (size_t row = 0; row < editors.size(); ++row) {
        table += editors[row].name;
        table += ":";
        for (size_t column = 0; column < std::size(kWays); ++column)
            table += std::string(" [") + kWays[column].name + ": " + grid[{row, column}] + "]";
        table += "\n";
    }
    std::printf("%s", table.c_str());
}

namespace {

constexpr UINT kMonitorSettingsCommand = 32812;
constexpr UINT kNewStringValue = 32805;
constexpr UINT kEnterCommand = 32785;
constexpr int kPanelList = 0xE901;
constexpr int kFilterList = 1000;
constexpr int kFilterAdd = 1039;
constexpr int kItemText = 1090;
constexpr int kRegistryValue = 1081;
constexpr int kOutputFolder = 1036;
constexpr int kEntryName = 1068;
constexpr int kShortcutArguments = 1002;
constexpr int kFileReadOnly = 1072, kFileHidden = 1073;
constexpr int kIconButton = 1041;
constexpr int kIconList = 1000;
constexpr UINT kAddSystemFolder = 32795;
constexpr int kSystemFolderName = 1076;
constexpr int kArgumentsButton = 1004;
constexpr int kArguments = 1002;
constexpr int kScriptSteps = 1000;
constexpr int kStepText = 1051;
constexpr int kStepDelay = 1060, kStepContinue = 1061;

// Types text over everything in a dialog's box, as a user does; false when it did not land.
bool TypeIntoBox(HWND dialog, HWND box, const std::wstring& text)
{
    if (!box)
        return false;
    bool focused = false;
    for (int attempt = 0; attempt < 3 && !focused; ++attempt) {
        if (!BringToForeground(dialog) || !ClickCentre(box))
            continue;
        focused = WaitFor([&] { return FocusOfThread(dialog) == box; }, 5000);
    }
    return focused && PressKeys({VK_END}) && PressKeys({VK_SHIFT, VK_HOME}) && TypeText(text) &&
           WaitFor([&] { return WindowText(box) == text; }, 20000);
}

// Ends a dialog with a click on its OK or Cancel button; true once it is gone.
bool ClickButtonAndWait(HWND dialog, int id)
{
    HWND button = ::GetDlgItem(dialog, id);
    if (!button || !BringToForeground(dialog) || !ClickCentre(button))
        return false;
    // a sheet's modal loop ends only once another message comes after its button
    ::PostMessageW(dialog, WM_NULL, 0, 0);
    return WaitFor([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 30000);
}

// One dialog of the table: how it opens over the program, how a user puts a value into it, and
// what the program shows of the value once the dialog is gone (read through the program's windows,
// going first to the node that shows it).
struct DialogRow {
    const char* name;
    std::function<HWND(EditsProgram&)> open;
    // puts a value into the open dialog, which then ends with button; gives the value, or an empty
    // text when the input did not land
    std::function<std::wstring(EditsProgram&, HWND dialog, int button)> enter;
    // the values shown, one a line
    std::function<std::wstring(EditsProgram&)> shown;
    // whether a package list loaded from the saved file holds the value
    std::function<bool(const CProjects&, const std::wstring&)> stored;
    // for a dialog opened from another dialog: ends that one once the row's own dialog is gone;
    // false when it stayed
    std::function<bool(EditsProgram&, int button)> thenOpener = nullptr;
};

// The value a cell of the dialog table types: its own for OK and for Cancel.
std::wstring TypedFor(int button)
{
    return std::wstring(button == IDOK ? L"ok-" : L"cancel-") + L"typed";
}

// An enter function that types the cell's value into the dialog's box of that id.
std::function<std::wstring(EditsProgram&, HWND, int)> TypeInto(int id)
{
    return [id](EditsProgram&, HWND dialog, int button) -> std::wstring {
        const std::wstring value = TypedFor(button);
        return TypeIntoBox(dialog, ::GetDlgItem(dialog, id), value) ? value : std::wstring();
    };
}

// The text of a combo box's entry (read across processes through the message itself).
std::wstring ComboEntry(HWND combo, int index)
{
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, 10000,
                               &length) ||
        static_cast<LONG_PTR>(length) <= 0 || length > 1024)
        return std::wstring();
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()),
                               SMTO_ABORTIFHUNG, 10000, &copied))
        return std::wstring();
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

// Chooses the entry of a drop-down list as a user does with the keyboard (Home, then Down); gives
// the entry's text once the box shows it.
std::wstring ChooseInList(HWND dialog, HWND combo, int index)
{
    const std::wstring entry = ComboEntry(combo, index);
    if (entry.empty() || !BringToForeground(dialog))
        return std::wstring();
    if (FocusOfThread(dialog) != combo) {
        // a click opens the list; Escape closes it and leaves the focus in the box
        if (!ClickCentre(combo) || !WaitFor([&] { return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 20000) ||
            !PressKeys({VK_ESCAPE}) || !WaitFor([&] { return FocusOfThread(dialog) == combo; }, 20000))
            return std::wstring();
    }
    if (!PressKeys({VK_HOME}))
        return std::wstring();
    for (int i = 0; i < index; ++i)
        if (!PressKeys({VK_DOWN}))
            return std::wstring();
    return WaitFor([&] { return WindowText(combo) == entry; }, 20000) ? entry : std::wstring();
}

bool ContainsLine(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

std::wstring Joined(const std::vector<std::wstring>& lines)
{
    std::wstring joined;
    for (const std::wstring& line : lines)
        joined += line + L"\n";
    return joined;
}

// The registry editor of the first project, with one string value of HKEY_CURRENT_USER listed.
bool ShowOneRegistryValue(EditsProgram& program)
{
    if (!program.Select({0, 0, 1}))
        return false;
    HWND keys = nullptr;
    HWND values = nullptr;
    if (!WaitFor([&] {
            keys = FindDescendant(program.Main(), {L"SysTreeView32", nullptr, kPanelTree});
            values = FindDescendant(program.Main(), {L"SysListView32", nullptr, kPanelList});
            return keys && values;
        }, 20000))
        return false;
    HTREEITEM user = NextTreeItem(keys, NextTreeItem(keys, nullptr, TVGN_ROOT), TVGN_NEXT);
    DWORD_PTR done = 0;
    if (!user || !::SendMessageTimeoutW(keys, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(user),
                                        SMTO_ABORTIFHUNG, 10000, &done))
        return false;
    if (::SendMessageW(values, LVM_GETITEMCOUNT, 0, 0) == 0) {
        ::PostMessageW(keys, WM_COMMAND, kNewStringValue, 0);
        if (!WaitFor([&] { return ::SendMessageW(values, LVM_GETITEMCOUNT, 0, 0) == 1; }, 20000))
            return false;
    }
    return BringToForeground(program.Main()) && ClickListViewRow(values, 0) &&
           WaitFor([&] { return ::SendMessageW(values, LVM_GETITEMSTATE, 0, LVIS_SELECTED) != 0; }, 20000);
}

// The files editor of the first project showing its root folder; its list, or null.
HWND ShowFilesRoot(EditsProgram& program)
{
    if (!program.Select({0, 0, 0}))
        return nullptr;
    HWND folders = nullptr;
    HWND list = nullptr;
    if (!WaitFor([&] {
            folders = FindDescendant(program.Main(), {L"SysTreeView32", nullptr, kPanelTree});
            list = FindDescendant(program.Main(), {L"SysListView32", nullptr, kPanelList});
            return folders && list;
        }, 20000))
        return nullptr;
    HTREEITEM root = NextTreeItem(folders, nullptr, TVGN_ROOT);
    DWORD_PTR done = 0;
    if (!root || !::SendMessageTimeoutW(folders, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root),
                                        SMTO_ABORTIFHUNG, 10000, &done))
        return nullptr;
    return list;
}

// The files editor of the first project showing its root folder, with the row of that type
// ("File", "Shortcut") selected and its dialog opened by Enter; null when it did not come.
HWND OpenFileRow(EditsProgram& program, const std::wstring& type)
{
    HWND list = ShowFilesRoot(program);
    if (!list)
        return nullptr;
    int row = -1;
    WaitFor([&] {
        const std::vector<std::wstring> types = ReadListViewColumn(list, 1);
        const auto at = std::find(types.begin(), types.end(), type);
        row = at == types.end() ? -1 : static_cast<int>(at - types.begin());
        return row >= 0;
    }, 20000);
    if (row < 0 || !BringToForeground(program.Main()) || !ClickListViewRow(list, row) ||
        !WaitFor([&] { return ::SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) != 0; }, 20000))
        return nullptr;
    ::PostMessageW(list, WM_COMMAND, kEnterCommand, 0);
    return program.WaitForDialog();
}

// What a dialog's box shows when it opens again (it is then cancelled), one line.
std::wstring ShownOnReopening(EditsProgram& program, const std::function<HWND(EditsProgram&)>& open, int box)
{
    HWND dialog = open(program);
    if (!dialog)
        return L"(no dialog)";
    const std::wstring text = WindowText(::GetDlgItem(dialog, box)) + L"\n";
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    WaitFor([&] { return !::IsWindow(dialog); }, 30000);
    return text;
}

const CFileEntry* FileOfKind(const CProjects& p, int kind)
{
    for (const CFileEntry& entry : p[0].m_projects[0].m_files)
        if (entry.m_kind == kind)
            return &entry;
    return nullptr;
}

// The Edit File dialog's two attribute boxes, as "read only 1, hidden 0".
std::wstring FileChecks(HWND dialog)
{
    const auto checked = [dialog](int id) {
        DWORD_PTR state = 0;
        ::SendMessageTimeoutW(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 10000, &state);
        return state == BST_CHECKED ? L"1" : L"0";
    };
    return std::wstring(L"read only ") + checked(kFileReadOnly) + L", hidden " + checked(kFileHidden);
}


// The script editor of a node, its steps list; null when it does not show.
HWND ShowScriptSteps(EditsProgram& program, const NodePath& node)
{
    if (!program.Select(node))
        return nullptr;
    HWND steps = nullptr;
    WaitFor([&] { return (steps = FindDescendant(program.Main(), {L"SysListView32", nullptr, kScriptSteps})) != nullptr; },
            20000);
    return steps;
}

// The text between the quotes of each step row ("Set Text Edit 'text'"), one a line.
std::wstring StepTexts(const std::vector<std::wstring>& rows)
{
    std::wstring texts;
    for (const std::wstring& row : rows) {
        const size_t first = row.find(L'\'');
        const size_t last = row.rfind(L'\'');
        if (first != std::wstring::npos && last > first)
            texts += row.substr(first + 1, last - first - 1) + L"\n";
    }
    return texts;
}

// The module whose icon groups the icon row chooses from: group 1 (16 and 32 pixels), then group
// 2 (32 pixels), each of its own image.
CString IconModule()
{
    return FixturePath(L"msi-iconic.exe");
}

// The group of the icon module whose images an .ico file holds ("1", "2"), read from the module's
// own resources; empty when the file is missing or holds no group of it whole.
std::wstring IconGroupOfFile(const std::wstring& icoPath)
{
    std::vector<uint8_t> ico;
    if (!ReadAllBytes(icoPath.c_str(), ico) || ico.size() < 6)
        return std::wstring();
    const unsigned icoCount = ico[4] | (ico[5] << 8);
    HMODULE module = ::LoadLibraryExW(IconModule(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return std::wstring();
    const auto resource = [&](const wchar_t* name, const wchar_t* type) -> std::vector<uint8_t> {
        HRSRC found = ::FindResourceW(module, name, type);
        HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
        const auto* bytes = loaded ? static_cast<const uint8_t*>(::LockResource(loaded)) : nullptr;
        return bytes ? std::vector<uint8_t>(bytes, bytes + ::SizeofResource(module, found)) : std::vector<uint8_t>();
    };
    std::wstring group;
    for (WORD id : {WORD(1), WORD(2)}) {
        // the group's directory: a 6-byte header with the count, then 14 bytes an image whose last
        // two are the image's own resource number
        const std::vector<uint8_t> directory = resource(MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(14));
        if (directory.size() < 6)
            continue;
        const unsigned count = directory[4] | (directory[5] << 8);
        if (count != icoCount || directory.size() < 6 + 14 * size_t(count))
            continue;
        bool whole = true;
        for (unsigned i = 0; i < count && whole; ++i) {
            const uint8_t* entry = directory.data() + 6 + 14 * i;
            const WORD imageId = static_cast<WORD>(entry[12] | (entry[13] << 8));
            const std::vector<uint8_t> image = resource(MAKEINTRESOURCEW(imageId), MAKEINTRESOURCEW(3));
            whole = !image.empty() && std::search(ico.begin(), ico.end(), image.begin(), image.end()) != ico.end();
        }
        if (whole) {
            group = std::to_wstring(id);
            break;
        }
    }
    ::FreeLibrary(module);
    return group;
}

// The icon file the shortcut of the saved packages has in the output folder.
std::wstring ShortcutIconFile(const CProjects& p)
{
    const CFileEntry* shortcut = p.GetSize() > 0 ? FileOfKind(p, CFileEntry::kindShortcut) : nullptr;
    if (!shortcut)
        return std::wstring();
    return std::wstring(p[0].m_outputFolder.GetString()) + L"\\resources\\I" + shortcut->m_id.GetString() + L".ico";
}

// The step editor over the first step of project Two's install script; null when it did not open.
HWND OpenFirstStep(EditsProgram& program)
{
    HWND steps = ShowScriptSteps(program, {0, 1, 2});
    if (!steps || !BringToForeground(program.Main()) || !ClickListViewRow(steps, 0) ||
        !WaitFor([&] { return ::SendMessageW(steps, LVM_GETITEMSTATE, 0, LVIS_SELECTED) != 0; }, 20000))
        return nullptr;
    ::PostMessageW(::GetParent(steps), WM_COMMAND, kEnterCommand, 0);
    return program.Program().WaitForTopLevel({L"#32770", L"Action Properties", -1});
}

// The step editor's delay and check box, as "delay 9, continue 1".
std::wstring StepOptions(HWND dialog)
{
    DWORD_PTR state = 0;
    ::SendMessageTimeoutW(::GetDlgItem(dialog, kStepContinue), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 10000, &state);
    return L"delay " + WindowText(::GetDlgItem(dialog, kStepDelay)) + L", continue " +
           (state == BST_CHECKED ? L"1" : L"0");
}

const std::vector<DialogRow>& DialogRows()
{
    static const std::vector<DialogRow> rows = {
        {"monitoring settings: a filter row (through Edit Item, then the sheet's button)",
         [](EditsProgram& program) -> HWND {
             if (!program.Program().PostCommand(kMonitorSettingsCommand))
                 return nullptr;
             return program.Program().WaitForTopLevel({nullptr, L"Installation Monitoring Settings"});
         },
         // the list row comes through the item dialog, whose OK puts it in the list
         [](EditsProgram& program, HWND sheet, int button) -> std::wstring {
             const std::wstring value = TypedFor(button);
             ::PostMessageW(CurrentPage(sheet), WM_COMMAND, MAKEWPARAM(kFilterAdd, BN_CLICKED), 0);
             HWND item = program.Program().WaitForTopLevel({nullptr, L"Edit Item"});
             if (!item || !TypeIntoBox(item, ::GetDlgItem(item, kItemText), value) || !ClickButtonAndWait(item, IDOK) ||
                 !WaitFor([&] { return ContainsLine(ReadListBoxItems(::GetDlgItem(CurrentPage(sheet), kFilterList)), value); },
                          20000))
                 return std::wstring();
             return value;
         },
         [](EditsProgram& program) -> std::wstring {
             if (!program.Program().PostCommand(kMonitorSettingsCommand))
                 return L"(no sheet)";
             HWND sheet = program.Program().WaitForTopLevel({nullptr, L"Installation Monitoring Settings"});
             if (!sheet)
                 return L"(no sheet)";
             const std::wstring lines = Joined(ReadListBoxItems(::GetDlgItem(CurrentPage(sheet), kFilterList)));
             ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
             WaitFor([&] { return !::IsWindow(sheet); }, 30000);
             return lines;
         },
         [](const CProjects& p, const std::wstring& v) {
             for (POSITION at = p.m_fileFilter.GetHeadPosition(); at;)
                 if (std::wstring(p.m_fileFilter.GetNext(at).GetString()) == v)
                     return true;
             return false;
         }},
        {"registry: a string value (Edit String)",
         [](EditsProgram& program) -> HWND {
             if (!ShowOneRegistryValue(program))
                 return nullptr;
             HWND values = FindDescendant(program.Main(), {L"SysListView32", nullptr, kPanelList});
             ::PostMessageW(values, WM_COMMAND, kEnterCommand, 0);
             return program.Program().WaitForTopLevel({L"#32770", L"Edit String", -1});
         },
         TypeInto(kRegistryValue),
         [](EditsProgram& program) -> std::wstring {
             if (!ShowOneRegistryValue(program))
                 return L"(no list)";
             HWND values = FindDescendant(program.Main(), {L"SysListView32", nullptr, kPanelList});
             return values ? Joined(ReadListViewColumn(values, 2)) : L"(no list)";
         },
         [](const CProjects& p, const std::wstring& v) {
             for (const CRegistryEntry& record : p[0].m_projects[0].m_registry)
                 if (std::wstring(record.m_value.GetString()) == v)
                     return true;
             return false;
         }},
        {"build dialog: the output folder",
         [](EditsProgram& program) -> HWND {
             if (!program.Select({0}) || !program.Program().PostCommand(kBuildCommand))
                 return nullptr;
             return program.WaitForDialog();
         },
         TypeInto(kOutputFolder),
         [](EditsProgram& program) -> std::wstring {
             return ShownOnReopening(program, [](EditsProgram& p) -> HWND {
                 return p.Select({0}) && p.Program().PostCommand(kBuildCommand) ? p.WaitForDialog() : nullptr;
             }, kOutputFolder);
         },
         nullptr},
        {"files list: a file row's name (Edit File)",
         [](EditsProgram& program) { return OpenFileRow(program, L"File"); },
         TypeInto(kEntryName),
         [](EditsProgram& program) -> std::wstring {
             HWND list = ShowFilesRoot(program);
             return list ? Joined(ReadListViewColumn(list, 0)) : L"(no list)";
         },
         [](const CProjects& p, const std::wstring& v) {
             const CFileEntry* file = FileOfKind(p, CFileEntry::kindFile);
             return file && std::wstring(file->m_path.GetString()) == L"ProgramFilesFolder\\" + v;
         }},
        {"files list: a file row's check boxes (Edit File: Read Only, Hidden)",
         [](EditsProgram& program) { return OpenFileRow(program, L"File"); },
         // Cancel ticks Hidden, OK ticks Read Only, each with a click: the value is the two boxes
         [](EditsProgram&, HWND dialog, int button) -> std::wstring {
             HWND box = ::GetDlgItem(dialog, button == IDOK ? kFileReadOnly : kFileHidden);
             if (!box || !BringToForeground(dialog) || !ClickCentre(box) ||
                 !WaitFor([&] { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 20000))
                 return std::wstring();
             return FileChecks(dialog);
         },
         [](EditsProgram& program) -> std::wstring {
             HWND dialog = OpenFileRow(program, L"File");
             if (!dialog)
                 return L"(no dialog)";
             const std::wstring shown = FileChecks(dialog) + L"\n";
             ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
             WaitFor([&] { return !::IsWindow(dialog); }, 30000);
             return shown;
         },
         [](const CProjects& p, const std::wstring& v) {
             const CFileEntry* file = FileOfKind(p, CFileEntry::kindFile);
             if (!file)
                 return false;
             const int attributes = file->m_attributes;
             const std::wstring stored =
                 std::wstring(L"read only ") + ((attributes & CFileEntry::attrReadOnly) ? L"1" : L"0") +
                 L", hidden " + ((attributes & CFileEntry::attrHidden) ? L"1" : L"0");
             return stored == v;
         }},
        {"files list: a shortcut row's arguments (Edit Shortcut)",
         [](EditsProgram& program) { return OpenFileRow(program, L"Shortcut"); },
         TypeInto(kShortcutArguments),
         [](EditsProgram& program) {
             return ShownOnReopening(program, [](EditsProgram& p) { return OpenFileRow(p, L"Shortcut"); },
                                     kShortcutArguments);
         },
         [](const CProjects& p, const std::wstring& v) {
             const CFileEntry* shortcut = FileOfKind(p, CFileEntry::kindShortcut);
             return shortcut && std::wstring(shortcut->m_arguments.GetString()) == v;
         }},
        {"files tree: a system folder (System Folder Properties, a drop-down list)",
         [](EditsProgram& program) -> HWND {
             if (!ShowFilesRoot(program))
                 return nullptr;
             HWND folders = FindDescendant(program.Main(), {L"SysTreeView32", nullptr, kPanelTree});
             ::PostMessageW(folders, WM_COMMAND, kAddSystemFolder, 0);
             return program.Program().WaitForTopLevel({L"#32770", L"System Folder Properties", -1});
         },
         // Cancel and OK each choose an entry of their own, neither a root already
         [](EditsProgram&, HWND dialog, int button) {
             return ChooseInList(dialog, ::GetDlgItem(dialog, kSystemFolderName), button == IDOK ? 3 : 2);
         },
         [](EditsProgram& program) -> std::wstring {
             if (!ShowFilesRoot(program))
                 return L"(no tree)";
             HWND folders = FindDescendant(program.Main(), {L"SysTreeView32", nullptr, kPanelTree});
             // the roots are the lines not indented
             std::wstring roots;
             for (const std::wstring& item : ReadTreeItems(folders))
                 if (!item.empty() && item[0] != L' ')
                     roots += item + L"\n";
             return roots;
         },
         [](const CProjects& p, const std::wstring& v) {
             for (const CFileEntry& entry : p[0].m_projects[0].m_files)
                 if (std::wstring(entry.m_path.GetString()) == v + L"\\")
                     return true;
             return false;
         }},
        {"install script: the arguments (Edit Command line parameters)",
         [](EditsProgram& program) -> HWND {
             if (!program.Select({1, 0, 2}))
                 return nullptr;
             HWND button = nullptr;
             WaitFor([&] { return (button = FindDescendant(program.Main(), {L"Button", nullptr, kArgumentsButton})) != nullptr; },
                     20000);
             // enabled once the panel has recognised the setup program's maker
             if (!button || !WaitFor([&] { return ::IsWindowEnabled(button) != FALSE; }, 20000) ||
                 !BringToForeground(program.Main()) || !ClickCentre(button))
                 return nullptr;
             return program.Program().WaitForTopLevel({L"#32770", L"Edit Command line parameters", -1});
         },
         TypeInto(kArguments),
         [](EditsProgram& program) -> std::wstring {
             if (!program.Select({1, 0, 2}))
                 return L"(no panel)";
             HWND box = nullptr;
             WaitFor([&] { return (box = FindDescendant(program.Main(), {L"Edit", nullptr, kScriptArguments})) != nullptr; },
                     20000);
             return box ? WindowText(box) + L"\n" : L"(no box)";
         },
         [](const CProjects& p, const std::wstring& v) {
             return p.GetSize() > 1 && p[1].m_projects.GetSize() > 0 &&
                    std::wstring(p[1].m_projects[0].m_installerArguments.GetString()) == v;
         }},
        {"install script: a step's text (Action Properties, from the steps list)",
         [](EditsProgram& program) { return OpenFirstStep(program); },
         TypeInto(kStepText),
         [](EditsProgram& program) -> std::wstring {
             HWND steps = ShowScriptSteps(program, {0, 1, 2});
             return steps ? StepTexts(ReadListViewColumn(steps, 0)) : L"(no list)";
         },
         [](const CProjects& p, const std::wstring& v) {
             const CMsgActions& script = p[0].m_projects[1].m_installScript;
             return script.GetSize() > 0 && std::wstring(script[0].m_controlText.GetString()) == v;
         }},
        {"install script: a step's delay and check box (Action Properties)",
         [](EditsProgram& program) { return OpenFirstStep(program); },
         // each types a delay of its own and ticks "Continue script if action fails" with a click
         [](EditsProgram&, HWND dialog, int button) -> std::wstring {
             const std::wstring delay = button == IDOK ? L"9" : L"7";
             HWND box = ::GetDlgItem(dialog, kStepContinue);
             if (!TypeIntoBox(dialog, ::GetDlgItem(dialog, kStepDelay), delay) || !box || !BringToForeground(dialog) ||
                 !ClickCentre(box) ||
                 !WaitFor([&] { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 20000))
                 return std::wstring();
             return StepOptions(dialog);
         },
         [](EditsProgram& program) -> std::wstring {
             HWND dialog = OpenFirstStep(program);
             if (!dialog)
                 return L"(no dialog)";
             const std::wstring shown = StepOptions(dialog) + L"\n";
             ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
             WaitFor([&] { return !::IsWindow(dialog); }, 30000);
             return shown;
         },
         [](const CProjects& p, const std::wstring& v) {
             const CMsgActions& script = p[0].m_projects[1].m_installScript;
             return script.GetSize() > 0 && L"delay " + std::to_wstring(script[0].m_delay) + L", continue " +
                                                    (script[0].m_continueOnFailure ? L"1" : L"0") ==
                                                v;
         }},
        {"files list: a shortcut's icon (Icon, from Edit Shortcut's icon button and a module chosen)",
         [](EditsProgram& program) -> HWND {
             HWND shortcut = OpenFileRow(program, L"Shortcut");
             // the shortcut's target has no icon: the button asks for a module first
             if (!shortcut || !program.Program().BrowseForFile(shortcut, ::GetDlgItem(shortcut, kIconButton), IconModule()))
                 return nullptr;
             return program.Program().WaitForTopLevel({L"#32770", L"Icon", -1}, 30000);
         },
         // a click chooses the first group for Cancel, the second (not the one chosen at opening) for OK
         [](EditsProgram&, HWND dialog, int button) -> std::wstring {
             HWND list = ::GetDlgItem(dialog, kIconList);
             const int item = button == IDOK ? 1 : 0;
             std::vector<std::wstring> captions;
             if (!WaitFor([&] { return (captions = ReadListViewColumn(list, 0)).size() == 2; }, 20000) ||
                 !BringToForeground(dialog) || !ClickListViewRow(list, item) ||
                 !WaitFor([&] { return ::SendMessageW(list, LVM_GETITEMSTATE, item, LVIS_SELECTED) != 0; }, 20000) ||
                 !WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE; }, 20000))
                 return std::wstring();
             return captions[static_cast<size_t>(item)];
         },
         // the icon button shows an icon, and the icon file named for the shortcut holds the group
         [](EditsProgram& program) -> std::wstring {
             HWND shortcut = OpenFileRow(program, L"Shortcut");
             if (!shortcut)
                 return L"(no dialog)";
             const std::wstring caption = WindowText(::GetDlgItem(shortcut, kIconButton));
             ::PostMessageW(shortcut, WM_COMMAND, IDCANCEL, 0);
             WaitFor([&] { return !::IsWindow(shortcut); }, 30000);
             if (!caption.empty())
                 return L"(no icon shown: '" + caption + L"')\n";
             CProjects listed;
             if (!LoadDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", listed))
                 return L"(no packages)";
             return IconGroupOfFile(ShortcutIconFile(listed)) + L"\n";
         },
         [](const CProjects& p, const std::wstring& v) { return IconGroupOfFile(ShortcutIconFile(p)) == v; },
         // then the shortcut dialog's own OK, after either button of the icon's
         [](EditsProgram& program, int) {
             HWND shortcut = program.Program().WaitForTopLevel({L"#32770", L"Edit Shortcut", -1}, 30000);
             return shortcut && ClickButtonAndWait(shortcut, IDOK);
         }},
    };
    return rows;
}

bool ShowsLine(const std::wstring& shown, const std::wstring& value)
{
    return (L"\n" + shown).find(L"\n" + value + L"\n") != std::wstring::npos;
}

} // namespace

// Every dialog of the editors: a value put in and Cancel leaves nothing changed; put in and OK is
// shown, still shown once the user left its node and came back, saved, and shown after a restart.
// (The build dialog's OK builds: its choices reaching the package file have a test of their own.)
TEST(KeptEdits, EveryDialogKeepsWhatOkTookAndNothingOfACancel)
{
    ScratchFolder scratch;
    ASSERT_TRUE(SaveFixture(scratch));
    struct Kept {
        const DialogRow* row;
        std::wstring ok;
        std::wstring cancelled;
    };
    std::vector<Kept> kept;
    {
        EditsProgram program;
        ASSERT_TRUE(program.Start());
        for (const DialogRow& row : DialogRows()) {
            std::wstring cancelled;
            for (int button : {IDCANCEL, IDOK}) {
                if (button == IDOK && !row.stored)
                    continue;
                SCOPED_TRACE(std::string(row.name) + (button == IDOK ? " / OK" : " / Cancel"));
                HWND dialog = row.open(program);
                ASSERT_NE(dialog, nullptr) << "the dialog did not open";
                const std::wstring value = row.enter(program, dialog, button);
                ASSERT_FALSE(value.empty()) << "the value did not land";
                // the sheet's buttons are those of the sheet; the rest end their own dialog
                ASSERT_TRUE(ClickButtonAndWait(dialog, button)) << "the dialog stayed";
                if (row.thenOpener) {
                    ASSERT_TRUE(row.thenOpener(program, button)) << "the dialog it was opened from stayed";
                }
                std::wstring shown = row.shown(program);
                EXPECT_EQ(ShowsLine(shown, value), button == IDOK) << "shown afterwards: '" << Utf8(shown) << "'";
                if (button == IDCANCEL) {
                    cancelled = value;
                    continue;
                }
                kept.push_back({&row, value, cancelled});
                // leaving for another package's node and coming back
                ASSERT_TRUE(program.Select({1}));
                shown = row.shown(program);
                EXPECT_TRUE(ShowsLine(shown, value)) << "once left and come back: '" << Utf8(shown) << "'";
            }
        }
        ASSERT_TRUE(program.Close());
    }
    CProjects saved;
    ASSERT_TRUE(LoadDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", saved));
    ASSERT_GE(saved.GetSize(), 2);
    for (const Kept& cell : kept) {
        EXPECT_TRUE(cell.row->stored(saved, cell.ok)) << cell.row->name << ": '" << Utf8(cell.ok) << "' not saved";
        EXPECT_FALSE(cell.row->stored(saved, cell.cancelled)) << cell.row->name << ": a cancelled value was saved";
    }
    EditsProgram restarted;
    ASSERT_TRUE(restarted.Start());
    for (const Kept& cell : kept) {
        const std::wstring shown = cell.row->shown(restarted);
        EXPECT_TRUE(ShowsLine(shown, cell.ok)) << cell.row->name << ", after a restart: '" << Utf8(shown) << "'";
    }
    ASSERT_TRUE(restarted.Close());
}

// The new-project wizard's pages keep what was typed on them over Back and Next: the start page's
// setup program and name, the mode page's choice, the parameters page's arguments; Cancel then
// adds nothing to the packages.
TEST(KeptEdits, TheWizardsPagesKeepWhatWasTypedOverBackAndNextAndCancelAddsNothing)
{
    constexpr int kNameBox = 1068, kSetupBox = 1069, kCommandLineChoice = 1089, kInstallArguments = 1002;
    constexpr int kBackButton = 0x3023, kNextButton = 0x3024;
    ScratchFolder scratch;
    ASSERT_TRUE(SaveFixture(scratch));
    const CString setup = scratch / L"keptsetup.exe";
    ASSERT_TRUE(::CopyFileW(ModuleFolder() + L"\\setupprog.exe", setup, FALSE));
    EditsProgram program;
    ASSERT_TRUE(program.Start());
    const std::vector<std::wstring> before = ReadTreeItems(program.Tree());
    ASSERT_TRUE(program.Program().PostCommand(kNewProjectCommand));
    HWND sheet = program.Program().WaitForTopLevel({L"#32770", L"Tarnwick - New Project", -1}, 30000);
    ASSERT_NE(sheet, nullptr) << "no wizard";
    const auto pageWith = [&](int id) {
        HWND control = nullptr;
        WaitFor([&] { return (control = FindDescendant(sheet, {nullptr, nullptr, id})) != nullptr; }, 30000);
        return control;
    };
    const auto click = [&](int button) {
        HWND control = ::GetDlgItem(sheet, button);
        return control && BringToForeground(sheet) && ClickCentre(control);
    };

    ASSERT_TRUE(TypeIntoBox(sheet, pageWith(kSetupBox), setup.GetString()));
    ASSERT_TRUE(TypeIntoBox(sheet, pageWith(kNameBox), L"Kept Project"));
    ASSERT_TRUE(click(kNextButton));
    HWND commandLine = pageWith(kCommandLineChoice);
    ASSERT_NE(commandLine, nullptr) << "the mode page did not come";
    ASSERT_TRUE(BringToForeground(sheet) && ClickCentre(commandLine));
    ASSERT_TRUE(WaitFor([&] { return ::SendMessageW(commandLine, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 20000));
    ASSERT_TRUE(click(kNextButton));
    ASSERT_TRUE(TypeIntoBox(sheet, pageWith(kInstallArguments), L"/kept"));

    // Back twice, to the start page
    ASSERT_TRUE(click(kBackButton));
    ASSERT_NE(pageWith(kCommandLineChoice), nullptr) << "Back did not show the mode page";
    EXPECT_EQ(::SendMessageW(commandLine, BM_GETCHECK, 0, 0), BST_CHECKED) << "the mode page lost its choice";
    ASSERT_TRUE(click(kBackButton));
    HWND name = pageWith(kNameBox);
    ASSERT_NE(name, nullptr) << "Back did not show the start page";
    EXPECT_EQ(Utf8(WindowText(name)), "Kept Project");
    EXPECT_EQ(Utf8(WindowText(pageWith(kSetupBox))), Utf8(setup.GetString()));

    // and Next twice, to the arguments
    ASSERT_TRUE(click(kNextButton));
    ASSERT_NE(pageWith(kCommandLineChoice), nullptr);
    ASSERT_TRUE(click(kNextButton));
    HWND arguments = pageWith(kInstallArguments);
    ASSERT_NE(arguments, nullptr) << "the parameters page did not come again";
    EXPECT_EQ(Utf8(WindowText(arguments)), "/kept");

    ASSERT_TRUE(ClickButtonAndWait(sheet, IDCANCEL)) << "Cancel did not end the wizard";
    EXPECT_EQ(ReadTreeItems(program.Tree()), before) << "a cancelled wizard changed the packages";
    ASSERT_TRUE(program.Close());
}
