#pragma once
// CFileReplacement: the one way the engine rewrites a file that the user keeps (a package file,
// the data file, a built package, a captured file). The new content goes into a new file beside
// the target, on the same volume; only when it is whole does Commit put it in the target's place
// in one rename. Until then the target stays exactly as it was, and a replacement that is never
// committed deletes its new file when it goes, on every way out, exceptions included.
//
// Whoever writes the new file must have closed every handle on it before Commit and before the
// holder goes: an open file can be neither renamed nor deleted.

#include "framework/String.h"

#include <windows.h>

class CFileReplacement {
public:
    // Makes a new, empty file in the folder of target. Error() is then 0, or the Windows error
    // that keeps target from being replaced: ERROR_ACCESS_DENIED for a read-only file or a
    // folder (a rename would replace a read-only file, which writing in place would refuse),
    // or the error of making the new file (ERROR_PATH_NOT_FOUND for a missing folder).
    explicit CFileReplacement(const wchar_t* target);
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

private:
    CString m_target;
    CString m_path;
    DWORD m_error = 0;
};
