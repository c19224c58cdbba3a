// The tree's table: every road of real input, every notice the tree's owner hears on it, at every one
// of its comings, answered with the worst the owner can do (closing the tree, its parent or the
// frame, or removing the item the notice is about). Each road runs once to count the comings of each
// notice while it is driven (the k-th coming is a column); then each (notice, k, answer) cell runs
// on a new frame, the owner answering the k-th coming of that notice alone. A cell passes when
// nothing crashes (the heap check turns a read of freed memory into one), no capture is left, the
// thread's loop goes on, and the answer holds: a removed item is not selected, clicked or dragged
// after its removal, and a closed tree tells its owner nothing after its end. Each road is a case
// of its own (a process of its own, beside the others).
//
// The platform's own tree reads or writes its freed state after some of its own notices return
// from an answer that ends it or the item in hand (its caret moves' selection notices, its drag
// and key notices, the label edit's and the expansion's two, the painting's custom draw, and on
// the label-edit roads the focus notices that its edit box's coming and going send from inside its
// own code); those are counted but not answered. Every answer is walked at every coming of the
// notices of the toolkit's tree (its own selection, click and drag notices) and of the platform's
// other notices (focus, cursor, clicks answered as handled, the context menu).

#include "TreeTestSupport.h"

#include "framework/Lifetime.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using testsupport::MouseButton;
using testsupport::PumpPending;
using testsupport::PumpUntil;

