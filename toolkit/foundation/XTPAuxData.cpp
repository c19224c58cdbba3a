/*
 * Fills the process-wide CXTPAuxData that GetAuxData returns: OS version flags, colours, metrics,
 * cursors and fonts. The constructor runs Init, which fills each group in turn. UpdateFonts
 * deletes the old fonts and rebuilds them from the system non-client metrics. When m_cursorReader
 * or m_fontMaker is set, it is used in place of the resource manager or CreateFontFrom. Small free
 * helpers for clearing a LOGFONT, reading the metrics and comparing tool records sit at the end.
 */
#include "toolkit/foundation/XTPAuxData.h"

#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPModuleHandle.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPResourceManager.h"

#include <cstring>
#include <cwchar>

static_assert(sizeof(LOGFONTW) == 92, "the cleared record is the 92-byte wide LOGFONT");
// GetNonClientMetrics clears and declares kNonClientMetricsSize bytes, so a smaller record would
// be overrun.
static_assert(sizeof(NONCLIENTMETRICSW) >= kNonClientMetricsSize, "the record must hold 500 bytes");

CXTPAuxData::CXTPAuxData()
{
    Init();
}

void CXTPAuxData::Init()
{
    const CXTPOsVersionCache& os = GetOsVersionCache();
    const OSVERSIONINFOW& info = os.GetRecord();
    // Only minor versions 0 to 9 of major 4 count, so a 4.10 system sets bWin98 and not bWin95.
    bWin95 = info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info.dwMajorVersion == 4 && info.dwMinorVersion <= 9;
    bWin98 = info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && os.IsVersionAtLeast(4, 10);
    bWinNT4 = os.IsWinNT4OrLater();
    bWin2K = os.IsWin2000OrLater();
    bWinXP = os.IsWinXPOrLater();
    nComCtlVersion = GetComCtlVersion();
    UpdateAuxColors();
    // The results of the cursor and font loads are dropped: a missing one leaves its member null
    // or without a handle, and construction goes on.
    UpdateAuxMetrics();
    (void)LoadAuxCursors();
    (void)UpdateFonts();
}

CXTPAuxData::~CXTPAuxData()
{
    DeleteFonts();
}

CXTPAuxData& GetAuxData()
{
    // Built on the first call and destroyed at exit, when its destructor deletes the fonts.
    static CXTPAuxData data;
    return data;
}

void CXTPAuxData::UpdateAuxColors()
{
    RefreshToolkitColors();
    CXTPColorManager* colors = GetColorManager();
    COLORREF* system[] = {&clr3DFace,        &clr3DShadow,        &clr3DDkShadow,       &clr3DHilight,
                          &clr3DLight,       &clrBtnText,         &clrGrayText,         &clrHighlight,
                          &clrHighlightText, &clrMenu,            &clrMenuText,         &clrWindow,
                          &clrWindowFrame,   &clrWindowText,      &clrActiveCaption,    &clrInActiveCaption,
                          &clrGradActiveCapt, &clrGradInActiveCapt, &clrActiveCaptText, &clrInactiveCaptText};
    // The entries pair with system[] by position, so both arrays must keep the same order and the
    // length 20 the loop uses.
    static const int indexes[] = {15, 16, 21, 20, 22, 18, 17, 13, 14, 4, 7, 5, 6, 8, 2, 3, 27, 28, 9, 19};
    for (int i = 0; i < 20; ++i)
        *system[i] = colors->GetColor(indexes[i]);
    // clrXP takes the colour manager's entries 30 to 49 in order.
    for (int i = 0; i < 20; ++i)
        clrXP[i] = colors->GetColor(30 + i);
}

void CXTPAuxData::UpdateAuxMetrics()
{
    cxSmIcon = ::GetSystemMetrics(SM_CXSMICON);
    cySmIcon = ::GetSystemMetrics(SM_CYSMICON);
    cxSize = 18;
    cySize = 18;
    cxHThumb = ::GetSystemMetrics(SM_CXHTHUMB);
    cyVThumb = ::GetSystemMetrics(SM_CYVTHUMB);
    cyMenuItem = ::GetSystemMetrics(SM_CYMENU);
}

HCURSOR CXTPAuxData::LoadResourceCursor(UINT id)
{
    // The replacement reader, when set, takes over every resource cursor.
    return m_cursorReader ? m_cursorReader(id) : GetResourceManager()->LoadCursor(id);
}

BOOL CXTPAuxData::LoadAuxCursors()
{
    // Each cursor on its own: a module missing the first must not leave the splitter's cursors
    // unloaded.
    hcurDragCopy = LoadResourceCursor(9308);
    hcurDragMove = LoadResourceCursor(9309);
    hcurDragNone = LoadResourceCursor(9310);
    hcurHand = ::LoadCursorW(nullptr, IDC_HAND);
    // The resource cursor is used only when the system has no hand cursor.
    if (!hcurHand)
        hcurHand = LoadResourceCursor(9973);
    hcurHSplitBar = LoadResourceCursor(9970);
    hcurVSplitBar = LoadResourceCursor(9971);
    hcurMove = ::LoadCursorW(nullptr, IDC_SIZEALL);
    // TRUE only when all seven handles are non-null.
    return hcurDragCopy && hcurDragMove && hcurDragNone && hcurHand && hcurHSplitBar && hcurVSplitBar && hcurMove;
}

