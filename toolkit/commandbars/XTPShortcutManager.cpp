/*
 * Keeps the keyboard shortcuts of a command-bars site, names keys for display, reads that text
 * back, turns key messages into WM_COMMAND, and saves and loads the list. Each shortcut is a
 * record of one or two chords and a command id, held by CXTPShortcutList through references that
 * Add takes and RemoveAll drops. The manager owns the current list, the key-name table, and a
 * snapshot list that CreateInitialShortcuts makes; reset, profile save and profile load do nothing
 * until that snapshot exists. TranslateShortcut matches a message against first chords and, for a
 * two-chord shortcut, runs a capture loop until the next key. Formatting through CKeyHelper and
 * parsing through ParseChord share the built-in key names, so the unlocalized text they write
 * reads back.
 */
#include "toolkit/commandbars/XTPShortcutManager.h"

#include "framework/window/FrameWnd.h"
#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPResourceManager.h"

#include <cwchar>
#include <memory>
#include <vector>

namespace {

// Pairs a virtual-key code with its built-in display name; used only to fill CXTPShortcutKeyNames.
struct KeyNameEntry {
    WORD key;
    const wchar_t* name;
};

// The named keys besides digits, letters, F-keys and the numeric pad, in table order.
constexpr KeyNameEntry kNamedKeysFirst[] = {
    {0x01, L"Left Button"}, {0x02, L"Right Button"}, {0x03, L"Ctrl+Break"}, {0x04, L"Middle Button"},
    {0x08, L"Backspace"}, {0x09, L"Tab"}, {0x0C, L"Clear"}, {0x0D, L"Enter"}, {0x10, L"Shift"},
    {0x11, L"Ctrl"}, {0x12, L"Alt"}, {0x13, L"Pause"}, {0x14, L"Caps Lock"}, {0x1B, L"Esc"},
    {0x20, L"Space"}, {0x21, L"Page Up"}, {0x22, L"Page Down"}, {0x23, L"End"}, {0x24, L"Home"},
    {0x25, L"Left Arrow"}, {0x26, L"Up Arrow"}, {0x27, L"Right Arrow"}, {0x28, L"Down Arrow"},
    {0x29, L"Select"}, {0x2A, L"Print"}, {0x2B, L"Execute"}, {0x2C, L"Snapshot"}, {0x2D, L"Ins"},
    {0x2E, L"Del"}, {0x2F, L"Help"}, {0x5B, L"Win"}, {0x5C, L"Win"}, {0x5D, L"Application"},
    {0x6A, L"Num *"}, {0x6B, L"Num +"}, {0x6C, L"Separator"}, {0x6D, L"Num -"}, {0x6E, L"Num ."},
    {0x6F, L"Num /"},
};
// Applied last in the key-name constructor, after the F-keys and numeric pad.
constexpr KeyNameEntry kNamedKeysLast[] = {
    {0x90, L"Num Lock"}, {0x91, L"Scrl Lock"}, {0xF6, L"Attn"}, {0xF7, L"Crsel"}, {0xF8, L"Exsel"},
    {0xF9, L"Ereof"}, {0xFA, L"Play"}, {0xFB, L"Zoom"}, {0xFC, L"No Name"}, {0xFD, L"Pa1"},
    {0xFE, L"Oem Clear"},
};

// The three modifier bits without FVIRTKEY, so tests against it ignore whether a chord is a
// virtual key.
constexpr BYTE kModifierMask = FSHIFT | FCONTROL | FALT;

// GetKeyState's high bit reports the key as down at the time the message being handled was
// generated, not at the time of the call.
bool IsKeyDown(int virtualKey)
{
    return (::GetKeyState(virtualKey) & 0x8000) != 0;
}

// Covers plain key presses and presses made with Alt held.
bool IsKeyDownMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

// Gives null for null command bars, a missing site, or a site that is not a CFrameWnd.
CFrameWnd* SiteFrameOf(CXTPCommandBars* commandBars)
{
    CWnd* site = commandBars ? commandBars->GetSite() : nullptr;
    return site && site->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(site) : nullptr;
}

// The most entries a text store's shortcut list is read for: far more than any site has keys
// for, and few enough that a damaged "Count" costs no more than a moment.
constexpr size_t kMaxStoredShortcuts = 4096;

// An ACCEL has room for one key, so only the first chord is filled from it.
XTP_SHORTCUTMANAGER_ACCEL FromAccel(const ACCEL& accel)
{
    XTP_SHORTCUTMANAGER_ACCEL record;
    record.cmd = accel.cmd;
    record.key[0].fVirt = accel.fVirt;
    record.key[0].key = accel.key;
    return record;
}

// Counts and sizes come from stored data: only whole records inside the block are taken, and a
// count whose byte size would overflow is no reason to read past it.
int RecordsInBlock(DWORD declaredCount, DWORD blockSize, DWORD recordSize)
{
    // Takes the smaller of the declared count and the whole records that fit. For example, a
    // declared 10 with a 100-byte block of 12-byte records gives 8; a declared 3 gives 3. Callers
    // pass a sizeof, so the divisor is never zero.
    const DWORD whole = blockSize / recordSize;
    return static_cast<int>(declaredCount < whole ? declaredCount : whole);
}

} // namespace

// ---- records and lists ----------------------------------------------------------------------------

