#include "engine/files/PathHelpers.h"

#include "framework/Handle.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <vector>

namespace {

// Most replacements one ReplaceNoCase call makes: a search text and replacement that keep making
// new hits out of each other (no caller has such a pair) stop there instead of growing the text
// without end.
constexpr int kMaxReplacements = 1 << 20;

} // namespace

bool IsDeviceName(const CString& name)
{
    // the part before the first dot, trailing spaces dropped, decides
    CString stem = name.SpanExcluding(L".");
    stem.TrimRight(L' ');
    stem.MakeUpper();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (stem == device)
            return true;
    return stem.GetLength() == 4 && (stem.Left(3) == L"COM" || stem.Left(3) == L"LPT") && stem[3] >= L'1' &&
           stem[3] <= L'9';
}

void TrimTrailingBackslashes(CString& text)
{
    text.TrimRight(L'\\');
}

void TrimLeadingBackslashes(CString& text)
{
    text.TrimLeft(L'\\');
}

CString GetFolderPart(const CString& path)
{
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? CString() : path.Left(slash);
}

CString GetFolderPartWithSlash(const CString& path)
{
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

CString GetNamePart(const CString& path)
{
    return path.Mid(path.ReverseFind(L'\\') + 1);
}

CString GetFullPath(const CString& path)
{
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = ::GetFullPathNameW(path, static_cast<DWORD>(std::size(buffer)), buffer, nullptr);
    if (length == 0 || length >= std::size(buffer))
        return path;
    return CString(buffer, static_cast<int>(length));
}

bool IsSameExistingFile(const CString& a, const CString& b)
{
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const CString* paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        // No access asked: a file opened elsewhere without sharing can still be told apart.
        UniqueKernelHandle file(::CreateFileW(*paths[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file || !::GetFileInformationByHandle(file.Get(), &info[i]))
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

int ComparePathsNoCase(const CString& a, const CString& b)
{
    switch (CompareStringOrdinal(a.GetString(), a.GetLength(), b.GetString(), b.GetLength(), TRUE)) {
    case CSTR_LESS_THAN:
        return -1;
    case CSTR_GREATER_THAN:
        return 1;
    case CSTR_EQUAL:
        return 0;
    default: // only for arguments it refuses; a CString never gives one
        return a.Compare(b);
    }
}

int ReplaceNoCase(CString& text, const wchar_t* search, const wchar_t* replacement)
{
    if (!search || *search == L'\0')
        return 0;
    CString needle(search);
    needle.MakeLower();
    const CString insert(replacement);
    CString insertLowered = insert;
    insertLowered.MakeLower();
    // A replacement holding the search text would be found again for ever; such a replacement
    // is made once per occurrence of the original text instead.
    const bool rescan = insertLowered.Find(needle) < 0;
    const int length = needle.GetLength();
    CString lowered = text;
    lowered.MakeLower();
    // Lowering keeps the length of every UTF-16 unit, so positions in the lowered copy are
    // positions in the text. After a replacement the text is searched again, so that a hit the
    // replacement makes together with the text around it is replaced too; no hit can start more
    // than length - 1 units before the replacement, the text before that held none.
    int count = 0;
    int from = 0;
    for (int hit = lowered.Find(needle, 0); hit >= 0 && count < kMaxReplacements; hit = lowered.Find(needle, from)) {
        text = text.Left(hit) + insert + text.Mid(hit + length);
        lowered = lowered.Left(hit) + insertLowered + lowered.Mid(hit + length);
        from = rescan ? (hit > length - 1 ? hit - (length - 1) : 0) : hit + insert.GetLength();
        ++count;
    }
    return count;
}

CString MakeTempFileName(DWORD* error)
{
    DWORD failure = 0;
    wchar_t folder[MAX_PATH];
    wchar_t name[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length > MAX_PATH)
        failure = length == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW;
    else if (GetTempFileNameW(folder, L"0", 0, name) == 0)
        failure = GetLastError();
    if (error)
        *error = failure;
    return failure ? CString() : CString(name);
}

CString GetModuleFolderWithSlash(HMODULE module)
{
    // A module's path may be as long as the system's longest (32767 units): the buffer grows until
    // the path fits, since a cut path would name another folder, or none.
    constexpr DWORD kLongestPath = 32768;
    std::vector<wchar_t> path(MAX_PATH + 1);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return CString();
        if (length < path.size() - 1)
            return GetFolderPartWithSlash(CString(path.data(), static_cast<int>(length)));
        if (path.size() >= kLongestPath)
            return CString();
        path.resize(std::min<size_t>(path.size() * 2, kLongestPath));
    }
}
