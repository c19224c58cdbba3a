#pragma once
// CProjects: the process-wide package list, with the path of each package's file, the last tree
// selection and the installation monitor's two filters. It is kept in the data file
// "tarnwick.dat", which names the package files: saving the data file saves every package file,
// loading it loads every package file.
//
// Every operation takes the list it works on; the forms without one work on the global
// `Projects` and the data file in the data folder. Loading builds a new list aside and takes it
// over only when the whole data file was read, so a failed load leaves the list as it was and the
// package and path arrays always have the same length.

#include "engine/model/ProjectSettings.h"

#include "framework/Archive.h"
#include "framework/Array.h"
#include "framework/List.h"

// A monitoring filter: texts naming file-system paths or registry keys the monitor ignores.
class CExludeList : public CStringList {
public:
    // The int32 count, then each text. Loading empties the list first and appends at the tail.
    void SerializeItems(CArchive& ar);
};

class CProjects : public CArray<CProjectSettings, const CProjectSettings&> {
public:
    CStringArray m_packagePaths;   // entry i is the package file of package i
    int m_lastSelection = 0;       // the packages tree's remembered selection
    CExludeList m_fileFilter;
    CExludeList m_registryFilter;
};

extern CProjects Projects;

constexpr int kDataFileFormat = 1002;
extern const wchar_t kDataFileMagic[];   // "tarnwick_datafile"

// Stores the data-file stream (saving every package file on the way), or loads it and takes the
// result over into projects. Storing returns 1 when every package file was saved, 0 when any
// failed (every path is written all the same). Loading returns 1, or 0 on a wrong format number
// or magic text (projects untouched); a damaged stream throws the archive's exception, with
// projects untouched.
[[nodiscard]] int SerializeDataFile(CArchive& ar, CProjects& projects);

// Loads the data file into the list; false when it cannot be opened, is not a data file of this
// format or is damaged (the list is then unchanged).
[[nodiscard]] bool LoadDataFile(const wchar_t* path, CProjects& projects);

// Writes the data file and every package file; false when the data file cannot be written (the
// old one then stays as it was) or any package file failed to save.
[[nodiscard]] bool SaveDataFile(const wchar_t* path, CProjects& projects);

// "<data folder>\tarnwick.dat".
CString GetDataFilePath();

// How many unreadable data files are kept side by side before a restore gives up.
inline constexpr int kMaxKeptDataFiles = 100;

// Copies an unreadable data file to the first free name of "<data file>.bad", ".bad2", ".bad3",
// ... (up to kMaxKeptDataFiles), never over an earlier copy. The copy's path; empty when none
// could be made.
CString KeepUnreadableDataFile(const wchar_t* dataFile);

// Puts a copy of the default data file in place of an unreadable one, keeping the unreadable
// file first (KeepUnreadableDataFile) so that nothing the user had is lost; false, with the data
// file left as it was, when it cannot be kept or the default cannot be copied.
[[nodiscard]] bool RestoreDefaultDataFile(const wchar_t* defaultDataFile, const wchar_t* dataFile);

// True when the name can be a folder and file name: not empty, none of <>:"/\|?* or control
// characters, no trailing dot or space, not a device name such as CON or LPT1.
bool IsValidPackageName(const CString& name);

// The proposed name when no listed package has that product name, compared without regard to
// case; otherwise "%s(%d)" with the first counter 1, 2, ... that none has. With a parent folder,
// a name whose folder or package file already exists there is skipped too, and an invalid name
// (IsValidPackageName) gives an empty text.
CString MakeUniquePackageName(const CString& name, const CProjects& projects, const wchar_t* parentFolder = nullptr);

// How CreatePackage names the package.
enum class PackageNaming {
    // The name made unique (MakeUniquePackageName with the parent folder): a listed name, or one
    // whose folder or package file exists, gets the next free "(n)".
    makeUnique,
    // Exactly the name, which the caller has made unique before and may have prepared the folder
    // of: the folder may exist already (holding what a monitoring run captured into it), but a
    // listed name or an existing package file refuses the creation, and nothing is overwritten.
    exact,
};

// Creates a package in "<parent folder>\<name>" (made when missing), saves its "<name>.tkpj"
// there and lists it; false, with nothing listed or made, when no product code could be made (no
// GUID), the name is invalid or refused, the folder cannot be made or the file cannot be saved.
[[nodiscard]] bool CreatePackage(const CString& name, const CString& parentFolder, CProjects& projects,
                                 PackageNaming naming = PackageNaming::makeUnique);

// Lists the package file at path under a unique product name, with the file's folder as its
// output folder; a project whose id is already listed (the file is a copy of a listed one) gets a
// new id. False when the path is already listed (compared as full paths without regard to
// case) or the file does not load.
[[nodiscard]] bool OpenPackageFile(const wchar_t* path, CProjects& projects);
