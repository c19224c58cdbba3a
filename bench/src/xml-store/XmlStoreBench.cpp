// Times the XML store's formatted text of a document of about 1 MB: 20,000 elements, each on a line
// of its own after a line break and a tab, as a document written by hand or by a formatting DOM
// looks. GetXML(TRUE) re-indents the text; the white space before every tag is replaced, so the
// work is done once per tag. Each figure is the median of five rounds:
//     xml store: formatted text of <n> KB: <ms> ms (plain text: <ms> ms)

#include "bench/src/support/BenchTiming.h"

#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr int kElements = 20000;
constexpr int kRounds = 5;

std::string MakeDocument()
{
    // xml:space keeps the white space between the elements in every DOM: it is what the
    // re-indenting replaces
    std::string text = "<?xml version=\"1.0\"?>\r\n<Settings xml:space=\"preserve\">";
    char line[128];
    for (int i = 0; i < kElements; ++i) {
        std::snprintf(line, sizeof(line), "\r\n\t<Item Name=\"Item %05d\" Value=\"%d\">some text of item %d</Item>",
                      i, i * 7, i);
        text += line;
    }
    text += "\r\n</Settings>\r\n";
    return text;
}

} // namespace

int main()
{
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    const std::string document = MakeDocument();
    int result = 0;
    {
        CXTPPropExchangeXMLNode xml(TRUE, nullptr, L"Settings");
        if (!xml.LoadFromString(document.c_str())) {
            std::printf("the document does not parse\n");
            result = 1;
        } else {
            std::vector<double> formatted, plain;
            int length = 0;
            for (int round = 0; round < kRounds; ++round) {
                plain.push_back(Time([&] { length = xml.GetXML(FALSE).GetLength(); }));
                formatted.push_back(Time([&] { length = xml.GetXML(TRUE).GetLength(); }));
            }
            std::printf("xml store: formatted text of %d KB: %.0f ms (plain text: %.0f ms)\n",
                        static_cast<int>(document.size() / 1024), Median(formatted), Median(plain));
            if (length == 0)
                result = 1;
        }
    }
    ::CoUninitialize();
    return result;
}
