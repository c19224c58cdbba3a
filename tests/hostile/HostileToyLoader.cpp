/*
 * Provides the toy's two seeds and two loaders over them, both taking their seeds from ToySeeds
 * and ignoring the seed handed to load. ToyLoader's outcome follows from the input's size alone,
 * through ToyFateOf; AwkwardlyNamedToyLoader only loads or refuses.
 */
#include "tests/hostile/HostileToyLoader.h"

namespace hostile {

std::vector<Seed> ToySeeds()
{
    Seed text;
    text.name = "toy text";
    text.form = Form::Text;
    const std::string xml = "<Root a=\"1\"><Item b=\"2\">text</Item><Item b=\"3\"/><Group><Item c=\"4\"/></Group></Root>";
    text.bytes.assign(xml.begin(), xml.end());

    // Two sections of two fields each, the second holding a count and a nested section.
    Seed binary;
    binary.name = "toy stream";
    binary.form = Form::Binary;
    binary.bytes = {1, 0, 0, 0, 2, 0, 3, 0, 0, 0, 4, 0, 5, 6, 0, 0, 0, 7};
    binary.map.fields = {{0, 4, FieldKind::Integer, "a"}, {4, 2, FieldKind::Count, "Count"},
                         {6, 4, FieldKind::Integer, "b"},  {10, 2, FieldKind::Count, "Count"},
                         {12, 1, FieldKind::Integer, "c"}, {13, 4, FieldKind::Integer, "d"}};
    binary.map.sections = {{0, 6, -1, "First"}, {6, 18, -1, "Second"}, {12, 17, 1, "Inner"}};
    return {text, binary};
}

ToyFate ToyFateOf(size_t size)
{
    // Worked: 8 bytes give 8 % 7 = 1 and crash, 9 give 2 and hang, 11 give 4 and fault, 10 gives 3
    // and takes the default; an empty input gives 0 and takes the default as well.
    switch (size % 7) {
    case 1: return ToyFate::Crashes;
    case 2: return ToyFate::Hangs;
    case 4: return ToyFate::Faults;
    default: return ToyFate::Loads;
    }
}

Loader ToyLoader(bool inProcess)
{
    Loader loader;
    loader.name = "toy";
    loader.makeSeeds = ToySeeds;
    loader.load = [inProcess](const Seed&, const std::vector<uint8_t>& bytes) {
        switch (ToyFateOf(bytes.size())) {
        case ToyFate::Crashes:
            // The bench's loader passes false here, so only the test's own loader turns these
            // sizes into faults.
            if (inProcess)
                return Result::Fault("would crash");
            *static_cast<volatile int*>(nullptr) = 1;
            return Result::Loaded();
        case ToyFate::Hangs:
            if (inProcess)
                return Result::Fault("would hang");
            ::Sleep(INFINITE);
            return Result::Loaded();
        case ToyFate::Faults:
            return Result::Fault("size " + std::to_string(bytes.size()));
        default:
            // Sizes left over: odd ones load and even ones, 0 included, are refused.
            return bytes.size() % 2 ? Result::Loaded() : Result::Refused();
        }
    };
    return loader;
}

// The name ends in a lone backslash, which on a command line sits right before the closing quote
// of the argument carrying it.
const char kAwkwardToyName[] = "toy with \"quotes\", a \\\"quoted\\\" backslash and a \\";

Loader AwkwardlyNamedToyLoader()
{
    Loader loader;
    loader.name = kAwkwardToyName;
    loader.makeSeeds = ToySeeds;
    loader.load = [](const Seed&, const std::vector<uint8_t>& bytes) {
        // Odd sizes load and even ones are refused; no size crashes, hangs or faults here.
        return bytes.size() % 2 ? Result::Loaded() : Result::Refused();
    };
    return loader;
}

} // namespace hostile
