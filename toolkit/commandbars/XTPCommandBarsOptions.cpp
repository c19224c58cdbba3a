#include "toolkit/commandbars/XTPCommandBarsOptions.h"

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/themes/XTPPaintManager.h"

IMPLEMENT_DYNAMIC(CXTPCommandBarsOptions, CCmdTarget)

namespace {

// The schema this exchange writes; readers use it to tell which keys a profile can hold.
constexpr LONG kOptionsSchema = 38;

// The first schema with the command sets, the second copies of the floating-bar switches and the
// layout switches; the keyboard-cue keys came one schema later.
constexpr int kSchemaCommandSets = 8;
constexpr int kSchemaKeyboardCues = 9;

const SIZE kNoSize = {0, 0};

} // namespace

CXTPCommandBarsOptions::CXTPCommandBarsOptions()
{
    m_mapHiddenCommands.InitHashTable(17);
    m_mapUsedCommands.InitHashTable(17);
}

void CXTPCommandBarsOptions::SetKeyboardCuesMode(int mode)
{
    keyboardCuesShow = mode;
    if (!m_pCommandBars)
        return;
    m_pCommandBars->m_bKeyboardCuesOnDemand = FALSE;
    m_pCommandBars->m_bKeyboardCuesShown = mode != xtpKeyboardCuesShowNever;
    if (mode != xtpKeyboardCuesShowWindowsDefault)
        return;
    BOOL systemShowsCues = TRUE;
    if (::SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &systemShowsCues, 0) && !systemShowsCues) {
        m_pCommandBars->m_bKeyboardCuesOnDemand = TRUE;
        m_pCommandBars->m_bKeyboardCuesShown = FALSE;
    }
}

void CXTPCommandBarsOptions::ExchangeCommandMap(CXTPPropExchange* px, const wchar_t* key, CXTPCommandIdSet& set)
{
    if (px->IsKindOf(RUNTIME_CLASS(CXTPPropExchangeArchive))) {
        // The archive form keeps the set as one block: its count, then each id with its value.
        if (px->IsStoring()) {
            px->WriteCount(static_cast<DWORD>(set.GetCount()));
            POSITION pos = set.GetStartPosition();
            while (pos) {
                UINT id = 0;
                BOOL value = FALSE;
                set.GetNextAssoc(pos, id, value);
                px->ExchangeValue(nullptr, VT_I4, &id, nullptr);
                px->ExchangeValue(nullptr, VT_I4, &value, nullptr);
            }
        } else {
            set.RemoveAll();
            const DWORD count = px->ReadCount();
            // An id and its value per entry: a count beyond the bytes left is damage, not data.
            const ULONGLONG left = static_cast<CXTPPropExchangeArchive*>(px)->GetArchive().GetLoadingBytesLeft();
            if (count > left / (sizeof(UINT) + sizeof(BOOL)))
                AfxThrowArchiveException(CArchiveException::badIndex);
            if (count > 0)
                set.InitHashTable((count + count / 2) | 1u);   // (the set never grows its table by itself)
            for (DWORD i = 0; i < count; i++) {
                UINT id = 0;
                BOOL value = FALSE;
                px->ExchangeValue(nullptr, VT_I4, &id, nullptr);
                px->ExchangeValue(nullptr, VT_I4, &value, nullptr);
                set.SetAt(id, value);
            }
        }
        return;
    }

    CXTPPropExchangeSection section(px->GetSection(key));
    if (!section)
        return;
    CString name;
    if (section->IsLoading()) {
        set.RemoveAll();
        // A damaged store may hold any count: a negative one means nothing, and reading stops at
        // the first missing item so a huge one cannot run through billions of reads.
        const int count = static_cast<int>(section->ReadCount());
        for (int i = 0; i < count; i++) {
            name.Format(L"Item%i", i);
            LONG id = 0;
            if (!section->ExchangeValue(name, VT_I4, &id, nullptr))
                break;
            set.SetAt(static_cast<UINT>(id), TRUE);
        }
    } else {
        section->WriteCount(static_cast<DWORD>(set.GetCount()));
        POSITION pos = set.GetStartPosition();
        int i = 0;
        while (pos) {
            UINT id = 0;
            BOOL value = FALSE;
            set.GetNextAssoc(pos, id, value);
            name.Format(L"Item%i", i++);
            LONG stored = static_cast<LONG>(id);
            section->ExchangeValue(name, VT_I4, &stored, nullptr);
        }
    }
}

