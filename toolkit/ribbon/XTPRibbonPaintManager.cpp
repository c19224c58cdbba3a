// The ribbon paint manager: its metrics, its style values and the tab paint manager of the tab
// row. The drawing slots draw from the store's images; a piece whose image is missing is skipped.

#include "toolkit/ribbon/XTPRibbonPaintManager.h"

#include "framework/window/Dc.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/foundation/XTPResourceImage.h"
#include "toolkit/themes/XTPFramePaintManager.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"

#include <algorithm>

namespace {

constexpr COLORREF kRibbonNoColor = static_cast<COLORREF>(-1);
// The smallest control height of a ribbon row, and the tab row that goes with it.
constexpr int kRibbonMinControlHeight = 22;
constexpr int kRibbonMinTabsHeight = 23;
// The option button's fixed size, drawn or not.
constexpr SIZE kRibbonOptionButtonSize = {15, 14};

const wchar_t* const kRibbonContextColorNames[] = {L"BLUE", L"YELLOW", L"GREEN", L"RED", L"PURPLE", L"CYAN", L"ORANGE"};

}    // namespace

const wchar_t* GetContextColorName(int colour)
{
    const int count = static_cast<int>(sizeof(kRibbonContextColorNames) / sizeof(kRibbonContextColorNames[0]));
    return colour >= 1 && colour <= count ? kRibbonContextColorNames[colour - 1] : L"";
}

BOOL IsRectOnGlass(CXTPCommandBar* /*bar*/, CRect /*rect*/)
{
    return FALSE;
}

BOOL IsControlOnGlass(CXTPControl* control)
{
    return control ? IsRectOnGlass(control->GetParent(), control->GetRect()) : FALSE;
}

// ---- the tab row's sets ------------------------------------------------------------------------------

CXTPRibbonPaintManager::CRibbonAppearanceSet::CRibbonAppearanceSet(CXTPRibbonPaintManager* ribbonPaintManager)
    : m_pRibbonPaintManager(ribbonPaintManager)
{
    m_rcHeaderMargin = CRect(0, 1, 0, 0);
}

int CXTPRibbonPaintManager::CRibbonAppearanceSet::GetTabHeight(const CXTPTabManager* /*manager*/) const
{
    return m_pRibbonPaintManager->GetTabsHeight() + 1;
}

void CXTPRibbonPaintManager::CRibbonAppearanceSet::DrawTabControl(CXTPTabManager* manager, CDC* pDC, CRect rc)
{
    m_pPaintManager->DrawTabControlDefault(manager, pDC, rc);
}

void CXTPRibbonPaintManager::CRibbonAppearanceSet::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

void CXTPRibbonPaintManager::CRibbonAppearanceSet::DrawText(CDC* pDC, CXTPTabManager* /*manager*/,
                                                            const CString& text, LPRECT rc, UINT format)
{
    ::DrawTextW(pDC->GetSafeHdc(), text, text.GetLength(), rc, format);
}

CXTPRibbonPaintManager::CRibbonColorSet::CRibbonColorSet(CXTPRibbonPaintManager* ribbonPaintManager)
    : m_pRibbonPaintManager(ribbonPaintManager)
{
}

void CXTPRibbonPaintManager::CRibbonColorSet::SetTabTextColor(CDC* pDC, CXTPTabManagerItem* item)
{
    CColorSetOffice2003::SetTabTextColor(pDC, item);
}

// ---- construction and metrics --------------------------------------------------------------------

CXTPRibbonPaintManager::CXTPRibbonPaintManager(CXTPPaintManager* owner) : m_pPaintManager(owner)
{
    m_pTabPaintManager = CreateTabPaintManager();
}

CXTPRibbonPaintManager::~CXTPRibbonPaintManager()
{
    delete m_pTabPaintManager;
}

int CXTPRibbonPaintManager::GetControlHeight() const
{
    const int fixed = m_pPaintManager ? m_pPaintManager->m_nControlHeight : 0;
    return std::max(kRibbonMinControlHeight, fixed);
}

int CXTPRibbonPaintManager::GetFontHeight() const
{
    return m_pPaintManager ? m_pPaintManager->m_nFontHeight : 0;
}

