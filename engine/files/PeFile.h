#pragma once
// Recognises 64-bit (x64) executables and libraries from their headers, without loading them.

// True when the file is a PE image whose machine is x64 (0x8664). False when the file cannot be
// opened for reading, is shorter than the 64-byte DOS header, names a header offset outside the file,
// or lacks the "PE\0\0" signature there. The DOS header's "MZ" mark is not looked at.
bool IsPe64File(const wchar_t* path);