namespace {

// While the toolkit's tree is inside its own SendNotify (its selection, click and drag notices
// carry a tree-view record then; the platform's click notices carry a bare header). Global, not a
// member: the answer may end the tree before the call returns.
int g_ownNotices = 0;

// The tree as a user of the toolkit makes it: freed through the framework's rule once its window
// is gone, so that an answer that closes it leaves ended memory, never freed memory, under the
// toolkit's code that goes on.
class AnsweredTree : public CXTPTreeCtrl {
public:
    LRESULT SendNotify(NMHDR* header) override
    {
        ++g_ownNotices;
        const LRESULT result = CXTPTreeCtrl::SendNotify(header);
        --g_ownNotices;
        return result;
    }

protected:
    void PostNcDestroy() override { AfxDeleteObject(this); }
};

enum class Answer { CloseTree, CloseParent, CloseFrame, RemoveItem };
constexpr Answer kAnswers[] = {Answer::CloseTree, Answer::CloseParent, Answer::CloseFrame, Answer::RemoveItem};

const char* AnswerName(Answer answer)
{
    switch (answer) {
    case Answer::CloseTree: return "closing the tree";
    case Answer::CloseParent: return "closing its parent";
    case Answer::CloseFrame: return "closing the frame";
    case Answer::RemoveItem: return "removing the item";
    }
    return "?";
}

// A notice the owner hears: a WM_NOTIFY code of the tree's (own: sent by the toolkit's tree, else by
// the platform's), or the context-menu message (code 0).
struct Notice {
    UINT message = WM_NOTIFY;
    UINT code = 0;
    bool own = false;
    bool operator==(const Notice&) const = default;
};

std::string NoticeName(const Notice& notice)
{
    if (notice.message == WM_CONTEXTMENU)
        return "WM_CONTEXTMENU";
    std::string name;
    switch (notice.code) {
    case TVN_SELCHANGINGW: name = "TVN_SELCHANGING"; break;
    case TVN_SELCHANGEDW: name = "TVN_SELCHANGED"; break;
    case TVN_BEGINDRAGW: name = "TVN_BEGINDRAG"; break;
    case TVN_BEGINRDRAGW: name = "TVN_BEGINRDRAG"; break;
    case TVN_BEGINLABELEDITW: name = "TVN_BEGINLABELEDIT"; break;
    case TVN_ENDLABELEDITW: name = "TVN_ENDLABELEDIT"; break;
    case TVN_ITEMEXPANDINGW: name = "TVN_ITEMEXPANDING"; break;
    case TVN_ITEMEXPANDEDW: name = "TVN_ITEMEXPANDED"; break;
    case TVN_KEYDOWN: name = "TVN_KEYDOWN"; break;
    case TVN_DELETEITEMW: name = "TVN_DELETEITEM"; break;
    case NM_CLICK: name = "NM_CLICK"; break;
    case NM_DBLCLK: name = "NM_DBLCLK"; break;
    case NM_RCLICK: name = "NM_RCLICK"; break;
    case NM_RDBLCLK: name = "NM_RDBLCLK"; break;
    case NM_RETURN: name = "NM_RETURN"; break;
    case NM_SETFOCUS: name = "NM_SETFOCUS"; break;
    case NM_KILLFOCUS: name = "NM_KILLFOCUS"; break;
    case NM_CUSTOMDRAW: name = "NM_CUSTOMDRAW"; break;
    case NM_SETCURSOR: name = "NM_SETCURSOR"; break;
    default: name = "code " + std::to_string(static_cast<int>(notice.code)); break;
    }
    return name + (notice.own ? " (tree's own)" : "");
}

// The platform's notices after which its own code reads what the answer freed, whatever the
// toolkit's tree does: counted, not answered. Its selection notices are its caret moves (the
// toolkit's tree sends its own through SendNotify): it goes on with the item and its state; its
// drag notices come from its own right-button loop, which writes its state after them; its key
// notice comes before it moves its caret for the key.
bool PlatformEndsOnAnswer(const Notice& notice)
{
    if (notice.own || notice.message != WM_NOTIFY)
        return false;
    switch (notice.code) {
    case TVN_SELCHANGINGW:
    case TVN_SELCHANGEDW:
    case TVN_BEGINDRAGW:
    case TVN_BEGINRDRAGW:
    case TVN_KEYDOWN:
    case TVN_BEGINLABELEDITW:
    case TVN_ENDLABELEDITW:
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDEDW:
    case NM_CUSTOMDRAW:
        return true;
    default:
        return false;
    }
}

// The item a notice is about, when its record names one (the platform's bare headers name none).
HTREEITEM ItemOf(const Notice& notice, LPARAM lParam)
{
    if (notice.message != WM_NOTIFY)
        return nullptr;
    switch (notice.code) {
    case TVN_SELCHANGINGW:
    case TVN_SELCHANGEDW: {
        const auto* record = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        return record->itemNew.hItem ? record->itemNew.hItem : record->itemOld.hItem;
    }
    case TVN_BEGINDRAGW:
    case TVN_BEGINRDRAGW:
        return reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem;
    case TVN_BEGINLABELEDITW:
    case TVN_ENDLABELEDITW:
        return reinterpret_cast<const NMTVDISPINFOW*>(lParam)->item.hItem;
    case NM_CLICK:
    case NM_RCLICK:
        return notice.own ? reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem : nullptr;
    default:
        return nullptr;
    }
}

// The tree's parent: records what it hears from the tree, and hands each notice to the test's
// hand first (which answers it, or not).
class AnswerPanel : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Notice notice;
        bool heardOne = false;
        if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->hwndFrom == tree) {
            notice = {WM_NOTIFY, reinterpret_cast<const NMHDR*>(lParam)->code, g_ownNotices > 0};
            heardOne = true;
        } else if (message == WM_CONTEXTMENU && reinterpret_cast<HWND>(wParam) == tree) {
            notice = {WM_CONTEXTMENU, 0, false};
            heardOne = true;
        }
        if (heardOne) {
            if (!::IsWindow(tree))
                ++afterEnd;
            if (removed) {
                const HTREEITEM named = ItemOf(notice, lParam);
                if (named == removed && notice.code != static_cast<UINT>(TVN_DELETEITEMW))
                    namedAfterRemoval.push_back(NoticeName(notice));
            }
            if (notice.code != static_cast<UINT>(TVN_DELETEITEMW))
                heard.push_back(notice);
            if (hand) {
                auto answer = hand;
                if (answer(notice, lParam)) {
                    // An accepted edit, a click acted on (the platform's tree goes on with its own
                    // handling of a click whose notice is answered 0), an allowed change.
                    switch (notice.code) {
                    case TVN_ENDLABELEDITW:
                    case NM_CLICK:
                    case NM_DBLCLK:
                    case NM_RCLICK:
                    case NM_RDBLCLK:
                        return notice.message == WM_NOTIFY ? TRUE : 0;
                    default:
                        return 0;
                    }
                }
            }
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    HWND tree = nullptr;    // not owned
    std::vector<Notice> heard;
    std::function<bool(const Notice&, LPARAM)> hand;
    HTREEITEM removed = nullptr;    // the item the answer removed (its handle is never used again)
    int afterEnd = 0;               // notices from the tree after its window was gone
    std::vector<std::string> namedAfterRemoval;
};