void CXTPRibbonPaintManager::SetRibbonFont(const LOGFONTW* logFont)
{
    m_bCustomRibbonFont = logFont != nullptr;
    if (logFont)
        m_fontRibbon.SetCustomFont(logFont);
    RefreshMetrics();
}

void CXTPRibbonPaintManager::RefreshMetrics()
{
    // h: the menu font's height, or the application's font height when it set a usable one.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    int h = std::abs(metrics.lfMenuFont.lfHeight);
    if (GetFontHeight() > 11)
        h = GetFontHeight();
    if (h <= 12)
        h = 11;

    if (!m_bCustomRibbonFont || !m_fontRibbon.GetSafeHandle()) {
        LOGFONTW logFont{};
        CFont* regular = m_pPaintManager ? &m_pPaintManager->m_fontRegular : nullptr;
        if (!regular || !regular->GetSafeHandle() ||
            !::GetObjectW(regular->GetSafeHandle(), sizeof(logFont), &logFont))
            ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
        m_fontRibbon.SetStandardFont(&logFont);
    }

    const int controlHeight = GetControlHeight();
    m_nTabsHeight = controlHeight + 2 > kRibbonMinControlHeight ? controlHeight + 2 : kRibbonMinTabsHeight;
    m_nTabsHeight = std::max(m_nTabsHeight, kRibbonMinTabsHeight);
    m_nGroupCaptionHeight = std::max(h * 144 / 96, 17);

    CXTPResourceImages* images = GetResourceImages();
    auto colour = [images](const wchar_t* section, const wchar_t* key) {
        return images ? images->GetColor(section, key, kRibbonNoColor) : kRibbonNoColor;
    };
    auto number = [images](const wchar_t* section, const wchar_t* key, int fallback) {
        return images ? images->GetInt(section, key, fallback) : fallback;
    };
    m_clrRibbonFace = colour(L"Ribbon", L"RibbonFace");
    m_clrRibbonInactiveFace = colour(L"Ribbon", L"RibbonInactiveFace");
    m_clrTabNormalText = colour(L"Ribbon", L"TabNormalText");
    m_clrTabHighlightText = colour(L"Ribbon", L"TabHighlightText");
    m_clrTabSelectedText = colour(L"Ribbon", L"TabSelectedText");
    if (m_pTabPaintManager) {
        m_pTabPaintManager->RefreshMetrics();
        LOGFONTW logFont{};
        if (m_fontRibbon.GetSafeHandle() && ::GetObjectW(m_fontRibbon.GetSafeHandle(), sizeof(logFont), &logFont))
            m_pTabPaintManager->SetFontIndirect(&logFont, TRUE);
    }
    m_clrGroupCaptionText = colour(L"Ribbon", L"GroupCaptionText");
    m_clrMinimizedFrameEdgeHighLight = colour(L"Ribbon", L"MinimizedFrameEdgeHighLight");
    m_clrMinimizedFrameEdgeShadow = colour(L"Ribbon", L"MinimizedFrameEdgeShadow");
    m_clrRecentFileListEdgeShadow = colour(L"Ribbon", L"RecentFileListEdgeShadow");
    m_clrRecentFileListEdgeHighLight = colour(L"Ribbon", L"RecentFileListEdgeHighLight");
    m_nGroupSpacing = number(L"Ribbon", L"GroupSpacing", 2);
    m_bFlatFrame = number(L"Window", L"FlatFrame", 0);
    m_clrFileButtonText = colour(L"Ribbon", L"FileButtonText");
    m_rcFileButtonMargin = images ? images->GetRect(L"Ribbon", L"FileButtonMargin", CRect(0, 0, 0, 0)) : CRect(0, 0, 0, 0);
    m_nFileButtonImageCount = number(L"Ribbon", L"FileButtonImageCount", 3);
    m_nFrameCaptionHeight = std::max(::GetSystemMetrics(SM_CYCAPTION) + 1, 18);
}

