#pragma once
// Small text helpers for paths, shared by the editor, the monitor and the builder. None of them
// touches the file system except MakeTempFileName (GetFullPath reads the current folder only).

#include "framework/String.h"

// Removes the run of backslashes at the end of the text; a text of backslashes only becomes empty.
void TrimTrailingBackslashes(CString& text);
// The same operation under the name the folder-table code uses.
inline void StripTrailingBackslashes(CString& text) { TrimTrailingBackslashes(text); }
// Removes the run of backslashes at the start of the text.
void TrimLeadingBackslashes(CString& text);

// The text before the last backslash; empty when there is none.
CString GetFolderPart(const CString& path);
// The text up to and including the last backslash; empty when there is none.
CString GetFolderPartWithSlash(const CString& path);
// The text after the last backslash: the whole text when there is none.
CString GetNamePart(const CString& path);
// The path made absolute against the current folder, with "." and ".." resolved
// (GetFullPathNameW); the path as given when it has no full form.
CString GetFullPath(const CString& path);

// Orders two paths as the file system tells names apart: ordinally, without regard to case by
// the system's own upper-case table (CompareStringOrdinal): accented and other non-ASCII letters
// fold as they do on disk, and the user's locale plays no part. Returns -1, 0 or 1. The texts are
// compared as they are; make them full paths first where "." or ".." may appear.
int ComparePathsNoCase(const CString& a, const CString& b);
inline bool SamePathNoCase(const CString& a, const CString& b) { return ComparePathsNoCase(a, b) == 0; }

// True when both paths name one existing file, however each is spelled (letter case, a short
// 8.3 name, "." and ".." steps, a link): the file system's own identity of the two is compared.
// False when either cannot be opened.
bool IsSameExistingFile(const CString& a, const CString& b);

// Replaces every occurrence of search, found without regard to case, with replacement; returns
// the number of replacements. After each replacement the new text is searched again, so an
// occurrence that a replacement forms with the text around it is replaced as well. A replacement
// that contains the search text is made once per occurrence in the original text (searching it
// again would never end); an empty search text replaces nothing.
int ReplaceNoCase(CString& text, const wchar_t* search, const wchar_t* replacement);

// True for a name that Windows takes for a device in whatever folder it stands: CON, PRN, AUX,
// NUL, COM1 to COM9, LPT1 to LPT9, CONIN$ and CONOUT$, in any letter case, also with an extension
// or trailing spaces after them ("nul.txt", "COM1 "). A file or folder cannot have such a name.
bool IsDeviceName(const CString& name);

// The folder of a loaded module (null: the running program), up to and including its last
// backslash; empty when the system cannot name the module.
CString GetModuleFolderWithSlash(HMODULE module = nullptr);

// The full name of a new, empty file in the user's temporary folder (made with the prefix "0");
// empty when the folder cannot be read or no name can be made, with the Windows error in *error
// when given.
CString MakeTempFileName(DWORD* error = nullptr);
