// The mutation engine: one damaged input from the seeds and a number. Everything here is
// deterministic: the number seeds the generator, the generator picks the seed and the
// mutations, so the number alone names the case.
//
// XML is scanned by hand rather than with a parser: the engine must find elements in texts
// that its own earlier mutations have broken, and a forgiving scan does that.

#include "tests/hostile/HostileHarness.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace hostile {

namespace {

// The largest input a mutation may make: deep nesting multiplies a section, and a load has one
// second for whatever it gets.
constexpr size_t kMaxInputBytes = 16u * 1024 * 1024;
// How often a section is wrapped in its parent, from a little deeper than usual to far past any
// sane limit. 30,000 levels overflow any recursion that has no limit; more would only make every
// text input slower to make, scan and free (under the heap check, 100,000 elements took seconds
// just to free), not find more.
constexpr uint32_t kNestings[] = {2, 3, 16, 100, 1000, 10000, 30000};

// splitmix64: small, fast and good enough to spread the cases.
class Random {
public:
    // The input number is turned into the starting state by one multiply and one add, so each
    // number gives its own fixed sequence of draws; the same number always gives the same
    // sequence.
    explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next()
    {
        // The state only ever advances by a fixed step, and the scrambling works on a copy, so a
        // draw depends only on the constructor's number and how many draws came before it; adding,
        // removing or reordering any draw in the mutations changes which input every later number
        // names.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. bound - 1 (0 for an empty range)
    size_t Below(size_t bound) { return bound ? static_cast<size_t>(Next() % bound) : 0; }
    // True for 'percent' of the 100 values Below(100) can return; Chance(70) is true on 0..69.
    bool Chance(unsigned percent) { return Below(100) < percent; }

private:
    uint64_t m_state;
};

// Lowercase hex with a 0x prefix, e.g. 255 gives "0xff"; the tests read these offsets back from
// descriptions in base 16.
std::string Hex(size_t value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "0x%zx", value);
    return text;
}

enum class Kind { BitFlip, Truncate, Boundary, Duplicate, Drop, Reorder, Nest };

// Weights in percent; structural kinds are tried first and fall back to a bit flip when the
// input has nothing to work on.
Kind PickKind(Random& random, bool structural)
{
    // Used for the later mutations of a binary input, whose map no longer fits the bytes: 70% bit
    // flip, 30% truncation.
    if (!structural)
        return random.Chance(70) ? Kind::BitFlip : Kind::Truncate;
    // Worked shares of the roll: 0-11 bit flip (12%), 12-19 truncate (8%), 20-47 boundary (28%),
    // 48-61 duplicate (14%), 62-73 drop (12%), 74-85 reorder (12%), 86-99 nest (14%).
    const size_t roll = random.Below(100);
    if (roll < 12) return Kind::BitFlip;
    if (roll < 20) return Kind::Truncate;
    if (roll < 48) return Kind::Boundary;
    if (roll < 62) return Kind::Duplicate;
    if (roll < 74) return Kind::Drop;
    if (roll < 86) return Kind::Reorder;
    return Kind::Nest;
}

std::string FlipBits(Random& random, std::vector<uint8_t>& bytes)
{
    // Returns before drawing anything, so an empty input uses fewer draws than a non-empty one.
    if (bytes.empty())
        return "bit flip of nothing";
    // One to eight flips; positions are drawn independently, so a byte can be hit twice and two
    // flips of the same bit cancel.
    const size_t flips = 1 + random.Below(8);
    std::string text = "bit flips at";
    for (size_t i = 0; i < flips; ++i) {
        const size_t at = random.Below(bytes.size());
        const unsigned bit = static_cast<unsigned>(random.Below(8));
        bytes[at] ^= static_cast<uint8_t>(1u << bit);
        // Each flip is written as offset.bit, e.g. " 0x1a.3" for bit 3 of byte 26.
        text += " " + Hex(at) + "." + std::to_string(bit);
    }
    return text;
}

std::string Truncate(Random& random, std::vector<uint8_t>& bytes)
{
    // Keeps 0 to size - 1 bytes, so a non-empty input always loses at least one byte; an empty one
    // stays empty because Below(0) is 0.
    const size_t keep = random.Below(bytes.size());
    bytes.resize(keep);
    return "truncated to " + std::to_string(keep) + " bytes";
}

// ---- text ---------------------------------------------------------------------------------------

const char* const kTextNumbers[] = {"0", "-1", "-2147483648", "2147483647", "2147483648", "4294967295"};

bool IsNameChar(uint8_t c)
{
    // Names end at any byte up to space or at markup punctuation; bytes from 0x80 up count as name
    // bytes, so multi-byte UTF-8 names stay whole.
    return c > ' ' && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
}

std::string TextMutation(Random& random, Kind kind, std::vector<uint8_t>& bytes)
{
    // Scanned once, before any change: every offset below refers to the unchanged bytes, which is
    // why each case makes exactly one replace call and reads all its slices first.
    const std::vector<XmlElement> elements = ScanXml(bytes);
    // Rebuilds the buffer as prefix, replacement, suffix; begin equal to end makes it a pure
    // insertion.
    auto replace = [&](size_t begin, size_t end, const std::vector<uint8_t>& with) {
        std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(begin));
        out.insert(out.end(), with.begin(), with.end());
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end());
        bytes.swap(out);
    };
    auto slice = [&](size_t begin, size_t end) {
        return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(end));
    };
    // The root element is left whole by the section mutations: without it there is no document.
    std::vector<size_t> inner;
    // Top-level elements (parent -1) are left out, so the root is never duplicated, dropped,
    // swapped or wrapped.
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].parent >= 0)
            inner.push_back(i);

    switch (kind) {
    // The candidates are both quoted attribute values and non-blank text content, as recorded by
    // ScanXml, each a begin/end range into the bytes.
    case Kind::Boundary: {
        std::vector<std::pair<size_t, size_t>> values;
        for (const XmlElement& element : elements)
            values.insert(values.end(), element.values.begin(), element.values.end());
        if (values.empty())
            return FlipBits(random, bytes);
        const auto [begin, end] = values[random.Below(values.size())];
        const char* number = kTextNumbers[random.Below(std::size(kTextNumbers))];
        const std::string old(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                              bytes.begin() + static_cast<std::ptrdiff_t>(end));
        replace(begin, end, std::vector<uint8_t>(number, number + std::strlen(number)));
        // Only the first 24 bytes of the old value go into the description, so a long text does
        // not swell it.
        return std::string("value \"") + old.substr(0, 24) + "\" at " + Hex(begin) + " = " + number;
    }
    case Kind::Duplicate: {
        if (inner.empty())
            return FlipBits(random, bytes);
        const XmlElement& e = elements[inner[random.Below(inner.size())]];
        const std::vector<uint8_t> copy = slice(e.begin, e.end);
        // The copy is inserted right after the original, making it the next sibling: "<A><B/></A>"
        // becomes "<A><B/><B/></A>".
        replace(e.end, e.end, copy);
        return "element <" + e.name + "> at " + Hex(e.begin) + " duplicated";
    }
    case Kind::Drop: {
        if (inner.empty())
            return FlipBits(random, bytes);
        const XmlElement& e = elements[inner[random.Below(inner.size())]];
        const std::string name = e.name;
        const size_t at = e.begin;
        // Removes the whole element including its content; the text around it stays.
        replace(e.begin, e.end, {});
        return "element <" + name + "> at " + Hex(at) + " dropped";
    }
    case Kind::Reorder: {
        // An element and the next element of the same parent change places.
        // (elements come in document order, so each one's previous sibling is the last element
        // seen with the same parent)
        std::vector<std::pair<size_t, size_t>> pairs;
        // Maps a parent index to the last child seen with that parent.
        std::unordered_map<int, size_t> lastChild;
        for (size_t j : inner) {
            const auto previous = lastChild.find(elements[j].parent);
            // Requiring the first to end before the second begins keeps the slice between them
            // valid.
            if (previous != lastChild.end() && elements[j].begin >= elements[previous->second].end)
                pairs.emplace_back(previous->second, j);
            lastChild[elements[j].parent] = j;
        }
        if (pairs.empty())
            return FlipBits(random, bytes);
        const auto [i, j] = pairs[random.Below(pairs.size())];
        const XmlElement& a = elements[i];
        const XmlElement& b = elements[j];
        std::vector<uint8_t> swapped = slice(b.begin, b.end);
        const std::vector<uint8_t> between = slice(a.end, b.begin);
        const std::vector<uint8_t> first = slice(a.begin, a.end);
        swapped.insert(swapped.end(), between.begin(), between.end());
        swapped.insert(swapped.end(), first.begin(), first.end());
        const std::string text = "elements <" + a.name + "> at " + Hex(a.begin) + " and <" + b.name + "> swapped";
        // The span a.begin..b.end becomes b, the bytes between, then a, with the same length:
        // "<R><A/>x<B/></R>" becomes "<R><B/>x<A/></R>".
        replace(a.begin, b.end, swapped);
        return text;
    }
    case Kind::Nest: {
        if (inner.empty())
            return FlipBits(random, bytes);
        const XmlElement& e = elements[inner[random.Below(inner.size())]];
        // The cast holds because every index in inner has a parent of 0 or more.
        const XmlElement& p = elements[static_cast<size_t>(e.parent)];
        // The parent's whole start tag, attributes included, is repeated at each level.
        std::vector<uint8_t> open = slice(p.begin, p.startTagEnd);
        // An empty parent's start tag closes itself: open it.
        if (open.size() >= 2 && open[open.size() - 2] == '/')
            open.erase(open.end() - 2);
        const std::string close = "</" + p.name + ">";
        // Bytes added per level: one start tag plus one end tag.
        const size_t unit = open.size() + close.size();
        uint32_t times = kNestings[random.Below(std::size(kNestings))];
        // The level count is capped so the added bytes stay within kMaxInputBytes, at least one
        // level: with a 1000-byte unit the cap is 16777216 / 1000 = 16777, so 30000 becomes 16777.
        times = static_cast<uint32_t>(std::min<size_t>(times, std::max<size_t>(1, kMaxInputBytes / std::max<size_t>(unit, 1))));
        std::vector<uint8_t> wrapped;
        wrapped.reserve(unit * times + (e.end - e.begin));
        for (uint32_t t = 0; t < times; ++t)
            wrapped.insert(wrapped.end(), open.begin(), open.end());
        wrapped.insert(wrapped.end(), bytes.begin() + static_cast<std::ptrdiff_t>(e.begin),
                       bytes.begin() + static_cast<std::ptrdiff_t>(e.end));
        for (uint32_t t = 0; t < times; ++t)
            wrapped.insert(wrapped.end(), close.begin(), close.end());
        const std::string text =
            "element <" + e.name + "> at " + Hex(e.begin) + " wrapped in " + std::to_string(times) + " <" + p.name + ">";
        // Only the element's own range is replaced, so everything before it, the root's start tag
        // included, stays where it was.
        replace(e.begin, e.end, wrapped);
        return text;
    }
    case Kind::Truncate:
        return Truncate(random, bytes);
    case Kind::BitFlip:
    default:
        return FlipBits(random, bytes);
    }
}

