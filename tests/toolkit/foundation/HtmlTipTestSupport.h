#pragma once
// A stand-in for the HTML tip's browser: the body text flows as words (split at blanks, each
// character 10 pixels wide, no space between words) into lines of 16 pixels at the view's width.
// A word wider than the view sits alone on its line and widens the content.

#include "toolkit/foundation/XTPToolTipContext.h"

#include <algorithm>
#include <vector>

namespace htmltiptest {

class FlowView : public IXTPHtmlTipView {
public:
    static constexpr int kCharWidth = 10;
    static constexpr int kLineHeight = 16;

    explicit FlowView(std::vector<int> words = {}) : m_words(std::move(words)) {}

    BOOL SetBodyHtml(const CString& html) override
    {
        m_body = html;
        m_words.clear();
        int length = 0;
        for (int i = 0; i <= html.GetLength(); ++i) {
            if (i == html.GetLength() || html[i] == L' ') {
                if (length > 0)
                    m_words.push_back(length * kCharWidth);
                length = 0;
            } else {
                ++length;
            }
        }
        return m_accept;
    }
    void MoveView(int x, int y, int width, int height) override
    {
        m_place = CRect(x, y, x + width, y + height);
        ++m_moves;
    }
    CSize GetScrollSize() override
    {
        const int width = m_place.Width();
        int lines = 0, used = 0, widest = 0;
        for (int word : m_words) {
            if (lines == 0 || used + word > width) {
                ++lines;
                used = 0;
            }
            used += word;
            widest = std::max(widest, used);
        }
        return CSize(std::max(width, widest), lines * kLineHeight);
    }

    std::vector<int> m_words;
    CString m_body;
    CRect m_place;
    int m_moves = 0;
    BOOL m_accept = TRUE;
};

// An HTML tip whose browser is a FlowView (kept by the tip; `view` points at it once made).
class FlowHtmlTip : public CXTPToolTipContext::CHTMLToolTip {
public:
    explicit FlowHtmlTip(CXTPToolTipContext* context) : CHTMLToolTip(context) {}
    FlowView* m_view = nullptr;
    int m_creations = 0;
    bool m_canCreate = true;

protected:
    std::unique_ptr<IXTPHtmlTipView> CreateView() override
    {
        ++m_creations;
        if (!m_canCreate)
            return nullptr;
        auto view = std::make_unique<FlowView>();
        m_view = view.get();
        return view;
    }
};

} // namespace htmltiptest
