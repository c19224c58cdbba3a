/*
 * Exercises CString: wide formatting, counted length with embedded NULs, buffer access, clamped
 * extraction, search and edits. It also covers CStringArena, which carves strings out of slabs.
 * Results are read back through W, so embedded NULs are compared too. Several tests aim at
 * aliasing: edits and formats whose argument points into the string itself, and copies edited on
 * other threads while their source must stay unchanged.
 */
#include "framework/Exception.h"
#include "framework/String.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Copies by count, not up to a NUL, so a string of length 5 with a NUL at index 2 yields all five
// units.
std::wstring W(const CString& s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

TEST(CStringFormat, PercentSIsWide)
{
    struct Case { CString actual; const wchar_t* expected; };
    CString a, b, c, d, e;
    a.Format(L"%s(%d)", L"abc", 5);
    // %-4s pads on the right to four units, giving "ab  "; %5s pads on the left to five, giving "
    // cd".
    b.Format(L"%ls|%-4s|%5s", L"x", L"ab", L"cd");
    c.Format(L"%08X %u %c %%", 0xBEEFu, 42u, L'Z');
    d.Format(L"%s", L"");
    // The temporaries live until the end of the full expression, so the pointers from GetString
    // stay valid for the whole call.
    e.Format(L"> %s: %s", CString(L"Building").GetString(), CString(L"\x00e9t\x00e9").GetString());
    const Case cases[] = {
        {a, L"abc(5)"},
        {b, L"x|ab  |   cd"},
        {c, L"0000BEEF 42 Z %"},
        {d, L""},
        {e, L"> Building: \x00e9t\x00e9"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(std::wstring(k.expected), W(k.actual));
}

TEST(CStringFormat, LongOutputAndAppend)
{
    CString s;
    s.Format(L"%s", std::wstring(5000, L'q').c_str());
    EXPECT_EQ(5000, s.GetLength());
    s.AppendFormat(L"-%d", 7);
    EXPECT_EQ(L"-7", W(s.Right(2)));
}

TEST(CStringFormat, ArgumentMayBeTheStringItself)
{
    CString s = L"self";
    // The argument points into s's own buffer, which Format replaces, so it has to be read before
    // the old text goes.
    s.Format(L"[%s]", s.GetString());
    EXPECT_EQ(L"[self]", W(s));
}

TEST(CString, EmbeddedNulsSurviveCopiesAndComparisons)
{
    const CString text(L"ab\0cd", 5);
    CString copy = text;
    EXPECT_EQ(5, copy.GetLength());
    EXPECT_TRUE(copy == text);
    // Equality compares lengths too: "ab" matches the first two units but has 2 of them, not 5.
    EXPECT_FALSE(copy == CString(L"ab"));
    EXPECT_EQ(L'c', copy.GetAt(3));
    EXPECT_EQ(2, copy.Find(L'\0'));
    EXPECT_EQ(std::wstring(L"\0cd", 3), W(copy.Mid(2)));
}

TEST(CString, BufferAccess)
{
    CString s;
    wchar_t* buffer = s.GetBuffer(10);
    wcscpy(buffer, L"hello");
    // With no count, ReleaseBuffer takes the length up to the first NUL: 5 for "hello", then 2
    // below, once index 2 is a NUL.
    s.ReleaseBuffer();
    EXPECT_EQ(L"hello", W(s));
    buffer = s.GetBuffer(3);
    buffer[2] = L'\0';
    s.ReleaseBuffer();
    EXPECT_EQ(L"he", W(s));
    buffer = s.GetBufferSetLength(4);
    buffer[2] = L'y';
    buffer[3] = L'!';
    // Units 2 and 3 are written past "he", and ReleaseBuffer(4) takes the length as given.
    s.ReleaseBuffer(4);
    EXPECT_EQ(L"hey!", W(s));
}

TEST(CString, ExtractionClampsOutOfRange)
{
    const CString s = L"abcdef";
    EXPECT_EQ(L"cd", W(s.Mid(2, 2)));
    // Out-of-range arguments clamp rather than throw: a start past the end gives an empty string,
    // a negative start counts as 0, and a count past the end keeps the 2 units left.
    EXPECT_EQ(L"", W(s.Mid(10)));
    EXPECT_EQ(L"abcdef", W(s.Mid(-3)));
    EXPECT_EQ(L"ef", W(s.Mid(4, 100)));
    EXPECT_EQ(L"", W(s.Left(-1)));
    EXPECT_EQ(L"abcdef", W(s.Left(99)));
    EXPECT_EQ(L"def", W(s.Right(3)));
    EXPECT_EQ(L"abcdef", W(s.Right(99)));
    // SpanIncluding keeps the leading run of units found in the set: a, b and c are in it, d is
    // not. SpanExcluding stops at the first unit found in the set, c at index 2.
    EXPECT_EQ(L"abc", W(s.SpanIncluding(L"cba")));
    EXPECT_EQ(L"ab", W(s.SpanExcluding(L"dc")));
}

TEST(CString, SearchAndEdit)
{
    CString s = L"C:\\Program Files\\App\\";
    EXPECT_EQ(20, s.ReverseFind(L'\\'));
    EXPECT_EQ(3, s.Find(L"Program"));
    EXPECT_EQ(-1, s.Find(L"program"));
    EXPECT_EQ(-1, s.Find(L'x', 100));
    // FindOneOf returns the first unit that is in the set: the colon at 1 comes before the
    // backslash at 2.
    EXPECT_EQ(1, s.FindOneOf(L":\\"));
    EXPECT_EQ(3, s.Replace(L"\\", L"/"));
    EXPECT_EQ(L"C:/Program Files/App/", W(s));
    s.TrimRight(L'/');
    EXPECT_EQ(L"C:/Program Files/App", W(s));
    EXPECT_EQ(0, s.Replace(L"", L"x"));
    s.Delete(0, 3);
    s.Insert(0, L"D:/");
    EXPECT_EQ(L"D:/Program Files/App", W(s));
    EXPECT_EQ(2, s.Remove(L'/'));
    CString padded = L" \t x y \r\n";
    EXPECT_EQ(L"x y", W(padded.Trim()));
    CString dots = L"..a..";
    // TrimLeft works on a copy, so dots is still "..a.." for the two-sided Trim below.
    EXPECT_EQ(L"a..", W(CString(dots).TrimLeft(L".")));
    EXPECT_EQ(L"a", W(dots.Trim(L'.')));
}

TEST(CString, CaseAndComparison)
{
    CString s = L"MixedCase";
    EXPECT_EQ(0, s.CompareNoCase(L"mixedcase"));
    EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
    EXPECT_GT(CString(L"b").Compare(L"abc"), 0);
    EXPECT_EQ(L"MIXEDCASE", W(CString(s).MakeUpper()));
    EXPECT_EQ(L"mixedcase", W(s.MakeLower()));
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
}

TEST(CString, Tokenize)
{
    const CString s = L";;one;two;;three;";
    std::vector<std::wstring> tokens;
    int position = 0;
    // Leading and doubled delimiters are skipped. Position turns -1 once no token is left, and the
    // loop tests it before keeping a token, so that last empty result is dropped.
    for (CString token = s.Tokenize(L";", position); position != -1; token = s.Tokenize(L";", position))
        tokens.push_back(W(token));
    EXPECT_EQ((std::vector<std::wstring>{L"one", L"two", L"three"}), tokens);
}

TEST(CString, ConcatenationAndNarrowConversion)
{
    const CString a = "narrow";
    EXPECT_EQ(L"narrow", W(a));
    EXPECT_EQ(L"x-narrow-y", W(L"x-" + a + L'-' + CString(L"y")));
    CString empty = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CString, OutOfRangeCharacterAccessThrows)
{
    CString s = L"ab";
    // Index 2 equals the length of 2, so it is already out of range.
    EXPECT_THROW(s.GetAt(2), CInvalidArgException);
    EXPECT_THROW(s.SetAt(-1, L'x'), CInvalidArgException);
}

TEST(CString, CopiesAreIndependentAcrossThreads)
{
    const CString shared = CString(L'z', 1000);
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&shared, &failures, t] {
            for (int i = 0; i < 2000; ++i) {
                CString copy = shared;
                // Each thread edits only its own copy and counts its faults in its own slot, so
                // the counters need no lock. The expected length is 1000 plus 4 for "tail", which
                // is 1004.
                copy.SetAt(i % 1000, L'a');
                copy += L"tail";
                if (copy.GetLength() != 1004 || shared.GetAt(i % 1000) != L'z')
                    ++failures[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(0, f);
    EXPECT_TRUE(shared == CString(L'z', 1000));
}

// Every edit whose argument is the string's own text, in a block that is large enough and in one
// that must grow: the argument has to be read before the old block goes or is overwritten.
TEST(CString, EditsThatReadTheirOwnText)
{
    struct Case { const char* name; void (*edit)(CString&); const wchar_t* expected; };
    // Worked case: inserting "abcdef" into itself at 3 gives "abc" + "abcdef" + "def".
    const Case cases[] = {
        {"append itself", [](CString& s) { s += s; }, L"abcdefabcdef"},
        {"append its own tail", [](CString& s) { s += s.GetString() + 4; }, L"abcdefef"},
        {"append a part of itself", [](CString& s) { s.Append(s.GetString() + 1, 2); }, L"abcdefbc"},
        {"assign its own tail", [](CString& s) { s = s.GetString() + 2; }, L"cdef"},
        {"assign itself", [](CString& s) { s = s; }, L"abcdef"},
        {"insert itself", [](CString& s) { s.Insert(3, s.GetString()); }, L"abcabcdefdef"},
        {"format with itself", [](CString& s) { s.AppendFormat(L"<%s>", s.GetString()); }, L"abcdef<abcdef>"},
    };
    for (const Case& c : cases) {
        CString roomy = L"abcdef";
        // Room for 100 units means no edit here needs a new block, so an argument read too late
        // would meet text already overwritten.
        roomy.Preallocate(100);
        c.edit(roomy);
        EXPECT_EQ(std::wstring(c.expected), W(roomy)) << c.name << " (room enough)";
        CString tight(L"abcdef", 6);
        c.edit(tight);
        EXPECT_EQ(std::wstring(c.expected), W(tight)) << c.name << " (growing)";
    }
}

TEST(CString, EmptyStringsAndBuffers)
{
    CString s;
    EXPECT_EQ(std::wstring(L""), s.GetString());
    // Even an empty string hands out a non-null buffer holding a NUL.
    wchar_t* buffer = s.GetBuffer();
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(L'\0', buffer[0]);
    s.ReleaseBuffer();
    EXPECT_TRUE(s.IsEmpty());

    s = L"text";
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(std::wstring(L""), s.GetString());
    s.GetBufferSetLength(3);
    EXPECT_TRUE(s == CString(L"\0\0\0", 3)) << "new units are NULs";

    CString moved = L"moved away";
    CString target = std::move(moved);
    EXPECT_TRUE(moved.IsEmpty());
    EXPECT_EQ(L"moved away", W(target));
}

TEST(CString, AppendingOneCharacterAtATime)
{
    CString s;
    std::wstring expected;
    for (int i = 0; i < 20000; ++i) {
        const wchar_t ch = static_cast<wchar_t>(L'a' + i % 26);
        s.AppendChar(ch);
        expected.push_back(ch);
    }
    EXPECT_EQ(expected, W(s));
}

CString Carved(CStringArena& arena, const std::wstring& text)
{
    CString s;
    // GetBufferSetLength has already set the length to the text's size, so the units are copied in
    // without a ReleaseBuffer.
    wchar_t* units = s.GetBufferSetLength(static_cast<int>(text.size()), arena);
    std::copy(text.begin(), text.end(), units);
    return s;
}

std::wstring Numbered(const wchar_t* prefix, int i)
{
    // Lengths vary with i % 97: i = 100 gives the prefix, then "100", then three x's.
    return prefix + std::to_wstring(i) + std::wstring(static_cast<size_t>(i % 97), L'x');
}

// A carved string is edited, grown, copied and moved like any other, and outlives its arena.
TEST(CStringArena, CarvedStringsAreOrdinaryStrings)
{
    CString a, b, c;
    {
        CStringArena arena;
        a = Carved(arena, L"alpha");
        b = Carved(arena, L"bravo");
        c = Carved(arena, std::wstring(CStringArena::kMaxCarvedLength + 1, L'c'));
    }
    EXPECT_EQ(L"alpha", W(a));
    EXPECT_EQ(CStringArena::kMaxCarvedLength + 1, c.GetLength());
    a.SetAt(0, L'A');
    a += L" and a good deal more than the block holds";
    EXPECT_EQ(L"Alpha and a good deal more than the block holds", W(a));
    CString copy = b;
    copy.MakeUpper();
    EXPECT_EQ(L"bravo", W(b));
    EXPECT_EQ(L"BRAVO", W(copy));
    b = L"br";
    EXPECT_EQ(L"br", W(b));
    CString moved = std::move(b);
    EXPECT_EQ(L"br", W(moved));
}

// A slab is reused only once every string carved from it is gone: strings kept from a first batch
// must be intact after their neighbours were freed and a second batch was carved, on threads that
// free and edit strings while the arena carves more.
TEST(CStringArena, SlabsAreReusedOnlyWhenEmpty)
{
    constexpr int kStrings = 20000; // many slabs' worth
    constexpr int kThreads = 4;
    std::vector<CString> first(kStrings);
    {
        CStringArena arena;
        for (int i = 0; i < kStrings; ++i)
            first[static_cast<size_t>(i)] = Carved(arena, Numbered(L"first", i));
    }
    std::vector<std::unique_ptr<std::vector<CString>>> handed(kThreads);
    for (int t = 0; t < kThreads; ++t)
        handed[static_cast<size_t>(t)] = std::make_unique<std::vector<CString>>();
    for (int i = 0; i < kStrings; ++i) {
        // Every third string (i = 0, 3, 6 and so on) stays in first. The rest go to thread i % 4,
        // so string 1 goes to thread 1 and string 2 to thread 2.
        if (i % 3 != 0)
            handed[static_cast<size_t>(i % kThreads)]->push_back(std::move(first[static_cast<size_t>(i)]));
    }
    std::vector<CString> second(kStrings);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread gets a raw pointer to its own vector, which the unique_ptr in handed keeps
        // alive until the test ends. The thread edits, grows, then empties each string.
        threads.emplace_back([strings = handed[static_cast<size_t>(t)].get()] {
            for (CString& s : *strings) {
                s.SetAt(0, L'F');
                s += L"!";
                s = CString();
            }
            strings->clear();
        });
    }
    {
        // This batch is carved while the threads may still be freeing strings from the first
        // batch.
        CStringArena arena;
        for (int i = 0; i < kStrings; ++i)
            second[static_cast<size_t>(i)] = Carved(arena, Numbered(L"second", i));
    }
    for (std::thread& thread : threads)
        thread.join();
    {
        CStringArena arena;
        for (int i = 0; i < kStrings; ++i)
            second.push_back(Carved(arena, Numbered(L"third", i)));
    }
    for (int i = 0; i < kStrings; i += 3)
        ASSERT_EQ(Numbered(L"first", i), W(first[static_cast<size_t>(i)])) << "kept string " << i;
    for (int i = 0; i < kStrings; ++i) {
        ASSERT_EQ(Numbered(L"second", i), W(second[static_cast<size_t>(i)])) << "second batch " << i;
        ASSERT_EQ(Numbered(L"third", i), W(second[static_cast<size_t>(kStrings + i)])) << "third batch " << i;
    }
}

} // namespace