// ---- binary -------------------------------------------------------------------------------------

void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint64_t value, size_t size)
{
    // Little-endian, low byte first; bytes past the end are skipped, so a field running off the
    // buffer is written only in part.
    for (size_t i = 0; i < size && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t BoundaryFor(Random& random, size_t size)
{
    // For a width of 1 to 8 bytes: all ones, the top bit alone, and one below it; for 2 bytes that
    // is 0xffff, 0x8000 and 0x7fff, plus 0.
    const uint64_t bits = size >= 8 ? ~0ull : (1ull << (8 * size)) - 1;
    const uint64_t high = 1ull << (8 * size - 1);
    const uint64_t choices[] = {0, bits, high, high - 1};
    return choices[random.Below(std::size(choices))];
}

std::string BinaryBoundary(Random& random, std::vector<uint8_t>& bytes, const BinaryMap& map)
{
    // With no fields, the offset is a multiple of the width: 10 bytes at width 4 gives offsets 0
    // or 4, and the last two bytes are never chosen.
    if (map.fields.empty()) {
        // Without a map: a 4- or 2-byte number at an aligned offset.
        const size_t size = random.Chance(50) ? 4 : 2;
        if (bytes.size() < size)
            return FlipBits(random, bytes);
        const size_t at = random.Below(bytes.size() / size) * size;
        const uint64_t value = BoundaryFor(random, size);
        PutLittleEndian(bytes, at, value, size);
        return "number " + Hex(value) + " in " + std::to_string(size) + " bytes at " + Hex(at);
    }
    // The map describes the seed, and a field past the end of these bytes falls back to a bit
    // flip.
    const BinaryField field = map.fields[random.Below(map.fields.size())];
    if (field.offset + field.size > bytes.size())
        return FlipBits(random, bytes);
    if (field.kind == FieldKind::Count && random.Chance(60)) {
        // The long form: 0xFFFF and a DWORD, in place of the short or long form that was there.
        const bool wasLong = bytes[field.offset] == 0xFF && bytes[field.offset + 1] == 0xFF;
        const uint32_t choices[] = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x10000u};
        const uint32_t value = choices[random.Below(std::size(choices))];
        std::vector<uint8_t> form = {0xFF, 0xFF};
        for (int i = 0; i < 4; ++i)
            form.push_back(static_cast<uint8_t>(value >> (8 * i)));
        // The end is clamped to the buffer so a count cut off by the end still erases only what is
        // there.
        const size_t oldEnd = std::min(bytes.size(), field.offset + static_cast<size_t>(wasLong ? 6 : 2));
        bytes.erase(bytes.begin() + field.offset, bytes.begin() + static_cast<std::ptrdiff_t>(oldEnd));
        bytes.insert(bytes.begin() + field.offset, form.begin(), form.end());
        return "count '" + field.name + "' at " + Hex(field.offset) + " = " + Hex(value) + " (long form)";
    }
    // Other fields, and counts 40% of the time, get a boundary number in their own width and the
    // size stays the same.
    const uint64_t value = BoundaryFor(random, field.size);
    PutLittleEndian(bytes, field.offset, value, field.size);
    return "number " + Hex(value) + " in the " + std::to_string(field.size) + "-byte field '" + field.name + "' at " +
           Hex(field.offset);
}

std::string BinaryMutation(Random& random, Kind kind, std::vector<uint8_t>& bytes, const BinaryMap& map)
{
    // Only non-empty sections that lie wholly inside the bytes are used.
    std::vector<size_t> usable;
    for (size_t i = 0; i < map.sections.size(); ++i) {
        const BinarySection& s = map.sections[i];
        if (s.end > s.begin && s.end <= bytes.size())
            usable.push_back(i);
    }
    auto copyOf = [&](size_t begin, size_t end) {
        return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(end));
    };
    switch (kind) {
    case Kind::Boundary:
        return BinaryBoundary(random, bytes, map);
    case Kind::Duplicate: {
        if (usable.empty())
            return FlipBits(random, bytes);
        const BinarySection s = map.sections[usable[random.Below(usable.size())]];
        const std::vector<uint8_t> copy = copyOf(s.begin, s.end);
        // The copy goes right after the original, so every later byte shifts by the section's
        // length.
        bytes.insert(bytes.begin() + s.end, copy.begin(), copy.end());
        return "section '" + s.name + "' " + Hex(s.begin) + ".." + Hex(s.end) + " duplicated";
    }
    case Kind::Drop: {
        if (usable.empty())
            return FlipBits(random, bytes);
        const BinarySection s = map.sections[usable[random.Below(usable.size())]];
        bytes.erase(bytes.begin() + s.begin, bytes.begin() + s.end);
        return "section '" + s.name + "' " + Hex(s.begin) + ".." + Hex(s.end) + " dropped";
    }
    case Kind::Reorder: {
        // Two sections of one parent, the second starting where the first ends.
        std::unordered_map<uint64_t, size_t> byStart;
        for (size_t j : usable)
            byStart.emplace((static_cast<uint64_t>(static_cast<uint32_t>(map.sections[j].parent)) << 32) |
                                map.sections[j].begin,
                            j);
        std::vector<std::pair<size_t, size_t>> pairs;
        for (size_t i : usable) {
            const auto next = byStart.find((static_cast<uint64_t>(static_cast<uint32_t>(map.sections[i].parent)) << 32) |
                                           map.sections[i].end);
            // Pairs a section with the sibling that starts exactly where it ends.
            if (next != byStart.end() && next->second != i)
                pairs.emplace_back(i, next->second);
        }
        if (pairs.empty())
            return FlipBits(random, bytes);
        const auto [i, j] = pairs[random.Below(pairs.size())];
        const BinarySection a = map.sections[i];
        const BinarySection b = map.sections[j];
        std::vector<uint8_t> swapped = copyOf(b.begin, b.end);
        const std::vector<uint8_t> first = copyOf(a.begin, a.end);
        swapped.insert(swapped.end(), first.begin(), first.end());
        // The two sections are adjacent, so b then a fills exactly a.begin..b.end in place: with a
        // at 0..6 and b at 6..18, b's 12 bytes come first, then a's 6.
        std::copy(swapped.begin(), swapped.end(), bytes.begin() + a.begin);
        return "sections '" + a.name + "' " + Hex(a.begin) + " and '" + b.name + "' " + Hex(b.begin) + " swapped";
    }
    case Kind::Nest: {
        std::vector<size_t> nested;
        for (size_t i : usable) {
            const int32_t parent = map.sections[i].parent;
            // The parent must also lie inside the bytes, since NestSection copies its bytes on
            // both sides of the section.
            if (parent >= 0 && map.sections[static_cast<size_t>(parent)].end <= bytes.size())
                nested.push_back(i);
        }
        if (nested.empty())
            return FlipBits(random, bytes);
        const size_t index = nested[random.Below(nested.size())];
        const BinarySection s = map.sections[index];
        const BinarySection p = map.sections[static_cast<size_t>(s.parent)];
        // Bytes added per level: the parent's bytes before the section plus those after it; a
        // parent 6..18 around a section 12..17 gives 6 + 1 = 7.
        const size_t unit = std::max<size_t>(1, (s.begin - p.begin) + (p.end - s.end));
        uint32_t times = kNestings[random.Below(std::size(kNestings))];
        times = static_cast<uint32_t>(std::min<size_t>(times, std::max<size_t>(1, kMaxInputBytes / unit)));
        bytes = NestSection(bytes, map, index, times);
        return "section '" + s.name + "' " + Hex(s.begin) + ".." + Hex(s.end) + " wrapped in " + std::to_string(times) +
               " copies of its parent '" + p.name + "' " + Hex(p.begin) + ".." + Hex(p.end);
    }
    case Kind::Truncate:
        return Truncate(random, bytes);
    case Kind::BitFlip:
    default:
        return FlipBits(random, bytes);
    }
}

} // namespace

