#pragma once
// CXTPProgressPaintManager: draws progress bars for a command-bar paint manager, which owns it and
// refreshes it with its own metrics. Classic bars are a face-coloured well with a highlight fill;
// with visual styles (not for the Default and Office XP looks) the "PROGRESS" class draws the bar
// and its chunks.

#include "framework/Rect.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include <memory>

class CDC;
class CXTPPaintManager;
class CXTPProgressBase;

class CXTPProgressPaintManager {
public:
    explicit CXTPProgressPaintManager(CXTPPaintManager* owner);
    CXTPProgressPaintManager(const CXTPProgressPaintManager&) = delete;
    CXTPProgressPaintManager& operator=(const CXTPProgressPaintManager&) = delete;

    // ---- virtual operations, in order ---------------------------------------------------------
    virtual ~CXTPProgressPaintManager();
    virtual void DrawProgress(CDC* dc, CXTPProgressBase* progress);
    // Opens the "PROGRESS" visual-style class again.
    virtual void RefreshMetrics();

    // Whether the next drawing uses the visual style.
    BOOL UsesVisualStyle();
    // The filled width for an inner width: 0 for an empty or reversed range, never above width.
    static int FilledWidth(int width, int position, int minimum, int maximum);

    std::unique_ptr<CXTPWinThemeWrapper> m_themeProgress;
    CXTPPaintManager* m_pPaintManager;    // not owned: the owner
    int m_cyProgress = 16;                // the bar height of controls without their own
};
