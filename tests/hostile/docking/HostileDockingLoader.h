#pragma once
// The docking layout's loader for the hostile-input harness (HostileHarness.h), named "docking".
// Its seeds are what a frame with docked, tabbed, floating, auto-hidden and side-panel panes saves
// of itself: as XML, as an archive stream with its map, and in the registry (as text). Each damaged
// input loads into a frame of its own; a layout that loads is applied and laid out, and must keep
// every window and docked node inside the frame; one that fails must leave the frame's own
// arrangement and no node behind.

#include "tests/hostile/HostileHarness.h"

namespace hostile {

Loader DockingLoader();
// The registry seed alone, named "docking registry", for cases made from it by hand: a load from
// there must not write there.
Loader DockingRegistryLoader();

} // namespace hostile
