#include "engine/files/FileReplacement.h"

#include "engine/files/PathHelpers.h"

namespace {

constexpr wchar_t kNewFilePrefix[] = L"tw"; // GetTempFileNameW uses up to three characters

DWORD LastErrorOr(DWORD fallback)
{
    const DWORD error = ::GetLastError();
    return error != 0 ? error : fallback;
}

// A new, empty file in target's folder, on the same volume so that a rename can move it; empty,
// with error set, when none can be made.
CString NewFileBeside(const CString& target, DWORD& error)
{
    CString folder = GetFolderPart(target);
    if (folder.IsEmpty())
        folder = L".";
    else if (folder.GetLength() == 2 && folder[1] == L':')
        folder += L'\\'; // "C:" alone would mean the drive's current folder
    wchar_t name[MAX_PATH];
    if (!::GetTempFileNameW(folder, kNewFilePrefix, 0, name)) {
        error = LastErrorOr(ERROR_PATH_NOT_FOUND);
        return CString();
    }
    return CString(name);
}

// A file copied from a read-only source is read-only too, which would refuse the deletion. 0, or
// the Windows error of the deletion.
DWORD DeleteEvenReadOnly(const CString& path)
{
    ::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    return ::DeleteFileW(path) ? 0 : LastErrorOr(ERROR_ACCESS_DENIED);
}

} // namespace

CFileReplacement::CFileReplacement(const wchar_t* target, ReadOnlyTarget readOnly) : m_target(target ? target : L"")
{
    const DWORD refused = FILE_ATTRIBUTE_DIRECTORY | (readOnly == ReadOnlyTarget::refuse ? FILE_ATTRIBUTE_READONLY : 0);
    const DWORD attributes = ::GetFileAttributesW(m_target);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & refused)) {
        m_error = ERROR_ACCESS_DENIED;
        return;
    }
    m_path = NewFileBeside(m_target, m_error);
}

CFileReplacement::~CFileReplacement()
{
    // The new file was never placed: this holder made it and its writer has closed it, so nothing
    // else holds it, and there is no one left to tell.
    if (!m_path.IsEmpty())
        (void)DeleteEvenReadOnly(m_path);
}

DWORD CFileReplacement::Commit()
{
    if (m_error != 0)
        return m_error;
    if (m_path.IsEmpty())
        return ERROR_INVALID_FUNCTION; // committed already
    if (!::MoveFileExW(m_path, m_target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastErrorOr(ERROR_ACCESS_DENIED);
    m_path.Empty();
    return 0;
}

DWORD CFileReplacement::CommitKeepingPrevious()
{
    if (m_error != 0)
        return m_error;
    if (m_path.IsEmpty())
        return ERROR_INVALID_FUNCTION; // committed already
    if (::GetFileAttributesW(m_target) != INVALID_FILE_ATTRIBUTES) {
        DWORD error = 0;
        const CString kept = NewFileBeside(m_target, error);
        if (kept.IsEmpty())
            return error;
        // A rename, not a copy: the earlier file keeps its bytes, times and attributes (a
        // read-only file can be renamed, though it cannot be replaced), and a file that another
        // program holds open refuses to move, before anything has changed.
        if (!::MoveFileExW(m_target, kept, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            error = LastErrorOr(ERROR_ACCESS_DENIED);
            ::DeleteFileW(kept);
            return error;
        }
        m_kept = kept;
    }
    if (!::MoveFileExW(m_path, m_target, MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = LastErrorOr(ERROR_ACCESS_DENIED);
        if (!m_kept.IsEmpty() && ::MoveFileExW(m_kept, m_target, MOVEFILE_WRITE_THROUGH))
            m_kept.Empty();
        return error;
    }
    m_path.Empty();
    m_placedKeeping = true;
    return 0;
}

DWORD CFileReplacement::Revert()
{
    if (!m_placedKeeping)
        return 0;
    if (m_kept.IsEmpty()) {
        ::SetFileAttributesW(m_target, FILE_ATTRIBUTE_NORMAL);
        if (!::DeleteFileW(m_target))
            return LastErrorOr(ERROR_ACCESS_DENIED);
    } else {
        // The new file takes its source's attributes and may be read-only: it is cleared first,
        // or the rename could not replace it.
        ::SetFileAttributesW(m_target, FILE_ATTRIBUTE_NORMAL);
        if (!::MoveFileExW(m_kept, m_target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return LastErrorOr(ERROR_ACCESS_DENIED);
        m_kept.Empty();
    }
    m_placedKeeping = false;
    return 0;
}

DWORD CFileReplacement::DropPrevious()
{
    m_placedKeeping = false;
    if (m_kept.IsEmpty())
        return 0;
    if (const DWORD error = DeleteEvenReadOnly(m_kept))
        return error; // still at m_kept, for the caller to name
    m_kept.Empty();
    return 0;
}

CString CFileReplacement::Release()
{
    CString path = m_path;
    m_path.Empty();
    return path;
}
