/*
 * Implements the shared parts of a property exchange that either loads or saves named values,
 * depending on m_bLoading. Values become text and back in ExchangeText, byte blocks become letter
 * pairs in ExchangeBlob, and classes become names and back in ExchangeRuntimeClass and
 * ExchangeObject. Serialized objects travel as blobs through an in-memory archive. Every named
 * value goes through ExchangeValue and every subsection through GetSection, and defaults are
 * compared and copied by IsSameValue and CopyDefault. Child sections take schema, context and
 * default flags from their parent through InitSection. Numbered sections are walked by
 * CXTPPropExchangeEnumerator, and the free functions at the end only check the exchange pointer
 * and forward a typed default.
 */
#include "toolkit/foundation/XTPPropExchange.h"

#include "framework/File.h"
#include "toolkit/foundation/XTPNarrowText.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

IMPLEMENT_DYNAMIC(CXTPPropExchange, CCmdTarget)

namespace {

// The constructor starts every exchange at this schema, and ExchangeSchemaCurrent uses it as the
// default.
constexpr int kCurrentSchema = 38;   // what this build writes
constexpr int kDefaultSchema = 32;   // what a stream without "Schema" is taken to be
// Buffer size of each archive OpenArchive makes, for loading and saving alike.
constexpr int kArchiveBufferSize = 4096;

// The part of a date value that is compared and copied: the double and its status, not the
// padding behind them.
constexpr UINT kDateSize = offsetof(XTP_DATETIME, status) + sizeof(LONG);

// Characters that stand in for an escaped backslash while the other escapes are undone.
constexpr wchar_t kBackslashMark[] = L"\x0001\x0001";

// printf-style formatting into a CString through FormatV; the caller's arguments must match the
// format.
CString FormatText(const wchar_t* format, ...)
{
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    return text;
}

// "%g" keeps six digits; the shortest form that reads back exactly is used when those are not
// enough, so a saved number always loads back unchanged. Numbers that "%g" holds exactly keep
// its text.
CString FormatFloatingText(double value, int exactDigits, bool isFloat)
{
    CString text = FormatText(L"%g", value);
    const double back = std::wcstod(text, nullptr);
    // A float is compared as a float. For example, 0.1f widened to double is 0.10000000149..., and
    // "%g" gives "0.1", which reads back as that same float, so the short text stays. For a
    // double, 1.0/3 gives "0.333333", which reads back different, so "%.17g" is used.
    const bool exact = isFloat ? static_cast<float>(back) == static_cast<float>(value) : back == value;
    if (!exact)
        text = FormatText(L"%.*g", exactDigits, value);
    return text;
}

// Date text: "%Y-%d-%m" (day before month), "%H:%M:%S", or both joined by "T".
CString FormatDateText(const XTP_DATETIME& date)
{
    // A null date becomes empty text, while any other non-valid status, or a failed conversion,
    // gives the fixed invalid marker.
    if (date.status == XTP_DATETIME::null)
        return CString();
    SYSTEMTIME st = {};
    if (date.status != XTP_DATETIME::valid || !VariantTimeToSystemTime(date.dt, &st))
        return CString(L"Invalid DateTime");
    // Truncation toward zero gives the day part. A day part of 0 means a time only (0.5 gives
    // "12:00:00"), and a value with no fraction gives the date only.
    const double wholeDays = static_cast<double>(static_cast<LONGLONG>(date.dt));
    if (wholeDays == 0)
        return FormatText(L"%02u:%02u:%02u", st.wHour, st.wMinute, st.wSecond);
    if (date.dt == wholeDays)
        return FormatText(L"%04u-%02u-%02u", st.wYear, st.wDay, st.wMonth);
    return FormatText(L"%04u-%02u-%02uT%02u:%02u:%02u", st.wYear, st.wDay, st.wMonth, st.wHour,
                      st.wMinute, st.wSecond);
}

BOOL ParseDateText(const wchar_t* text, DATE& result)
{
    unsigned short year = 0, day = 0, month = 0, hour = 0, minute = 0, second = 0;
    // The field count picks the form: 3 is a date, 5 is a date with hour and minute, 6 is a full
    // date and time. Any other count, such as 1 for "12:30" (the first number before a colon),
    // falls through to the time-only parse.
    const int fields = swscanf(text, L"%hu-%hu-%huT%hu:%hu:%hu", &year, &day, &month, &hour, &minute, &second);
    if (fields == 3 || fields == 5 || fields == 6) {
        if (fields == 3)
            hour = minute = second = 0;
        if (fields == 5)
            second = 0;
        SYSTEMTIME st = {};
        st.wYear = year;
        st.wMonth = month;
        st.wDay = day;
        st.wHour = hour;
        st.wMinute = minute;
        st.wSecond = second;
        DATE date = 0;
        SYSTEMTIME back = {};
        // the round trip rejects impossible dates that the conversion would roll over
        if (!SystemTimeToVariantTime(&st, &date) || !VariantTimeToSystemTime(date, &back))
            return FALSE;
        if (back.wYear != year || back.wMonth != month || back.wDay != day || back.wHour != hour ||
            back.wMinute != minute || back.wSecond != second)
            return FALSE;
        result = date;
        return TRUE;
    }
    hour = minute = second = 0;
    const int timeFields = swscanf(text, L"%hu:%hu:%hu", &hour, &minute, &second);
    if (timeFields != 2 && timeFields != 3)
        return FALSE;
    // The time becomes a fraction of a day: "12:30" gives (12*3600 + 30*60) / 86400 = 0.520833.
    result = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    return TRUE;
}

// Variants of different types never match, and two empty or two null ones always do. Everything
// else goes through VarCmp in the user's locale.
BOOL IsSameVariant(const VARIANT* a, const VARIANT* b)
{
    if (a->vt != b->vt)
        return FALSE;
    if (a->vt == VT_EMPTY || a->vt == VT_NULL)
        return TRUE;
    return VarCmp(const_cast<VARIANT*>(a), const_cast<VARIANT*>(b), LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

} // namespace

// Byte count that CopyDefault and IsSameValue copy or compare. It is 0 for types without a fixed
// size, such as VT_XTP_STRING. VT_BOOL is a 4-byte BOOL here, not a VARIANT_BOOL.
UINT GetValueSize(VARTYPE type)
{
    switch (type) {
    case VT_I2: return sizeof(SHORT);
    case VT_I4: return sizeof(LONG);
    case VT_R4: return sizeof(float);
    case VT_R8: return sizeof(double);
    case VT_CY: return sizeof(CY);
    case VT_DATE: return kDateSize;
    case VT_BSTR: return sizeof(BSTR);
    case VT_BOOL: return sizeof(BOOL);
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_UI1: return sizeof(BYTE);
    case VT_XTP_RECT: return sizeof(RECT);
    case VT_XTP_SIZE: return sizeof(SIZE);
    default: return 0;
    }
}

// Loaded data without a "Schema" value only gets kDefaultSchema through ExchangeSchema.
CXTPPropExchange::CXTPPropExchange() : m_nSchema(kCurrentSchema) {}

// Backslashes are doubled first, so the backslashes added for the other escapes are not doubled
// again: "a<tab>b" becomes "a\tb".
void CXTPPropExchange::EscapeText(CString& text)
{
    text.Replace(L"\\", L"\\\\");
    text.Replace(L"\n", L"\\n");
    text.Replace(L"\r", L"\\r");
    text.Replace(L"\t", L"\\t");
}

void CXTPPropExchange::UnescapeText(CString& text)
{
    // An escaped backslash is parked first, so "\\n" stays a backslash and an n.
    text.Replace(L"\\\\", kBackslashMark);
    text.Replace(L"\\n", L"\n");
    text.Replace(L"\\r", L"\r");
    text.Replace(L"\\t", L"\t");
    text.Replace(kBackslashMark, L"\\");
}

CXTPPropExchange::~CXTPPropExchange() = default;

// The section is marked as a child even without a parent; it then keeps its own schema and flags.
void CXTPPropExchange::InitSection(const CXTPPropExchange* parent)
{
    m_bChildSection = TRUE;
    if (!parent)
        return;
    m_nSchema = parent->m_nSchema;
    m_pContext = parent->m_pContext;
    m_bEmptySection = parent->m_bEmptySection;
    m_bUseDefaultOnLoad = parent->m_bUseDefaultOnLoad;
    m_bUseDefaultOnSave = parent->m_bUseDefaultOnSave;
}

const void* CXTPPropExchange::EffectiveDefault(const void* defaultValue) const
{
    // Only the flag for the current direction counts; a null result means the value is exchanged
    // with no default.
    const BOOL useDefault = m_bLoading ? m_bUseDefaultOnLoad : m_bUseDefaultOnSave;
    return useDefault ? defaultValue : nullptr;
}

// For VT_BSTR and VT_XTP_STRING, defaultValue is a plain wide string, not a BSTR or a CString. The
// VT_BSTR copy is newly allocated and belongs to the caller.
BOOL CXTPPropExchange::CopyDefault(VARTYPE type, void* value, const void* defaultValue) const
{
    if (!defaultValue || !value)
        return FALSE;
    switch (type) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BOOL: case VT_UI1: case VT_XTP_RECT: case VT_XTP_SIZE:
        std::memcpy(value, defaultValue, GetValueSize(type));
        return TRUE;
    case VT_BSTR:
        *static_cast<BSTR*>(value) = SysAllocString(static_cast<const wchar_t*>(defaultValue));
        return TRUE;
    case VT_VARIANT:
        return SUCCEEDED(VariantCopy(static_cast<VARIANT*>(value), const_cast<VARIANT*>(static_cast<const VARIANT*>(defaultValue))));
    case VT_XTP_STRING:
        *static_cast<CString*>(value) = static_cast<const wchar_t*>(defaultValue);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CXTPPropExchange::IsSameValue(VARTYPE type, const void* value, const void* defaultValue) const
{
    // The same pointer, including two nulls, always matches; exactly one null never does.
    if (value == defaultValue)
        return TRUE;
    if (!value || !defaultValue)
        return FALSE;
    switch (type) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY:
    case VT_BOOL: case VT_UI1: case VT_XTP_RECT: case VT_XTP_SIZE:
        return std::memcmp(value, defaultValue, GetValueSize(type)) == 0;
    case VT_DATE: {
        const auto* a = static_cast<const XTP_DATETIME*>(value);
        const auto* b = static_cast<const XTP_DATETIME*>(defaultValue);
        // Dates compare by status first. Two null dates match whatever their doubles are, and
        // invalid dates never match unless the pointers are the same.
        if (a->status != b->status)
            return FALSE;
        if (a->status == XTP_DATETIME::null)
            return TRUE;
        return a->status == XTP_DATETIME::valid && a->dt == b->dt;
    }
    case VT_BSTR: {
        const BSTR text = *static_cast<const BSTR*>(value);
        // A null BSTR compares as the empty string.
        return std::wcscmp(text ? text : L"", static_cast<const wchar_t*>(defaultValue)) == 0;
    }
    case VT_VARIANT:
        return IsSameVariant(static_cast<const VARIANT*>(value), static_cast<const VARIANT*>(defaultValue));
    case VT_XTP_STRING:
        return *static_cast<const CString*>(value) == static_cast<const wchar_t*>(defaultValue);
    default:
        return FALSE;
    }
}

// On saving, value is read and text is written; on loading, text is read and value is written.
// Unsupported types, or a null value, give FALSE.
BOOL CXTPPropExchange::ExchangeText(CString& text, VARTYPE type, void* value, const void* defaultValue) const
{
    if (!value)
        return FALSE;
    if (!m_bLoading) {
        switch (type) {
        case VT_I2: text = FormatText(L"%i", static_cast<int>(*static_cast<const WORD*>(value))); return TRUE;
        // BOOL and LONG are both 4-byte ints, so both are written as a decimal number.
        case VT_I4: case VT_BOOL: text = FormatText(L"%i", *static_cast<const int*>(value)); return TRUE;
        case VT_UI1: text = FormatText(L"%i", static_cast<int>(*static_cast<const BYTE*>(value))); return TRUE;
        case VT_R4: text = FormatFloatingText(*static_cast<const float*>(value), 9, true); return TRUE;
        case VT_R8: text = FormatFloatingText(*static_cast<const double*>(value), 17, false); return TRUE;
        case VT_DATE: text = FormatDateText(*static_cast<const XTP_DATETIME*>(value)); return TRUE;
        case VT_VARIANT: {
            const VARIANT* variant = static_cast<const VARIANT*>(value);
            // Dates inside a variant are written in the date form, so loading (which tries a date
            // parse first) turns them back into VT_DATE.
            if (variant->vt == VT_DATE) {
                XTP_DATETIME date;
                date.dt = variant->date;
                text = FormatDateText(date);
                return TRUE;
            }
            VARIANT converted;
            VariantInit(&converted);
            // Locale 0 and no flags; a variant that cannot become text fails the exchange.
            if (FAILED(VariantChangeTypeEx(&converted, const_cast<VARIANT*>(variant), 0, 0, VT_BSTR)))
                return FALSE;
            text = converted.bstrVal;
            VariantClear(&converted);
            return TRUE;
        }
        case VT_XTP_STRING:
            text = *static_cast<const CString*>(value);
            // Newline, return and tab become two-character sequences, which UnescapeText turns
            // back on loading.
            EscapeText(text);
            return TRUE;
        case VT_XTP_RECT: {
            const RECT* rc = static_cast<const RECT*>(value);
            text = FormatText(L"%i, %i, %i, %i", static_cast<int>(rc->left), static_cast<int>(rc->top),
                              static_cast<int>(rc->right), static_cast<int>(rc->bottom));
            return TRUE;
        }
        case VT_XTP_SIZE: {
            const SIZE* size = static_cast<const SIZE*>(value);
            text = FormatText(L"%i, %i", static_cast<int>(size->cx), static_cast<int>(size->cy));
            return TRUE;
        }
        default:
            return FALSE;
        }
    }

    switch (type) {
    case VT_I2: case VT_I4: case VT_BOOL: case VT_UI1: {
        // The number is parsed as a LONG, and only the type's low bytes are kept. For example,
        // "300" loaded as VT_UI1 gives 44 (300 - 256).
        const LONG number = _wtoi(text);
        std::memcpy(value, &number, GetValueSize(type)); // the low bytes, little-endian
        return TRUE;
    }
    // Text that is not a number reads as 0.
    case VT_R4: *static_cast<float*>(value) = static_cast<float>(std::wcstod(text, nullptr)); return TRUE;
    case VT_R8: *static_cast<double*>(value) = std::wcstod(text, nullptr); return TRUE;
    case VT_DATE: {
        DATE date = 0;
        if (!ParseDateText(text, date))
            return FALSE;
        auto* target = static_cast<XTP_DATETIME*>(value);
        target->dt = date;
        target->status = XTP_DATETIME::valid;
        return TRUE;
    }
    case VT_VARIANT: {
        VARIANT* variant = static_cast<VARIANT*>(value);
        VariantClear(variant);
        DATE date = 0;
        // Any text that parses as a date or a time becomes VT_DATE. A saved string "12:30"
        // therefore loads back as a date of 0.520833, not as text.
        if (ParseDateText(text, date)) {
            variant->vt = VT_DATE;
            variant->date = date;
            return TRUE;
        }
        variant->bstrVal = SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
        variant->vt = VT_BSTR;
        // FALSE only when the string cannot be allocated.
        return variant->bstrVal != nullptr;
    }
    case VT_XTP_STRING: {
        CString& target = *static_cast<CString*>(value);
        target = text;
        // Text without a backslash has no escapes to undo, so it is kept as read.
        if (target.Find(L'\\') >= 0)
            UnescapeText(target);
        return TRUE;
    }
    case VT_XTP_RECT: {
        int left = 0, top = 0, right = 0, bottom = 0;
        // Fewer than four numbers falls back to the default, or to FALSE when there is none.
        if (swscanf(text, L"%i, %i, %i, %i", &left, &top, &right, &bottom) < 4)
            return CopyDefault(type, value, defaultValue);
        *static_cast<RECT*>(value) = RECT{left, top, right, bottom};
        return TRUE;
    }
    case VT_XTP_SIZE: {
        int cx = 0, cy = 0;
        if (swscanf(text, L"%i, %i", &cx, &cy) < 2)
            return CopyDefault(type, value, defaultValue);
        *static_cast<SIZE*>(value) = SIZE{cx, cy};
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Saving with null data or zero size writes an empty string with an empty default. On loading, an
// empty string gives size 0 and leaves data untouched.
BOOL CXTPPropExchange::ExchangeBlob(const wchar_t* name, BYTE*& data, DWORD& size)
{
    // Two letters per byte, low nibble first: 'A' + (b & 0x0F), 'A' + (b >> 4).
    if (!m_bLoading) {
        CString text;
        if (data && size > 0) {
            wchar_t* out = text.GetBufferSetLength(static_cast<int>(size) * 2);
            for (DWORD i = 0; i < size; ++i) {
                out[2 * i] = static_cast<wchar_t>(L'A' + (data[i] & 0x0F));
                out[2 * i + 1] = static_cast<wchar_t>(L'A' + (data[i] >> 4));
            }
        }
        return ExchangeValue(name, VT_XTP_STRING, &text, L"");
    }

    CString text;
    if (!ExchangeValue(name, VT_XTP_STRING, &text, nullptr))
        return FALSE;
    const int length = text.GetLength();
    if (length % 2 != 0)
        return FALSE;
    if (length == 0) {
        size = 0; // nothing to hand out, and nothing is allocated for it
        return TRUE;
    }
    std::vector<BYTE> bytes(static_cast<size_t>(length / 2));
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int low = text[static_cast<int>(2 * i)] & 0xFF;
        const int high = text[static_cast<int>(2 * i + 1)] & 0xFF;
        // Each letter is 'A' (65) plus a nibble. The sum low + 16*high therefore carries 65 +
        // 16*65 = 1105, and subtracting 81 leaves 1024, which the BYTE cast drops. For example,
        // 0x3C is stored as 'M' (77) and 'D' (68): 77 + 1088 - 81 = 1084, and 1084 - 1024 = 60.
        bytes[i] = static_cast<BYTE>(low + 16 * high - 81);
    }
    return HandOutBlob(bytes, data, size);
}

// A caller's buffer must hold every byte, or the call fails and nothing is copied. A null data
// gets a malloc block, which the caller releases with free. Zero bytes still allocate one byte,
// and size ends up as the byte count.
BOOL CXTPPropExchange::HandOutBlob(const std::vector<BYTE>& bytes, BYTE*& data, DWORD& size)
{
    const DWORD count = static_cast<DWORD>(bytes.size());
    if (data && size < count)
        return FALSE;
    if (!data) {
        data = static_cast<BYTE*>(std::malloc(count ? count : 1));
        if (!data)
            return FALSE;
    }
    if (count > 0)
        std::memcpy(data, bytes.data(), count);
    size = count;
    return TRUE;
}

BOOL CXTPPropExchange::ExchangeRuntimeClass(const wchar_t* name, const CRuntimeClass*& runtimeClass,
                                            const CRuntimeClass* defaultClass)
{
    const CString defaultName = defaultClass ? CString(defaultClass->m_lpszClassName) : CString();
    if (!m_bLoading) {
        if (!runtimeClass)
            return FALSE;
        CString className(runtimeClass->m_lpszClassName);
        // The default class's name is passed as the default, so a stored class equal to it
        // compares like any default value.
        return ExchangeValue(name, VT_XTP_STRING, &className, defaultClass ? defaultName.GetString() : nullptr);
    }
    CString className;
    // A name that cannot be read gives the default class and TRUE. A name that matches no
    // registered class gives null and FALSE.
    if (!ExchangeValue(name, VT_XTP_STRING, &className, nullptr)) {
        runtimeClass = defaultClass;
        return TRUE;
    }
    // Class names are 8-bit text: the stored name is looked up as its 8-bit form in the resource
    // language's code page.
    const CXTPNarrowTextBuffer narrowName(className.GetString());
    runtimeClass = CRuntimeClass::FromName(ReturnFirstMember(narrowName));
    return runtimeClass != nullptr;
}

BOOL CXTPPropExchange::ExchangeObject(CObject*& object, const CRuntimeClass* expected)
{
    if (!m_bLoading) {
        // Only the class name is exchanged here; the object's own properties are not.
        if (!object)
            return FALSE;
        const CRuntimeClass* runtimeClass = object->GetRuntimeClass();
        return ExchangeRuntimeClass(L"Class", runtimeClass, expected);
    }
    // Cleared first, so every failure leaves the caller with null.
    object = nullptr;
    const CRuntimeClass* runtimeClass = nullptr;
    if (!ExchangeRuntimeClass(L"Class", runtimeClass, expected) || !runtimeClass)
        return FALSE;
    // The class comes from the store, which anyone may have written: check its kind before
    // making one, since a constructor of a class of the wrong kind may do anything.
    if (expected && !runtimeClass->IsDerivedFrom(expected))
        return FALSE;
    // CreateObject gives null for a class that does not support dynamic creation.
    object = runtimeClass->CreateObject();
    return object != nullptr;
}

// The archive and its memory file belong to the caller until it passes the archive, with the same
// name, to CloseArchive, which deletes both. Loading an empty or missing blob gives null.
CArchive* CXTPPropExchange::OpenArchive(const wchar_t* name)
{
    if (m_bLoading) {
        BYTE* data = nullptr;
        DWORD size = 0;
        if (!ExchangeBlob(name, data, size) || !data || size == 0) {
            // data comes from HandOutBlob's malloc or stays null; free accepts both.
            std::free(data);
            return nullptr;
        }
        auto* file = new CMemFile(data, size);
        std::free(data);
        return new CArchive(file, CArchive::load, kArchiveBufferSize);
    }
    auto* file = new CMemFile();
    return new CArchive(file, CArchive::store, kArchiveBufferSize);
}

void CXTPPropExchange::CloseArchive(const wchar_t* name, CArchive* archive)
{
    if (!archive)
        return;
    CFile* file = archive->GetFile();
    // Only archives over a memory file, as OpenArchive makes, are handled here.
    if (!file || !file->IsKindOf(RUNTIME_CLASS(CMemFile)))
        return;
    auto* memFile = static_cast<CMemFile*>(file);
    const auto destroy = [archive, memFile] {
        archive->Abort();
        delete archive;
        memFile->Close();
        delete memFile;
    };
    if (archive->IsStoring()) {
        try {
            // The flush moves the archive's buffered bytes into the memory file; without it, the
            // saved blob could miss its last bytes.
            archive->Flush();
            const std::vector<BYTE>& bytes = memFile->Data();
            BYTE* data = const_cast<BYTE*>(bytes.data());
            DWORD size = static_cast<DWORD>(bytes.size());
            // Called in the saving direction, ExchangeBlob only reads data and size, so the
            // const_cast does not lead to a write.
            ExchangeBlob(name, data, size);
        } catch (...) {
            // A failed flush or write is the caller's to hear of; the archive and its file
            // go all the same.
            destroy();
            throw;
        }
    }
    destroy();
}

void CXTPPropExchange::EmptySection()
{
    // The base class only records the request in the flag.
    m_bEmptySection = TRUE;
}

void CXTPPropExchange::BeginRewrite()
{
    EmptySection();
}

BOOL CXTPPropExchange::EndRewrite()
{
    // Nothing is buffered in the base class, so there is nothing to commit.
    return TRUE;
}

void CXTPPropExchange::WriteCount(DWORD count)
{
    const LONG zero = 0;
    // The count is kept under "Count" with 0 as its default; DWORD and LONG share a size, so VT_I4
    // fits.
    ExchangeValue(L"Count", VT_I4, &count, &zero);
}

DWORD CXTPPropExchange::ReadCount()
{
    // Starts at 0 and is exchanged with 0 as the default.
    DWORD count = 0;
    const LONG zero = 0;
    ExchangeValue(L"Count", VT_I4, &count, &zero);
    return count;
}

BOOL CXTPPropExchange::WriteBytes(const wchar_t* name, const void* data, DWORD size)
{
    // The const_cast is needed only because ExchangeBlob's signature also serves loading.
    BYTE* bytes = static_cast<BYTE*>(const_cast<void*>(data));
    return ExchangeBlob(name, bytes, size);
}

DWORD CXTPPropExchange::ReadBytes(const wchar_t* name, void* buffer, DWORD size)
{
    BYTE* bytes = static_cast<BYTE*>(buffer);
    // With a buffer, a blob larger than size makes HandOutBlob fail, and 0 is returned.
    if (!bytes)
        return 0; // a caller's buffer is required: the blob must not be allocated here
    // On success size has been replaced by the number of bytes read, which is what is returned.
    return ExchangeBlob(name, bytes, size) ? size : 0;
}

BOOL CXTPPropExchange::AllowsOmittedValues()
{
    // The base class reports that omitted values are allowed; its binary-store query answers
    // FALSE.
    return TRUE;
}

BOOL CXTPPropExchange::IsBinaryStore()
{
    return FALSE;
}

BOOL CXTPPropExchange::OpenStore()
{
    // Only marks the store as opened; there is nothing to open in the base class.
    m_bInitialized = TRUE;
    return TRUE;
}

CXTPPropExchangeEnumerator* CXTPPropExchange::GetEnumerator(const wchar_t* prefix)
{
    // The caller releases the enumerator with DeleteExchangeEnumerator.
    return new CXTPPropExchangeEnumerator(this, prefix);
}

void CXTPPropExchange::ExchangeSchema()
{
    const LONG defaultSchema = kDefaultSchema;
    // Loading a stream without "Schema" gives 32; saving writes the current schema value.
    ExchangeValue(L"Schema", VT_I4, &m_nSchema, &defaultSchema);
}

void CXTPPropExchange::ExchangeSchemaCurrent()
{
    const LONG currentSchema = kCurrentSchema;
    // Same as ExchangeSchema, but the default is this build's schema.
    ExchangeValue(L"Schema", VT_I4, &m_nSchema, &currentSchema);
}

// Numbered sections ---------------------------------------------------------------------------

CXTPPropExchangeEnumerator::CXTPPropExchangeEnumerator(CXTPPropExchange* container, const wchar_t* sectionPrefix)
    : m_pContainer(container), m_strSectionName(sectionPrefix)
{
}

CXTPPropExchangeEnumerator::~CXTPPropExchangeEnumerator() = default;

POSITION CXTPPropExchangeEnumerator::GetPosition(DWORD count, BOOL storeCount)
{
    // When storeCount is FALSE the count is exchanged directly under "Count"; otherwise ReadCount
    // or WriteCount is chosen by the direction.
    m_nCount = count;
    if (!m_pContainer)
        return nullptr;
    if (!storeCount) {
        const LONG zero = 0;
        m_pContainer->ExchangeValue(L"Count", VT_I4, &m_nCount, &zero);
    } else if (m_pContainer->IsLoading()) {
        m_nCount = m_pContainer->ReadCount();
    } else {
        m_pContainer->WriteCount(m_nCount);
    }
    // A position holds the next index plus one, so index 0 is 1 and a count of 0 gives null.
    return m_nCount ? reinterpret_cast<POSITION>(static_cast<UINT_PTR>(1)) : nullptr;
}

CXTPPropExchange* CXTPPropExchangeEnumerator::GetNext(POSITION& position)
{
    // For a count of 2: position 1 gives index 0 and next 2, so the position becomes 2. Then index
    // 1 gives next 3, which exceeds 2, so the position becomes null.
    const DWORD index = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(position)) - 1;
    CString name;
    name.Format(L"%s%i", m_strSectionName.GetString(), static_cast<int>(index));
    // Without a container the section is null, but the position still advances.
    CXTPPropExchange* section = m_pContainer ? m_pContainer->GetSection(name) : nullptr;
    const DWORD next = index + 2;
    position = next > m_nCount ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(next));
    return section;
}

DWORD CXTPPropExchangeEnumerator::GetCount()
{
    return m_nCount;
}

// Free functions ------------------------------------------------------------------------------

BOOL ExchangeByteProperty(CXTPPropExchange* px, const wchar_t* name, BYTE& value, BYTE defaultValue)
{
    // Each of these wrappers gives FALSE for a null exchange and otherwise passes the default by
    // address.
    return px ? px->ExchangeValue(name, VT_UI1, &value, &defaultValue) : FALSE;
}

BOOL ExchangeShortProperty(CXTPPropExchange* px, const wchar_t* name, short& value, short defaultValue)
{
    return px ? px->ExchangeValue(name, VT_I2, &value, &defaultValue) : FALSE;
}

BOOL ExchangeLongProperty(CXTPPropExchange* px, const wchar_t* name, long& value)
{
    // A null default means the value is always exchanged, with no comparison.
    return px ? px->ExchangeValue(name, VT_I4, &value, nullptr) : FALSE;
}

BOOL ExchangeLongPropertyDefault(CXTPPropExchange* px, const wchar_t* name, long& value, long defaultValue)
{
    return px ? px->ExchangeValue(name, VT_I4, &value, &defaultValue) : FALSE;
}

BOOL ExchangeBoolProperty(CXTPPropExchange* px, const wchar_t* name, BOOL& value, BOOL defaultValue)
{
    return px ? px->ExchangeValue(name, VT_BOOL, &value, &defaultValue) : FALSE;
}

BOOL ExchangeStringProperty(CXTPPropExchange* px, const wchar_t* name, CString& value)
{
    return px ? px->ExchangeValue(name, VT_XTP_STRING, &value, nullptr) : FALSE;
}

BOOL ExchangeStringPropertyDefault(CXTPPropExchange* px, const wchar_t* name, CString& value,
                                   const wchar_t* defaultValue)
{
    return px ? px->ExchangeValue(name, VT_XTP_STRING, &value, defaultValue) : FALSE;
}

BOOL ExchangeSizeProperty(CXTPPropExchange* px, const wchar_t* name, SIZE& value, SIZE defaultValue)
{
    return px ? px->ExchangeValue(name, VT_XTP_SIZE, &value, &defaultValue) : FALSE;
}

BOOL ExchangeRectProperty(CXTPPropExchange* px, const wchar_t* name, RECT& value, RECT defaultValue)
{
    return px ? px->ExchangeValue(name, VT_XTP_RECT, &value, &defaultValue) : FALSE;
}

BOOL ExchangeRuntimeClassProperty(CXTPPropExchange* px, const wchar_t* name,
                                  const CRuntimeClass*& runtimeClass, const CRuntimeClass* defaultClass)
{
    return px ? px->ExchangeRuntimeClass(name, runtimeClass, defaultClass) : FALSE;
}

BOOL ExchangeBlobProperty(CXTPPropExchange* px, const wchar_t* name, BYTE*& data, DWORD& size)
{
    return px ? px->ExchangeBlob(name, data, size) : FALSE;
}

BOOL ExchangeSerializedObject(CXTPPropExchange* px, const wchar_t* name, CObject* object)
{
    // Requires an exchange and an object; OpenArchive supplies the direction.
    if (!px || !object)
        return FALSE;
    CArchive* archive = px->OpenArchive(name);
    if (!archive)
        return FALSE;
    BOOL ok = TRUE;
    try {
        object->Serialize(*archive);
    } catch (const CArchiveException&) {
        ok = FALSE;    // data that does not read back as the object: a plain failure
    } catch (...) {
        // Anything else (memory, files) is the caller's; the archive is closed first.
        px->CloseArchive(name, archive);
        // The archive is closed before the exception leaves, so it and its memory file are
        // deleted.
        throw;
    }
    // On the normal path, and after a CArchiveException, closing the archive also stores its blob
    // when saving.
    px->CloseArchive(name, archive);
    return ok;
}

void DeleteExchangeEnumerator(CXTPPropExchangeEnumerator*& enumerator)
{
    delete enumerator;
    // Clears the caller's pointer, so a second delete through it does nothing.
    enumerator = nullptr;
}