CXTPShortcutManagerAccel::CXTPShortcutManagerAccel(CXTPShortcutManager* manager, const ACCEL& accel)
    : m_accel(FromAccel(accel)), m_pManager(manager)
{
}

// Drops the list's reference to each record before emptying the array. A record still held
// elsewhere outlives the list entry.
void CXTPShortcutList::RemoveAll()
{
    for (int i = 0; i < GetCount(); ++i)
        GetAt(i)->InternalRelease();
    m_arrAccels.RemoveAll();
}

CXTPShortcutManagerAccel* CXTPShortcutList::Add(const XTP_SHORTCUTMANAGER_ACCEL& accel)
{
    // The new record carries the list's manager. The list keeps the reference it is created with
    // until RemoveAll.
    auto* record = new CXTPShortcutManagerAccel(m_pManager, accel);
    m_arrAccels.Add(record);
    return record;
}

void CXTPShortcutList::SetAccelTable(const ACCEL* accels, int count)
{
    // Replaces the whole list. A null table, or a count of zero or less, leaves it empty.
    RemoveAll();
    for (int i = 0; accels && i < count; ++i)
        Add(FromAccel(accels[i]));
}

void CXTPShortcutList::SetShortcutRecords(const XTP_SHORTCUTMANAGER_ACCEL* records, int count)
{
    RemoveAll();
    for (int i = 0; records && i < count; ++i)
        Add(records[i]);
}

// The caller owns the array and frees it with delete[], as the unique_ptr in SaveToProfile does.
XTP_SHORTCUTMANAGER_ACCEL* CXTPShortcutList::CopyAccels() const
{
    // An empty list gives an empty array, not null: null is no answer for "nothing to export".
    auto* records = new XTP_SHORTCUTMANAGER_ACCEL[GetCount()];
    for (int i = 0; i < GetCount(); ++i)
        records[i] = GetAt(i)->m_accel;
    return records;
}

void CXTPShortcutList::CopyFrom(const CXTPShortcutList& other)
{
    // Without this guard, RemoveAll would empty the source before anything was copied.
    if (&other == this)
        return;
    RemoveAll();
    for (int i = 0; i < other.GetCount(); ++i)
        Add(other.GetAt(i)->m_accel);
}

// ---- key names ----------------------------------------------------------------------------------------

CXTPShortcutKeyNames::CXTPShortcutKeyNames()
{
    // Digits and letters are named by their own character through %c. Key 0x41, for example, gets
    // the text "A".
    wchar_t text[8];
    for (WORD key = 0x30; key <= 0x39; ++key) {
        swprintf(text, sizeof(text) / sizeof(text[0]), L"%c", key);
        SetAt(key, text);
    }
    for (WORD key = 0x41; key <= 0x5A; ++key) {
        swprintf(text, sizeof(text) / sizeof(text[0]), L"%c", key);
        SetAt(key, text);
    }
    for (const KeyNameEntry& entry : kNamedKeysFirst)
        SetAt(entry.key, entry.name);
    // The F-number is the key minus 0x6F: 0x70 gives "F1" and 0x7B gives "F12".
    for (WORD key = 0x70; key <= 0x7B; ++key) {
        swprintf(text, sizeof(text) / sizeof(text[0]), L"F%d", key - 0x6F);
        SetAt(key, text);
    }
    // Key 0x60 gives "Num 0" and 0x69 gives "Num 9".
    for (WORD key = 0x60; key <= 0x69; ++key) {
        swprintf(text, sizeof(text) / sizeof(text[0]), L"Num %d", key - 0x60);
        SetAt(key, text);
    }
    // SetAt replaces the name of a key already present, so for a key set twice the later name
    // wins.
    for (const KeyNameEntry& entry : kNamedKeysLast)
        SetAt(entry.key, entry.name);
}

CXTPShortcutKeyNames::~CXTPShortcutKeyNames()
{
    // Frees each bucket's chain in turn, leaving each head null.
    for (Entry*& head : m_buckets) {
        while (head) {
            Entry* next = head->next;
            delete head;
            head = next;
        }
    }
}

void CXTPShortcutKeyNames::SetAt(WORD key, const wchar_t* name)
{
    // Keys are hashed into buckets by BucketOf. An existing key has its name replaced; a new key
    // is pushed onto the head of its chain, with the name copied into a CString.
    Entry*& head = m_buckets[BucketOf(key)];
    for (Entry* entry = head; entry; entry = entry->next) {
        if (entry->key == key) {
            entry->name = name;
            return;
        }
    }
    head = new Entry{head, key, CString(name)};
}

// The returned pointer is the stored CString's buffer. It stays usable only while that entry's
// name is unchanged and the table lives.
const wchar_t* CXTPShortcutKeyNames::Lookup(WORD key) const
{
    for (const Entry* entry = m_buckets[BucketOf(key)]; entry; entry = entry->next) {
        if (entry->key == key)
            return entry->name;
    }
    return nullptr;
}

// Scans every bucket and compares names without regard to case, so "ctrl" finds the same key as
// "Ctrl". When two keys share a name, such as the two "Win" entries, whichever comes first in
// bucket order is returned. 0 means not found.
WORD CXTPShortcutKeyNames::FindKey(const wchar_t* name) const
{
    if (!name)
        return 0;
    for (const Entry* head : m_buckets) {
        for (const Entry* entry = head; entry; entry = entry->next) {
            if (entry->name.CompareNoCase(name) == 0)
                return entry->key;
        }
    }
    return 0;
}

