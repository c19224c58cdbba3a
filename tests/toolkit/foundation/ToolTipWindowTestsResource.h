#pragma once
// Strings of the tip window tests' own program.
#define IDS_TIP_FROM_PROGRAM 7101
