// The toolkit's tip window answering the platform tip's messages, without a window: what each
// message leaves in the tip.

#include "toolkit/foundation/XTPToolTipContext.h"

#include <gtest/gtest.h>

namespace {

// The tip's delays, as the messages left them.
class DelayReadingTip : public CXTPToolTipContextToolTip {
public:
    using CXTPToolTipContextToolTip::CXTPToolTipContextToolTip;
    int Delay(WPARAM which) const
    {
        return which == TTDT_RESHOW ? m_nDelayReshow : which == TTDT_AUTOPOP ? m_nDelayAutoPop : m_nDelayInitial;
    }
};

// The time is the low word of lParam, unsigned: the context hands each delay on as 16 bits, and
// a delay of half a minute or more is long, not negative (a negative one would never pop).
TEST(ToolTipWindow, DelaysAreTheLowWordUnsigned)
{
    CXTPToolTipContext context;
    DelayReadingTip tip(&context);
    struct Case {
        WPARAM which;
        LPARAM sent;
        int expected;
    };
    const Case cases[] = {
        {TTDT_AUTOPOP, 5000, 5000},
        {TTDT_AUTOPOP, 32767, 32767},
        {TTDT_AUTOPOP, 40000, 40000},
        {TTDT_INITIAL, 0xFFFF, 65535},
        {TTDT_RESHOW, MAKELPARAM(700, 1), 700},    // the high word is not the time's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(tip.WindowProc(TTM_SETDELAYTIME, c.which, c.sent), 0);
        EXPECT_EQ(tip.Delay(c.which), c.expected);
    }
}

} // namespace