// One cell's windows: a frame, the panel that owns the tree, the tree, and an edit box to click
// away to. Items (every branch expanded): Alpha, Alpha one, Alpha two, Bravo, Charlie, Delta, then
// fillers enough to scroll.
struct Scene {
    CWnd frame;
    AnswerPanel panel;
    HWND tree = nullptr;
    AnsweredTree* treeObject = nullptr;    // not owned (freed after its window ends)
    HWND away = nullptr;
    std::map<std::wstring, HTREEITEM> items;
    bool flip = false;

    AnsweredTree* Tree() const { return static_cast<AnsweredTree*>(CWnd::FromHandlePermanent(tree)); }

    testing::AssertionResult Open()
    {
        if (!frame.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                                   reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                            L"tree frame", WS_POPUP | WS_VISIBLE, 60, 60, 340, 440, nullptr, nullptr))
            return testing::AssertionFailure() << "no frame";
        if (!panel.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 340,
                            frame.GetSafeHwnd(), nullptr))
            return testing::AssertionFailure() << "no panel";
        auto* made = new AnsweredTree;
        if (!made->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS |
                              TVS_SHOWSELALWAYS,
                          CRect(0, 0, 300, 320), &panel, 100)) {
            delete made;
            return testing::AssertionFailure() << "no tree";
        }
        made->EnableMultiSelect(TRUE);
        tree = made->GetSafeHwnd();
        treeObject = made;
        auto add = [&](const wchar_t* label, const wchar_t* parent) {
            items[label] = made->InsertItem(label, parent ? items[parent] : TVI_ROOT);
        };
        add(L"Alpha", nullptr);
        add(L"Alpha one", L"Alpha");
        add(L"Alpha two", L"Alpha");
        add(L"Bravo", nullptr);
        add(L"Charlie", nullptr);
        add(L"Delta", nullptr);
        for (int i = 1; i <= 20; ++i)
            made->InsertItem((L"Filler " + std::to_wstring(i)).c_str(), TVI_ROOT);
        made->Expand(items[L"Alpha"], TVE_EXPAND);
        away = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 350, 300, 30,
                                 frame.GetSafeHwnd(), nullptr, nullptr, nullptr);
        if (!testsupport::BringToForeground(frame.GetSafeHwnd()))
            return testing::AssertionFailure() << "the frame never came to the foreground";
        ::SetFocus(tree);
        made->SetItemState(items[L"Alpha"], TVIS_FOCUSED, TVIS_FOCUSED);
        PumpPending();
        made->SelectAll(FALSE);
        made->SetItemState(items[L"Alpha"], TVIS_SELECTED, TVIS_SELECTED);
        panel.tree = tree;
        panel.heard.clear();
        return testing::AssertionSuccess();
    }

    void Close()
    {
        panel.hand = nullptr;
        testsupport::ReleaseHeldButtons();
        if (::IsWindow(frame.GetSafeHwnd()))
            frame.DestroyWindow();
        PumpPending();
    }

    bool Alive() const { return ::IsWindow(tree) != FALSE; }

    // A point on an item's label (alternating between two points, so that two clicks in a row
    // are not a double click), or right of every label on its row, in screen coordinates.
    POINT Label(const wchar_t* label)
    {
        const RECT rect = treetest::ItemRect(tree, items.at(label), TRUE);
        POINT point{flip ? rect.left + 10 : rect.left + 3, (rect.top + rect.bottom) / 2};
        flip = !flip;
        ::ClientToScreen(tree, &point);
        return point;
    }
    POINT RightOf(const wchar_t* label) const
    {
        const RECT rect = treetest::ItemRect(tree, items.at(label), FALSE);
        POINT point{280, (rect.top + rect.bottom) / 2};
        ::ClientToScreen(tree, &point);
        return point;
    }
    POINT Away() const
    {
        POINT point{40, 10};
        ::ClientToScreen(away, &point);
        return point;
    }
};

