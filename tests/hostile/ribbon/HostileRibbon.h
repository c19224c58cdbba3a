#pragma once
// The ribbon loader of the hostile-input harness: a frame whose command bars hold a customisable
// ribbon (tabs, context tabs, groups of buttons, popups, split buttons, combo and edit boxes, check
// boxes, labels and a gallery, a system button and quick-access commands) and which offers
// customisation, so that its saved state carries the ribbon in the controls stream. The ribbon's
// own XML state is the other form the toolkit keeps it in.
//
// Seeds: "ribbon stream" (the controls stream of the frame with its ribbon, mapped; loaded by a new
// frame from the profile, as the command bars bring back a ribbon) and "ribbon xml" (the ribbon's
// XML state, loaded into the ribbon of a new frame through the XML store). Each loaded frame is
// laid out, every tab of its ribbon is selected and laid out at three widths, and it is painted.

#include "tests/hostile/HostileHarness.h"

#include <functional>

class CXTPRibbonBar;
class CXTPRibbonControlTab;

namespace hostile {

enum : int {
    kHostileRibbonFirstCommand = 32000,
};

// The saved forms of a customised frame with a ribbon.
struct RibbonState {
    std::string profile;         // the registry state as text (the controls stream inside)
    std::vector<uint8_t> stream; // the controls stream as saved
    BinaryMap map;               // its map
    std::string xml;             // the ribbon's own XML state (UTF-8)
};
RibbonState MakeRibbonState();

// The levels of control tabs chained from the first group of the ribbon's first tab (each the
// first control of the group before it), each handed to `each` when given.
int NestedControlTabLevels(CXTPRibbonBar* ribbon, const std::function<void(CXTPRibbonControlTab*)>& each = {});

// The controls stream (as saved) of a frame whose ribbon loaded the XML state with a chain of
// `levels` control tabs in its first group's controls (empty when that state did not load):
// the nesting as the command bars' own save writes it.
std::vector<uint8_t> RecordNestedControlTabsStream(const RibbonState& state, int levels);

// How more levels of that chain change the saved stream: the stream of one level with, at `open`,
// the bytes of each further level's start and then those of each one's end, and every reference
// by number to an object stored after them (the words at `renumbered`, positions in the base)
// counting `delta` more for each level. Found from the streams of one, two and three levels, the
// third checking what the first two show (none otherwise: base empty).
struct NestedStreamPattern {
    std::vector<uint8_t> base;
    size_t open = 0;
    std::vector<uint8_t> opening;
    std::vector<uint8_t> closing;
    std::vector<size_t> renumbered;
    int delta = 0;
    // The base stream with `more` levels more (empty when a reference would outgrow its form).
    std::vector<uint8_t> WithMoreLevels(size_t more) const;
};
NestedStreamPattern FindNestedStreamPattern(const std::vector<uint8_t>& one, const std::vector<uint8_t>& two,
                                            const std::vector<uint8_t>& three);

// Loads one state as the loader does; the result says what it saw.
Result LoadRibbonStream(const std::string& profile, const std::vector<uint8_t>& stream);
Result LoadRibbonXml(const std::vector<uint8_t>& xml);
// The stream's load with a check of the caller's on the loaded ribbon after the loader's own
// (empty: sound).
using RibbonCheck = std::function<std::string(CXTPRibbonBar* ribbon)>;
Result LoadRibbonStream(const std::string& profile, const std::vector<uint8_t>& stream, const RibbonCheck& check);

Loader RibbonLoader();

} // namespace hostile
