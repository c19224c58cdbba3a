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

// Loads one state as the loader does; the result says what it saw.
Result LoadRibbonStream(const std::string& profile, const std::vector<uint8_t>& stream);
Result LoadRibbonXml(const std::vector<uint8_t>& xml);

Loader RibbonLoader();

} // namespace hostile