// ---- the manager ------------------------------------------------------------------------------------------

CXTPShortcutManager::CXTPShortcutManager(CXTPCommandBars* commandBars)
    : m_pShortcutList(new CXTPShortcutList(this)), m_pCommandBars(commandBars), m_pKeyNames(new CXTPShortcutKeyNames)
{
}

CXTPShortcutManager::~CXTPShortcutManager()
{
    delete m_pShortcutList;
    delete m_pInitialShortcuts;
    delete m_pKeyNames;
}

// Snapshots the current list; calling it again overwrites the snapshot. Once a snapshot exists,
// profile storage is enabled and GetShortcutText stops falling back to the frame's table.
void CXTPShortcutManager::CreateInitialShortcuts()
{
    if (!m_pInitialShortcuts)
        m_pInitialShortcuts = new CXTPShortcutList(this);
    m_pInitialShortcuts->CopyFrom(*m_pShortcutList);
}

// Without a snapshot, the current list is left as it is.
void CXTPShortcutManager::ResetShortcuts()
{
    if (m_pInitialShortcuts)
        m_pShortcutList->CopyFrom(*m_pInitialShortcuts);
}

void CXTPShortcutManager::SetAccelTable(const ACCEL* accels, int count)
{
    m_pShortcutList->SetAccelTable(accels, count);
}

void CXTPShortcutManager::SetShortcutRecords(const XTP_SHORTCUTMANAGER_ACCEL* records, int count)
{
    m_pShortcutList->SetShortcutRecords(records, count);
}

// Unless m_bAllowEscapeShortcut is set, only a virtual-key Esc with no Shift, Ctrl or Alt is
// refused. Ctrl+Esc passes, and a null record passes.
BOOL CXTPShortcutManager::IsShortcutAllowed(const XTP_SHORTCUTMANAGER_ACCEL* accel)
{
    if (!accel || m_bAllowEscapeShortcut)
        return TRUE;
    const auto& chord = accel->key[0];
    return !((chord.fVirt & FVIRTKEY) && chord.key == VK_ESCAPE && (chord.fVirt & kModifierMask) == 0);
}

// ---- texts ----------------------------------------------------------------------------------------------------

CString CXTPShortcutManager::GetSystemKeyName(WORD key)
{
    // VK_CANCEL gets no system name, so callers fall back to the table.
    if (key == VK_CANCEL)
        return CString();
    const UINT scanCode = ::MapVirtualKeyExW(key, MAPVK_VK_TO_VSC, ::GetKeyboardLayout(0));
    // GetKeyNameText reads the scan code from bits 16–23. Bit 24 marks the navigation keys from
    // VK_PRIOR to VK_HELP as extended, so their names differ from the numeric-pad keys that share
    // their scan codes.
    LONG keyData = static_cast<LONG>((scanCode & 0xFF) << 16) | 1;
    if (key >= VK_PRIOR && key <= VK_HELP)
        keyData |= 1L << 24;
    wchar_t name[50] = {};
    if (::GetKeyNameTextW(keyData, name, static_cast<int>(sizeof(name) / sizeof(name[0]))) <= 0)
        return CString();
    // The system name is lowercased and then its first lowercase letter is uppercased, so "PAGE
    // UP" becomes "Page up".
    CString text(name);
    text.MakeLower();
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (::IsCharLowerW(c)) {
            text.SetAt(i, UpperCaseChar(c));
            break;
        }
    }
    return text;
}

// With m_bUseSystemKeyNameText set, the system name is tried before the table; otherwise the table
// comes first. The result is empty when neither knows the key.
CString CXTPShortcutManager::GetKeyText(WORD key)
{
    CString text;
    if (m_bUseSystemKeyNameText)
        text = GetSystemKeyName(key);
    if (text.IsEmpty()) {
        if (const wchar_t* name = m_pKeyNames->Lookup(key))
            text = name;
    }
    if (text.IsEmpty() && !m_bUseSystemKeyNameText)
        text = GetSystemKeyName(key);
    return text;
}

void CXTPShortcutManager::CKeyHelper::AppendKeyName(CString& text, WORD key, BOOL last) const
{
    // With m_bLocalize set, names come through GetKeyText, which may use system names. Otherwise
    // only the built-in table is used, with a hex form such as "0xe5" for key 229, which
    // ParseChord reads back. An empty name appends nothing, not even the '+'.
    if (!m_pManager)
        return;
    CString name;
    if (m_bLocalize) {
        name = m_pManager->GetKeyText(key);
    } else if (const wchar_t* builtIn = m_pManager->GetKeyNames()->Lookup(key)) {
        name = builtIn;
    } else {
        name.Format(L"0x%x", key);
    }
    if (name.IsEmpty())
        return;
    text += name;
    if (!last)
        text += L'+';
}

