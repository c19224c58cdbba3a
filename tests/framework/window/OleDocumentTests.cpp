// Documents with embedded objects: items made by class id into storage with the stand-in
// embeddable object registered for the test's length, their states, the one selected item of a
// view, the edit menu's verbs and the verb commands the document runs.

#include "framework/window/Menu.h"
#include "framework/window/OleDocument.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include "tests/framework/window/OleTestDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"OLE Document Tests") {}
};

// A command-UI that remembers what the handler said.
class CRecordingCmdUI : public CCmdUI {
public:
    int enabled = -1;
    void Enable(BOOL on) override
    {
        enabled = on ? 1 : 0;
        m_bEnableChanged = TRUE;
    }
};

CString MenuText(HMENU menu, UINT position)
{
    wchar_t text[128] = L"";
    ::GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return text;
}

class OleDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", embedding.Problem());
        log = standin_embed::GetLog();
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                    320, 240, nullptr, nullptr));
        document = std::make_unique<COwnedDocument>();
        CCreateContext context;
        context.m_pCurrentDoc = document.get();
        view = new CSelectingView;
        ASSERT_TRUE(view->Create(nullptr, L"view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent,
                                 AFX_IDW_PANE_FIRST, &context));
        ASSERT_EQ(1, document->GetViewCount());
    }
    void TearDown() override
    {
        if (parent.m_hWnd)
            parent.DestroyWindow();
        document.reset();
        EXPECT_EQ(0, log ? log->liveObjects : 0) << "every embedded object was let go";
        AfxDeleteTempMaps();
    }
    COleClientItem* NewItem()
    {
        auto* item = new COleClientItem(document.get());
        EXPECT_TRUE(item->CreateNewItem(standin_embed::kClsid)) << std::hex << item->GetLastStatus();
        return item;
    }

    CTestApp app;
    EmbeddingScope embedding;
    standin_embed::Log* log = nullptr;
    CWnd parent;
    std::unique_ptr<COwnedDocument> document;
    CSelectingView* view = nullptr;    // deletes itself with its window
};

