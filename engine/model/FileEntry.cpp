/*
 * Keeps the records of a project's files: one entry loads and saves its fields in a fixed order,
 * derives its source path, and reads attributes, size and machine type from its source file. The
 * list adds lookups without regard to case by destination path, by source path and by path ending,
 * plus removal of entries by leading path. The non-const lookups reuse the const ones.
 */
#include "engine/model/FileEntry.h"

#include "engine/files/PeFile.h"
#include "engine/model/GuidText.h"
#include "engine/model/RecordArchive.h"
#include "engine/model/RecordLookup.h"

#include <utility>

using namespace recordarchive;

// ReadFileAttributes ORs these file-system bits straight into m_attributes, which is correct only
// while the values coincide.
static_assert(FILE_ATTRIBUTE_READONLY == CFileEntry::attrReadOnly && FILE_ATTRIBUTE_HIDDEN == CFileEntry::attrHidden &&
                  FILE_ATTRIBUTE_SYSTEM == CFileEntry::attrSystem,
              "the file system's attribute bits double as the MSI file attributes");
using recordlookup::EqualsNoCase;
using recordlookup::FindFirst;

namespace {

CString JoinPath(const CString& folder, const CString& path)
{
    CString joined;
    joined.Format(L"%s\\%s", folder.GetString(), path.GetString());
    return joined;
}

} // namespace

CFileEntry::CFileEntry() : m_id(NewGuidStringBare())
{
}

void CFileEntry::Serialize(CArchive& ar)
{
    // Loading and saving walk this one sequence, so the order of these calls is the stored layout.
    ExchangeId(ar, m_id);
    Exchange(ar, m_reservedText1);
    Exchange(ar, m_path);
    Exchange(ar, m_kind);
    Exchange(ar, m_fileSize);
    Exchange(ar, m_reservedText2);
    Exchange(ar, m_attributes);
    Exchange(ar, m_componentAttributes);
    Exchange(ar, m_reservedInt);
    Exchange(ar, m_workingDirectory);
    Exchange(ar, m_arguments);
    Exchange(ar, m_iconFile);
    Exchange(ar, m_description);
    Exchange(ar, m_sourcePath);
    Exchange(ar, m_condition);
    ExchangeSpareTexts(ar, 7);
    // the icon index came later than the spare texts and took the first spare int's place
    Exchange(ar, m_iconIndex);
    ExchangeSpareInts(ar, 7);
}

CString CFileEntry::GetSourcePath(const CString& baseFolder) const
{
    // An empty source path means the file lies under the base folder at its destination path: base
    // "C:\Out" and path "bin\a.exe" give "C:\Out\bin\a.exe".
    return m_sourcePath.IsEmpty() ? JoinPath(baseFolder, m_path) : m_sourcePath;
}

DWORD CFileEntry::ReadFileAttributes()
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // On failure the Windows error is returned and the entry is left unchanged.
    if (!GetFileAttributesExW(m_sourcePath.GetString(), GetFileExInfoStandard, &data))
        return GetLastError();
    const DWORD taken = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    // The three bits are only added: attributes already set on the entry stay set.
    m_attributes |= static_cast<int>(data.dwFileAttributes & taken);
    m_fileSize = static_cast<int>(data.nFileSizeLow);
    // Only an x64 image changes the component attributes; any other file leaves them as they were.
    if (IsPe64File(m_sourcePath.GetString()))
        m_componentAttributes = component64Bit;
    return 0;
}

void CFileEntries::Serialize(CArchive& ar)
{
    // Not part of the stored form: a loaded list, like a loaded record, carries no editor state.
    if (ar.IsLoading())
        m_lastShownFolder.Empty();
    ExchangeList(ar, *this);
}

const CFileEntry* CFileEntries::FindByPath(const CString& path) const
{
    // The first entry whose destination path equals the text, without regard to case; null when
    // none does.
    return FindFirst(*this, [&](const CFileEntry& entry) { return EqualsNoCase(entry.m_path, path); });
}

CFileEntry* CFileEntries::FindByPath(const CString& path)
{
    return const_cast<CFileEntry*>(std::as_const(*this).FindByPath(path));
}

const CFileEntry* CFileEntries::FindBySourcePath(const CString& sourcePath) const
{
    return FindFirst(*this, [&](const CFileEntry& entry) { return EqualsNoCase(entry.m_sourcePath, sourcePath); });
}

CFileEntry* CFileEntries::FindBySourcePath(const CString& sourcePath)
{
    return const_cast<CFileEntry*>(std::as_const(*this).FindBySourcePath(sourcePath));
}

CString CFileEntries::GetPathBySourcePath(const CString& sourcePath) const
{
    const CFileEntry* entry = FindBySourcePath(sourcePath);
    // An empty text both when no entry matches and when the matching entry's path is empty.
    return entry ? entry->m_path : CString();
}

CString CFileEntries::GetSourcePathOf(const CString& path, const CString& outputFolder) const
{
    const CFileEntry* entry = FindByPath(path);
    return entry ? entry->GetSourcePath(outputFolder) : CString();
}

const CFileEntry* CFileEntries::FindPathSuffix(const CString& text) const
{
    // The first occurrence of the text, both in lower case, must be the one that ends the path
    // (so "a.exe.d\a.exe" is not found by "a.exe", and an empty text finds only an empty path).
    CString lowerText(text);
    lowerText.MakeLower();
    return FindFirst(*this, [&](const CFileEntry& entry) {
        CString lowerPath(entry.m_path);
        lowerPath.MakeLower();
        // Find gives the first occurrence, so a path holding the text earlier as well is rejected
        // even when it also ends with it.
        const int at = lowerPath.Find(lowerText);
        return at >= 0 && at + lowerText.GetLength() == lowerPath.GetLength();
    });
}

CFileEntry* CFileEntries::FindPathSuffix(const CString& text)
{
    return const_cast<CFileEntry*>(std::as_const(*this).FindPathSuffix(text));
}

void CFileEntries::RemoveUnderPath(const CString& path)
{
    // An entry is matched when its destination path begins with the given text, without regard to
    // case.
    recordlookup::RemoveMatching(*this, [&](const CFileEntry& entry) {
        return recordlookup::BeginsWithNoCase(entry.m_path, path);
    });
}