void CXTPAuxData::DeleteFonts()
{
    for (CFont* each : {&font, &fontBold, &fontULine, &fontVert, &fontVertBold, &fontIconTitle,
                        &fontIconTitleBold, &fontMarlett, &fontStatus, &fontSmCaption})
        each->DeleteObject();
}

BOOL CXTPAuxData::CreateFontFrom(const LOGFONTW& logFont, CFont& font, int weight, BYTE underline,
                                 int orientation, int escapement)
{
    // Deleting first lets the same CFont be rebuilt on each refresh.
    font.DeleteObject();
    LOGFONTW lf = logFont;
    // -1 (0xFF for underline) means keep the value from logFont; for example, fontULine passes -1
    // and 1, so it keeps the weight and sets underline on.
    if (weight != -1)
        lf.lfWeight = weight;
    if (underline != 0xFF)
        lf.lfUnderline = underline;
    if (orientation != -1)
        lf.lfOrientation = orientation;
    if (escapement != -1)
        lf.lfEscapement = escapement;
    return font.CreateFontIndirect(&lf) && font.GetSafeHandle() != nullptr;
}

BOOL CXTPAuxData::CreateAuxFont(const LOGFONTW& logFont, CFont& font, int weight, BYTE underline, int orientation,
                                int escapement)
{
    if (m_fontMaker)
        return m_fontMaker(logFont, font, weight, underline, orientation, escapement);
    return CreateFontFrom(logFont, font, weight, underline, orientation, escapement);
}

BOOL CXTPAuxData::UpdateFonts()
{
    DeleteFonts();
    NONCLIENTMETRICSW metrics;
    // The result is ignored; the record was cleared first, so a failed call leaves zeroed fonts
    // rather than garbage.
    GetNonClientMetrics(&metrics);
    LOGFONTW base = metrics.lfMenuFont;
    // The resource manager's charset replaces the menu font's for the first five fonts.
    base.lfCharSet = GetResourceManager()->GetFontCharset();

    // A GDI that refuses one font is out of handles or memory: the later fonts are not tried.
    if (!CreateAuxFont(base, font) || !CreateAuxFont(base, fontBold, FW_BOLD) ||
        !CreateAuxFont(base, fontULine, -1, 1))
        return FALSE;

    // The case-insensitive compare keeps the menu face for "tahoma" too; any other face switches
    // to Arial when it is installed.
    if (_wcsicmp(metrics.lfMenuFont.lfFaceName, L"Tahoma") != 0 && IsFontInstalled(L"Arial"))
        wcscpy(base.lfFaceName, L"Arial");
    // base changes only after the first three fonts exist, so they keep the menu face and only the
    // vertical fonts use this one.
    wcscpy(m_verticalFace, base.lfFaceName);
    // Values are in tenths of a degree: orientation 90 and escapement 270.
    if (!CreateAuxFont(base, fontVert, -1, 0xFF, 900, 2700) ||
        !CreateAuxFont(base, fontVertBold, FW_BOLD, 0xFF, 900, 2700))
        return FALSE;

    LOGFONTW iconTitle;
    GetIconTitleLogFont(&iconTitle);
    if (!CreateAuxFont(iconTitle, fontIconTitle) || !CreateAuxFont(iconTitle, fontIconTitleBold, FW_BOLD) ||
        !CreateAuxFont(metrics.lfStatusFont, fontStatus) || !CreateAuxFont(metrics.lfSmCaptionFont, fontSmCaption))
        return FALSE;

    LOGFONTW symbol;
    ClearLogFont(symbol);
    // Marlett gets the icon title's height, so its symbols scale with that font.
    symbol.lfHeight = iconTitle.lfHeight;
    symbol.lfCharSet = DEFAULT_CHARSET;
    wcscpy(symbol.lfFaceName, L"Marlett");
    return CreateAuxFont(symbol, fontMarlett);
}

BOOL IsDropDownControlType(int type)
{
    return type == 2 || type == 3 || type == 5;
}

BOOL ToolRecordsEqual(const TOOLINFOW* first, const TOOLINFOW* second)
{
    if (!first || !second) {
        const TOOLINFOW* present = first ? first : second;
        // Example: a null record against one whose hwnd is null counts as equal; against one with
        // a window it does not.
        return !present || present->hwnd == nullptr;
    }
    // Only the window and id are compared; every other field is ignored.
    return first->hwnd == second->hwnd && first->uId == second->uId;
}

LOGFONTW& ClearLogFont(LOGFONTW& logFont)
{
    std::memset(&logFont, 0, sizeof(logFont));
    return logFont;
}

BOOL GetNonClientMetrics(NONCLIENTMETRICSW* metrics)
{
    std::memset(metrics, 0, kNonClientMetricsSize);
    // cbSize and the size argument both give kNonClientMetricsSize rather than sizeof, so the
    // system fills a record of that size.
    metrics->cbSize = kNonClientMetricsSize;
    return ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, metrics, 0);
}
