#pragma once
// Progress bars inside command bars. CXTPProgressBase keeps a range and a position; SetPos keeps
// the position inside the range, SetRange and loading store what they are given (the painter
// bounds the fill). Whoever carries it says where it is drawn and how it is redrawn.
// CXTPControlProgress is the command-bar control that carries one; the paint manager's progress
// painter draws it.

#include "toolkit/commandbars/XTPControl.h"

class CXTPProgressPaintManager;

class CXTPProgressBase {
public:
    CXTPProgressBase() = default;
    virtual ~CXTPProgressBase() = default;

    // ---- virtual operations, in order ---------------------------------------------------------
    virtual CRect GetProgressRect() = 0;
    virtual void RedrawProgress() = 0;
    virtual CXTPProgressPaintManager* GetProgressPaintManager() = 0;

    // Stores the range, leaving the position as it is. Redraws on a change.
    void SetRange(int minimum, int maximum);
    void GetRange(int& minimum, int& maximum) const
    {
        minimum = m_nMin;
        maximum = m_nMax;
    }
    // Clamps into the range; redraws only when the stored position changes.
    void SetPos(int position);
    int GetPos() const { return m_nPos; }

protected:
    // The position clamped into the current range (a reversed range clamps to its minimum).
    int ClampToRange(int position) const;

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPos = 0;
};

class CXTPControlProgress : public CXTPControl, public CXTPProgressBase {
    DECLARE_SERIAL(CXTPControlProgress)
public:
    CXTPControlProgress();
    ~CXTPControlProgress() override = default;

    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    void ExchangeProperties(CXTPPropExchange* px) override;
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;

    // The control's width, and its own height when above 0, else the progress painter's.
    CSize GetSize();

    CRect GetProgressRect() override { return GetRect(); }
    void RedrawProgress() override { InvalidateOnBar(FALSE); }
    CXTPProgressPaintManager* GetProgressPaintManager() override;
};
