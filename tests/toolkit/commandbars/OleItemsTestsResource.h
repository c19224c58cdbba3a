/*
 * Resource ids for the OLE items tests, among them the menu that SetUp builds the menu bar from.
 */
#pragma once

#define IDR_OLE_MENU 820
#define ID_OLE_PASTE 821
