#pragma once
// Item helpers shared by the records' Serialize members. Each record walks its fields once with
// Exchange(), which stores or loads by the archive's direction, so the two directions of a record
// cannot drift apart.
//
// Fixed-size integers go through the archive's item operators (flushed whole before a buffer
// boundary); raw blocks go through Write/Read (filled to the brim). The enciphered file layer
// turns each flushed buffer into one cipher unit, so this distinction is part of the stored form.

#include "framework/Archive.h"

#include <algorithm>
#include <type_traits>

namespace recordarchive {

inline void Exchange(CArchive& ar, int& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

inline void Exchange(CArchive& ar, CString& text)
{
    if (ar.IsStoring())
        ar << text;
    else
        ar >> text;
}

// True when the id is a plain name: not empty, no device name (NUL, CON, COM1, ...), no path
// separator or other character a file name cannot hold, no control character, and no trailing dot
// or space (so neither "." nor "..").
bool IsPlainId(const CString& id);

// An entry or project id. Ids become parts of paths (the project's folder under the Windows
// folder's Temp, a shortcut's icon file in the package's resources folder): loading one that is
// no plain name refuses the stream with the archive's exception, and so does storing one (an
// empty id, when no GUID could be made), before anything of it is written.
void ExchangeId(CArchive& ar, CString& id);

// A block copied verbatim from or into memory.
void ExchangeRaw(CArchive& ar, void* data, UINT size);

// Placeholders kept in the stored form for later use: written as empty texts or zeros, read and
// dropped.
void ExchangeSpareTexts(CArchive& ar, int count);
void ExchangeSpareInts(CArchive& ar, int count);

// Every record ends with seven spare texts and at least seven spare ints: 35 stored bytes at the
// least.
constexpr ULONGLONG kMinStoredRecordBytes = 35;

// A list: its int32 count, then each record in order. Loading empties the list first and appends
// every record read; a count of 0 or less is an empty list.
//
// The list is sized once for its count: grown one record at a time, a list of 20,000 entries is
// moved to a fresh block some fifteen times, and under Wine each block of that size is new memory
// that faults in page by page. A damaged count must not cost memory of its own, so the room made is
// no more than the bytes still to come could hold; the records are then read one by one, and the
// archive's end-of-file exception stops the loop.
template <class List>
void ExchangeList(CArchive& ar, List& list)
{
    if (ar.IsStoring()) {
        ar << list.GetSize();
        for (auto& record : list)
            record.Serialize(ar);
        return;
    }
    int count = 0;
    ar >> count;
    list.RemoveAll();
    if (count > 0) {
        const ULONGLONG fit = ar.GetLoadingBytesLeft() / kMinStoredRecordBytes;
        list.Reserve(static_cast<int>(std::min<ULONGLONG>(static_cast<ULONGLONG>(count), fit)));
    }
    // One temporary serves every record and is moved into the list: loading sets each stored
    // field and clears the ones that are not stored, so nothing carries over from the record
    // before, and a default record (with its fresh GUID) is made once per list, not per record.
    typename std::remove_reference_t<decltype(list[0])> record;
    for (int i = 0; i < count; ++i) {
        record.Serialize(ar);
        list.Add(std::move(record));
    }
}

} // namespace recordarchive