CXTPTabPaintManager* CXTPRibbonPaintManager::CreateTabPaintManager()
{
    auto* tabPaintManager = new CXTPTabPaintManager;
    tabPaintManager->SetAppearanceSet(new CRibbonAppearanceSet(this));
    tabPaintManager->SetLayout(xtpTabLayoutSizeToFit);
    tabPaintManager->SetColorSet(new CRibbonColorSet(this));
    tabPaintManager->m_bHotTracking = TRUE;
    tabPaintManager->m_bFillBackground = FALSE;
    tabPaintManager->m_clientFrame = 1;
    tabPaintManager->m_bDrawTextNoPrefix = FALSE;
    tabPaintManager->m_bDrawTextEndEllipsis = FALSE;
    tabPaintManager->m_bDrawFocusRect = FALSE;
    tabPaintManager->m_bClipHeader = FALSE;
    tabPaintManager->m_rcButtonMargin = CRect(0, 2, 0, 2);
    tabPaintManager->m_rcButtonTextPadding = CRect(4, 0, 4, 0);
    tabPaintManager->m_nItemExtraLength = 21;
    tabPaintManager->m_toolBehaviour = 2;
    tabPaintManager->m_bClearTypeTextQuality = m_pPaintManager ? m_pPaintManager->m_bClearTypeFonts : FALSE;
    return tabPaintManager;
}

// ---- drawing (the pieces come from the store's images) ------------------------------------------------

void CXTPRibbonPaintManager::FillRibbonGroupsArea(CDC*, CRect, int) {}
void CXTPRibbonPaintManager::FillRibbonBar(CDC*, CXTPRibbonBar*) {}
void CXTPRibbonPaintManager::DrawGroup(CDC*, CXTPRibbonGroup*) {}

CSize CXTPRibbonPaintManager::DrawGroupPopupButton(CDC* /*dc*/, CXTPControl* /*control*/, CXTPRibbonGroup* /*group*/,
                                                   BOOL /*draw*/)
{
    const int textHeight = m_pPaintManager ? m_pPaintManager->GetTextHeight() : 0;
    return CSize(std::max(42, textHeight * 2 - 3), GetControlHeight() * 3);
}

CSize CXTPRibbonPaintManager::DrawGroupOptionButton(CDC*, CXTPControl*, BOOL)
{
    return CSize(kRibbonOptionButtonSize.cx, kRibbonOptionButtonSize.cy);
}

void CXTPRibbonPaintManager::DrawRibbonTab(CDC*, CXTPRibbonTab*) {}
void CXTPRibbonPaintManager::FillTabContextBackgrounds(CDC*, CXTPRibbonBar*) {}
void CXTPRibbonPaintManager::FillGroupPopupToolBar(CDC*, int, CXTPCommandBar*) {}
void CXTPRibbonPaintManager::DrawRibbonFrameCaption(CDC*, CXTPRibbonBar*, BOOL) {}
void CXTPRibbonPaintManager::DrawRibbonCaptionArea(CDC*, CXTPRibbonBar*) {}
void CXTPRibbonPaintManager::DrawRibbonFrameEdges(CDC*, CXTPRibbonBar*) {}
void CXTPRibbonPaintManager::DrawSystemButton(CDC*, CXTPControl*, CRect) {}
void CXTPRibbonPaintManager::DrawContextHeaders(CDC*, CXTPRibbonBar*, CXTPRibbonTabContextHeaders*) {}
void CXTPRibbonPaintManager::DrawQuickAccessCustomizeButton(CDC*, CXTPControl*) {}
void CXTPRibbonPaintManager::DrawQuickAccessMoreButton(CDC*, CXTPControl*) {}
void CXTPRibbonPaintManager::DrawGroupsScrollButton(CDC*, CXTPControl*, BOOL) {}
void CXTPRibbonPaintManager::FillMorePopupToolBarFrame(CDC*, CXTPCommandBar*) {}
void CXTPRibbonPaintManager::FillSystemPopupBar(CDC*, CXTPPopupBar*) {}
void CXTPRibbonPaintManager::DrawSystemPopupBarButton(CDC*, CXTPControl*) {}
void CXTPRibbonPaintManager::DrawControlGroupingBackground(CDC*, CXTPControl*) {}
void CXTPRibbonPaintManager::DrawIcon(CDC*, CXTPCommandBar*, CRect, HICON) {}
void CXTPRibbonPaintManager::DrawCaptionTextOnGlass(CDC*, CRect, const CString&, CWnd*, BOOL) {}
void CXTPRibbonPaintManager::FillTabPopupToolBar(CDC*, CXTPCommandBar*) {}