// ---- hand-made cases ---------------------------------------------------------------------------

int FindField(const BinaryMap& map, const std::string& name, int occurrence)
{
    // Returns the index of the occurrence-th match counted from 0; each match lowers occurrence
    // until one finds it at zero, and -1 means too few matches.
    for (size_t i = 0; i < map.fields.size(); ++i)
        if (map.fields[i].name == name && occurrence-- == 0)
            return static_cast<int>(i);
    return -1;
}

int FindSection(const BinaryMap& map, const std::string& name, int occurrence)
{
    for (size_t i = 0; i < map.sections.size(); ++i)
        if (map.sections[i].name == name && occurrence-- == 0)
            return static_cast<int>(i);
    return -1;
}

void PutField(std::vector<uint8_t>& bytes, const BinaryField& field, uint32_t value)
{
    // The value is at most 32 bits, so an 8-byte field gets zeros in its upper half and a narrower
    // one keeps only its low bytes.
    PutLittleEndian(bytes, field.offset, value, field.size);
}

std::vector<uint8_t> NestSection(const std::vector<uint8_t>& bytes, const BinaryMap& map, size_t section, uint32_t times)
{
    // The result is: bytes before the parent, times copies of the parent's bytes before the
    // section, the section, times copies of the parent's bytes after it, then the rest of the
    // input.
    const BinarySection& s = map.sections[section];
    // A top-level section, or one reaching past the end, gives back the input unchanged.
    if (s.parent < 0 || s.end > bytes.size())
        return bytes;
    const BinarySection& p = map.sections[static_cast<size_t>(s.parent)];
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + p.begin);
    out.reserve(bytes.size() + static_cast<size_t>(times) * ((s.begin - p.begin) + (p.end - s.end)));
    for (uint32_t t = 0; t < times; ++t)
        out.insert(out.end(), bytes.begin() + p.begin, bytes.begin() + s.begin);
    out.insert(out.end(), bytes.begin() + s.begin, bytes.begin() + s.end);
    for (uint32_t t = 0; t < times; ++t)
        out.insert(out.end(), bytes.begin() + s.end, bytes.begin() + p.end);
    out.insert(out.end(), bytes.begin() + p.end, bytes.end());
    return out;
}

