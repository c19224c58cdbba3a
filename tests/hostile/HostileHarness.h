#pragma once
// The hostile-input harness: saved states and documents, taken from live windows saving
// themselves, are damaged in many seeded ways and loaded again; every load must end, either loaded
// or refused, without crashing, hanging or writing while it reads (and, in bench/hostile, within a
// second).
//
// Adding a loader
// ---------------
// 1. Write a function that returns a `hostile::Loader` (see below) in a library of its own under
//    tests/hostile/<family>/ (its CMakeLists.txt is found by tests/hostile/CMakeLists.txt):
//      - `name`: the loader's name in every report ("commandbars", "docking", ...).
//      - `makeSeeds`: builds the real states, once per process: make the live window, let it
//        save itself, and hand over what it wrote as `Seed`s. A text seed (`Form::Text`) is
//        UTF-8 XML; the engine finds its elements, attributes and texts itself. A binary seed
//        (`Form::Binary`) is a positional stream; give it a `BinaryMap` of its integer fields and
//        sections (`CRecordingArchive` in HostileRecordingArchive.h writes one while a stream is
//        saved through the archive exchange), or none, and only bit flips, truncation and
//        numbers at aligned offsets are tried on it.
//      - `load`: loads one damaged input into a live window (a fresh one, or one whose state it
//        put back) and answers what happened: `Result::Loaded()`, `Result::Refused()` (a clean
//        failure: what was there before is kept), or `Result::Fault("what is wrong")` when the
//        load did something it must not (wrote to the registry while reading, lost the window's
//        own bars, left a window that cannot lay itself out). It is called on the thread that
//        owns the windows; it pumps what it needs.
//      - `makeInput` (optional): a loader whose inputs are generated rather than damaged seeds
//        makes input n here; its seeds are then whatever the generator needs (at least one).
// 2. A test: call `hostile::RunInProcess(loader, first, count)` and expect no failures
//    (`EXPECT_TRUE(failures.empty()) << hostile::Describe(failures)`). A few hundred inputs.
//    A load that crashes or does not return is reported by the process itself (the case's
//    number and mutations on stderr) before it ends; set TARNWICK_HOSTILE_ONLY=<number> to
//    run that one input again (<first>-<last>: a run of them), TARNWICK_HOSTILE_VERBOSE=1 for a
//    line per input with its time.
// 3. A bench program: bench/src/hostile/<family>/ with a CMakeLists.txt that calls
//    `tarnwick_add_hostile_bench(<family> LIBRARIES <your loader library>)` and a source whose
//    wmain returns `hostile::BenchMain(argc, argv, {YourLoader()})`. bench/hostile builds and
//    runs every such program and ends with one line per loader:
//      "hostile <loader>: <n> inputs, <c> crashes, <h> hangs, slowest <ms> ms"
//
// The mutations (all deterministic from the input's number):
//   - bit flips (one to eight bits anywhere) and truncation;
//   - boundary numbers (0, -1, -2^31, 2^31 - 1, 2^31, 2^32 - 1) in place of a value: an
//     attribute value or a text of an XML element, an integer field of a binary stream (counts
//     in the archive's count form may grow to their long form);
//   - a section duplicated, dropped, or swapped with its next sibling (an XML element; a
//     mapped section of a stream);
//   - deeper nesting: a section wrapped in copies of its parent (XML: its parent's start and
//     end tags; a stream: the parent's bytes before and after it), from 2 to 100,000 times.
// One input takes one to three of them. A stream's map describes the seed as saved, so only its
// first mutation uses the map; the ones after it are bit flips and truncation.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CWinApp;

