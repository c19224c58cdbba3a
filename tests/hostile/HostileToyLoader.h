#pragma once
// A loader with no window behind it, for the harness's own test: two small seeds (an XML text and
// a mapped binary stream), and a load that crashes, hangs or reports a fault on purpose according
// to the size of its input, so the test can tell which inputs must come out how.

#include "tests/hostile/HostileHarness.h"

namespace hostile {

enum class ToyFate { Loads, Crashes, Hangs, Faults };

std::vector<Seed> ToySeeds();
// What the toy loader does with an input of this size: sizes 1 and 2 modulo 7 crash and hang
// (under the bench only: in process they fault instead), 4 modulo 7 faults.
ToyFate ToyFateOf(size_t size);
// inProcess: crashes and hangs become faults, so the test's own process survives.
Loader ToyLoader(bool inProcess);
// A loader over the same seeds that loads every input, under a name that holds blanks, quotes and
// backslashes (the bench passes a loader's name to each worker on its command line).
extern const char kAwkwardToyName[];
Loader AwkwardlyNamedToyLoader();

} // namespace hostile