LONG Normalise(LONG value, int extent) { return static_cast<LONG>((value * 65536 + extent - 1) / extent); }

// A press, moves through the points and a release, all in one batch: the tree's own loop (a drag's,
// a marquee's) reads them from its queue as they come.
bool Gesture(MouseButton button, POINT from, std::initializer_list<POINT> through)
{
    std::vector<INPUT> inputs;
    auto move = [&](POINT p) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = Normalise(p.x, ::GetSystemMetrics(SM_CXSCREEN));
        input.mi.dy = Normalise(p.y, ::GetSystemMetrics(SM_CYSCREEN));
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        inputs.push_back(input);
    };
    auto press = [&](bool down) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = button == MouseButton::Left ? (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP)
                                                       : (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP);
        inputs.push_back(input);
    };
    if (!treetest::SettlePointerAt(from))
        return false;
    move(from);
    press(true);
    for (POINT p : through)
        move(p);
    press(false);
    return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// The wheel turned by delta where the pointer is.
bool Wheel(int delta)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.mouseData = static_cast<DWORD>(delta);
    return ::SendInput(1, &input, sizeof(input)) == 1;
}

// How long a step waits for what it waits for once the answer may have taken it away.
constexpr DWORD kStepMs = 3000;

struct Road {
    const char* name;
    // The input, on the open scene; fired says the answer came (what a wait waits for may then
    // never come).
    std::function<void(Scene&, const bool& fired)> drive;
    // Notices the road must give (a road that gives none of what it is for walks nothing); the
    // sender is not compared.
    std::vector<Notice> expected = {};
    // Notices that on this road come from inside the platform's own handling, which goes on with
    // what the answer freed: counted, not answered.
    std::vector<Notice> insidePlatform = {};
    // Made ready before the road is driven (its notices are not counted).
    std::function<void(Scene&)> prepare = nullptr;
};

// A chord of keys on the tree (it has the focus), taken before the next.
void Keys(std::initializer_list<WORD> chord)
{
    testsupport::PressKeys(chord);
    PumpPending();
}

// Ends a label edit the road began (Enter, Escape or a click on the edit box beside the tree).
enum class EditEnd { Enter, Escape, ClickAway };
void EditLabel(Scene& s, const bool& fired, bool bySecondClick, EditEnd end)
{
    if (bySecondClick) {
        // The caret item clicked again: the platform begins the edit once the double-click time
        // has passed without a second click.
        testsupport::ClickAt(s.Label(L"Alpha"));
    } else if (s.Alive()) {
        ::SendMessageW(s.tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(s.items[L"Alpha"]));
    }
    HWND edit = nullptr;
    PumpUntil(
        [&] {
            edit = s.Alive() ? reinterpret_cast<HWND>(::SendMessageW(s.tree, TVM_GETEDITCONTROL, 0, 0)) : nullptr;
            return (edit && ::GetFocus() == edit) || fired;
        },
        kStepMs);
    if (!edit || !::IsWindow(edit) || ::GetFocus() != edit)
        return;
    testsupport::TypeText(L"Zulu");
    PumpPending();
    if (!::IsWindow(edit))
        return;
    switch (end) {
    case EditEnd::Enter: testsupport::PressKeys({VK_RETURN}); break;
    case EditEnd::Escape: testsupport::PressKeys({VK_ESCAPE}); break;
    case EditEnd::ClickAway: testsupport::ClickAt(s.Away()); break;
    }
    PumpUntil([&] { return !::IsWindow(edit); }, kStepMs);
}