// Modifiers come first, in the order Ctrl, Shift, Alt, Win, each followed by '+'.
// FCONTROL|FSHIFT|FVIRTKEY with key 'S' gives "Ctrl+Shift+S" with the built-in names. A chord
// whose key is VK_CANCEL gets no modifiers, and a key of 0 drops the trailing '+'.
void CXTPShortcutManager::CKeyHelper::FormatChord(CString& text, const XTP_SHORTCUTMANAGER_ACCEL::CHORD& chord) const
{
    const BYTE flags = chord.fVirt;
    if (chord.key != VK_CANCEL) {
        if (flags & FCONTROL)
            AppendKeyName(text, VK_CONTROL, FALSE);
        if (flags & FSHIFT)
            AppendKeyName(text, VK_SHIFT, FALSE);
        if (flags & FALT)
            AppendKeyName(text, VK_MENU, FALSE);
        if (flags & XTP_FWINKEY)
            AppendKeyName(text, VK_LWIN, FALSE);
    }
    if (chord.key == 0) {
        if (!text.IsEmpty())
            text.Delete(text.GetLength() - 1);
        return;
    }
    if (flags & FVIRTKEY) {
        AppendKeyName(text, chord.key, TRUE);
    } else if (chord.key >= 1 && chord.key <= 26 && flags == FNOINVERT) {
        // A control character: the letter it comes from, with Ctrl.
        AppendKeyName(text, VK_CONTROL, FALSE);
        // Key 3 gives 3 + 0x40 = 'C', so the text is "Ctrl+C". This case applies only when the
        // flags are exactly FNOINVERT.
        text += static_cast<wchar_t>(chord.key + 0x40);
    } else if (chord.key != VK_ESCAPE && chord.key != VK_TAB) {
        // Any other non-virtual key is shown as its own character. The Esc and Tab character codes
        // add nothing.
        text += static_cast<wchar_t>(chord.key);
    }
}

// The second chord follows ", " only when its key is nonzero. ParseShortcutText splits on that
// same separator.
CString CXTPShortcutManager::CKeyHelper::Format() const
{
    CString text;
    if (!m_pAccel)
        return text;
    FormatChord(text, m_pAccel->key[0]);
    if (m_pAccel->key[1].key != 0) {
        text += L", ";
        FormatChord(text, m_pAccel->key[1]);
    }
    return text;
}

// Ranks by the first chord alone: 4 with no Shift, Ctrl or Alt (a Win-only chord counts here too),
// 3 with Ctrl, 2 with Alt but no Ctrl, and 1 with Shift alone.
int CXTPShortcutManager::CKeyHelper::GetPriority() const
{
    const BYTE flags = m_pAccel ? m_pAccel->key[0].fVirt : 0;
    if ((flags & kModifierMask) == 0)
        return 4;
    if (flags & FCONTROL)
        return 3;
    if (flags & FALT)
        return 2;
    return 1;
}

CString CXTPShortcutManager::FormatShortcut(const XTP_SHORTCUTMANAGER_ACCEL* accel, int* priority)
{
    CKeyHelper helper(accel, this);
    if (priority)
        *priority = helper.GetPriority();
    return helper.Format();
}

// Picks the shortcut of the command with the highest priority; among equals, the first met wins,
// since only a strictly higher rank replaces it. If the incoming text equals any of the command's
// shortcuts, it is kept even when another ranks higher. For example, with Ctrl+S (3) and F12 (4)
// and incoming "Ctrl+S", the text stays "Ctrl+S".
BOOL CXTPShortcutManager::GetShortcutText(int command, CString& text)
{
    std::vector<XTP_SHORTCUTMANAGER_ACCEL> records;
    if (m_pShortcutList->GetCount() > 0) {
        for (int i = 0; i < m_pShortcutList->GetCount(); ++i)
            records.push_back(m_pShortcutList->GetAt(i)->m_accel);
    } else {
        // A snapshot means this manager owns the shortcuts, so an empty list means the command has
        // none, not that the frame's table should be used.
        if (m_pInitialShortcuts)
            return FALSE;
        // Nothing of our own: the frame's accelerator table still names the commands' keys.
        CFrameWnd* frame = SiteFrameOf(m_pCommandBars);
        HACCEL table = frame ? frame->m_hAccelTable : nullptr;
        if (!table)
            return FALSE;
        // A first call with a null buffer returns the count; the second call copies that many
        // entries.
        const int count = ::CopyAcceleratorTableW(table, nullptr, 0);
        if (count <= 0)
            return FALSE;
        std::vector<ACCEL> accels(static_cast<size_t>(count));
        const int copied = ::CopyAcceleratorTableW(table, accels.data(), count);
        for (int i = 0; i < copied; ++i)
            records.push_back(FromAccel(accels[static_cast<size_t>(i)]));
    }

    CString best;
    int bestPriority = 0;
    BOOL keepIncoming = FALSE;
    for (const XTP_SHORTCUTMANAGER_ACCEL& record : records) {
        if (record.cmd != command)
            continue;
        int priority = 0;
        const CString candidate = FormatShortcut(&record, &priority);
        // Compares against the caller's text before it is changed, which is what lets a caller's
        // choice survive.
        if (candidate == text)
            keepIncoming = TRUE;
        if (priority > bestPriority) {
            bestPriority = priority;
            best = candidate;
        }
    }
    if (bestPriority == 0) {
        text.Empty();
        return FALSE;
    }
    if (!keepIncoming)
        text = best;
    return TRUE;
}

// ---- parsing ---------------------------------------------------------------------------------------------------

