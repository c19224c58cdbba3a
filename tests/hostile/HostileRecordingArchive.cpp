/*
 * Records, while a property exchange runs over an MFC archive, the stream offset and width of each
 * integer value, count, schema and class tag into a shared BinaryMap, plus one section entry per
 * nested exchange. Most overrides take the position before calling the base exchange, so each
 * field points at where its bytes start. GetSection creates a child recorder whose section names
 * the caller as parent. A section's end is the position when its recorder is destroyed.
 */
#include "tests/hostile/HostileRecordingArchive.h"

#include "framework/Archive.h"

#include <vector>

namespace hostile {

CRecordingArchive::CRecordingArchive(CArchive& archive, BinaryMap& map) : CXTPPropExchangeArchive(archive), m_map(map) {}

CRecordingArchive::CRecordingArchive(CArchive& archive, BinaryMap& map, int parent, const wchar_t* name)
    : CXTPPropExchangeArchive(archive), m_map(map)
{
    BinarySection section;
    section.name = Utf8(name ? name : L"");
    section.begin = Position();
    section.end = section.begin;
    section.parent = parent;
    // The index is taken before push_back, so it is the new entry's index.
    m_section = static_cast<int>(m_map.sections.size());
    m_map.sections.push_back(section);
}

CRecordingArchive::~CRecordingArchive()
{
    // The root recorder (-1) has no section entry to close.
    if (m_section >= 0)
        m_map.sections[static_cast<size_t>(m_section)].end = Position();
}

uint32_t CRecordingArchive::Position() const
{
    CArchive& archive = GetArchive();
    if (!archive.GetFile())
        return 0;
    if (archive.IsLoading())
        return static_cast<uint32_t>(archive.GetFile()->GetLength() - archive.GetLoadingBytesLeft());
    // Flushing makes the file position include bytes still buffered.
    archive.Flush();
    return static_cast<uint32_t>(archive.GetFile()->GetPosition());
}

void CRecordingArchive::AddField(uint32_t offset, uint8_t size, const std::string& name, FieldKind kind)
{
    m_map.fields.push_back({offset, size, kind, name});
}

BOOL CRecordingArchive::ExchangeValue(const wchar_t* name, VARTYPE type, void* value, const void* defaultValue)
{
    const uint32_t at = Position();
    const BOOL result = CXTPPropExchangeArchive::ExchangeValue(name, type, value, defaultValue);
    const std::string named = Utf8(name ? name : L"");
    switch (type) {
    // Types not listed here add no field.
    case VT_I2: AddField(at, 2, named); break;
    case VT_I4: case VT_BOOL: AddField(at, 4, named); break;
    case VT_UI1: AddField(at, 1, named); break;
    case VT_XTP_RECT: {
        const char* parts[] = {".left", ".top", ".right", ".bottom"};
        for (uint32_t i = 0; i < 4; ++i)
            AddField(at + 4 * i, 4, named + parts[i]);
        break;
    }
    case VT_XTP_SIZE:
        AddField(at, 4, named + ".cx");
        AddField(at + 4, 4, named + ".cy");
        break;
    case VT_XTP_STRING:
        // The framework's string form: 0xFF, 0xFFFE, then a one-byte length when it is short.
        if (static_cast<const CString*>(value)->GetLength() < 0xFF)
            AddField(at + 3, 1, named + ".length");
        break;
    default: break;
    }
    return result;
}

BOOL CRecordingArchive::ExchangeBlob(const wchar_t* name, BYTE*& data, DWORD& size)
{
    AddField(Position(), 2, Utf8(name ? name : L"") + ".size", FieldKind::Count);
    return CXTPPropExchangeArchive::ExchangeBlob(name, data, size);
}

BOOL CRecordingArchive::ExchangeRuntimeClass(const wchar_t* name, const CRuntimeClass*& runtimeClass,
                                             const CRuntimeClass* defaultClass)
{
    const uint32_t at = Position();
    const BOOL result = CXTPPropExchangeArchive::ExchangeRuntimeClass(name, runtimeClass, defaultClass);
    // The class tag (a new class, a back reference or null) and, for a new class, its schema.
    AddField(at, 2, "Class");
    // More than two bytes consumed means a schema followed the tag.
    if (Position() > at + 2)
        AddField(at + 2, 2, "Class.schema");
    return result;
}

CXTPPropExchange* CRecordingArchive::GetSection(const wchar_t* name)
{
    // The caller owns and deletes the returned section, which sets its end.
    auto* section = new CRecordingArchive(GetArchive(), m_map, m_section, name);
    section->InitSection(this);
    return section;
}

void CRecordingArchive::WriteCount(DWORD count)
{
    AddField(Position(), 2, "Count", FieldKind::Count);
    CXTPPropExchangeArchive::WriteCount(count);
}

DWORD CRecordingArchive::ReadCount()
{
    AddField(Position(), 2, "Count", FieldKind::Count);
    return CXTPPropExchangeArchive::ReadCount();
}

void CRecordingArchive::ExchangeSchema()
{
    const uint32_t at = Position();
    CXTPPropExchangeArchive::ExchangeSchema();
    // The schema field is the 4 bytes after the first 4 the base exchange writes.
    AddField(at + 4, 4, "Schema");
}

} // namespace hostile
