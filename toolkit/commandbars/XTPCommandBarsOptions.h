#pragma once
// CXTPCommandBarsOptions: the settings every bar of one CXTPCommandBars shares, and the two sets of
// command ids behind adaptive menus (hidden commands, and the hidden ones the user has used).
//
// The exchange writes every value (the default-skipping switches are cleared), so a profile
// section always holds the same keys. The schema read first decides which later keys exist: a
// profile from schema 7 or earlier has no command sets, one from schema 8 or earlier no keyboard
// cue settings.

#include "framework/CmdTarget.h"
#include "framework/Map.h"

class CArchive;
class CXTPCommandBars;
class CXTPPropExchange;

// A set of command ids (the value is always TRUE).
using CXTPCommandIdSet = CMap<UINT, UINT, BOOL, BOOL>;

// Keyboard-cue modes (KeyboardCuesShow).
enum XTPKeyboardCuesShow {
    xtpKeyboardCuesShowAlways = 0,
    xtpKeyboardCuesShowNever = 1,
    xtpKeyboardCuesShowWindowsDefault = 2,
};

// Where Alt+letter looks for mnemonics (KeyboardCuesUse).
enum XTPKeyboardCuesUse {
    xtpKeyboardCuesUseMenuOnly = 0,
    xtpKeyboardCuesUseAll = 1,
    xtpKeyboardCuesUseNone = 2,
    xtpKeyboardCuesUseAmpersandOnly = 4,
};

class CXTPCommandBarsOptions : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPCommandBarsOptions)
public:
    CXTPCommandBarsOptions();
    ~CXTPCommandBarsOptions() override = default;

    // Stores the mode and sets the command bars' cue state from it; mode 2 follows the system's
    // SPI_GETKEYBOARDCUES answer (cues hidden there: shown only while Alt is held).
    void SetKeyboardCuesMode(int mode);
    int GetKeyboardCuesMode() const { return keyboardCuesShow; }

    // userOptionsOnly: the part saved in the profile's "%s-Options" section.
    void DoPropExchange(CXTPPropExchange* px, BOOL userOptionsOnly = FALSE);
    // Everything, through a property exchange over the archive.
    void Serialize(CArchive& ar) override;

    BOOL bAlwaysShowFullMenus = TRUE;
    BOOL bShowFullAfterDelay = TRUE;
    BOOL bToolBarScreenTips = TRUE;
    BOOL bToolBarAccelTips = FALSE;
    BOOL bLargeIcons = FALSE;
    BOOL bSyncFloatingBars = TRUE;
    BOOL bShowExpandButtonAlways = TRUE;
    BOOL bDblClickFloat = FALSE;
    BOOL bShowTextBelowIcons = FALSE;
    BOOL bAltDragCustomization = TRUE;
    BOOL bAutoHideUnusedPopups = TRUE;
    BOOL bDirtyState = FALSE;                  // the user changed something that is saved
    BOOL bShowPopupBarToolTips = FALSE;
    BOOL bShowContextMenuAccelerators = FALSE;
    int animationType = 0;
    BOOL bAutoUpdateShortcuts = TRUE;
    int keyboardCuesUse = xtpKeyboardCuesUseAll;
    BOOL bShowStatusBarDescriptions = TRUE;
    SIZE szIcons = {0, 0};                     // 0: the bar's default
    SIZE szLargeIcons = {0, 0};
    SIZE szPopupIcons = {0, 0};
    BOOL bUseNumPadMnemonics = FALSE;
    BOOL bUseSystemSaveBitsStyle = TRUE;
    BOOL bDisableCommandIfNoHandler = TRUE;
    BOOL bFlyByPopupPlacement = FALSE;
    CXTPCommandIdSet m_mapHiddenCommands{10};
    CXTPCommandIdSet m_mapUsedCommands{10};
    BOOL bShowKeyboardTips = FALSE;
    CXTPCommandBars* m_pCommandBars = nullptr; // not owned: the owner
    int keyboardCuesShow = xtpKeyboardCuesShowWindowsDefault;

private:
    // One command set: as a whole in the archive form, else a sub-section with its count and
    // "Item0", "Item1" ...
    static void ExchangeCommandMap(CXTPPropExchange* px, const wchar_t* key, CXTPCommandIdSet& set);
};
