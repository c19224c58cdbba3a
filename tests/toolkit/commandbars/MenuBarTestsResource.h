#pragma once
// Resource ids of the menu-bar tests.

#define IDR_MB_MDIFRAME 301
#define IDR_MB_DOCUMENT 302
#define ID_MB_COUNT 32801
#define ID_MB_PASTE 32802
#define ID_MB_NEW 32803