BOOL CXTPShortcutManager::ParseChord(CString text, XTP_SHORTCUTMANAGER_ACCEL::CHORD& chord) const
{
    // Every parsed chord is a virtual key. Modifier names come from the built-in table, and each
    // is removed once wherever its "Name+" appears, with a case-sensitive Find. "Ctrl+Shift+S"
    // loses "Ctrl+" and then "Shift+", leaving "S", which gives key 0x53 with
    // FVIRTKEY|FCONTROL|FSHIFT.
    BYTE flags = FVIRTKEY;
    const struct {
        WORD key;
        BYTE flag;
    } modifiers[] = {{VK_CONTROL, FCONTROL}, {VK_MENU, FALT}, {VK_SHIFT, FSHIFT}};
    for (const auto& modifier : modifiers) {
        CString prefix(m_pKeyNames->Lookup(modifier.key));
        prefix += L'+';
        const int at = text.Find(prefix);
        if (at >= 0) {
            text.Delete(at, prefix.GetLength());
            flags |= modifier.flag;
        }
    }
    WORD key = m_pKeyNames->FindKey(text);
    // The hex form that AppendKeyName writes for unnamed keys. More than 3 characters means at
    // least two digits; "0xe5" gives 229.
    if (key == 0 && text.GetLength() > 3 && text.Left(2) == L"0x") {
        unsigned short value = 0;
        if (swscanf(text, L"0x%hx", &value) == 1)
            key = value;
    }
    if (key == 0)
        return FALSE;
    chord.fVirt = flags;
    chord.key = key;
    return TRUE;
}

// The record is written only on success and is left untouched on failure. cmd is never set here;
// the caller sets it.
BOOL CXTPShortcutManager::ParseShortcutText(const wchar_t* text, XTP_SHORTCUTMANAGER_ACCEL* accel)
{
    if (!text || !accel)
        return FALSE;
    const CString all(text);
    const int comma = all.Find(L", ");
    if (comma >= 0) {
        XTP_SHORTCUTMANAGER_ACCEL::CHORD first;
        XTP_SHORTCUTMANAGER_ACCEL::CHORD second;
        if (!ParseChord(all.Left(comma), first) || !ParseChord(all.Mid(comma + 2), second))
            return FALSE;
        accel->key[0] = first;
        accel->key[1] = second;
        return TRUE;
    }
    XTP_SHORTCUTMANAGER_ACCEL::CHORD first;
    if (!ParseChord(all, first))
        return FALSE;
    accel->key[0] = first;
    // A single-chord text clears the second chord, so an earlier two-chord value in the record
    // does not linger.
    accel->key[1] = XTP_SHORTCUTMANAGER_ACCEL::CHORD();
    return TRUE;
}

// ---- translation ----------------------------------------------------------------------------------------------

BYTE CXTPShortcutManager::GetModifierState()
{
    // Reports only Shift, Ctrl and Alt. FVIRTKEY is never set here.
    BYTE state = 0;
    if (IsKeyDown(VK_SHIFT))
        state |= FSHIFT;
    // AltGr arrives as left Ctrl with right Alt: a character typed with it is no Ctrl+Alt shortcut.
    const bool altGr = IsKeyDown(VK_RMENU) && IsKeyDown(VK_LCONTROL);
    // With AltGr held, only right Ctrl counts as Ctrl and only left Alt counts as Alt.
    if (IsKeyDown(altGr ? VK_RCONTROL : VK_CONTROL))
        state |= FCONTROL;
    if (IsKeyDown(altGr ? VK_LMENU : VK_MENU))
        state |= FALT;
    return state;
}

// wParam is the virtual key for a key press and the character for WM_CHAR, so each kind matches
// only its own chord kind. Key presses need Shift and Ctrl to agree, while characters already
// carry them. Alt must agree for both.
BOOL CXTPShortcutManager::ChordMatches(const XTP_SHORTCUTMANAGER_ACCEL::CHORD& chord, BYTE modifiers, const MSG* msg)
{
    if (!msg || msg->wParam != chord.key)
        return FALSE;
    if (IsKeyDownMessage(msg->message)) {
        if (!(chord.fVirt & FVIRTKEY) || (chord.fVirt & (FSHIFT | FCONTROL)) != (modifiers & (FSHIFT | FCONTROL)))
            return FALSE;
    } else if (msg->message == WM_CHAR || msg->message == WM_SYSCHAR) {
        if (chord.fVirt & FVIRTKEY)
            return FALSE;
    } else {
        return FALSE;
    }
    return (chord.fVirt & FALT) == (modifiers & FALT);
}

