// Registry subtrees as XML text, so that a state the program keeps in the registry is damaged by
// the same text mutations as a document, and written back whatever they made of it.

#include "tests/hostile/HostileHarness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hostile {

namespace {

// Registry paths are at most 512 levels of at most 255 characters; a nesting made deeper than
// what a path of this length holds is dropped.
constexpr size_t kMaxPathChars = 4096;
// The registry holds keys at most 512 levels deep; deeper ones in a text are left out.
constexpr int kMaxKeyDepth = 512;

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    static const struct {
        const char* entity;
        char c;
    } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool done = false;
        if (text[i] == '&') {
            for (const auto& e : entities) {
                const size_t length = std::strlen(e.entity);
                if (text.compare(i, length, e.entity) == 0) {
                    out += e.c;
                    i += length;
                    done = true;
                    break;
                }
            }
        }
        if (!done)
            out += text[i++];
    }
    return out;
}

void ExportKey(HKEY key, std::string& out)
{
    DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxName, &maxData,
                           nullptr, nullptr) != ERROR_SUCCESS)
        return;
    std::wstring name(maxName + 2, L'\0');
    std::vector<BYTE> data(maxData + 2);
    for (DWORD i = 0; i < values; ++i) {
        DWORD nameLength = maxName + 1;
        DWORD size = maxData + 1;
        DWORD type = 0;
        if (::RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            continue;
        out += "<Value Name=\"" + Escape(Utf8(std::wstring(name.c_str(), nameLength))) + "\" Type=\"" +
               std::to_string(type) + "\">";
        if (type == REG_DWORD && size == 4) {
            DWORD value = 0;
            std::memcpy(&value, data.data(), 4);
            out += std::to_string(value);
        } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
            std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0')
                text.pop_back();
            out += Escape(Utf8(text));
        } else {
            char hex[3];
            for (DWORD k = 0; k < size; ++k) {
                std::snprintf(hex, sizeof(hex), "%02x", data[k]);
                out += hex;
            }
        }
        out += "</Value>";
    }
    std::wstring subkey(maxSubkey + 2, L'\0');
    for (DWORD i = 0; i < subkeys; ++i) {
        DWORD length = maxSubkey + 1;
        if (::RegEnumKeyExW(key, i, subkey.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        const std::wstring child(subkey.c_str(), length);
        HKEY opened = nullptr;
        if (::RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            continue;
        out += "<Key Name=\"" + Escape(Utf8(child)) + "\">";
        ExportKey(opened, out);
        out += "</Key>";
        ::RegCloseKey(opened);
    }
}

// The value of the attribute in the element's start tag; empty when it has none.
std::string Attribute(const std::vector<uint8_t>& text, const XmlElement& element, const char* name)
{
    const std::string tag(text.begin() + static_cast<std::ptrdiff_t>(element.begin),
                          text.begin() + static_cast<std::ptrdiff_t>(element.startTagEnd));
    const std::string wanted = std::string(" ") + name + "=\"";
    const size_t at = tag.find(wanted);
    if (at == std::string::npos)
        return std::string();
    const size_t begin = at + wanted.size();
    const size_t end = tag.find('"', begin);
    return Unescape(tag.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string ExportRegistryXml(HKEY root, const wchar_t* path)
{
    std::string out = "<Registry>";
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        ExportKey(key, out);
        ::RegCloseKey(key);
    }
    out += "</Registry>";
    return out;
}

void ImportRegistryXml(HKEY root, const wchar_t* path, const std::vector<uint8_t>& text)
{
    ::RegDeleteTreeW(root, path);
    ::RegDeleteKeyW(root, path);
    const std::vector<XmlElement> elements = ScanXml(text);
    // Each element's key: the one a <Key> makes, anyone else's parent's (null below a key that
    // could not be made). A key is made under its parent's open handle, so that no path is built
    // or walked again at each level: the import stays linear in the text however deep it nests.
    std::vector<HKEY> keys(elements.size(), nullptr);
    std::vector<int> depths(elements.size(), 0);
    std::vector<size_t> lengths(elements.size(), 0); // of the path below root\path
    // The keys made here whose elements have not ended yet, the innermost last: an element that
    // starts after another's end is not inside it, and nothing after it can need its handle.
    std::vector<std::pair<size_t, HKEY>> open;
    HKEY top = nullptr;
    auto topKey = [&]() {
        if (!top && ::RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &top, nullptr) != ERROR_SUCCESS)
            top = nullptr;
        return top;
    };
    for (size_t i = 0; i < elements.size(); ++i) {
        const XmlElement& e = elements[i];
        while (!open.empty() && elements[open.back().first].end <= e.begin) {
            ::RegCloseKey(open.back().second);
            open.pop_back();
        }
        if (e.name == "Registry" && e.parent < 0) {
            keys[i] = topKey();
            continue;
        }
        const size_t parentIndex = static_cast<size_t>(e.parent);
        HKEY parent = e.parent >= 0 ? keys[parentIndex] : topKey();
        keys[i] = parent;
        depths[i] = e.parent >= 0 ? depths[parentIndex] : 0;
        lengths[i] = e.parent >= 0 ? lengths[parentIndex] : 0;
        // Below a key the registry cannot hold (too deep a nesting), nothing is written.
        if (!parent)
            continue;
        if (e.name == "Key") {
            const std::wstring name = Wide(Attribute(text, e, "Name"));
            if (name.empty())
                continue;
            depths[i] += 1;
            lengths[i] += name.size() + 1;
            keys[i] = nullptr;
            HKEY key = nullptr;
            if (depths[i] <= kMaxKeyDepth && lengths[i] < kMaxPathChars &&
                ::RegCreateKeyExW(parent, name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) ==
                    ERROR_SUCCESS) {
                keys[i] = key;
                open.emplace_back(i, key);
            }
            continue;
        }
        if (e.name != "Value")
            continue;
        const std::wstring name = Wide(Attribute(text, e, "Name"));
        const DWORD type = static_cast<DWORD>(std::strtoll(Attribute(text, e, "Type").c_str(), nullptr, 10));
        // A value's data is the text before its first child element: a damaged text can nest
        // values thousands deep, and taking each one's whole content would copy and write the
        // nesting's text once per level.
        size_t contentEnd = std::max(e.startTagEnd, e.contentEnd);
        if (i + 1 < elements.size() && elements[i + 1].parent == static_cast<int>(i))
            contentEnd = std::min(contentEnd, std::max(e.startTagEnd, elements[i + 1].begin));
        const std::string content = Unescape(std::string(text.begin() + static_cast<std::ptrdiff_t>(e.startTagEnd),
                                                         text.begin() + static_cast<std::ptrdiff_t>(contentEnd)));
        std::vector<BYTE> data;
        if (type == REG_DWORD) {
            const DWORD value = static_cast<DWORD>(std::strtoll(content.c_str(), nullptr, 10));
            data.resize(4);
            std::memcpy(data.data(), &value, 4);
        } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
            const std::wstring wide = Wide(content);
            const BYTE* begin = reinterpret_cast<const BYTE*>(wide.c_str());
            data.assign(begin, begin + (wide.size() + 1) * sizeof(wchar_t));
        } else {
            int high = -1;
            for (char c : content) {
                const int digit = HexDigit(c);
                if (digit < 0)
                    continue;
                if (high < 0) {
                    high = digit;
                } else {
                    data.push_back(static_cast<BYTE>(high * 16 + digit));
                    high = -1;
                }
            }
        }
        ::RegSetValueExW(parent, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        ::RegCloseKey(it->second);
    if (top)
        ::RegCloseKey(top);
}

} // namespace hostile