// A selection that is not just the caret: a navigation key clears it first (the tree's own
// notices), before the platform moves the caret.
void SelectBravoToo(Scene& s)
{
    s.treeObject->SetItemState(s.items[L"Bravo"], TVIS_SELECTED, TVIS_SELECTED);
}

const std::vector<Road>& Roads()
{
    static const std::vector<Road> roads = {
        {"a click on an item",
         [](Scene& s, const bool&) { treetest::ClickWith(s.Label(L"Bravo"), {}); },
         {{WM_NOTIFY, static_cast<UINT>(NM_CLICK)}}},
        {"a Ctrl click on an item",
         [](Scene& s, const bool&) { treetest::ClickWith(s.Label(L"Bravo"), {VK_CONTROL}); },
         {{WM_NOTIFY, static_cast<UINT>(NM_CLICK)}}},
        {"a Ctrl click on the selected caret",
         [](Scene& s, const bool&) { treetest::ClickWith(s.Label(L"Alpha"), {VK_CONTROL}); }},
        {"a Shift click range",
         [](Scene& s, const bool&) { treetest::ClickWith(s.Label(L"Charlie"), {VK_SHIFT}); },
         {{WM_NOTIFY, static_cast<UINT>(TVN_SELCHANGEDW)}}},
        {"a Ctrl Shift click range",
         [](Scene& s, const bool&) { treetest::ClickWith(s.Label(L"Charlie"), {VK_CONTROL, VK_SHIFT}); }},
        {"a right click on an unselected item",
         [](Scene& s, const bool&) { treetest::ClickWith(s.Label(L"Bravo"), {}, MouseButton::Right); },
         {{WM_NOTIFY, static_cast<UINT>(NM_RCLICK)}}},
        {"a right click on the selected caret",
         [](Scene& s, const bool&) { treetest::ClickWith(s.Label(L"Alpha"), {}, MouseButton::Right); }},
        {"a right click on empty space",
         [](Scene& s, const bool&) { treetest::ClickWith(s.RightOf(L"Bravo"), {}, MouseButton::Right); }},
        {"a click on empty space",
         [](Scene& s, const bool&) { treetest::ClickWith(s.RightOf(L"Bravo"), {}); }},
        {"a double click on an item with children",
         [](Scene& s, const bool&) {
             const POINT p = s.Label(L"Alpha");
             treetest::SettlePointerAt(p);
             testsupport::ButtonEventsAt(p, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN,
                                             MOUSEEVENTF_LEFTUP});
         },
         {{WM_NOTIFY, static_cast<UINT>(NM_DBLCLK)}}},
        {"a drag of an item",
         [](Scene& s, const bool&) {
             const POINT p = s.Label(L"Bravo");
             Gesture(MouseButton::Left, p, {{p.x + 30, p.y + 40}});
         },
         {{WM_NOTIFY, static_cast<UINT>(TVN_BEGINDRAGW)}}},
        {"a right drag of an item",
         [](Scene& s, const bool&) {
             const POINT p = s.Label(L"Bravo");
             Gesture(MouseButton::Right, p, {{p.x + 30, p.y + 40}});
         },
         {{WM_NOTIFY, static_cast<UINT>(TVN_BEGINRDRAGW)}}},
        {"the marquee",
         [](Scene& s, const bool&) {
             const POINT from = s.RightOf(L"Alpha");
             const POINT to = s.Label(L"Charlie");
             Gesture(MouseButton::Left, from, {{from.x - 20, from.y + 5}, {to.x - 10, to.y}, {to.x - 12, to.y}});
         },
         {{WM_NOTIFY, static_cast<UINT>(TVN_SELCHANGEDW)}}},
        {"the wheel",
         [](Scene& s, const bool&) {
             treetest::SettlePointerAt(s.RightOf(L"Bravo"));
             Wheel(-WHEEL_DELTA);
             PumpPending();
             Wheel(WHEEL_DELTA);
         }},
        {"Shift+F10", [](Scene&, const bool&) { Keys({VK_SHIFT, VK_F10}); }},
        {"the context key", [](Scene&, const bool&) { Keys({VK_APPS}); },
         {{WM_CONTEXTMENU, 0}}},
        {"Down", [](Scene&, const bool&) { Keys({VK_DOWN}); },
         {{WM_NOTIFY, static_cast<UINT>(TVN_SELCHANGEDW)}}},
        {"Down with two selected", [](Scene&, const bool&) { Keys({VK_DOWN}); },
         {{WM_NOTIFY, static_cast<UINT>(TVN_SELCHANGEDW)}}, {}, SelectBravoToo},
        {"Shift+Down with two selected", [](Scene&, const bool&) { Keys({VK_SHIFT, VK_DOWN}); },
         {{WM_NOTIFY, static_cast<UINT>(TVN_SELCHANGEDW)}}, {}, SelectBravoToo},
        {"Ctrl+Down with two selected", [](Scene&, const bool&) { Keys({VK_CONTROL, VK_DOWN}); },
         {}, {}, SelectBravoToo},
        {"End and Home with two selected",
         [](Scene&, const bool&) {
             Keys({VK_END});
             Keys({VK_HOME});
         },
         {}, {}, SelectBravoToo},
        {"Space and Ctrl+Space with two selected",
         [](Scene&, const bool&) {
             Keys({VK_SPACE});
             Keys({VK_CONTROL, VK_SPACE});
         },
         {}, {}, SelectBravoToo},
        {"Up from the second item",
         [](Scene&, const bool&) {
             Keys({VK_DOWN});
             Keys({VK_UP});
         }},
        {"Shift+Down twice",
         [](Scene&, const bool&) {
             Keys({VK_SHIFT, VK_DOWN});
             Keys({VK_SHIFT, VK_DOWN});
         }},
        {"Shift+Up after Down",
         [](Scene&, const bool&) {
             Keys({VK_DOWN});
             Keys({VK_SHIFT, VK_UP});
         }},
        {"Ctrl+Down", [](Scene&, const bool&) { Keys({VK_CONTROL, VK_DOWN}); }},
        {"Space and Ctrl+Space",
         [](Scene&, const bool&) {
             Keys({VK_SPACE});
             Keys({VK_CONTROL, VK_SPACE});
         }},
        {"End and Home",
         [](Scene&, const bool&) {
             Keys({VK_END});
             Keys({VK_HOME});
         }},
        {"a label edit begun by a second click on the caret, ended by Enter",
         [](Scene& s, const bool& fired) { EditLabel(s, fired, true, EditEnd::Enter); },
         {{WM_NOTIFY, static_cast<UINT>(TVN_ENDLABELEDITW)}},
         {{WM_NOTIFY, static_cast<UINT>(NM_SETFOCUS)}, {WM_NOTIFY, static_cast<UINT>(NM_KILLFOCUS)}}},
        {"a label edit ended by Enter",
         [](Scene& s, const bool& fired) { EditLabel(s, fired, false, EditEnd::Enter); },
         {{WM_NOTIFY, static_cast<UINT>(TVN_ENDLABELEDITW)}},
         {{WM_NOTIFY, static_cast<UINT>(NM_SETFOCUS)}, {WM_NOTIFY, static_cast<UINT>(NM_KILLFOCUS)}}},
        {"a label edit ended by Escape",
         [](Scene& s, const bool& fired) { EditLabel(s, fired, false, EditEnd::Escape); },
         {{WM_NOTIFY, static_cast<UINT>(TVN_ENDLABELEDITW)}},
         {{WM_NOTIFY, static_cast<UINT>(NM_SETFOCUS)}, {WM_NOTIFY, static_cast<UINT>(NM_KILLFOCUS)}}},
        {"a label edit ended by a click on another control",
         [](Scene& s, const bool& fired) { EditLabel(s, fired, false, EditEnd::ClickAway); },
         {{WM_NOTIFY, static_cast<UINT>(TVN_ENDLABELEDITW)}},
         {{WM_NOTIFY, static_cast<UINT>(NM_SETFOCUS)}, {WM_NOTIFY, static_cast<UINT>(NM_KILLFOCUS)}}},
    };
    return roads;
}

