#pragma once
// The shortcut manager of a command-bar site: the keyboard shortcuts as records of a command and
// one or two key chords, their translation into commands (a two-chord shortcut waits for its
// second chord with the mouse captured by the site), the text menus show for them, the parsing
// of that text, and their storage through the property exchange and the application profile.
//
// The same file keeps the small key routines of mnemonics: the mnemonic ampersand of a caption
// and whether a typed character belongs to a virtual key on any installed keyboard layout.
//
// Everything runs on the thread that owns the site window.

#include "framework/Array.h"
#include "framework/CmdTarget.h"
#include "framework/String.h"

class CXTPCommandBars;
class CXTPPropExchange;
class CXTPShortcutManager;

// One shortcut, and also its stored form: 12 bytes, little-endian, padding bytes not significant.
struct XTP_SHORTCUTMANAGER_ACCEL {
    struct CHORD {
        BYTE fVirt = 0;    // the ACCEL bits (FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT) and 0x20 Win
        BYTE padding = 0;
        WORD key = 0;      // a virtual key with FVIRTKEY, else a character code
    };
    int cmd = 0;
    CHORD key[2];          // key[1].key == 0: a single chord
};
static_assert(sizeof(XTP_SHORTCUTMANAGER_ACCEL) == 12, "the stored record is 12 bytes");
static_assert(sizeof(ACCEL) == 6, "the older stored record is the 6-byte ACCEL");

constexpr BYTE XTP_FWINKEY = 0x20;

// One record with its owner; reference counted like every command target.
class CXTPShortcutManagerAccel : public CCmdTarget {
public:
    explicit CXTPShortcutManagerAccel(CXTPShortcutManager* manager = nullptr) : m_pManager(manager) {}
    CXTPShortcutManagerAccel(CXTPShortcutManager* manager, const ACCEL& accel);
    CXTPShortcutManagerAccel(CXTPShortcutManager* manager, const XTP_SHORTCUTMANAGER_ACCEL& accel)
        : m_accel(accel), m_pManager(manager)
    {
    }

    XTP_SHORTCUTMANAGER_ACCEL m_accel;
    CXTPShortcutManager* m_pManager; // not owned
};

// The records in order; each held by one reference.
class CXTPShortcutList {
public:
    explicit CXTPShortcutList(CXTPShortcutManager* manager) : m_pManager(manager) {}
    CXTPShortcutList(const CXTPShortcutList&) = delete;
    CXTPShortcutList& operator=(const CXTPShortcutList&) = delete;
    ~CXTPShortcutList() { RemoveAll(); }

    void RemoveAll();
    CXTPShortcutManagerAccel* Add(const XTP_SHORTCUTMANAGER_ACCEL& accel);
    void SetAccelTable(const ACCEL* accels, int count);
    void SetShortcutRecords(const XTP_SHORTCUTMANAGER_ACCEL* records, int count);
    // A new array of the records in list order, freed by the caller with delete[]; null when empty.
    XTP_SHORTCUTMANAGER_ACCEL* CopyAccels() const;
    void CopyFrom(const CXTPShortcutList& other);

    int GetCount() const { return static_cast<int>(m_arrAccels.GetSize()); }
    CXTPShortcutManagerAccel* GetAt(int index) const
    {
        return static_cast<CXTPShortcutManagerAccel*>(m_arrAccels.GetAt(index));
    }

private:
    CXTPShortcutManager* m_pManager; // not owned
    CPtrArray m_arrAccels;           // CXTPShortcutManagerAccel*, reference held
};

// Key code -> name: 17 buckets (key >> 4, modulo 17), new entries in front of their bucket.
class CXTPShortcutKeyNames {
public:
    CXTPShortcutKeyNames();
    CXTPShortcutKeyNames(const CXTPShortcutKeyNames&) = delete;
    CXTPShortcutKeyNames& operator=(const CXTPShortcutKeyNames&) = delete;
    ~CXTPShortcutKeyNames();

    void SetAt(WORD key, const wchar_t* name);
    // Null when the key has no name.
    const wchar_t* Lookup(WORD key) const;
    // The first key (buckets in order, each from its front) named so, ignoring case; 0 when none.
    WORD FindKey(const wchar_t* name) const;

    static constexpr int kBuckets = 17;

private:
    struct Entry {
        Entry* next;
        WORD key;
        CString name;
    };
    static int BucketOf(WORD key) { return (key >> 4) % kBuckets; }
    Entry* m_buckets[kBuckets] = {};
};

class CXTPShortcutManager : public CCmdTarget {
public:
    explicit CXTPShortcutManager(CXTPCommandBars* commandBars);
    CXTPShortcutManager(const CXTPShortcutManager&) = delete;
    CXTPShortcutManager& operator=(const CXTPShortcutManager&) = delete;
    ~CXTPShortcutManager() override;

