#pragma once
// The window-free rules for editing the installation monitor's filters (the texts of files,
// folders and registry keys that a capture leaves out). The monitor treats each entry as a
// prefix and passes blank entries over, so an empty entry is kept like any other text.

#include "engine/storage/Projects.h"

#include "framework/String.h"

// What the file and registry editors' "Add to the Monitoring Filter" does with the dialog's text:
// trims white space at both ends and trailing backslashes, then appends it unless the filter
// already holds exactly that text (an empty text too). True when it was appended.
bool AddPathToFilter(CExludeList& filter, CString text);