// The worst answer to a notice; true when it was given.
bool Apply(Scene& s, Answer answer, const Notice& notice, LPARAM lParam)
{
    switch (answer) {
    case Answer::CloseTree:
        ::DestroyWindow(s.tree);
        return true;
    case Answer::CloseParent:
        ::DestroyWindow(s.panel.GetSafeHwnd());
        return true;
    case Answer::CloseFrame:
        ::DestroyWindow(s.frame.GetSafeHwnd());
        return true;
    case Answer::RemoveItem: {
        HTREEITEM item = ItemOf(notice, lParam);
        if (!item)
            item = reinterpret_cast<HTREEITEM>(::SendMessageW(s.tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        if (!item)
            return false;
        ::SendMessageW(s.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
        s.panel.removed = item;    // from here on: what the tree tells of it comes after its removal
        return true;
    }
    }
    return false;
}

struct Column {
    Notice notice;
    int comings = 0;
};

class TreeAnswerTable : public ::testing::TestWithParam<size_t> {
protected:
    void TearDown() override
    {
        testsupport::ReleaseHeldButtons();
        PumpPending();
    }
};

std::string RoadCaseName(const ::testing::TestParamInfo<size_t>& info)
{
    return testsupport::TestNameFromWords(Roads()[info.param].name);
}

// Counts what is posted to it.
class Probe : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP)
            ++arrived;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int arrived = 0;
};

// Whether the thread's own loop still takes what is posted to it.
bool LoopGoesOn()
{
    Probe probe;
    if (!probe.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr))
        return false;
    ::PostMessageW(probe.GetSafeHwnd(), WM_APP, 0, 0);
    const bool pumped = PumpUntil([&] { return probe.arrived > 0; });
    probe.DestroyWindow();
    return pumped;
}

}    // namespace

