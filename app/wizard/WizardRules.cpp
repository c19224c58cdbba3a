#include "app/wizard/WizardRules.h"

#include "app/NodeData.h"

#include "engine/files/PathHelpers.h"
#include "engine/model/GuidText.h"

namespace {

// Tree root for the installer: AddInstallerToProject clears everything under it first, so a second
// call leaves only the newer installer.
constexpr wchar_t kTempRoot[] = L"Temp\\";

// The maker header of the start and parameters pages (tabs as in the stored form).
constexpr wchar_t kHeaderTemplate[] =
    L"<Border >\t\t\t<StackPanel Orientation='Horizontal'>\t\t\t<Image Source='12'/>\t\t\t<TextBlock  "
    L"Padding='5, 3, 1, 1' >%s <Hyperlink Tag='%s'>%s</Hyperlink></TextBlock>\t\t\t </StackPanel>\t\t\t "
    L"</Border>";

constexpr wchar_t kHelpTemplate[] =
    L"<Border Background='White' >\t<ScrollViewer><StackPanel>\t<TextBlock  Padding='2, 2, 2, 2' "
    L"FontWeight='Bold'>%s <Hyperlink Tag='%s'>%s</Hyperlink></TextBlock>\t<TextBlock  Padding='2, 2, 2, 2' "
    L">%s</TextBlock>\t </StackPanel>\t </ScrollViewer></Border>";

// Only backslashes separate: "C:\a\setup.exe" gives "setup.exe", and a path with no backslash
// comes back whole.
CString FileNameOf(const CString& path)
{
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

} // namespace

CString ProposedProjectName(const CString& installerPath)
{
    const CString name = FileNameOf(installerPath);
    // The last dot counts: "setup.1.2.exe" gives "setup.1.2", and "setup" gives an empty name.
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Left(dot);
}

CString MakeUniqueProjectName(const CString& name, int packageChoice, const CProjects& projects)
{
    if (packageChoice == kNewPackageChoice)
        return MakeUniquePackageName(name, projects);
    // Choice n maps to package index n - 1, so choice 2 checks names among projects[1]; a negative
    // or too large choice falls through unchanged.
    if (packageChoice > 0 && packageChoice <= projects.GetSize())
        return projects[packageChoice - 1].m_projects.MakeUniqueName(name);
    return name;
}

CString NewPackageFolder(const CString& location, const CString& uniqueName)
{
    CString folder = location;
    // Keeps "C:\Packages\" plus "Name" from becoming "C:\Packages\\Name".
    TrimTrailingBackslashes(folder);
    CString path;
    path.Format(L"%s\\%s", folder.GetString(), uniqueName.GetString());
    return path;
}

bool MakeFullLocation(const CString& typed, const CString& base, CString& full, CString& reason)
{
    CString location = typed;
    location.Trim();
    if (location.IsEmpty()) {
        reason = L"Please, enter the project location";
        return false;
    }
    for (int i = 0; i < location.GetLength(); ++i) {
        const wchar_t ch = location[i];
        // A colon passes only at index 1, so "C:\x" is accepted and "C:\a:b" is refused; control
        // characters below 0x20 are refused too.
        if (ch < 0x20 || std::wcschr(L"*?\"<>|", ch) || (ch == L':' && i != 1)) {
            reason = L"The project location is not a folder path.\nIt may not contain * ? \" < > | and holds a colon "
                     L"only after its drive letter.";
            return false;
        }
    }
    const bool hasDrive = location.GetLength() >= 2 && location[1] == L':';
    const bool rooted = location[0] == L'\\' || location[0] == L'/';
    // A drive without a root ("C:" or "C:Packages") is relative to that drive's current folder and
    // is refused.
    if (hasDrive && (location.GetLength() == 2 || (location[2] != L'\\' && location[2] != L'/'))) {
        reason = L"The project location must be a full folder path, such as C:\\Packages.";
        return false;
    }
    CString joined = location;
    // "Packages" becomes base + "\Packages". A rooted path is left as typed for GetFullPathNameW
    // to complete.
    if (!hasDrive && !rooted) {
        joined = base;
        TrimTrailingBackslashes(joined);
        joined += L"\\";
        joined += location;
    }
    wchar_t buffer[MAX_PATH];
    const DWORD length = ::GetFullPathNameW(joined, MAX_PATH, buffer, nullptr);
    // room left for a package folder and its file below it
    if (length == 0 || length >= MAX_PATH - 16) {
        reason = L"The project location is too long.";
        return false;
    }
    full = CString(buffer, static_cast<int>(length));
    return true;
}

DWORD AddInstallerToProject(CFeature& project, const CString& installerPath)
{
    CFileEntries& files = project.m_files;
    files.RemoveUnderPath(kTempRoot);
    CFileEntry root;
    root.m_kind = CFileEntry::kindRoot;
    root.m_path = kTempRoot;
    files.Add(root);
    CFileEntry file;
    file.m_kind = CFileEntry::kindFile;
    file.m_sourcePath = installerPath;
    file.m_path.Format(L"Temp\\%s", FileNameOf(installerPath).GetString());
    // A failed attribute read is only reported; the entry is still added.
    const DWORD error = file.ReadFileAttributes();
    files.Add(file);
    // Looked up after the add, so the setup path is the tree path the list actually holds.
    project.m_installerPath = files.GetPathBySourcePath(installerPath);
    return error;
}

CString EscapeMarkupText(const CString& text)
{
    CString escaped;
    for (int i = 0; i < text.GetLength(); ++i) {
        // Each character is examined once, so an '&' produced by one entity is never escaped
        // again.
        switch (const wchar_t c = text[i]) {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'\'': escaped += L"&apos;"; break;
        case L'"': escaped += L"&quot;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

CString MakeWizardHeaderMarkup(const CString& makerName, const CString& webAddress)
{
    const CString name = EscapeMarkupText(makerName);
    const CString web = EscapeMarkupText(webAddress);
    CString markup;
    // The web address fills both the Tag and the visible link text.
    markup.Format(kHeaderTemplate, name.GetString(), web.GetString(), web.GetString());
    return markup;
}

CString MakeArgsHelpMarkup(const CString& makerName, const CString& webAddress, const CString& help)
{
    CString markup;
    // Unescaped: these texts are pasted into the template exactly as they come.
    markup.Format(kHelpTemplate, makerName.GetString(), webAddress.GetString(), webAddress.GetString(),
                  help.GetString());
    return markup;
}

bool IsWebAddressTag(const CString& tag)
{
    return tag.Find(L"www.") >= 0 || tag.Find(L"http://") >= 0 || tag.Find(L"https://") >= 0;
}

bool AppendSwitch(CString& arguments, const CString& tag)
{
    CString item = tag;
    item.Trim();
    // A substring test: when the arguments hold "/qn", a "/q" counts as present and is not added.
    if (item.IsEmpty() || arguments.Find(item) >= 0)
        return false;
    CString current = arguments;
    current.Trim();
    // The separating space depends on the trimmed text, but trailing blanks already in the
    // arguments are kept.
    if (!current.IsEmpty())
        arguments += L' ';
    arguments += item;
    return true;
}

bool IsValidOutputFileName(const CString& name)
{
    // a device name would send the package to the device, and the build report success
    return name.FindOneOf(L"\\/*:?\"<>|") < 0 && !IsDeviceName(name);
}

const wchar_t* FinishTextForMode(int mode)
{
    switch (mode) {
    case CFeature::modeGuiScript:
        return L"Click Finish button to create the Project.\nThen You can start the Script recording process by "
               L"clicking on the Record Script button.";
    case CFeature::modeCommandLine:
        return L"Click Finish button to create the Project";
    default:
        // Any mode other than these two returns null.
        return nullptr;
    }
}

NewProjectResult AddWizardProject(const CFeature& project, int packageChoice, const CString& location,
                                  const CString& packageName, CProjects& projects)
{
    NewProjectResult result;
    // Checked before anything is made: a project saved with an empty id makes its whole package
    // unreadable, and the package would drop out of the list at the next start.
    if (!HasStorableIds(project)) {
        result.message = kNoIdentifierText;
        return result;
    }
    int package = packageChoice - 1;
    if (packageChoice == kNewPackageChoice) {
        CString text;
        if (!HasRoomForPackage(projects, &text)) {
            result.message = text;
            return result;
        }
        // another package may have taken the name since the start page: making it unique again
        // here would give another folder than the one the wizard prepared
        if (MakeUniquePackageName(packageName, projects) != packageName) {
            result.message.Format(L"A package named \"%s\" exists already. The project was not added.",
                                  packageName.GetString());
            return result;
        }
        // CreatePackage appends, so the new package's index is the size before the call.
        const int before = static_cast<int>(projects.GetSize());
        if (!CreatePackage(packageName, location, projects, PackageNaming::exact)) {
            // After a failed create, an empty fresh GUID is read as the reason, and the identifier
            // text is shown instead of the folder error.
            if (NewGuidString().IsEmpty()) { // the package's product code could not be made
                result.message = kNoIdentifierText;
                return result;
            }
            result.message.Format(L"The package \"%s\" could not be created in\n%s\nThe project was not added.",
                                  packageName.GetString(), location.GetString());
            return result;
        }
        package = before;
        result.createdPackage = true;
    }
    // Catches an existing-package choice that is negative or past the end of the list.
    if (package < 0 || package >= projects.GetSize()) {
        result.message = L"The package chosen for the project is no longer in the list.";
        return result;
    }
    // HasRoomForProject writes its refusal straight into the result's message.
    if (!HasRoomForProject(projects[package], &result.message))
        return result;
    // The list stores its own copy of the project; its returned position becomes projectIndex.
    result.projectIndex = static_cast<int>(projects[package].m_projects.Add(project));
    result.packageIndex = package;
    result.added = true;
    return result;
}