    // Formats one record; localise off gives the built-in names only (stored texts).
    class CKeyHelper {
    public:
        CKeyHelper(const XTP_SHORTCUTMANAGER_ACCEL* accel, CXTPShortcutManager* manager)
            : m_pAccel(accel), m_pManager(manager)
        {
        }
        virtual ~CKeyHelper() = default;

        CString Format() const;
        void FormatChord(CString& text, const XTP_SHORTCUTMANAGER_ACCEL::CHORD& chord) const;
        // Priority of the record's first chord: 4 plain, 3 Ctrl, 2 Alt, 1 Shift only.
        int GetPriority() const;

        const XTP_SHORTCUTMANAGER_ACCEL* m_pAccel;
        CXTPShortcutManager* m_pManager;
        BOOL m_bLocalize = TRUE;

    private:
        void AppendKeyName(CString& text, WORD key, BOOL last) const;
    };

    // ---- virtual slots, in order ----
    // The command's shortcut text into text; FALSE (text emptied) when it has none.
    virtual BOOL GetShortcutText(int command, CString& text);
    virtual CString FormatShortcut(const XTP_SHORTCUTMANAGER_ACCEL* accel, int* priority);
    virtual CString GetKeyText(WORD key);
    virtual BOOL IsShortcutAllowed(const XTP_SHORTCUTMANAGER_ACCEL* accel);
    virtual BOOL OnBeforeAdd(XTP_SHORTCUTMANAGER_ACCEL*) { return FALSE; }
    virtual BOOL OnBeforeRemove(XTP_SHORTCUTMANAGER_ACCEL*) { return FALSE; }
    virtual void ExchangeProperties(CXTPPropExchange* px);
    virtual CXTPShortcutList* GetShortcutList() { return m_pShortcutList; }
    virtual void ResetShortcuts();

    // TRUE when the key message was consumed.
    BOOL TranslateShortcut(MSG* msg);
    void OnPreviewMode(BOOL on) { m_nDisableShortcuts += on ? 1 : -1; }
    void SetAccelTable(const ACCEL* accels, int count);
    void SetShortcutRecords(const XTP_SHORTCUTMANAGER_ACCEL* records, int count);
    void SaveToProfile(const wchar_t* section);
    void LoadFromProfile(const wchar_t* section);
    BOOL ParseShortcutText(const wchar_t* text, XTP_SHORTCUTMANAGER_ACCEL* accel);

    CXTPShortcutList* GetInitialShortcuts() const { return m_pInitialShortcuts; }
    CXTPShortcutKeyNames* GetKeyNames() const { return m_pKeyNames; }

    // Shift 4, Ctrl 8, Alt 0x10 as held now; AltGr (right Alt with left Ctrl) is not Ctrl+Alt.
    static BYTE GetModifierState();
    static BOOL ChordMatches(const XTP_SHORTCUTMANAGER_ACCEL::CHORD& chord, BYTE modifiers, const MSG* msg);
    // The layout's name of the key ("Page up"); empty for key 3 or when the system has none.
    static CString GetSystemKeyName(WORD key);
    // The text of one chord, or FALSE when it names no key.
    BOOL ParseChord(CString text, XTP_SHORTCUTMANAGER_ACCEL::CHORD& chord) const;

    BOOL m_bAllowEscapeShortcut = FALSE;
    BOOL m_bUseSystemKeyNameText = FALSE;
    int m_nDisableShortcuts = 0;
    BOOL m_bIgnoreWhenCaptured = TRUE;

private:
    // Keeps a copy of the current list for ResetShortcuts; from then on the manager owns the
    // site's accelerators and the profile keeps them. Nothing in the program makes the copy: the
    // roads that need it are reached by the tests alone, through their access.
    void CreateInitialShortcuts();
    friend struct CXTPShortcutManagerTestAccess;

    // The wait for the second chord; the matching record, or null. It dispatches messages, so the
    // site may close meanwhile: the caller holds a reference on this manager across it.
    const XTP_SHORTCUTMANAGER_ACCEL* WaitForSecondChord(const XTP_SHORTCUTMANAGER_ACCEL* pending);

    CXTPShortcutList* m_pShortcutList;            // owned
    CXTPShortcutList* m_pInitialShortcuts = nullptr; // owned; null unless made
    CXTPCommandBars* m_pCommandBars;              // not owned
    CXTPShortcutKeyNames* m_pKeyNames;            // owned
};

// The key routines of mnemonics.
// Index of the first "&" not doubled ("&&" is skipped as a pair), or -1.
int FindMnemonicAmpersand(const wchar_t* caption);
BOOL IsCharForVirtualKey(wchar_t character, UINT virtualKey);
wchar_t UpperCaseChar(wchar_t character);

constexpr UINT XTP_IDS_SHORTCUT_SECONDKEY = 9187;
