#pragma once
// Toolbar resources of the toolbar tests: raw type-241 blocks with bitmaps of their widths.

#define IDR_TOOLBAR16 300      // buttons 6001, separator, 6002; 16 x 15 icons
#define IDR_TOOLBAR24 301      // buttons 6011, 6012; 24 x 24 icons
#define IDR_TOOLBAR_TRUNCATED 302  // claims ten items, holds two
#define IDR_TOOLBAR_SHORT 303  // shorter than its header
#define IDR_TOOLBAR_NOBITMAP 304   // ids, but no bitmap of the same id

#define ID_TB16_FIRST 6001
#define ID_TB16_SECOND 6002
#define ID_TB24_FIRST 6011
#define ID_TB24_SECOND 6012