// ---- XML scan -----------------------------------------------------------------------------------

std::vector<XmlElement> ScanXml(const std::vector<uint8_t>& text)
{
    std::vector<XmlElement> elements;
    // A stack: the last entry is the innermost open element, which owns text and becomes the
    // parent of new elements.
    std::vector<size_t> open; // indexes of the elements whose end tag is still to come
    const size_t n = text.size();
    size_t i = 0;
    // Text outside every element and whitespace-only runs are dropped; other runs become values of
    // the innermost open element, which is how "text" counts as one of three values in the first
    // scan test.
    auto addText = [&](size_t begin, size_t end) {
        if (open.empty())
            return;
        bool blank = true;
        for (size_t k = begin; k < end; ++k)
            if (text[k] > ' ')
                blank = false;
        if (!blank)
            elements[open.back()].values.emplace_back(begin, end);
    };
    while (i < n) {
        if (text[i] != '<') {
            const size_t begin = i;
            while (i < n && text[i] != '<')
                ++i;
            addText(begin, i);
            continue;
        }
        const size_t tag = i;
        if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!')) {
            // Declarations, comments and CDATA are left alone.
            const char* close = (i + 3 < n && text[i + 2] == '-' && text[i + 3] == '-') ? "-->" : ">";
            const size_t length = std::strlen(close);
            size_t k = i + 2;
            while (k + length <= n && std::memcmp(&text[k], close, length) != 0)
                ++k;
            i = std::min(n, k + length);
            continue;
        }
        if (i + 1 < n && text[i + 1] == '/') {
            size_t k = i + 2;
            while (k < n && IsNameChar(text[k]))
                ++k;
            const std::string name(text.begin() + static_cast<std::ptrdiff_t>(i + 2),
                                   text.begin() + static_cast<std::ptrdiff_t>(k));
            while (k < n && text[k] != '>')
                ++k;
            i = std::min(n, k + 1);
            // An end tag closes the nearest open element of its name and everything inside it.
            for (size_t depth = open.size(); depth > 0; --depth) {
                XmlElement& e = elements[open[depth - 1]];
                if (e.name != name)
                    continue;
                // The matched element ends just after its end tag; every element still open inside
                // it ends at the end tag's '<' with no content. In "<A><B><C></A>", B and C end at
                // 9 and A at 13.
                for (size_t d = open.size(); d >= depth; --d) {
                    XmlElement& closed = elements[open[d - 1]];
                    closed.contentEnd = d == depth ? tag : closed.startTagEnd;
                    closed.end = d == depth ? i : tag;
                }
                // Pops the matched element and everything inside it.
                open.resize(depth - 1);
                break;
            }
            continue;
        }
        XmlElement element;
        element.begin = tag;
        size_t k = i + 1;
        while (k < n && IsNameChar(text[k]))
            ++k;
        element.name.assign(text.begin() + static_cast<std::ptrdiff_t>(i + 1), text.begin() + static_cast<std::ptrdiff_t>(k));
        bool selfClosing = false;
        // Quoted strings become values and their bytes are skipped, so a '>' inside quotes does
        // not end the tag; an unclosed quote runs to the end.
        while (k < n && text[k] != '>') {
            if (text[k] == '"' || text[k] == '\'') {
                const uint8_t quote = text[k];
                const size_t begin = k + 1;
                size_t end = begin;
                while (end < n && text[end] != quote)
                    ++end;
                element.values.emplace_back(begin, end);
                k = std::min(n, end + 1);
                continue;
            }
            // Set at every unquoted byte, so it only holds when '/' is the last one before '>':
            // "<B y='2'/>" is self-closing, "<a/ b>" is not.
            selfClosing = text[k] == '/';
            ++k;
        }
        i = std::min(n, k + 1);
        element.startTagEnd = i;
        // The parent is taken before this element is pushed, so it is the enclosing open element.
        element.parent = open.empty() ? -1 : static_cast<int>(open.back());
        // A '<' with no name after it, such as "< " or "<>", is skipped and never opened.
        if (element.name.empty())
            continue;
        // Never opened; it ends just past its '>'.
        if (selfClosing) {
            element.contentEnd = i;
            element.end = i;
            elements.push_back(std::move(element));
            continue;
        }
        elements.push_back(std::move(element));
        open.push_back(elements.size() - 1);
    }
    // Unclosed elements run to the end of the text.
    for (size_t index : open) {
        // Elements still open when the text ends run to its end.
        elements[index].contentEnd = n;
        elements[index].end = n;
    }
    return elements;
}

