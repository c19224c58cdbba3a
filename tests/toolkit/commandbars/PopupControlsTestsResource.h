#pragma once
// The menus of the popup-control tests (the command ids are the test bar's, BarTestSupport.h).

#define IDR_POPUP_TEST_MENU 310
// A menu resource whose first submenu a popup control of this id shows.
#define IDR_POPUP_TEST_TOOLS 311