namespace hostile {

// ---- inputs -------------------------------------------------------------------------------------

enum class Form { Text, Binary };

enum class FieldKind : uint8_t {
    Integer, // a little-endian integer of its size
    Count,   // the archive's count form: a WORD, or 0xFFFF followed by a DWORD
};

struct BinaryField {
    uint32_t offset = 0;
    uint8_t size = 4; // 1, 2 or 4
    FieldKind kind = FieldKind::Integer;
    std::string name; // the exchanged value's name, when it had one ("Id", "ItemsCount.cx")
};

// A part of the stream that one exchange section wrote: [begin, end).
struct BinarySection {
    uint32_t begin = 0;
    uint32_t end = 0;
    int32_t parent = -1; // index of the enclosing section, -1 at the top
    std::string name;    // the section's name ("Controls", "CommandBar3")
};

struct BinaryMap {
    std::vector<BinaryField> fields;
    std::vector<BinarySection> sections;
};

struct Seed {
    std::string name;           // what it is, in reports ("controls stream")
    Form form = Form::Text;
    std::vector<uint8_t> bytes; // a text seed is UTF-8
    BinaryMap map;              // binary seeds only; may be empty
};

struct Input {
    size_t seed = 0;            // index into the loader's seeds
    std::vector<uint8_t> bytes;
    std::string description;    // the seed and every mutation, for the report
};

// The input of that number: the same seeds and number always give the same bytes.
Input MakeInput(const std::vector<Seed>& seeds, uint64_t number);

// Hand-made cases from a mapped stream, for the tables of hostile cases: the n-th field or section
// (from 0) of that name (-1 when there is none), a field set to a value in its width, and a section
// wrapped in `times` copies of its parent's bytes around it.
int FindField(const BinaryMap& map, const std::string& name, int occurrence = 0);
int FindSection(const BinaryMap& map, const std::string& name, int occurrence = 0);
void PutField(std::vector<uint8_t>& bytes, const BinaryField& field, uint32_t value);
std::vector<uint8_t> NestSection(const std::vector<uint8_t>& bytes, const BinaryMap& map, size_t section, uint32_t times);

// The elements of an XML text as the engine sees them (exposed for its tests).
struct XmlElement {
    size_t begin = 0;         // the "<" of the start tag
    size_t startTagEnd = 0;   // just past the start tag's ">"
    size_t contentEnd = 0;    // the "<" of the end tag (startTagEnd for an empty element)
    size_t end = 0;           // just past the element
    std::string name;
    int parent = -1;
    std::vector<std::pair<size_t, size_t>> values; // attribute values (inside the quotes) and texts
};
std::vector<XmlElement> ScanXml(const std::vector<uint8_t>& text);

// ---- loaders ------------------------------------------------------------------------------------

struct Result {
    enum Kind { kLoaded, kRefused, kFault } kind = kLoaded;
    std::string fault;
    // The time of the load itself, in milliseconds, when the loader measured it (it then leaves
    // out what the harness does around it: writing the input where the load reads it, compressing
    // a stream, comparing the registry); below 0, the whole call is timed.
    double ms = -1;
    // What the load left, as text, when the loader describes it (the bars, their controls and
    // places): bench runs given --outcomes write a digest of it per input, so that two builds of a
    // loader can be shown to load every input alike.
    std::string state;
    static Result Loaded() { return {kLoaded, {}, -1, {}}; }
    static Result Refused() { return {kRefused, {}, -1, {}}; }
    static Result Fault(std::string what) { return {kFault, std::move(what), -1, {}}; }
    Result& Took(double loadMs)
    {
        ms = loadMs;
        return *this;
    }
    Result& Left(std::string loadedState)
    {
        state = std::move(loadedState);
        return *this;
    }
};

// Milliseconds from an arbitrary start, for loaders that time their loads.
double Milliseconds();

struct Loader {
    std::string name;
    std::function<std::vector<Seed>()> makeSeeds;
    std::function<Result(const Seed& seed, const std::vector<uint8_t>& bytes)> load;
    // Optional: makes input n itself instead of damaging a seed (a loader whose inputs are
    // generated, not mutated, answers them here from the seeds it made); the same number always
    // gives the same input. Without it, MakeInput damages the seeds.
    std::function<Input(const std::vector<Seed>& seeds, uint64_t number)> makeInput;
};

// Input n of the loader: its own makeInput's, else MakeInput's.
Input LoaderInput(const Loader& loader, const std::vector<Seed>& seeds, uint64_t number);

// ---- test mode ----------------------------------------------------------------------------------

// An input that faulted. (A slow one is no failure here: bench/hostile counts the loads over a
// second; a test's time follows the machine's load and the heap check.)
struct Failure {
    uint64_t number = 0;
    std::string description;
    std::string what;
    double ms = 0;
};

struct RunOptions {
    DWORD hangMs = 20000;       // a load still running then ends the process, naming the input
};

// How much longer than usual loads may take in this process: 30 under Wine's heap check
// (WINEDEBUG with "heap", where every allocation and release is checked and filled), else 1. A
// document of 30,000 nested grids loads in 0.14 s without the check and 2.2 to 3.1 s with it, and
// took 13.6 s on two cores busy with the whole test run. The in-process runners multiply both
// limits by it; a speed goal is bench/hostile's, in Release.
double TimeScale();

// Loads inputs first .. first + count - 1 in this process. A crash or a hang ends the process
// with the input's number and description on stderr. TARNWICK_HOSTILE_ONLY=<number> (or
// <first>-<last>) narrows the run. Seeds that cannot be made are a failure of their own (number ~0).
std::vector<Failure> RunInProcess(const Loader& loader, uint64_t first, uint64_t count,
                                  const RunOptions& options = {});
std::string Describe(const std::vector<Failure>& failures);

// One hand-made case (a row of a table of hostile cases), watched as RunInProcess watches its
// inputs: a fault or a load slower than the limit is the returned failure; a crash or a hang ends
// the process naming the case.
std::vector<Failure> RunCase(const std::string& name, const std::function<Result()>& load, const RunOptions& options = {});

// ---- bench mode ---------------------------------------------------------------------------------

// The main of a bench program over the loaders. Without arguments it supervises: for each loader
// it splits the inputs into runs, one per worker process (this program with --worker) side by
// side, starts a new worker after a crash or after killing one that hangs, goes on with the next
// input, and prints the loader's line with every run added up. Options: --inputs N (default
// 10000), --hang-ms N (default 10000), --workers N (default half the processors, at most 4),
// --loader NAME, --replay NAME NUMBER [TIMES] (one input in this process, with its description
// and outcome, loaded TIMES times), --slowest N (a line naming the N slowest inputs with their times), --outcomes FILE
// (a line per input: its number, outcome and a digest of the state it left, sorted by number;
// the loader's name is added to FILE when several loaders run).
int BenchMain(int argc, wchar_t** argv, const std::vector<Loader>& loaders);

// ---- helpers for loaders ------------------------------------------------------------------------

// A registry subtree as XML text and back, so that registry states are mutated as text:
//   <Key Name="..."><Value Name="..." Type="4">123</Value><Key Name="...">...</Key></Key>
// DWORDs are decimal, strings are text (XML escapes), anything else hexadecimal. Import takes any
// text: what it cannot read is skipped; it replaces the subtree under root\path.
std::string ExportRegistryXml(HKEY root, const wchar_t* path);
void ImportRegistryXml(HKEY root, const wchar_t* path, const std::vector<uint8_t>& text);

// The application of the process (made on first use when the program has none), its profile in
// the registry under HKCU\<ProfileKey()>, which is removed when the process ends. Loaders of
// profile state share it; each process has a key of its own, so programs running side by side
// never meet there.
CWinApp* ProfileApp();
std::wstring ProfileKey();

// Text conversions for loaders.
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

} // namespace hostile