// Shows the first chord in the frame's status text and captures the mouse. It then waits for one
// key and returns the matching record in the current list, or null.
const XTP_SHORTCUTMANAGER_ACCEL* CXTPShortcutManager::WaitForSecondChord(const XTP_SHORTCUTMANAGER_ACCEL* pending)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CWnd* site = m_pCommandBars->GetSite();
    const HWND siteWindow = site->GetSafeHwnd();
    if (CFrameWnd* frame = SiteFrameOf(m_pCommandBars)) {
        XTP_SHORTCUTMANAGER_ACCEL firstOnly;
        firstOnly.key[0] = pending->key[0];
        CString format = GetResourceManager()->LoadString(XTP_IDS_SHORTCUT_SECONDKEY);
        CString message;
        message.Format(format, static_cast<const wchar_t*>(FormatShortcut(&firstOnly, nullptr)));
        frame->SetMessageText(message);
    }

    // Raised for the whole wait, so TranslateShortcut refuses any message that a dispatch inside
    // this loop hands it.
    ++m_nDisableShortcuts;
    ::SetCapture(siteWindow);
    const XTP_SHORTCUTMANAGER_ACCEL* result = nullptr;
    const XTP_SHORTCUTMANAGER_ACCEL::CHORD first = pending->key[0];
    // The wait lasts as long as the user takes: it ends with the next key or click, or when the
    // site loses the capture (the check runs again whenever anything, a sent message too, comes).
    while (::GetCapture() == siteWindow) {
        MSG msg;
        // Sleeps until new input of any kind arrives, then checks the capture again.
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The application is leaving: its loop must still see the quit.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (IsKeyDownMessage(msg.message)) {
            // Shift, Ctrl and Alt presses pass without ending the wait, so the user can hold
            // modifiers for the second chord.
            if (msg.wParam >= VK_SHIFT && msg.wParam <= VK_MENU)
                continue;
            const BYTE modifiers = GetModifierState();
            // A candidate needs the same first chord as the pending one and a second chord that
            // matches this key. The first such record in list order wins.
            for (int i = 0; i < m_pShortcutList->GetCount(); ++i) {
                const XTP_SHORTCUTMANAGER_ACCEL& candidate = m_pShortcutList->GetAt(i)->m_accel;
                if (candidate.key[0].fVirt == first.fVirt && candidate.key[0].key == first.key &&
                    ChordMatches(candidate.key[1], modifiers, &msg)) {
                    result = &candidate;
                    break;
                }
            }
            // The ending key press is never dispatched, whether or not it matched.
            if (!result)
                ::MessageBeep(MB_ICONEXCLAMATION);
            break;
        }
        ::DispatchMessageW(&msg);
        // After dispatch, a command, an activation change, a left click, a close or a system
        // command abandons the wait with no result.
        switch (msg.message) {
        case WM_COMMAND:
        case WM_ACTIVATE:
        case WM_LBUTTONDOWN:
        case WM_NCACTIVATE:
        case WM_CLOSE:
        case WM_SYSCOMMAND:
            goto done;
        default:
            break;
        }
    }
done:
    // Capture is released only if the site still holds it; another window may have taken it.
    if (::GetCapture() == siteWindow)
        ::ReleaseCapture();
    // The caller holds this manager, but not the command bars: they went with the site if its
    // window is gone, and a site still there may have made its command bars anew meanwhile. The
    // frame is found again from its window, never through them.
    --m_nDisableShortcuts;
    if (CWnd* window = ::IsWindow(siteWindow) ? CWnd::FromHandlePermanent(siteWindow) : nullptr;
        window && window->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        static_cast<CFrameWnd*>(window)->SetMessageText(L"");
    return result;
}

// TRUE means the message is consumed. A matched first chord is consumed even when no command is
// sent: the site is gone, disabled or minimized, capture is held while m_bIgnoreWhenCaptured is
// set, or the command id is 0.
BOOL CXTPShortcutManager::TranslateShortcut(MSG* msg)
{
    if (!msg || !m_pCommandBars || m_pCommandBars->IsCustomizeMode() || m_nDisableShortcuts > 0 ||
        m_pShortcutList->GetCount() == 0)
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR && msg->message != WM_SYSKEYDOWN &&
        msg->message != WM_SYSCHAR)
        return FALSE;

    const BYTE modifiers = GetModifierState();
    const XTP_SHORTCUTMANAGER_ACCEL* found = nullptr;
    // The first record in list order whose first chord matches wins, so list order settles
    // duplicates.
    for (int i = 0; i < m_pShortcutList->GetCount(); ++i) {
        const XTP_SHORTCUTMANAGER_ACCEL& record = m_pShortcutList->GetAt(i)->m_accel;
        if (ChordMatches(record.key[0], modifiers, msg)) {
            found = &record;
            break;
        }
    }
    if (!found)
        return FALSE;

    CWnd* site = m_pCommandBars->GetSite();
    const HWND siteWindow = site ? site->GetSafeHwnd() : nullptr;
    if (!siteWindow || !::IsWindowEnabled(siteWindow) || (m_bIgnoreWhenCaptured && ::GetCapture()) ||
        ::IsIconic(siteWindow) || found->cmd == 0)
        return TRUE;

    int command = found->cmd;
    if (found->key[1].key != 0) {
        // The list may change while the wait dispatches messages: keep the id, not the record.
        const XTP_SHORTCUTMANAGER_ACCEL pending = *found;
        // A message the wait dispatches may close the frame, which releases the command bars and
        // this manager with them: the hold keeps the manager, its list and so `second` until the
        // command id is read.
        CXTPReferenceHold<CXTPShortcutManager> hold(this);
        // A null result (no match, or the wait abandoned) still consumes the key.
        const XTP_SHORTCUTMANAGER_ACCEL* second = WaitForSecondChord(&pending);
        if (!second)
            return TRUE;
        command = second->cmd;
    }
    // The site may have been destroyed during the wait, so its window is checked before the send.
    if (::IsWindow(siteWindow))
        ::SendMessageW(siteWindow, WM_COMMAND, static_cast<WPARAM>(static_cast<UINT>(command)), 0);
    return TRUE;
}

// ---- storage ---------------------------------------------------------------------------------------------------