void CXTPCommandBarsOptions::DoPropExchange(CXTPPropExchange* px, BOOL userOptionsOnly)
{
    if (!px)
        return;
    px->m_bUseDefaultOnLoad = FALSE;
    px->m_bUseDefaultOnSave = FALSE;

    LONG schema = kOptionsSchema;
    px->ExchangeValue(L"Schema", VT_I4, &schema, &kOptionsSchema);
    px->m_nSchema = schema;

    ExchangeBoolProperty(px, L"AlwaysShowFullMenus", bAlwaysShowFullMenus, TRUE);
    ExchangeBoolProperty(px, L"ShowFullAfterDelay", bShowFullAfterDelay, TRUE);
    ExchangeBoolProperty(px, L"ToolBarScreenTips", bToolBarScreenTips, TRUE);
    ExchangeBoolProperty(px, L"ToolBarAccelTips", bToolBarAccelTips, FALSE);
    ExchangeBoolProperty(px, L"LargeIcons", bLargeIcons, FALSE);

    // An empty set is only left out where a missing one loads back as empty.
    auto exchangeSet = [px](const wchar_t* key, CXTPCommandIdSet& set) {
        if (px->IsLoading() || !px->AllowsOmittedValues() || !set.IsEmpty())
            ExchangeCommandMap(px, key, set);
    };

    if (schema >= kSchemaCommandSets)
        exchangeSet(L"UsedCommands", m_mapUsedCommands);

    if (schema >= kSchemaCommandSets || userOptionsOnly) {
        long animation = animationType;
        ExchangeLongPropertyDefault(px, L"Animation", animation, 0);
        animationType = static_cast<int>(animation);
    }
    if (userOptionsOnly)
        return;

    ExchangeBoolProperty(px, L"SyncFloatingBars", bSyncFloatingBars, TRUE);
    ExchangeBoolProperty(px, L"ShowExpandButtonAlways", bShowExpandButtonAlways, TRUE);
    ExchangeSizeProperty(px, L"IconsSize", szIcons, kNoSize);
    ExchangeSizeProperty(px, L"LargeIconsSize", szLargeIcons, kNoSize);

    exchangeSet(L"HiddenCommands", m_mapHiddenCommands);

    // The icon options live in the paint manager the bars draw with; without one they are still
    // exchanged, so that a stream stays in step.
    XTP_ICON_OPTIONS localIconOptions;
    localIconOptions.bUseDisabledIcons = TRUE;
    localIconOptions.bUseFadedIcons = TRUE;
    CXTPPaintManager* paintManager = m_pCommandBars ? m_pCommandBars->ResolvePaintManager() : nullptr;
    XTP_ICON_OPTIONS* iconOptions = paintManager ? paintManager->GetIconOptions() : &localIconOptions;
    ExchangeBoolProperty(px, L"IconsWithShadow", iconOptions->bIconsWithShadow, FALSE);
    ExchangeBoolProperty(px, L"UseDisabledIcons", iconOptions->bUseDisabledIcons, TRUE);
    ExchangeBoolProperty(px, L"UseFadedIcons", iconOptions->bUseFadedIcons, TRUE);

    if (schema >= kSchemaCommandSets) {
        // Written a second time on purpose: streams of this schema carry both copies.
        ExchangeBoolProperty(px, L"SyncFloatingBars", bSyncFloatingBars, TRUE);
        ExchangeBoolProperty(px, L"ShowExpandButtonAlways", bShowExpandButtonAlways, TRUE);
        ExchangeBoolProperty(px, L"DblClickFloat", bDblClickFloat, FALSE);
        ExchangeBoolProperty(px, L"ShowTextBelowIcons", bShowTextBelowIcons, FALSE);
        ExchangeBoolProperty(px, L"AltDragCustomization", bAltDragCustomization, TRUE);
        ExchangeBoolProperty(px, L"AutoHideUnusedPopups", bAutoHideUnusedPopups, TRUE);
        ExchangeSizeProperty(px, L"PopupIconsSize", szPopupIcons, kNoSize);
    }

    if (schema >= kSchemaKeyboardCues) {
        long cuesUse = keyboardCuesUse;
        long cuesShow = keyboardCuesShow;
        ExchangeLongPropertyDefault(px, L"KeyboardCuesUse", cuesUse, xtpKeyboardCuesUseAll);
        ExchangeLongPropertyDefault(px, L"KeyboardCuesShow", cuesShow, xtpKeyboardCuesShowWindowsDefault);
        keyboardCuesUse = static_cast<int>(cuesUse);
        if (px->IsLoading())
            SetKeyboardCuesMode(static_cast<int>(cuesShow));
    }
    if (px->IsLoading()) {
        // Icon sides feed every button's and bar's size sums: cut back as a control's sides are.
        szIcons = XTPBoundedStoredSize(szIcons);
        szLargeIcons = XTPBoundedStoredSize(szLargeIcons);
        szPopupIcons = XTPBoundedStoredSize(szPopupIcons);
    }
}

void CXTPCommandBarsOptions::Serialize(CArchive& ar)
{
    CXTPPropExchangeArchive px(ar);
    DoPropExchange(&px, FALSE);
}