// ---- inputs -------------------------------------------------------------------------------------

Input MakeInput(const std::vector<Seed>& seeds, uint64_t number)
{
    Input input;
    // No seeds gives an empty input with no description.
    if (seeds.empty())
        return input;
    Random random(number);
    input.seed = random.Below(seeds.size());
    const Seed& seed = seeds[input.seed];
    input.bytes = seed.bytes;
    input.description = "input " + std::to_string(number) + ", seed '" + seed.name + "' (" +
                        std::to_string(seed.bytes.size()) + " bytes):";
    // One mutation on rolls 0-5 (60%), two on 6-8 (30%), three on 9 (10%).
    const size_t roll = random.Below(10);
    const int mutations = roll < 6 ? 1 : roll < 9 ? 2 : 3;
    for (int m = 0; m < mutations; ++m) {
        std::string what;
        if (seed.form == Form::Text) {
            // Each text mutation rescans the bytes, so later ones work on what earlier ones broke.
            what = TextMutation(random, PickKind(random, true), input.bytes);
        } else {
            // The map describes the seed as it was: only the first mutation of a stream may use it.
            const Kind kind = PickKind(random, m == 0);
            // After the first change the map's offsets may be wrong, and PickKind with false only
            // yields bit flips or truncation.
            what = m == 0 ? BinaryMutation(random, kind, input.bytes, seed.map)
                          : (kind == Kind::Truncate ? Truncate(random, input.bytes) : FlipBits(random, input.bytes));
        }
        // The first mutation follows a blank and later ones "; ", so a ';' in the description
        // marks an input with more than one mutation.
        input.description += (m ? "; " : " ") + what;
    }
    return input;
}

} // namespace hostile
