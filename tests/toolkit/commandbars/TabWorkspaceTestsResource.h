#pragma once
// Resource ids of the tab-workspace tests.

#define IDR_TW_MDIFRAME 311
#define ID_TW_NEW 32811