// The whole walk of a road with every answer at every coming: see the top of the file.
TEST_P(TreeAnswerTable, Bug_EveryNoticeOfTheTreeAnsweredWithTheWorstAtEveryComingLeavesNothingTouched)
{
    const Road& road = Roads()[GetParam()];
    SCOPED_TRACE(road.name);
    const auto began = std::chrono::steady_clock::now();
    // Each cell named before it runs (a crash ends the output there).
    const bool trace = ::GetEnvironmentVariableW(L"TARNWICK_TABLE_TRACE", nullptr, 0) != 0;
    // Only the cells whose name holds this text (to run one cell by hand).
    char onlyText[200] = "";
    ::GetEnvironmentVariableA("TARNWICK_TABLE_CELL", onlyText, sizeof(onlyText));
    const std::string only = onlyText;

    // The dry run: the comings of each notice while the road is driven (not while it is made).
    std::vector<Column> columns;
    {
        Scene scene;
        ASSERT_TRUE(scene.Open());
        if (road.prepare)
            road.prepare(scene);
        scene.panel.heard.clear();
        const bool never = false;
        road.drive(scene, never);
        PumpPending();
        for (const Notice& notice : scene.panel.heard) {
            auto found = std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.notice == notice; });
            if (found == columns.end())
                columns.push_back({notice, 1});
            else
                ++found->comings;
        }
        scene.Close();
    }
    for (const Notice& notice : road.expected) {
        EXPECT_TRUE(std::any_of(columns.begin(), columns.end(), [&](const Column& c) {
            return c.notice.message == notice.message && c.notice.code == notice.code;
        })) << NoticeName(notice) << " never reached the owner";
    }

    size_t runs = 0, fired = 0;
    int comings = 0, answeredComings = 0;
    std::string list;
    for (const Column& column : columns) {
        comings += column.comings;
        const bool skipped = PlatformEndsOnAnswer(column.notice) ||
                             std::any_of(road.insidePlatform.begin(), road.insidePlatform.end(), [&](const Notice& n) {
                                 return !column.notice.own && n.message == column.notice.message &&
                                        n.code == column.notice.code;
                             });
        list += " " + NoticeName(column.notice) + " x" + std::to_string(column.comings) + (skipped ? " (not answered)" : "");
        if (skipped)
            continue;
        // (No notice of these roads repeats without bound: each comes once per input event.)
        const int answered = column.comings;
        answeredComings += answered;
        for (int k = 1; k <= answered; ++k) {
            for (Answer answer : kAnswers) {
                const std::string cellName =
                    NoticeName(column.notice) + ", coming " + std::to_string(k) + ", " + AnswerName(answer);
                SCOPED_TRACE(cellName);
                if (!only.empty() && cellName.find(only) == std::string::npos)
                    continue;
                if (trace) {
                    std::printf("  cell: %s, coming %d, %s\n", NoticeName(column.notice).c_str(), k, AnswerName(answer));
                    std::fflush(stdout);
                }
                Scene scene;
                ASSERT_TRUE(scene.Open());
                if (road.prepare)
                    road.prepare(scene);
                scene.panel.heard.clear();
                bool done = false;
                int seen = 0;
                scene.panel.hand = [&](const Notice& notice, LPARAM lParam) {
                    if (done || !(notice == column.notice) || ++seen < k)
                        return false;
                    done = true;
                    scene.panel.hand = nullptr;
                    return Apply(scene, answer, notice, lParam);
                };
                road.drive(scene, done);
                PumpPending();
                testsupport::ReleaseHeldButtons();
                PumpPending();
                // No capture left behind, and the thread's loop goes on.
                EXPECT_EQ(nullptr, ::GetCapture());
                EXPECT_TRUE(LoopGoesOn());
                if (done) {
                    ++fired;
                    if (answer != Answer::RemoveItem) {
                        EXPECT_FALSE(scene.Alive()) << "the answer closed the tree";
                    }
                }
                // What the answer ended is not told of after its end.
                EXPECT_EQ(0, scene.panel.afterEnd) << "the owner heard from the closed tree";
                for (const std::string& named : scene.panel.namedAfterRemoval)
                    ADD_FAILURE() << named << " named the item after its removal";
                // A tree still there reports a selection it can walk.
                if (scene.Alive()) {
                    int walked = 0;
                    AnsweredTree* tree = scene.Tree();
                    for (HTREEITEM h = tree->GetFirstSelectedItem(); h && walked < 100; h = tree->GetNextSelectedItem(h))
                        ++walked;
                    EXPECT_LT(walked, 100);
                }
                scene.Close();
                EXPECT_TRUE(testsupport::HeapsWhole()) << "a block was written after it was freed";
                ++runs;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("[ table ] tree answers: %s: %zu notices x %d comings (%d answered) x %zu answers: %zu runs (%zu "
                "answered) in %.1f s\n  notices:%s\n",
                road.name, columns.size(), comings, answeredComings, std::size(kAnswers), runs, fired, seconds,
                list.c_str());
}

INSTANTIATE_TEST_SUITE_P(Roads, TreeAnswerTable, ::testing::Range<size_t>(0, Roads().size()), RoadCaseName);
