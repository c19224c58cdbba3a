#include "app/TarnwickView.h"

#include "app/MarkupStatic.h"

#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupFrameworkElement.h"
#include "toolkit/markup/XTPMarkupInline.h"
#include "toolkit/markup/XTPMarkupParser.h"
#include "toolkit/markup/XTPMarkupUIElement.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include "framework/window/Dc.h"

IMPLEMENT_DYNCREATE(CtarnwickDoc, CDocument)

BOOL CtarnwickDoc::OnNewDocument()
{
    return CDocument::OnNewDocument();
}

// The runtime-class macros take the base by its own name, not its alias.
IMPLEMENT_DYNCREATE(CtarnwickView, CView)

BEGIN_MESSAGE_MAP(CtarnwickView, AppView)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
// The page's units are pixels of a 96 dots-per-inch screen.
constexpr int kScreenDpi = 96;
} // namespace

CXTPMarkupUIElement* BuildPageResource(CXTPMarkupContext* context, HMODULE module, UINT id)
{
    if (!context)
        return nullptr;
    CXTPPropExchangeXMLNode page(TRUE, nullptr, L"Page");
    if (!page.LoadFromResource(module, MAKEINTRESOURCEW(id), L"XML"))
        return nullptr;
    // the DOM's own text, which no longer carries the byte-order mark or an encoding to honour
    const CString xml = page.GetXML(FALSE);
    if (xml.IsEmpty())
        return nullptr;
    CXTPMarkupParser parser;
    parser.SetBuffer(xml.GetString(), xml.GetString() + xml.GetLength());
    CXTPMarkupBuilder builder(context);
    return builder.Parse(&parser);
}

CtarnwickView::CtarnwickView() : m_hosting(this)
{
    AddHandler(CXTPMarkupHyperlink::m_pClickEvent,
               CreateMarkupClassDelegate<CtarnwickView>(this, &CtarnwickView::OnHyperlinkClick));
}

CtarnwickView::~CtarnwickView()
{
    // Every element of the page holds a reference to this context, which dies with the view: the
    // page goes first.
    ReleaseMarkupElement(&m_pStartPage);
}

void CtarnwickView::SetStartPage(CXTPMarkupUIElement* root)
{
    // (the markup context forgets a hovered or captured element of the old page as it goes)
    CXTPMarkupUIElement* old = m_pStartPage;
    m_pStartPage = root;
    ReleaseMarkupElement(&old);
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CtarnwickView::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!AppView::PreCreateWindow(cs))
        return FALSE;
    // the hosted panel paints itself
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return TRUE;
}

void CtarnwickView::OnInitialUpdate()
{
    AppView::OnInitialUpdate();
    // from here on the page's elements can ask this window for repaints, the capture and the cursor
    m_hContextWnd = m_hWnd;
}

BOOL CtarnwickView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (m_pStartPage && HandleMessage(m_pStartPage, message, wParam, lParam, pResult))
        return TRUE;
    return AppView::OnWndMsg(message, wParam, lParam, pResult);
}

void CtarnwickView::OnPrepareDC(CDC* pDC, void* pInfo)
{
    AppView::OnPrepareDC(pDC, pInfo);
    if (!pDC || !pDC->IsPrinting())
        return;
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    pDC->SetWindowExt(kScreenDpi, kScreenDpi);
}

void CtarnwickView::OnPaint()
{
    CPaintDC paint(this);
    CXTPBufferDC buffer(paint);
    OnDraw(&buffer);
}

void CtarnwickView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    ::FillRect(pDC->m_hDC, &client, ::GetSysColorBrush(COLOR_WINDOW));
    CXTPMarkupDrawingContext dc(static_cast<CXTPMarkupContext*>(this), pDC->m_hDC, nullptr);
    if (!m_pStartPage || m_nPainting)
        return;
    m_nPainting = 1;
    m_pStartPage->Measure(&dc, client.Width(), client.Height());
    m_pStartPage->Arrange(client);
    m_pStartPage->Render(&dc);
    m_nPainting = 0;
}

void CtarnwickView::OnSize(UINT nType, int cx, int cy)
{
    AppView::OnSize(nType, cx, cy);
    m_hosting.OnSize(cx, cy);
    // the page is laid out for the whole client area, so all of it moves, not only what was uncovered
    if (!m_hosting.Current())
        Invalidate(FALSE);
}

BOOL CtarnwickView::OnEraseBkgnd(CDC* pDC)
{
    if (CWnd* panel = m_hosting.Current()) {
        CRect covered;
        panel->GetWindowRect(&covered);
        ScreenToClient(&covered);
        ::ExcludeClipRect(pDC->m_hDC, covered.left, covered.top, covered.right, covered.bottom);
    }
    return AppView::OnEraseBkgnd(pDC);
}

void CtarnwickView::OnHyperlinkClick(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs* args)
{
    // any text will do: the page has one link, and its Tag only says that it is live
    if (ClaimedHyperlinkTag(sender, args) && m_onNewProject)
        m_onNewProject();
}
