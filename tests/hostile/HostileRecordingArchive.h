#pragma once
// CRecordingArchive: the archive exchange, saving, that also writes down where each value and
// section landed in the stream: the map the mutation engine needs to put numbers in place of
// integer fields and to duplicate, drop, swap and nest sections of a binary seed.
//
// Use it in place of CXTPPropExchangeArchive when a loader's seed is saved:
//     CMemFile file;
//     CArchive archive(&file, CArchive::store);
//     hostile::BinaryMap map;
//     {
//         hostile::CRecordingArchive px(archive, map);
//         ... save through &px ...
//     }
//     archive.Close();   // file.Data() is the seed, map its map
// Objects that serialise themselves into the archive (pictures) are written as they are, with no
// fields of their own in the map; they stay inside the section that wrote them. Over a loading
// archive it maps what a load reads, which shows where a load parts from what was saved.

#include "tests/hostile/HostileHarness.h"

#include "toolkit/foundation/XTPPropExchangeArchive.h"

namespace hostile {

class CRecordingArchive : public CXTPPropExchangeArchive {
public:
    CRecordingArchive(CArchive& archive, BinaryMap& map);
    ~CRecordingArchive() override;

    BOOL ExchangeValue(const wchar_t* name, VARTYPE type, void* value, const void* defaultValue) override;
    BOOL ExchangeBlob(const wchar_t* name, BYTE*& data, DWORD& size) override;
    BOOL ExchangeRuntimeClass(const wchar_t* name, const CRuntimeClass*& runtimeClass,
                              const CRuntimeClass* defaultClass) override;
    CXTPPropExchange* GetSection(const wchar_t* name) override;
    void WriteCount(DWORD count) override;
    DWORD ReadCount() override;
    void ExchangeSchema() override;

private:
    CRecordingArchive(CArchive& archive, BinaryMap& map, int parent, const wchar_t* name);
    // Where the next byte goes (the archive's buffer is flushed to find out).
    uint32_t Position() const;
    void AddField(uint32_t offset, uint8_t size, const std::string& name, FieldKind kind = FieldKind::Integer);

    BinaryMap& m_map;
    int m_section = -1; // this section's index in the map, -1 for the root
};

} // namespace hostile