void CXTPShortcutManager::SaveToProfile(const wchar_t* section)
{
    // Writes the current records as one binary value. Version 1 marks the two-chord record layout,
    // as opposed to plain ACCELs.
    CWinApp* app = AfxGetApp();
    if (!m_pInitialShortcuts || !app || !section)
        return;
    std::unique_ptr<XTP_SHORTCUTMANAGER_ACCEL[]> records(m_pShortcutList->CopyAccels());
    const UINT bytes = static_cast<UINT>(m_pShortcutList->GetCount()) * static_cast<UINT>(sizeof(XTP_SHORTCUTMANAGER_ACCEL));
    BYTE empty = 0;
    app->WriteProfileBinary(section, L"Accelerators", records ? reinterpret_cast<LPBYTE>(records.get()) : &empty, bytes);
    app->WriteProfileInt(section, L"AcceleratorsVersion", 1);
}

void CXTPShortcutManager::LoadFromProfile(const wchar_t* section)
{
    // Loading needs a snapshot to exist, as saving does.
    CWinApp* app = AfxGetApp();
    if (!m_pInitialShortcuts || !app || !section)
        return;
    const UINT version = app->GetProfileInt(section, L"AcceleratorsVersion", 0);
    // No version value reads as 0, meaning plain ACCELs; a version above 1 is left unread.
    if (version > 1)
        return;
    LPBYTE data = nullptr;
    UINT bytes = 0;
    if (!app->GetProfileBinary(section, L"Accelerators", &data, &bytes)) {
        delete[] data;
        return;
    }
    std::unique_ptr<BYTE[]> owned(data);
    if (version == 0) {
        // A trailing partial record is dropped; a block shorter than one record gives an empty
        // list.
        const int count = static_cast<int>(bytes / sizeof(ACCEL));
        std::vector<ACCEL> accels(static_cast<size_t>(count));
        if (count > 0)
            memcpy(accels.data(), data, static_cast<size_t>(count) * sizeof(ACCEL));
        SetAccelTable(accels.data(), count);
    } else {
        const int count = static_cast<int>(bytes / sizeof(XTP_SHORTCUTMANAGER_ACCEL));
        std::vector<XTP_SHORTCUTMANAGER_ACCEL> records(static_cast<size_t>(count));
        if (count > 0)
            memcpy(records.data(), data, static_cast<size_t>(count) * sizeof(XTP_SHORTCUTMANAGER_ACCEL));
        SetShortcutRecords(records.data(), count);
    }
}

// Handles four forms: a binary blob or per-entry text, each as full records at schema 33 and above
// or as plain ACCELs below it. Storing writes whichever form the store's own schema selects, while
// loading first empties the list.
void CXTPShortcutManager::ExchangeProperties(CXTPPropExchange* px)
{
    if (!px)
        return;
    constexpr int kSchemaWithRecords = 33;
    // The store's own schema, in its own form (an archive marks it): a store written by anything
    // that exchanged its schema the same way reads back, and sections below inherit it.
    px->ExchangeSchema();
    const int schema = px->m_nSchema;
    const BOOL binary = px->IsBinaryStore();

    if (px->IsStoring()) {
        long count = m_pShortcutList->GetCount();
        // "Count" comes before "Data" so that a loader can bound the blob by it.
        if (binary) {
            ExchangeLongProperty(px, L"Count", count);
            std::unique_ptr<XTP_SHORTCUTMANAGER_ACCEL[]> records(m_pShortcutList->CopyAccels());
            BYTE empty = 0;
            BYTE* data = records ? reinterpret_cast<BYTE*>(records.get()) : &empty;
            DWORD size = static_cast<DWORD>(count) * static_cast<DWORD>(sizeof(XTP_SHORTCUTMANAGER_ACCEL));
            px->ExchangeBlob(L"Data", data, size);
            return;
        }
        CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"Shortcut"));
        POSITION position = enumerator->GetPosition(static_cast<DWORD>(count));
        for (int i = 0; i < count && position; ++i) {
            CXTPPropExchangeSection entry(enumerator->GetNext(position));
            const XTP_SHORTCUTMANAGER_ACCEL& record = m_pShortcutList->GetAt(i)->m_accel;
            long id = record.cmd;
            CKeyHelper helper(&record, this);
            // Unlocalized names keep the stored text readable by ParseChord whatever the system's
            // key names are.
            helper.m_bLocalize = FALSE;
            CString key = helper.Format();
            ExchangeLongPropertyDefault(entry.Get(), L"Id", id, 0);
            ExchangeStringProperty(entry.Get(), L"Key", key);
        }
        return;
    }

    // The list is emptied even when the store then yields nothing.
    m_pShortcutList->RemoveAll();
    const bool records12 = schema >= kSchemaWithRecords;
    if (binary) {
        long count = 0;
        ExchangeLongPropertyDefault(px, L"Count", count, 0);
        BYTE* data = nullptr;
        DWORD size = 0;
        if (!px->ExchangeBlob(L"Data", data, size) || !data) {
            std::free(data);
            return;
        }
        // A negative count reads as 0, which gives an empty list.
        const DWORD declared = count > 0 ? static_cast<DWORD>(count) : 0;
        if (records12) {
            // Only whole records within both the blob and the declared count are copied.
            const int n = RecordsInBlock(declared, size, sizeof(XTP_SHORTCUTMANAGER_ACCEL));
            std::vector<XTP_SHORTCUTMANAGER_ACCEL> records(static_cast<size_t>(n));
            if (n > 0)
                memcpy(records.data(), data, static_cast<size_t>(n) * sizeof(XTP_SHORTCUTMANAGER_ACCEL));
            SetShortcutRecords(records.data(), n);
        } else {
            const int n = RecordsInBlock(declared, size, sizeof(ACCEL));
            std::vector<ACCEL> accels(static_cast<size_t>(n));
            if (n > 0)
                memcpy(accels.data(), data, static_cast<size_t>(n) * sizeof(ACCEL));
            SetAccelTable(accels.data(), n);
        }
        std::free(data);
        return;
    }

    // A text store's "Count" promises entries one by one: a damaged one ends at the first entry
    // the store does not have, and no list grows past what a site could use.
    if (!records12) {
        CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"Accel"));
        POSITION position = enumerator->GetPosition();
        std::vector<ACCEL> accels;
        // The older text form stores each accelerator as separate Id, virt and key fields under
        // "Accel".
        while (position && accels.size() < kMaxStoredShortcuts) {
            CXTPPropExchangeSection entry(enumerator->GetNext(position));
            if (!XTPIsSectionPresent(entry.Get()))
                break;
            short id = 0;
            BYTE virt = 0;
            short key = 0;
            ExchangeShortProperty(entry.Get(), L"Id", id, 0);
            ExchangeByteProperty(entry.Get(), L"virt", virt, 0);
            ExchangeShortProperty(entry.Get(), L"key", key, 0);
            ACCEL accel{};
            accel.fVirt = virt;
            accel.key = static_cast<WORD>(key);
            accel.cmd = static_cast<WORD>(id);
            accels.push_back(accel);
        }
        SetAccelTable(accels.data(), static_cast<int>(accels.size()));
        return;
    }
    CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"Shortcut"));
    POSITION position = enumerator->GetPosition();
    for (size_t entries = 0; position && entries < kMaxStoredShortcuts; ++entries) {
        CXTPPropExchangeSection entry(enumerator->GetNext(position));
        if (!XTPIsSectionPresent(entry.Get()))
            break;
        long id = 0;
        CString key;
        ExchangeLongPropertyDefault(entry.Get(), L"Id", id, 0);
        ExchangeStringPropertyDefault(entry.Get(), L"Key", key, L"");
        XTP_SHORTCUTMANAGER_ACCEL record;
        // An entry whose text does not parse is skipped, but it still counts toward the cap.
        if (!ParseShortcutText(key, &record))
            continue;
        record.cmd = static_cast<int>(id);
        m_pShortcutList->Add(record);
    }
}

