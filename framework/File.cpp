/*
 * Wraps a Win32 file handle and a byte vector behind one virtual interface. CFile turns the
 * framework's open flags into CreateFileW arguments through the four helpers in the unnamed
 * namespace and keeps the handle in m_file. Read, Write, Seek and length failures throw a
 * CFileException built from the last OS error, while Open reports failure only through its return
 * value and the optional record. CMemFile overrides each operation to work on m_data and
 * m_position, so code written against CFile reads and writes memory the same way, but it can never
 * open a name.
 */
#include "framework/File.h"

#include <algorithm>
#include <cstring>
#include <utility>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace {

DWORD AccessOf(UINT flags)
{
    // Bits 0 and 1 pick the access; the value 3, which no mode names, falls to read-only.
    switch (flags & 3) {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
    }
}

DWORD ShareOf(UINT flags)
{
    switch (flags & 0x70) {
    case CFile::shareExclusive: return 0;
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0; // compatibility mode behaves as exclusive
    }
}

DWORD DispositionOf(UINT flags)
{
    // modeCreate alone truncates an existing file (CREATE_ALWAYS); with modeNoTruncate the
    // contents are kept and the file is created only when missing. Without modeCreate the file
    // must already exist.
    if (flags & CFile::modeCreate)
        return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    return OPEN_EXISTING;
}

DWORD AttributesOf(UINT flags)
{
    // typeText and typeBinary add nothing here, so both open the file the same way.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (flags & CFile::osNoBuffer) attributes |= FILE_FLAG_NO_BUFFERING;
    if (flags & CFile::osWriteThrough) attributes |= FILE_FLAG_WRITE_THROUGH;
    if (flags & CFile::osRandomAccess) attributes |= FILE_FLAG_RANDOM_ACCESS;
    if (flags & CFile::osSequentialScan) attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
    return attributes;
}

} // namespace

CFile::CFile() = default;

// When Open fails, the filled record is thrown, so no object is left that failed to open.
CFile::CFile(const wchar_t* fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw error;
}

CFile::~CFile()
{
    // Destructors must not throw: a file still open here is closed without error checks.
    Abort();
}

bool CFile::Open(const wchar_t* fileName, UINT openFlags, CFileException* error)
{
    // Any handle from an earlier Open is closed first, without error checks, so reopening the same
    // object does not keep the old handle.
    Abort();
    // The name is stored even when opening fails, and later exceptions and GetFileName report it.
    m_strFileName = fileName;
    // modeNoInherit keeps child processes from inheriting the handle.
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, (openFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE handle = ::CreateFileW(fileName ? fileName : L"", AccessOf(openFlags), ShareOf(openFlags),
                                  &security, DispositionOf(openFlags), AttributesOf(openFlags), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD lastError = ::GetLastError();
        if (error) {
            error->m_lOsError = static_cast<LONG>(lastError);
            error->m_cause = CFileException::OsErrorToException(static_cast<LONG>(lastError));
            error->m_strFileName = fileName;
        }
        return false;
    }
    m_file.Reset(handle);
    return true;
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    DWORD read = 0;
    // A read that reaches the end of the file succeeds with fewer bytes, or 0 at the end, and that
    // count is returned; only a failed call throws.
    if (!::ReadFile(m_file.Get(), buffer, count, &read, nullptr))
        ThrowLastError(::GetLastError());
    return read;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    DWORD written = 0;
    if (!::WriteFile(m_file.Get(), buffer, count, &written, nullptr))
        ThrowLastError(::GetLastError());
    // A short write without an error means the volume is full.
    if (written != count)
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    // from is passed on as the move method: begin, current and end are 0, 1 and 2, the values of
    // FILE_BEGIN, FILE_CURRENT and FILE_END.
    if (!::SetFilePointerEx(m_file.Get(), distance, &position, from))
        ThrowLastError(::GetLastError());
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(m_file.Get(), &size))
        ThrowLastError(::GetLastError());
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG newLength)
{
    // The end of file is set where the pointer stands, so the pointer moves first and stays at
    // newLength afterwards.
    Seek(static_cast<LONGLONG>(newLength), begin);
    if (!::SetEndOfFile(m_file.Get()))
        ThrowLastError(::GetLastError());
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER distance{};
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(m_file.Get(), distance, &position, FILE_CURRENT))
        ThrowLastError(::GetLastError());
    return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::Flush()
{
    if (m_file && !::FlushFileBuffers(m_file.Get()))
        ThrowLastError(::GetLastError());
}

void CFile::Close()
{
    if (!m_file)
        return;
    // The handle leaves m_file before CloseHandle, so when closing fails and throws, Abort and the
    // destructor do not close it a second time.
    HANDLE handle = m_file.Release();
    if (!::CloseHandle(handle))
        ThrowLastError(::GetLastError());
}

void CFile::Abort()
{
    m_file.Reset();
}

CString CFile::GetFileName() const
{
    // ReverseFind gives -1 when there is no separator, so Mid(0) returns the whole path; for
    // "C:\a/b.txt" the last separator is '/' at 4 and the result is "b.txt".
    const int slash = std::max(m_strFileName.ReverseFind(L'\\'), m_strFileName.ReverseFind(L'/'));
    return m_strFileName.Mid(slash + 1);
}

void CFile::ThrowLastError(DWORD error) const
{
    AfxThrowFileException(CFileException::OsErrorToException(static_cast<LONG>(error)),
                          static_cast<LONG>(error), m_strFileName);
}

CMemFile::CMemFile(const BYTE* data, UINT size)
{
    Attach(data, size);
}

// This always fails, and only the cause is set in the record.
bool CMemFile::Open(const wchar_t*, UINT, CFileException* error)
{
    // A memory file has no name to open.
    if (error)
        error->m_cause = CFileException::genericException;
    return false;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // A position past the end, which Seek allows, reads nothing, as does an empty file.
    if (m_position >= m_data.size())
        return 0;
    const size_t n = std::min<size_t>(count, m_data.size() - m_position);
    std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    // Writing beyond the end grows the vector, and resize zero-fills any gap left by a seek past
    // the end.
    if (m_position + count > m_data.size())
        m_data.resize(m_position + count);
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = 0;
    if (from == current)
        base = static_cast<LONGLONG>(m_position);
    else if (from == end)
        base = static_cast<LONGLONG>(m_data.size());
    const LONGLONG target = base + offset;
    // Only negative targets are refused. A target past the end is accepted, and the next Write
    // fills the gap.
    if (target < 0)
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK);
    m_position = static_cast<size_t>(target);
    return static_cast<ULONGLONG>(target);
}

void CMemFile::SetLength(ULONGLONG newLength)
{
    m_data.resize(static_cast<size_t>(newLength));
    // Shrinking below the position pulls the position back to the new end, and growing adds zero
    // bytes.
    m_position = std::min(m_position, m_data.size());
}

void CMemFile::Close()
{
    m_data.clear();
    m_position = 0;
}

void CMemFile::Attach(const BYTE* data, UINT size)
{
    m_data.assign(data, data + size);
    m_position = 0;
}

void CMemFile::Attach(std::vector<BYTE>&& data)
{
    m_data = std::move(data);
    m_position = 0;
}
