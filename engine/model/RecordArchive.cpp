#include "engine/model/RecordArchive.h"

#include "engine/files/PathHelpers.h"

namespace recordarchive {

void ExchangeRaw(CArchive& ar, void* data, UINT size)
{
    if (ar.IsStoring()) {
        ar.Write(data, size);
        return;
    }
    if (ar.Read(data, size) != size) {
        const CFile* file = ar.GetFile();
        AfxThrowArchiveException(CArchiveException::endOfFile, file ? file->GetFilePath().GetString() : nullptr);
    }
}

bool IsPlainId(const CString& id)
{
    for (int i = 0; i < id.GetLength(); ++i) {
        const wchar_t ch = id[i];
        if (ch < 0x20 || ch == 0x7F)
            return false;
        switch (ch) {
        case L'\\': case L'/': case L':': case L'*': case L'?': case L'"': case L'<': case L'>': case L'|':
            return false;
        default:
            break;
        }
    }
    // An empty id names no folder of its own (the project's folder under Temp would be Temp
    // itself, and its kept uninstall command would land on the key that holds all of them), and a
    // device name is no folder at all. The file system drops a trailing dot or space, so "x."
    // would name "x" and ". " the folder itself.
    if (id.IsEmpty() || IsDeviceName(id))
        return false;
    return id[id.GetLength() - 1] != L'.' && id[id.GetLength() - 1] != L' ';
}

void ExchangeId(CArchive& ar, CString& id)
{
    // Checked in both directions: a stored id that the load refuses would make the whole package
    // unreadable at the next start, so the save is refused instead and the file keeps what it had.
    if (ar.IsStoring() && !IsPlainId(id)) {
        const CFile* file = ar.GetFile();
        AfxThrowArchiveException(CArchiveException::badIndex, file ? file->GetFilePath().GetString() : nullptr);
    }
    Exchange(ar, id);
    if (ar.IsLoading() && !IsPlainId(id)) {
        const CFile* file = ar.GetFile();
        AfxThrowArchiveException(CArchiveException::badIndex, file ? file->GetFilePath().GetString() : nullptr);
    }
}

void ExchangeSpareTexts(CArchive& ar, int count)
{
    for (int i = 0; i < count; ++i) {
        CString spare;
        Exchange(ar, spare);
    }
}

void ExchangeSpareInts(CArchive& ar, int count)
{
    for (int i = 0; i < count; ++i) {
        int spare = 0;
        Exchange(ar, spare);
    }
}

} // namespace recordarchive
