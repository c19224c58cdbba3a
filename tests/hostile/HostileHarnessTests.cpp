// The hostile-input harness itself: the mutations do what they say and only that, the same number
// always gives the same input, registry states survive the trip through text, the recording store
// maps what it wrote, and both runners report what went wrong with the input that did it (the bench
// runner through a real worker process that crashes and hangs).

#include "tests/hostile/HostileHarness.h"
#include "tests/hostile/HostileRecordingArchive.h"
#include "tests/hostile/HostileToyLoader.h"

#include "tests/support/TestSupport.h"

#include "framework/Archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace hostile;

namespace {

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The first input (from number 0 on) whose description contains the text.
Input FirstWith(const std::vector<Seed>& seeds, const std::string& what, size_t seed)
{
    for (uint64_t n = 0; n < 20000; ++n) {
        Input input = MakeInput(seeds, n);
        if (input.seed == seed && input.description.find(what) != std::string::npos &&
            input.description.find(';') == std::string::npos)
            return input;
    }
    ADD_FAILURE() << "no single-mutation input with " << what;
    return {};
}

// Runs a command line with its output (and its error output too, with withErrors) going to a file,
// and gives back that output and the exit code (~0u when it could not start or did not end in time).
std::string RunCapturing(const std::wstring& commandLine, DWORD timeoutMs, DWORD& exitCode, bool withErrors = false)
{
    exitCode = ~0u;
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"hostile-bench-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE out = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return std::string();
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = withErrors ? out : ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    std::wstring command = commandLine;
    const BOOL started = testsupport::CreateProcessForTest(nullptr, command.data(), TRUE, 0, nullptr, &startup, &process);
    ::CloseHandle(out);
    if (!started)
        return std::string();
    if (::WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &exitCode);
    else
        ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    std::vector<uint8_t> bytes;
    testsupport::ReadAllBytes(path.c_str(), bytes);
    ::DeleteFileW(path.c_str());
    return std::string(bytes.begin(), bytes.end());
}

// The toy bench with these arguments.
std::wstring ToyBench(const std::wstring& arguments)
{
    return L"\"" + std::wstring(testsupport::ModuleFolder().GetString()) + L"\\hostile_toy_bench.exe\" " + arguments;
}

// The awkwardly named toy loader's name as one argument of a command line, quoted by hand after
// the C runtime's rules (a backslash before a quote is escaped, and so is one before the closing one).
const wchar_t kAwkwardToyArgument[] = LR"("toy with \"quotes\", a \\\"quoted\\\" backslash and a \\")";

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(HostileMutationTest, TheSameNumberGivesTheSameInputAndNumbersSpreadOverEveryMutation)
{
    const std::vector<Seed> seeds = ToySeeds();
    std::set<std::vector<uint8_t>> distinct;
    std::set<std::string> kinds;
    const char* names[] = {"bit flips", "truncated", "value \"", "(long form)", "number 0x", "duplicated", "dropped",
                           "swapped", "wrapped in"};
    for (uint64_t n = 0; n < 400; ++n) {
        const Input a = MakeInput(seeds, n);
        const Input b = MakeInput(seeds, n);
        ASSERT_EQ(a.bytes, b.bytes) << n;
        ASSERT_EQ(a.description, b.description);
        EXPECT_EQ(0u, a.description.find("input " + std::to_string(n) + ", seed '"));
        distinct.insert(a.bytes);
        for (const char* name : names)
            if (a.description.find(name) != std::string::npos)
                kinds.insert(name);
    }
    EXPECT_GT(distinct.size(), 200u);
    EXPECT_EQ(std::size(names), kinds.size());
}