// ---- mnemonic keys ------------------------------------------------------------------------------------------------

int FindMnemonicAmpersand(const wchar_t* caption)
{
    if (!caption)
        return -1;
    // Returns the index of the first single '&'; "&&" is skipped as a literal. In "Save && &Exit",
    // the pair at 5 is passed over and 8 is returned. A null caption, or one with no single '&',
    // gives -1.
    for (int i = 0; caption[i]; ++i) {
        if (caption[i] != L'&')
            continue;
        if (caption[i + 1] == L'&') {
            ++i;    // a literal ampersand
            continue;
        }
        return i;
    }
    return -1;
}

// CharUpperW converts the one-character string in place, using the system's case rules.
wchar_t UpperCaseChar(wchar_t character)
{
    wchar_t text[2] = {character, 0};
    ::CharUpperW(text);
    return text[0];
}

// A numeric-pad key maps to its digit: VK_NUMPAD5 (0x65) minus 0x30 gives '5'.
BOOL IsCharForVirtualKey(wchar_t character, UINT virtualKey)
{
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return character == static_cast<wchar_t>(virtualKey - 0x30);
    // A key that gives no character in the current layout never matches.
    if (::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR) == 0)
        return FALSE;
    // Letter and digit keys have codes equal to their uppercase characters, so most mnemonics
    // match here without consulting layouts.
    if (character == virtualKey || UpperCaseChar(character) == virtualKey)
        return TRUE;

    // The first call returns the number of installed layouts; the second fills the list.
    const int layoutCount = ::GetKeyboardLayoutList(0, nullptr);
    if (layoutCount <= 0)
        return FALSE;
    std::vector<HKL> layouts(static_cast<size_t>(layoutCount));
    const int got = ::GetKeyboardLayoutList(layoutCount, layouts.data());
    BYTE state[256];
    if (got <= 0 || !::GetKeyboardState(state))
        return FALSE;
    const wchar_t upper = UpperCaseChar(character);
    for (int i = 0; i < got; ++i) {
        const HKL layout = layouts[static_cast<size_t>(i)];
        const UINT scanCode = ::MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC, layout);
        // Each layout is tried unshifted and then with Shift forced down, on a copy of the current
        // keyboard state.
        for (int shift = 0; shift < 2; ++shift) {
            BYTE tried[256];
            memcpy(tried, state, sizeof(tried));
            if (shift)
                tried[VK_SHIFT] = 0x80;
            wchar_t out[4] = {};
            const int produced = ::ToUnicodeEx(virtualKey, scanCode, tried, out,
                                               static_cast<int>(sizeof(out) / sizeof(out[0])), 0, layout);
            // Only a single-character result counts, compared either exactly or after uppercasing
            // both sides.
            if (produced == 1 && (out[0] == character || UpperCaseChar(out[0]) == upper))
                return TRUE;
        }
    }
    return FALSE;
}
