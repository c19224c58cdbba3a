#pragma once
// A small strip host for the tab tests: it implements the pure operations of the strip, lays
// itself out again (on a screen device context) whenever the strip asks, records the hooks, and
// can stand in a plain window that forwards mouse, key and paint messages to it.
#include "toolkit/docking/XTPTabPaintManager.h"

#include <functional>
#include <vector>

namespace tabtests {

// The property page with tab lengths chosen by the test: a tab whose data is not 0 measures that
// many pixels in the layouts that measure content (0, 1, 4, 5); fixed and compressed tabs and
// tabs without data measure as drawn.
class FixedLengthAppearance : public CXTPTabPaintManager::CAppearanceSetPropertyPage {
public:
    int GetItemLength(CDC* pDC, CXTPTabManagerItem* item) override
    {
        const int layout = m_pPaintManager->GetLayout();
        if (item->GetData() != 0 && layout != xtpTabLayoutFixed && layout != xtpTabLayoutCompressed)
            return static_cast<int>(item->GetData());
        return CAppearanceSetPropertyPage::GetItemLength(pDC, item);
    }
};

class TestStrip : public CXTPTabManager {
public:
    explicit TestStrip(CXTPTabPaintManager* paint) : m_paint(paint) { m_paint->AddAtom(this); }
    ~TestStrip() override { m_paint->RemoveAtom(this); }

    CXTPTabPaintManager* GetPaintManager() const override { return m_paint; }
    void RedrawControl(const RECT*, BOOL) override
    {
        ++redraws;
        if (window)
            ::InvalidateRect(window, nullptr, FALSE);
    }
    BOOL DrawIcon(CDC*, CPoint, CXTPTabManagerItem*, BOOL, CSize&) const override { return FALSE; }
    void Reposition() override
    {
        ++repositions;
        if (m_laying || control.IsRectEmpty())
            return;
        // Layout may call back into the strip (the selection scrolled into view): once is enough.
        m_laying = true;
        HDC screen = ::GetDC(nullptr);
        CDC* dc = CDC::FromHandle(screen);
        m_paint->RepositionTabControl(this, dc, control);
        ::ReleaseDC(nullptr, screen);
        m_laying = false;
        if (window)
            ::InvalidateRect(window, nullptr, FALSE);
    }
    void OnSwapItems(CXTPTabManagerItem* item, CXTPTabManagerItem* other) override
    {
        swaps.push_back({item->GetIndex(), other->GetIndex()});
    }
    void OnItemMoved(CXTPTabManagerItem*, int oldIndex, int newIndex) override { moves.push_back({oldIndex, newIndex}); }
    void OnItemClick(CXTPTabManagerItem* item) override
    {
        clicks.push_back(item->GetIndex());
        CXTPTabManager::OnItemClick(item);
    }
    void OnNavigateButtonClick(CXTPTabManagerNavigateButton* button) override
    {
        buttonClicks.push_back(static_cast<int>(button->GetID()));
        if (closeDeletesTab && button->GetItem())
            button->GetItem()->Remove();
        CXTPTabManager::OnNavigateButtonClick(button);
        // Last: the hook may delete this strip.
        if (afterButtonClick)
            afterButtonClick();
    }
    void ScrollTabs(BOOL bForward) override
    {
        scrollTimes.push_back(::GetTickCount());
        CXTPTabManager::ScrollTabs(bForward);
        if (afterScroll)
            afterScroll();
    }
    BOOL HasFocus() const override { return focused; }

    // Adds tabs with the given lengths (see FixedLengthAppearance) and captions "Tab n".
    void AddTabs(std::initializer_list<int> lengths)
    {
        for (int length : lengths) {
            CXTPTabManagerItem* item = InsertItem(GetItemCount());
            item->SetData(static_cast<DWORD_PTR>(length));
            CString caption(L"Tab ");
            caption += CString(std::to_wstring(GetItemCount()).c_str());
            item->SetCaption(caption);
        }
    }
    void Layout(const CRect& rc)
    {
        control = rc;
        Reposition();
    }

    CRect control;
    HWND window = nullptr;    // not owned
    bool focused = false;
    bool closeDeletesTab = false;
    // Run last by a navigate button's click and by a scroll step; they may delete the strip.
    std::function<void()> afterButtonClick;
    std::function<void()> afterScroll;
    int redraws = 0;
    int repositions = 0;
    std::vector<std::pair<int, int>> swaps;
    std::vector<std::pair<int, int>> moves;
    std::vector<int> clicks;
    std::vector<int> buttonClicks;
    std::vector<DWORD> scrollTimes;

private:
    CXTPTabPaintManager* m_paint;    // not owned
    bool m_laying = false;
};

// A paint manager with the test appearance and a tab height of 28 (icons of 24 x 24 leave room
// for any caption font of the test systems).
inline void UseFixedLengths(CXTPTabPaintManager& paint)
{
    paint.m_szIcon = CSize(24, 24);
    paint.SetAppearanceSet(new FixedLengthAppearance);
}

} // namespace tabtests
