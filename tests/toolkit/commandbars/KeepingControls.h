#pragma once
// A menu's controls that keep one of them, as a ribbon keeps its own buttons: Remove leaves it
// where it is. It gives in after a few hundred refusals, so that a loop asking for it again and
// again ends (and the test fails on the count) rather than hanging.

#include "toolkit/commandbars/XTPControls.h"

class CKeepingControls : public CXTPControls {
public:
    static constexpr int kMaxRefusals = 200;
    BOOL KeepsControl(CXTPControl* control) const override
    {
        return control && control == kept && ++refusals <= kMaxRefusals;
    }

    CXTPControl* kept = nullptr;    // not owned
    mutable int refusals = 0;
};
