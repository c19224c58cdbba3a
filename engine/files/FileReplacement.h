#pragma once
// CFileReplacement: the one way the engine rewrites a file that the user keeps (a package file,
// the data file, a built package, a captured file). The new content goes into a new file beside
// the target, on the same volume; only when it is whole does Commit put it in the target's place
// in one rename. Until then the target stays exactly as it was, and a replacement that is never
// committed deletes its new file when it goes, on every way out, exceptions included.
//
// Whoever writes the new file must have closed every handle on it before Commit and before the
// holder goes: an open file can be neither renamed nor deleted.
//
// Several files that only make sense together (a built package and its loose files) are put in
// place with CommitKeepingPrevious: the file that was at the target moves aside into a kept file
// beside it, so that Revert can put it back when a later file of the set cannot be placed, and
// DropPrevious deletes it once the whole set stands.

#include "framework/String.h"

#include <windows.h>

// Whether a read-only file at the target is refused (the user's own files: writing in place would
// refuse it too) or replaced like any other (files the program made itself, such as the loose
// files of a build, which take the attributes of their source).
enum class ReadOnlyTarget { refuse, replace };

class CFileReplacement {
public:
    // Makes a new, empty file in the folder of target. Error() is then 0, or the Windows error
    // that keeps target from being replaced: ERROR_ACCESS_DENIED for a folder, or for a read-only
    // file unless readOnly says to replace it, or the error of making the new file
    // (ERROR_PATH_NOT_FOUND for a missing folder).
    explicit CFileReplacement(const wchar_t* target, ReadOnlyTarget readOnly = ReadOnlyTarget::refuse);
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;
    ~CFileReplacement();

    DWORD Error() const { return m_error; }
    const CString& Target() const { return m_target; }
    // The new file; empty when Error() is not 0.
    const CString& Path() const { return m_path; }

    // Puts the new file in target's place (replacing it, written through to disk). 0, or the
    // Windows error of the rename (ERROR_ACCESS_DENIED while another program holds target open):
    // target is then untouched and the new file is still deleted when the holder goes.
    [[nodiscard]] DWORD Commit();

    // Like Commit, but the file at target (if any) is first moved into a new file beside it,
    // KeptPath(), with its bytes, times and attributes. 0, or the Windows error of either rename
    // (ERROR_SHARING_VIOLATION while another program holds target open): target is then as it
    // was, unless the earlier file, once moved aside, could not go back: it then stays at
    // KeptPath().
    [[nodiscard]] DWORD CommitKeepingPrevious();
    // Undoes CommitKeepingPrevious: the kept file goes back to target over the new file, or, when
    // there was none, the new file is deleted. 0, or the Windows error; the kept file then stays
    // at KeptPath(), never deleted, so that the earlier file can still be recovered.
    [[nodiscard]] DWORD Revert();
    // Ends CommitKeepingPrevious for good: the kept file is deleted (read-only or not). 0, or the
    // Windows error of the deletion (ERROR_ACCESS_DENIED for a program that runs from the earlier
    // file): the kept file then stays at KeptPath() for the caller to name.
    [[nodiscard]] DWORD DropPrevious();
    // The earlier file kept by CommitKeepingPrevious; empty when there was none, or after Revert
    // or a DropPrevious that deleted it. The holder never deletes it on its own.
    const CString& KeptPath() const { return m_kept; }

    // Hands the new file on: it is no longer deleted when the holder goes. Its path, or empty
    // when there is none (an error, or committed already).
    CString Release();

private:
    CString m_target;
    CString m_path;
    CString m_kept;
    bool m_placedKeeping = false; // CommitKeepingPrevious put the new file at target
    DWORD m_error = 0;
};
