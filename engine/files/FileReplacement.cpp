#include "engine/files/FileReplacement.h"

#include "engine/files/PathHelpers.h"

namespace {

constexpr wchar_t kNewFilePrefix[] = L"tw"; // GetTempFileNameW uses up to three characters

DWORD LastErrorOr(DWORD fallback)
{
    const DWORD error = ::GetLastError();
    return error != 0 ? error : fallback;
}

} // namespace

CFileReplacement::CFileReplacement(const wchar_t* target) : m_target(target ? target : L"")
{
    const DWORD attributes = ::GetFileAttributesW(m_target);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        m_error = ERROR_ACCESS_DENIED;
        return;
    }
    CString folder = GetFolderPart(m_target);
    if (folder.IsEmpty())
        folder = L".";
    else if (folder.GetLength() == 2 && folder[1] == L':')
        folder += L'\\'; // "C:" alone would mean the drive's current folder
    wchar_t name[MAX_PATH];
    if (!::GetTempFileNameW(folder, kNewFilePrefix, 0, name)) {
        m_error = LastErrorOr(ERROR_PATH_NOT_FOUND);
        return;
    }
    m_path = name;
}

CFileReplacement::~CFileReplacement()
{
    if (m_path.IsEmpty())
        return;
    // A copy of a read-only source takes its attribute, which would refuse the deletion.
    ::SetFileAttributesW(m_path, FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(m_path);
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
