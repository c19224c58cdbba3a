/*
 * Keeps opened package paths as full paths in a vector, with an unordered_set of vector positions
 * as a case-insensitive index over it. The sentinel position kProbe lets a lookup hash and compare
 * a path held in a separate string without inserting it. Because the set stores positions, every
 * change that shifts them must be followed by Reindex.
 */
#include "app/OpenedPackages.h"

#include "engine/files/FileReplacement.h"
#include "engine/files/PathHelpers.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr wchar_t kByteOrderMark = 0xFEFF;

} // namespace

CString COpenedPackages::ListPathFor(const CString& dataFile)
{
    const int slash = dataFile.ReverseFind(L'\\');
    const int dot = dataFile.ReverseFind(L'.');
    // A dot counts only after the last backslash, so "C:\a.b\data" keeps its name whole and gets
    // "C:\a.b\data.opened".
    const CString stem = dot > slash ? dataFile.Left(dot) : dataFile;
    return stem + L".opened";
}

size_t COpenedPackages::PathHash::operator()(size_t index) const
{
    const CString& path = index == kProbe ? *probe : (*paths)[index];
    // FNV-1a in 64 bits on both builds, folded to the width of size_t.
    unsigned long long hash = 14695981039346656037ull;
    for (int i = 0; i < path.GetLength(); ++i) {
        wchar_t ch = path[i];
        // Upper-casing makes "a.tkpj" and "A.TKPJ" hash alike. ASCII letters are shifted directly;
        // other characters go through CharUpperW, which takes a pointer argument with a zero high
        // word as a single character.
        if (ch >= L'a' && ch <= L'z')
            ch = static_cast<wchar_t>(ch - L'a' + L'A');
        else if (ch >= 0x80)
            ch = static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(::CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(ch)))));
        hash = (hash ^ ch) * 1099511628211ull;
    }
    // Folding the high half into the low half keeps its bits when size_t is 32 bits wide.
    return static_cast<size_t>(hash ^ (hash >> 32));
}

bool COpenedPackages::PathEqual::operator()(size_t a, size_t b) const
{
    return SamePathNoCase(a == kProbe ? *probe : (*paths)[a], b == kProbe ? *probe : (*paths)[b]);
}

void COpenedPackages::AddFull(CString fullPath)
{
    m_paths.push_back(std::move(fullPath));
    // The path is pushed first so the set can hash it at its position. If an equal path is indexed
    // already, the insert fails and the push is undone.
    if (!m_index.insert(m_paths.size() - 1).second)
        m_paths.pop_back();
}

void COpenedPackages::Reindex()
{
    m_index.clear();
    m_index.reserve(m_paths.size());
    for (size_t i = 0; i < m_paths.size(); ++i)
        m_index.insert(i);
}

void COpenedPackages::Load(const CString& listFile)
{
    m_index.clear();
    m_paths.clear();
    HANDLE file = ::CreateFileW(listFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size{};
    std::wstring text;
    // A size that is odd or under two bytes cannot hold a byte-order mark plus whole UTF-16
    // characters, so the file reads as empty.
    if (::GetFileSizeEx(file, &size) && size.QuadPart >= 2 && size.QuadPart <= kMaxListFileBytes &&
        size.QuadPart % 2 == 0) {
        text.resize(static_cast<size_t>(size.QuadPart / 2));
        DWORD read = 0;
        if (!::ReadFile(file, text.data(), static_cast<DWORD>(size.QuadPart), &read, nullptr) ||
            read != size.QuadPart)
            text.clear();
    }
    ::CloseHandle(file);
    if (text.empty() || text[0] != kByteOrderMark)
        return;
    // One more than the newline count bounds the line count, so neither container grows while
    // reading.
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), L'\n')) + 1;
    m_paths.reserve(lines);
    m_index.reserve(lines);
    // Reading starts at position 1, after the mark. The appended null lets the last line be
    // terminated when the file does not end in a newline.
    text.push_back(L'\0');
    size_t start = 1;
    wchar_t full[MAX_PATH * 4];
    while (start + 1 < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        // Example: mark, "a", null (size 3) finds no newline, so end becomes 2 and the line is
        // "a". The empty stretch inside a "\r\n" pair is skipped by the end > start test.
        if (end == std::wstring::npos || end + 1 >= text.size())
            end = text.size() - 1;
        if (end > start) {
            // made a string of its own in place: each line costs the one copy that is kept
            text[end] = L'\0';
            const DWORD length = ::GetFullPathNameW(text.data() + start, static_cast<DWORD>(std::size(full)), full, nullptr);
            // A name that GetFullPathNameW cannot expand, or whose full form would not fit the
            // buffer, is kept as written.
            if (length > 0 && length < std::size(full))
                AddFull(CString(full, static_cast<int>(length)));
            else
                AddFull(CString(text.data() + start, static_cast<int>(end - start)));
        }
        start = end + 1;
    }
}

bool COpenedPackages::Save(const CString& listFile, const CProjects& projects)
{
    // The listed paths go into an index of their own: each opened path is then looked up once.
    std::vector<CString> listedPaths;
    CString probe;
    for (const CString& path : projects.m_packagePaths)
        listedPaths.push_back(GetFullPath(path));
    std::unordered_set<size_t, PathHash, PathEqual> listed(listedPaths.size(), PathHash{&listedPaths, &probe},
                                                           PathEqual{&listedPaths, &probe});
    for (size_t i = 0; i < listedPaths.size(); ++i)
        listed.insert(i);
    std::vector<CString> kept;
    for (const CString& path : m_paths) {
        probe = path;
        // Each opened path becomes the probe of the listed set, so paths no longer in the package
        // list drop out.
        if (listed.count(kProbe))
            kept.push_back(path);
    }
    m_paths = std::move(kept);
    Reindex();
    if (m_paths.empty())
        return ::DeleteFileW(listFile) || ::GetLastError() == ERROR_FILE_NOT_FOUND ||
               ::GetLastError() == ERROR_PATH_NOT_FOUND;
    std::wstring text(1, kByteOrderMark);
    for (const CString& path : m_paths)
        text.append(path.GetString()).append(L"\r\n");
    // Written beside the list and renamed over it whole: a list cut short by a failed write would
    // drop the mark of an opened package, and deleting that package would then take its folder.
    CFileReplacement replacement(listFile);
    if (replacement.Error() != 0)
        return false;
    HANDLE file = ::CreateFileW(replacement.Path(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    const bool ok = ::WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes &&
                    ::FlushFileBuffers(file);
    // Success needs the write, the flush, the close and the commit all to succeed.
    return ::CloseHandle(file) && ok && replacement.Commit() == 0;
}

void COpenedPackages::Add(const CString& packagePath)
{
    if (!packagePath.IsEmpty())
        AddFull(GetFullPath(packagePath));
}

void COpenedPackages::Remove(const CString& packagePath)
{
    const CString full = GetFullPath(packagePath);
    m_paths.erase(std::remove_if(m_paths.begin(), m_paths.end(), [&](const CString& path) { return SamePathNoCase(path, full); }),
                  m_paths.end());
    // Erasing shifts later positions, so the whole index is rebuilt.
    Reindex();
}

bool COpenedPackages::Contains(const CString& packagePath) const
{
    // Only the probe string changes, which is why m_probe is mutable; the set itself is left as it
    // is.
    m_probe = GetFullPath(packagePath);
    return m_index.count(kProbe) != 0;
}
