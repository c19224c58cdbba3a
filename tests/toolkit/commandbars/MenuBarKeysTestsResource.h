#pragma once
// Resource ids of the menu-bar keyboard tests.

#define IDR_MK_MENU 311     // File (with a submenu), Edit, View
#define IDR_MK_SHARED 312   // File and Find share their letter
// Commands the test frame records (its ID_TEST_PLAIN and ID_TEST_CHECKED).
#define ID_MK_RUN 5001
#define ID_MK_OTHER 5003
