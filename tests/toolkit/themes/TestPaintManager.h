#pragma once
// A paint manager of the tests' own, for the tests of the paint-manager core and of the command
// bars that need one before any theme exists.

#include "toolkit/themes/XTPPaintManager.h"

// The abstract slots answer nothing; the base theme number and the deletion are observable.
class TestPaintManager : public CXTPPaintManager {
public:
    explicit TestPaintManager(int baseTheme = 3, bool* deleted = nullptr) : m_baseTheme(baseTheme), m_deleted(deleted) {}
    ~TestPaintManager() override
    {
        if (m_deleted)
            *m_deleted = true;
    }

    void DrawSplitButtonFrame(CDC*, CXTPControl*, CRect) override {}
    CSize DrawCommandListItem(CDC*, CXTPControl*, CRect, BOOL, BOOL, CXTPCommandBars*) override { return {}; }
    void DrawCommandBarFrame(CDC*, CXTPCommandBar*) override {}
    COLORREF GetRectangleTextColor(BOOL, BOOL, BOOL, BOOL, BOOL, int, int) override { return 0; }
    void DrawRectangle(CDC*, CRect, BOOL, BOOL, BOOL, BOOL, BOOL, int, int) override {}
    CSize DrawCommandBarSeparator(CDC*, CXTPCommandBar*, CXTPControl*, BOOL) override { return {}; }
    void AdjustPopupExclusionRect(CRect&, CXTPControl*, BOOL) override {}
    CSize DrawTearOffStrip(CDC*, CRect, BOOL, BOOL) override { return {}; }
    void DrawPopupBarResizeGripper(CDC*, CRect, int) override {}
    void DrawControlIcon(CDC*, CPoint, CSize, CXTPImageManagerIcon*, BOOL, BOOL, BOOL, BOOL, BOOL, BOOL) override {}
    CSize DrawDialogBarGripper(CDC*, CXTPCommandBar*, BOOL) override { return {}; }
    int GetBaseThemeNumber() const override { return m_baseTheme; }

private:
    int m_baseTheme;
    bool* m_deleted;
};
