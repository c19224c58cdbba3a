#pragma once
// Ids of the command-bar sample program, shared with the tests that use its frame in process and
// the tests that start it.

#define IDR_MAINFRAME 128
#define ID_SAMPLE_COUNT 32790
#define ID_SAMPLE_ORPHAN 32791
// Bound to the Alt key alone: the frame's accelerators must see a key before the command bars.
#define ID_SAMPLE_ALT 32792
// A resizable dialog that the tests make a command-bar site.
#define IDD_SAMPLE_DIALOG 200

// The exit code: the high part marks it as the sample's, the low part counts the commands.
#define BARSAMPLE_EXIT_BASE 0x5B000000
#define BARSAMPLE_EXIT_NO_START 0x5B0F0003

// The frame's window property holding its count of ID_SAMPLE_COUNT commands: another process
// reads it at any time, where the status bar shows the count only until the next prompt.
#define BARSAMPLE_COUNT_PROP L"BarSample.Count"

// Where the sample keeps its profile (HKEY_CURRENT_USER\Software\<key>\<application>).
#define BARSAMPLE_REGISTRY_KEY L"Tarnwick Tests"
#define BARSAMPLE_APP_NAME L"BarSample"
#define BARSAMPLE_PROFILE_NAME L"CommandBars"
