#pragma once
// The document and the main view of the program's single-document structure.
//
// CtarnwickDoc holds nothing: the packages live in the global package list, not in the document;
// it exists because the framework's template binds a document to the frame and the view.
//
// CtarnwickView fills the frame beside the packages tree. It shows the start page while no panel
// is hosted, and otherwise the panel of the tree's selected node over its whole client area:
// switching panels writes the old panel back and hides it; the panel already shown is left alone
// (no write-back, so the caret and half-typed text stay). WM_SIZE follows with the hosted panel;
// erasing skips the part the panel covers, so resizing does not flicker it.
//
// The start page is a markup document that the view hosts itself: the view is its markup context,
// lays it out over the client area at every paint (so it follows the view's size), and offers
// every window message to it before its own dispatch, which is how the page's hyperlink gets the
// hand cursor and its clicks.

#include "app/AppBases.h"
#include "app/PanelHosting.h"

#include "toolkit/markup/XTPMarkupContext.h"

#include "framework/window/Document.h"
#include "framework/window/View.h"

#include <functional>

class CXTPMarkupUIElement;

// Builds the markup document held in the "XML" resource id of module (a document whose root
// element is a "Page") for context, which then owns its elements; the caller owns the root. Null
// when the resource is missing, is no XML or does not build. Reads through the platform's XML DOM,
// so COM must be initialised on the calling thread.
CXTPMarkupUIElement* BuildPageResource(CXTPMarkupContext* context, HMODULE module, UINT id);

class CtarnwickDoc : public CDocument {
    DECLARE_DYNCREATE(CtarnwickDoc)
public:
    CtarnwickDoc() = default;
    BOOL OnNewDocument() override;
};

class CtarnwickView : public AppView, public CXTPMarkupContext, public CPanelHost {
    DECLARE_DYNCREATE(CtarnwickView)
public:
    CtarnwickView();
    ~CtarnwickView() override;

    // Hosts panel (null, or a panel without a window: the start page).
    void ShowPanel(CWnd* panel) { m_hosting.Show(panel); }
    CWnd* ShownPanel() const { return m_hosting.Current(); }

    // Takes over one reference of root as the start page (null: none) and releases the page it
    // replaces; the view repaints without erasing. root must have been built with this view as its
    // markup context.
    void SetStartPage(CXTPMarkupUIElement* root);
    // The start page's root element (lent), or null.
    CXTPMarkupUIElement* StartPage() const { return m_pStartPage; }
    // Runs when a hyperlink of the start page with a text Tag is clicked (the frame starts the
    // new-project wizard here).
    void SetOnNewProject(std::function<void()> onNewProject) { m_onNewProject = std::move(onNewProject); }

    CWnd* PanelParent() override { return this; }
    CPanelHosting& Panels() override { return m_hosting; }

    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    // A printer's page is scaled so that one unit is one pixel at 96 dots per inch; the screen
    // is drawn unscaled.
    void OnPrepareDC(CDC* pDC, void* pInfo = nullptr) override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnPaint();
    void OnHyperlinkClick(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs* args);

private:
    CPanelHosting m_hosting;
    CXTPMarkupUIElement* m_pStartPage = nullptr;   // one reference; its elements hold this context
    int m_nPainting = 0;                           // 1 while the page renders: no nested render
    std::function<void()> m_onNewProject;

    DECLARE_MESSAGE_MAP()
};