TEST(HostileMutationTest, ScanFindsElementsValuesAndParentsInBrokenText)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> elements; // name@parent-index
        size_t values;
    };
    const Case cases[] = {
        {"nested and empty", "<?xml version=\"1.0\"?><A x=\"1\"><B y='2'/>text<!-- <C/> --></A>", {"A@-1", "B@0"}, 3},
        {"an end tag closes what it holds", "<A><B><C></A><D/>", {"A@-1", "B@0", "C@1", "D@-1"}, 0},
        {"an unclosed element runs to the end", "<A k=\"v\"><B>", {"A@-1", "B@0"}, 1},
        {"a stray end tag is ignored", "</Z><A></Z></A>", {"A@-1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<XmlElement> elements = ScanXml(Bytes(c.text));
        std::vector<std::string> seen;
        size_t values = 0;
        for (const XmlElement& e : elements) {
            seen.push_back(e.name + "@" + std::to_string(e.parent));
            values += e.values.size();
            EXPECT_LE(e.begin, e.startTagEnd);
            EXPECT_LE(e.startTagEnd, e.end);
        }
        EXPECT_EQ(c.elements, seen);
        EXPECT_EQ(c.values, values);
    }
    const std::vector<XmlElement> nested = ScanXml(Bytes("<A x=\"1\"><B y='2'/>text</A>"));
    ASSERT_EQ(2u, nested.size());
    EXPECT_EQ("<B y='2'/>", std::string("<A x=\"1\"><B y='2'/>text</A>").substr(nested[1].begin, nested[1].end - nested[1].begin));
}

TEST(HostileMutationTest, TextMutationsKeepTheRestOfTheDocument)
{
    const std::vector<Seed> seeds = ToySeeds();
    const std::string seed = Text(seeds[0].bytes);

    // A value replaced by a boundary number, nothing else.
    const Input boundary = FirstWith(seeds, "value \"", 0);
    const std::string changed = Text(boundary.bytes);
    EXPECT_NE(seed, changed);
    EXPECT_EQ(ScanXml(seeds[0].bytes).size(), ScanXml(boundary.bytes).size()) << changed;
    bool numberFound = false;
    for (const char* number : {"\"0\"", "\"-1\"", "\"-2147483648\"", "\"2147483647\"", "\"2147483648\"", "\"4294967295\"",
                               ">0<", ">-1<", ">-2147483648<", ">2147483647<", ">2147483648<", ">4294967295<"})
        numberFound = numberFound || changed.find(number) != std::string::npos;
    EXPECT_TRUE(numberFound) << changed;

    // Deeper nesting: an element inside as many copies of its parent as the description says.
    const Input nest = FirstWith(seeds, "wrapped in", 0);
    const std::string nested = Text(nest.bytes);
    const size_t at = nest.description.find("wrapped in ");
    const size_t times = std::stoul(nest.description.substr(at + 11));
    const std::string parent = nest.description.substr(nest.description.find('<', at) + 1);
    const std::string parentName = parent.substr(0, parent.find('>'));
    EXPECT_EQ(Count(seed, "</" + parentName + ">") + times, Count(nested, "</" + parentName + ">")) << nest.description;
    EXPECT_EQ(0u, nested.find("<Root")) << "the document still starts with its root";

    // Duplicated and dropped elements change the element count by one.
    const Input duplicate = FirstWith(seeds, "duplicated", 0);
    EXPECT_GT(ScanXml(duplicate.bytes).size(), ScanXml(seeds[0].bytes).size());
    const Input dropped = FirstWith(seeds, "dropped", 0);
    EXPECT_LT(ScanXml(dropped.bytes).size(), ScanXml(seeds[0].bytes).size());
    const Input swapped = FirstWith(seeds, "swapped", 0);
    EXPECT_EQ(seeds[0].bytes.size(), swapped.bytes.size());
    EXPECT_NE(seed, Text(swapped.bytes));
}

TEST(HostileMutationTest, BinaryMutationsFollowTheMap)
{
    const std::vector<Seed> seeds = ToySeeds();
    const std::vector<uint8_t>& seed = seeds[1].bytes;

    // A number goes into one mapped field, in its width, and changes nothing else.
    const Input number = FirstWith(seeds, "number 0x", 1);
    ASSERT_EQ(seed.size(), number.bytes.size());
    const size_t field = std::stoul(number.description.substr(number.description.find("' at ") + 5), nullptr, 16);
    size_t width = 0;
    for (const BinaryField& f : seeds[1].map.fields)
        if (f.offset == field)
            width = f.size;
    ASSERT_NE(0u, width) << number.description;
    for (size_t i = 0; i < seed.size(); ++i) {
        if (i < field || i >= field + width) {
            EXPECT_EQ(seed[i], number.bytes[i]) << i;
        }
    }

    // A count may take its long form: 0xFFFF and four more bytes.
    const Input count = FirstWith(seeds, "(long form)", 1);
    EXPECT_EQ(seed.size() + 4, count.bytes.size());

    // Nesting: the nested section (12..17) inside copies of its parent's bytes before and after it.
    const Input nest = FirstWith(seeds, "wrapped in", 1);
    const size_t times = std::stoul(nest.description.substr(nest.description.find("wrapped in ") + 11));
    std::vector<uint8_t> expected(seed.begin(), seed.begin() + 6);
    for (size_t t = 0; t < times; ++t)
        expected.insert(expected.end(), seed.begin() + 6, seed.begin() + 12);
    expected.insert(expected.end(), seed.begin() + 12, seed.begin() + 17);
    for (size_t t = 0; t < times; ++t)
        expected.insert(expected.end(), seed.begin() + 17, seed.begin() + 18);
    EXPECT_EQ(expected, nest.bytes) << nest.description;

    const Input swapped = FirstWith(seeds, "swapped", 1);
    std::vector<uint8_t> reordered(seed.begin() + 6, seed.begin() + 18);
    reordered.insert(reordered.end(), seed.begin(), seed.begin() + 6);
    EXPECT_EQ(reordered, swapped.bytes);
}

TEST(HostileRecordingArchiveTest, MapsTheFieldsAndSectionsItWrote)
{
    CMemFile file;
    BinaryMap map;
    {
        CArchive archive(&file, CArchive::store);
        {
            CRecordingArchive px(archive, map);
            px.ExchangeSchema();                              // 0..8: marker, schema
            long value = 7;
            ExchangeLongProperty(&px, L"A", value);           // 8..12
            CXTPPropExchangeSection section(px.GetSection(L"S"));
            section->WriteCount(3);                           // 12..14
            CString text = L"abc";
            ExchangeStringProperty(section.Get(), L"T", text); // 14..24: FF FE FF 03 and six bytes
            SIZE size = {1, 2};
            ExchangeSizeProperty(section.Get(), L"Z", size, SIZE{0, 0}); // 24..32
        }
        archive.Close();
    }
    ASSERT_EQ(32u, file.GetLength());
    std::map<uint32_t, std::string> fields;
    for (const BinaryField& f : map.fields)
        fields[f.offset] = f.name + "/" + std::to_string(f.size) + (f.kind == FieldKind::Count ? "/count" : "");
    const std::map<uint32_t, std::string> expected = {{4, "Schema/4"},     {8, "A/4"},     {12, "Count/2/count"},
                                                      {17, "T.length/1"}, {24, "Z.cx/4"}, {28, "Z.cy/4"}};
    EXPECT_EQ(expected, fields);
    EXPECT_EQ(4, FindField(map, "Z.cx"));
    EXPECT_EQ(-1, FindField(map, "Z.cx", 1));
    ASSERT_EQ(1u, map.sections.size());
    EXPECT_EQ(0, FindSection(map, "S"));
    EXPECT_EQ(12u, map.sections[0].begin);
    EXPECT_EQ(32u, map.sections[0].end);
    EXPECT_EQ(-1, map.sections[0].parent);
}

TEST(HostileRegistryTest, AStateSurvivesTheTripThroughTextAndAnyTextImports)
{
    const std::wstring source = L"Software\\TarnwickTests\\HostileSource-" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring target = L"Software\\TarnwickTests\\HostileTarget-" + std::to_wstring(::GetCurrentProcessId());
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, (source + L"\\Bars\\Bar0").c_str(), 0, nullptr, 0,
                                               KEY_WRITE, nullptr, &key, nullptr));
    const DWORD number = 0xFFFFFFFE;
    ::RegSetValueExW(key, L"BarID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    const wchar_t text[] = L"a <b> & \"c\"";
    ::RegSetValueExW(key, L"Title", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
    const BYTE blob[] = {0, 1, 0xFE, 0xFF};
    ::RegSetValueExW(key, L"Controls", 0, REG_BINARY, blob, sizeof(blob));
    ::RegCloseKey(key);

    const std::string exported = ExportRegistryXml(HKEY_CURRENT_USER, source.c_str());
    EXPECT_NE(std::string::npos, exported.find("<Value Name=\"BarID\" Type=\"4\">4294967294</Value>")) << exported;
    ImportRegistryXml(HKEY_CURRENT_USER, target.c_str(), Bytes(exported));
    EXPECT_EQ(exported, ExportRegistryXml(HKEY_CURRENT_USER, target.c_str()));

    // Damaged texts import what they can; a nesting deeper than the registry holds is cut off.
    std::string deep = "<Registry>";
    for (int i = 0; i < 100000; ++i)
        deep += "<Key Name=\"k\">";
    deep += "<Value Name=\"v\" Type=\"4\">-1</Value></Registry>";
    for (const std::string& damaged : {std::string("<Registry><Key Name=\"x\"><Value Name=\"n\" Type=\"4\">-1"),
                                       std::string("<Value Type=\"zz\">GG</Value>"), deep})
        ImportRegistryXml(HKEY_CURRENT_USER, target.c_str(), Bytes(damaged));
    std::wstring deepest = target;
    for (int i = 0; i < 512; ++i)
        deepest += L"\\k";
    HKEY probe = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, deepest.c_str(), 0, KEY_READ, &probe));
    ::RegCloseKey(probe);
    EXPECT_NE(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, (deepest + L"\\k").c_str(), 0, KEY_READ, &probe));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, source.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, source.c_str());
    ::RegDeleteTreeW(HKEY_CURRENT_USER, target.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, target.c_str());
}