TEST_F(OleDocumentTest, AnItemEmbedsItsObjectIntoStorageAndTheDocumentLetsItGo)
{
    auto* item = new COleClientItem(document.get());
    EXPECT_EQ(COleClientItem::emptyState, item->GetItemState());
    EXPECT_EQ(document.get(), item->GetDocument());
    ASSERT_TRUE(item->CreateNewItem(standin_embed::kClsid)) << std::hex << item->GetLastStatus();
    EXPECT_EQ(COleClientItem::loadedState, item->GetItemState());
    ASSERT_NE(nullptr, item->GetOleObject());
    EXPECT_EQ(L"InitNew SetClientSite(site)", standin_embed::Events()) << "a new object in the item's storage";
    EXPECT_EQ(1, log->liveObjects);

    // One object per item: a second creation is refused and the first object stays.
    IOleObject* object = item->GetOleObject();
    EXPECT_FALSE(item->CreateNewItem(standin_embed::kClsid));
    EXPECT_EQ(object, item->GetOleObject());
    EXPECT_EQ(1, log->liveObjects);

    // A class nobody registered leaves its item empty, with the system's reason.
    auto* stray = new COleClientItem(document.get());
    const CLSID unknown = {0x0BADC0DE, 0x1234, 0x4321, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_FALSE(stray->CreateNewItem(unknown));
    EXPECT_EQ(COleClientItem::emptyState, stray->GetItemState());
    EXPECT_EQ(nullptr, stray->GetOleObject());
    EXPECT_TRUE(FAILED(stray->GetLastStatus()));
    ASSERT_EQ(2, document->GetItemCount());
    delete stray;
    ASSERT_EQ(1, document->GetItemCount()) << "a deleted item leaves its document";
    EXPECT_EQ(item, document->GetItemAt(0));

    // The document deletes the items left, and each closes its object and lets it go.
    standin_embed::ResetLog();
    document.reset();
    EXPECT_EQ(L"Close SetClientSite(null) Release(last)", standin_embed::Events());
    EXPECT_EQ(0, log->liveObjects);
}

TEST_F(OleDocumentTest, ThePrimarySelectedItemIsTheOnlyOneTheViewSelects)
{
    COleClientItem* first = NewItem();
    COleClientItem* second = NewItem();
    struct Case {
        const char* name;
        std::set<const CObject*> selected;
        COleClientItem* primary;
    };
    const Case cases[] = {
        {"none", {}, nullptr},
        {"the first", {first}, first},
        {"the second", {second}, second},
        {"both", {first, second}, nullptr},
    };
    for (const Case& c : cases) {
        view->selected = c.selected;
        EXPECT_EQ(c.primary, document->GetPrimarySelectedItem(view)) << c.name;
    }
    EXPECT_EQ(nullptr, document->GetPrimarySelectedItem(nullptr));
}

TEST_F(OleDocumentTest, TheEditMenuShowsTheObjectsVerbsAsASubmenuOrOneItem)
{
    // Several verbs: the item becomes a submenu of them, numbered from the first verb id; the
    // items around it stay.
    COleClientItem* item = NewItem();
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 0xE120, L"Paste"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_OLE_VERB_FIRST, L"placeholder"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 0xE130, L"Links"));
    EXPECT_TRUE(AfxOleSetEditMenu(item, &menu, 1, ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST));
    ASSERT_EQ(3u, menu.GetMenuItemCount()) << "the placeholder is replaced, not pushed down";
    EXPECT_EQ(L"Paste", MenuText(menu.GetSafeHmenu(), 0));
    EXPECT_EQ(L"Links", MenuText(menu.GetSafeHmenu(), 2));
    HMENU verbs = ::GetSubMenu(menu.GetSafeHmenu(), 1);
    ASSERT_NE(nullptr, verbs);
    EXPECT_NE(-1, MenuText(menu.GetSafeHmenu(), 1).Find(standin_embed::kShortType)) << MenuText(menu.GetSafeHmenu(), 1).GetString();
    ASSERT_EQ(standin_embed::kVerbCount, ::GetMenuItemCount(verbs));
    for (int verb = 0; verb < standin_embed::kVerbCount; ++verb) {
        EXPECT_EQ(ID_OLE_VERB_FIRST + static_cast<UINT>(verb), ::GetMenuItemID(verbs, verb));
        EXPECT_EQ(CString(standin_embed::kVerbNames[verb]), MenuText(verbs, static_cast<UINT>(verb)));
    }

    // One verb: a single item that runs it, no submenu.
    standin_embed::SetVerbCount(1);
    COleClientItem* single = NewItem();
    CMenu one;
    ASSERT_TRUE(one.CreatePopupMenu());
    ASSERT_TRUE(one.AppendMenu(MF_STRING, ID_OLE_VERB_FIRST, L"placeholder"));
    EXPECT_TRUE(AfxOleSetEditMenu(single, &one, 0, ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST));
    ASSERT_EQ(1u, one.GetMenuItemCount());
    EXPECT_EQ(nullptr, ::GetSubMenu(one.GetSafeHmenu(), 0));
    EXPECT_EQ(ID_OLE_VERB_FIRST, ::GetMenuItemID(one.GetSafeHmenu(), 0));
    EXPECT_EQ(0, MenuText(one.GetSafeHmenu(), 0).Find(standin_embed::kVerbNames[0])) << "the verb names the item";

    // No object: a disabled item.
    CMenu none;
    ASSERT_TRUE(none.CreatePopupMenu());
    ASSERT_TRUE(none.AppendMenu(MF_STRING, ID_OLE_VERB_FIRST, L"placeholder"));
    EXPECT_FALSE(AfxOleSetEditMenu(nullptr, &none, 0, ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST));
    ASSERT_EQ(1u, none.GetMenuItemCount());
    EXPECT_NE(0u, ::GetMenuState(none.GetSafeHmenu(), 0, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    EXPECT_FALSE(AfxOleSetEditMenu(item, nullptr, 0, ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST));
    EXPECT_FALSE(AfxOleSetEditMenu(item, &none, 5, ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST)) << "no item at that place";
    EXPECT_EQ(1u, none.GetMenuItemCount());
}

TEST_F(OleDocumentTest, AVerbCommandRunsThatVerbOnTheSelectedItemForItsView)
{
    COleClientItem* item = NewItem();
    NewItem();
    standin_embed::ResetLog();

    // Nothing selected: the verbs are no command of the document.
    CRecordingCmdUI state;
    state.m_nID = ID_OLE_VERB_FIRST;
    EXPECT_FALSE(document->OnCmdMsg(ID_OLE_VERB_FIRST, CN_UPDATE_COMMAND_UI, &state, nullptr));
    EXPECT_FALSE(document->OnCmdMsg(ID_OLE_VERB_FIRST, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(0, log->verbsRun);

    view->selected = {item};
    EXPECT_TRUE(document->OnCmdMsg(ID_OLE_VERB_FIRST + 2, CN_UPDATE_COMMAND_UI, &state, nullptr));
    EXPECT_EQ(1, state.enabled);
    AFX_CMDHANDLERINFO info;
    EXPECT_TRUE(document->OnCmdMsg(ID_OLE_VERB_LAST, CN_COMMAND, nullptr, &info)) << "a handler, asked only";
    EXPECT_EQ(0, log->verbsRun);
    EXPECT_FALSE(document->OnCmdMsg(ID_OLE_VERB_LAST + 1, CN_COMMAND, nullptr, nullptr)) << "past the verb range";

    // Through the view, as a menu command travels: the verb's number is its offset.
    EXPECT_TRUE(view->OnCmdMsg(ID_OLE_VERB_FIRST + 2, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(L"DoVerb(2)", standin_embed::Events());
    EXPECT_EQ(view->GetSafeHwnd(), log->verbParent) << "the object runs in its view";
    EXPECT_EQ(COleClientItem::loadedState, item->GetItemState());

    // A verb that opens the object's own window makes the item open until the object closes.
    EXPECT_TRUE(view->OnCmdMsg(ID_OLE_VERB_FIRST + 1, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(1, log->lastVerb);
    EXPECT_EQ(COleClientItem::openState, item->GetItemState());
    item->Release();
    EXPECT_EQ(COleClientItem::emptyState, item->GetItemState());
    EXPECT_EQ(E_UNEXPECTED, item->DoVerb(0, view));
    EXPECT_EQ(2, log->verbsRun);
}

} // namespace
