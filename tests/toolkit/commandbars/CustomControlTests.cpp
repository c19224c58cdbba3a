// The custom control's saved size and borders, without a window: what a store holds comes back
// within what a hosted window and the space around it can be.

#include "tests/support/TestSupport.h"
#include "toolkit/commandbars/XTPControlCustom.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace {

// The XML store's control section as a custom control of size 40 x 20 and borders 1, 2, 3, 4
// saves it, with the two texts given in their place.
CString SavedCustomControl(const wchar_t* size, const wchar_t* borders)
{
    auto* control = new CXTPControlCustom;
    control->SetSize(CSize(40, 20));
    control->SetBorders(CRect(1, 2, 3, 4));
    CXTPPropExchangeXMLNode px(FALSE, nullptr, L"Control");
    control->ExchangeProperties(&px);
    control->InternalRelease();
    CString xml = px.GetXML();
    EXPECT_EQ(1, xml.Replace(L"40, 20", size)) << testsupport::Utf8(xml.View());
    EXPECT_EQ(1, xml.Replace(L"1, 2, 3, 4", borders)) << testsupport::Utf8(xml.View());
    return xml;
}

TEST(CustomControl, StoredSizeAndBordersComeBackWithinWhatAWindowCanBe)
{
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    struct Case {
        const char* what;
        const wchar_t* size;
        const wchar_t* borders;
        CSize expectedSize;
        CRect expectedBorders;
    };
    const Case cases[] = {
        {"as saved", L"40, 20", L"1, 2, 3, 4", CSize(40, 20), CRect(1, 2, 3, 4)},
        {"negative", L"-40, -2147483648", L"-1, -2, -3, -2147483648", CSize(0, 0), CRect(0, 0, 0, 0)},
        {"huge", L"2147483647, 100000", L"2147483647, 300, 99999, 5", CSize(4096, 4096), CRect(256, 256, 256, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CString xml = SavedCustomControl(c.size, c.borders);
        auto* loaded = new CXTPControlCustom;
        CXTPPropExchangeXMLNode px(TRUE, nullptr, L"Control");
        ASSERT_TRUE(px.LoadFromString(testsupport::Utf8(xml.View()).c_str()));
        loaded->ExchangeProperties(&px);
        EXPECT_EQ(loaded->GetSize(), c.expectedSize);
        EXPECT_EQ(loaded->GetBorders(), c.expectedBorders);
        loaded->InternalRelease();
    }
    if (SUCCEEDED(com))
        ::CoUninitialize();
}

} // namespace