// A value nested in another (only a damaged text has them) keeps its own data, and the outer one
// has only the text before it: a nesting thousands deep imports in one pass over the text.
TEST(HostileRegistryTest, AValueHoldsOnlyTheTextBeforeAnyValueNestedInIt)
{
    const std::wstring target = L"Software\\TarnwickTests\\HostileNested-" + std::to_wstring(::GetCurrentProcessId());
    auto text = [&](const wchar_t* name) {
        wchar_t data[64] = {};
        DWORD size = sizeof(data) - sizeof(wchar_t);
        if (::RegGetValueW(HKEY_CURRENT_USER, target.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
            return std::wstring(L"(none)");
        return std::wstring(data);
    };
    ImportRegistryXml(HKEY_CURRENT_USER, target.c_str(),
                      Bytes("<Registry><Value Name=\"outer\" Type=\"1\">x&amp;<Value Name=\"inner\" Type=\"1\">y</Value>"
                            "z</Value></Registry>"));
    EXPECT_EQ(L"x&", text(L"outer"));
    EXPECT_EQ(L"y", text(L"inner"));

    std::string deep = "<Registry>";
    for (int i = 0; i < 10000; ++i)
        deep += "<Value Name=\"v" + std::to_string(i) + "\" Type=\"1\">t" + std::to_string(i);
    for (int i = 0; i < 10000; ++i)
        deep += "</Value>";
    deep += "</Registry>";
    ImportRegistryXml(HKEY_CURRENT_USER, target.c_str(), Bytes(deep));
    EXPECT_EQ(L"t0", text(L"v0"));
    EXPECT_EQ(L"t5000", text(L"v5000"));
    EXPECT_EQ(L"t9999", text(L"v9999"));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, target.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, target.c_str());
}

TEST(HostileRunnerTest, InProcessNamesEveryInputThatFaults)
{
    const Loader loader = ToyLoader(true);
    const std::vector<Seed> seeds = ToySeeds();
    std::set<uint64_t> expected;
    for (uint64_t n = 0; n < 60; ++n)
        if (ToyFateOf(MakeInput(seeds, n).bytes.size()) != ToyFate::Loads)
            expected.insert(n);
    ASSERT_FALSE(expected.empty());
    const std::vector<Failure> failures = RunInProcess(loader, 0, 60);
    std::set<uint64_t> seen;
    for (const Failure& failure : failures) {
        seen.insert(failure.number);
        EXPECT_EQ(MakeInput(seeds, failure.number).description, failure.description);
    }
    EXPECT_EQ(expected, seen);
    EXPECT_NE(std::string::npos, Describe(failures).find("TARNWICK_HOSTILE_ONLY"));

}

TEST(HostileRunnerTest, TheBenchCountsCrashesAndHangsAndGoesOnWithTheNextInput)
{
    const std::vector<Seed> seeds = ToySeeds();
    constexpr uint64_t kInputs = 24;
    int crashes = 0, hangs = 0;
    for (uint64_t n = 0; n < kInputs; ++n) {
        const ToyFate fate = ToyFateOf(MakeInput(seeds, n).bytes.size());
        crashes += fate == ToyFate::Crashes;
        hangs += fate == ToyFate::Hangs;
    }
    ASSERT_GT(crashes, 0);
    ASSERT_GT(hangs, 0);

    // One worker over every input, and three side by side over runs of their own (the summary
    // adds theirs up: each input counted once, whichever worker it fell to).
    for (const wchar_t* workers : {L"1", L"3"}) {
        SCOPED_TRACE(Utf8(std::wstring(L"--workers ") + workers));
        const std::wstring command = L"\"" + std::wstring(testsupport::ModuleFolder().GetString()) +
                                     L"\\hostile_toy_bench.exe\" --loader toy --inputs 24 --hang-ms 1500 --workers " + workers;
        DWORD exitCode = 0;
        const std::string output = RunCapturing(command, 240000, exitCode);
        const std::string expected = "hostile toy: 24 inputs, " + std::to_string(crashes) + " crashes, " +
                                     std::to_string(hangs) + " hangs, slowest ";
        EXPECT_NE(std::string::npos, output.find(expected)) << output;
        EXPECT_NE(std::string::npos, output.find("hostile toy: crash: ")) << output;
        EXPECT_NE(std::string::npos, output.find("hostile toy: hang: ")) << output;
        EXPECT_NE(std::string::npos, output.find("hostile toy: fault: ")) << output;
        EXPECT_EQ(1u, exitCode) << "crashes, hangs and faults fail the bench";
    }

    // Starts that fail, or workers that end at once without a word, as a loaded machine now and
    // then gives, are tried again and never counted as inputs: the summary is the same.
    ::SetEnvironmentVariableW(L"TARNWICK_HOSTILE_FAILED_STARTS", L"2");
    ::SetEnvironmentVariableW(L"TARNWICK_HOSTILE_SILENT_STARTS", L"2");
    const std::wstring command = L"\"" + std::wstring(testsupport::ModuleFolder().GetString()) +
                                 L"\\hostile_toy_bench.exe\" --loader toy --inputs 24 --hang-ms 1500 --workers 3";
    DWORD exitCode = 0;
    const std::string output = RunCapturing(command, 240000, exitCode);
    ::SetEnvironmentVariableW(L"TARNWICK_HOSTILE_FAILED_STARTS", nullptr);
    ::SetEnvironmentVariableW(L"TARNWICK_HOSTILE_SILENT_STARTS", nullptr);
    EXPECT_NE(std::string::npos, output.find("hostile toy: 24 inputs, " + std::to_string(crashes) + " crashes, " +
                                             std::to_string(hangs) + " hangs, slowest "))
        << output;
    EXPECT_EQ(4u, Count(output, "a worker did not start: ")) << output;
    EXPECT_EQ(1u, exitCode);
}

TEST(HostileRunnerTest, EveryWorkerGetsItsLoaderWholeWhateverItsNameHolds)
{
    // The name holds blanks, quotes and backslashes; each of two workers must load its own share
    // of it, not another loader's or another share. A worker that misread its arguments would load
    // nothing and be started again at the same input without end, so the run is timed out.
    ASSERT_EQ(std::string(R"(toy with "quotes", a \"quoted\" backslash and a \)"), kAwkwardToyName);
    DWORD exitCode = 0;
    const std::string output =
        RunCapturing(ToyBench(L"--inputs 12 --workers 2 --loader " + std::wstring(kAwkwardToyArgument)), 120000, exitCode);
    EXPECT_NE(std::string::npos, output.find(std::string("hostile ") + kAwkwardToyName + ": 12 inputs, 0 crashes, 0 hangs, slowest "))
        << output;
    EXPECT_EQ(std::string::npos, output.find("worker")) << output;
    EXPECT_EQ(0u, exitCode) << output;
}

TEST(HostileRunnerTest, AWorkerRefusesArgumentsItCannotReadAndSaysWhy)
{
    struct Case {
        const wchar_t* arguments;
        const char* said;
    };
    const Case cases[] = {
        {L"--worker toy 1x 3", "the first input '1x' and the count '3' must be whole numbers"},
        {L"--worker toy -1 3", "the first input '-1' and the count '3' must be whole numbers"},
        {L"--worker toy 0 18446744073709551616", "the count '18446744073709551616' must be whole numbers"},
        {L"--worker toy 18446744073709551615 2", "must be whole numbers whose sum fits"},
        {L"--worker toy 0", "a worker takes a loader's name, its first input and their count (2 arguments"},
        {L"--worker toy 0 3 4", "a worker takes a loader's name, its first input and their count (4 arguments"},
        {L"--worker toy with a blank 0 3", "a worker takes a loader's name"},
        {L"--worker toys 0 3", "no loader is named 'toys'"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(Utf8(row.arguments));
        DWORD exitCode = 0;
        const std::string output = RunCapturing(ToyBench(row.arguments), 60000, exitCode, true);
        EXPECT_EQ(0u, output.find("hostile: ")) << output;
        EXPECT_NE(std::string::npos, output.find(row.said)) << output;
        EXPECT_EQ(std::string::npos, output.find("ready")) << "no seeds are made, no input loaded: " << output;
        EXPECT_EQ(87u, exitCode) << output;
    }
}

TEST(HostileRunnerTest, AWorkerEndingShortOfItsShareEndsThatShareWithAMessage)
{
    // Every worker stops after two inputs as though its share were done: each of the two shares
    // (0-5, 6-11) ends with a line saying what was left, and the run fails; no worker is started
    // again where the last one stopped, and no summary pretends the loader was covered.
    ::SetEnvironmentVariableW(L"TARNWICK_HOSTILE_WORKER_STOPS_AFTER", L"2");
    DWORD exitCode = 0;
    const std::string output =
        RunCapturing(ToyBench(L"--inputs 12 --workers 2 --loader " + std::wstring(kAwkwardToyArgument)), 120000, exitCode);
    ::SetEnvironmentVariableW(L"TARNWICK_HOSTILE_WORKER_STOPS_AFTER", nullptr);
    const std::string said = std::string("hostile ") + kAwkwardToyName + ": a worker ended with 4 inputs of its share left (";
    EXPECT_NE(std::string::npos, output.find(said + "2 to 5) and no crash or hang to blame, exit code 0; the share ends here"))
        << output;
    EXPECT_NE(std::string::npos, output.find(said + "8 to 11)")) << output;
    EXPECT_EQ(2u, Count(output, "a worker ended")) << output;
    EXPECT_EQ(std::string::npos, output.find(" inputs, 0 crashes")) << output;
    EXPECT_EQ(1u, exitCode) << output;
}
