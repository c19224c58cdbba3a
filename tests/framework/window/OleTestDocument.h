#pragma once
// What the tests of embedded items and of the command bars' verbs menu share: OLE with the
// stand-in embeddable object registered, an OLE document the test owns and a view that selects
// the items the test names.

#include "framework/window/OleDocument.h"
#include "framework/window/View.h"

#include "tests/support/StandInEmbed.h"

#include <ole2.h>

#include <set>
#include <string>

// OLE on the thread and the stand-in embeddable object's class registered, for the scope's length
// (OLE ends after the registration is undone).
class EmbeddingScope {
public:
    EmbeddingScope() : m_ole(SUCCEEDED(::OleInitialize(nullptr))) {}
    ~EmbeddingScope()
    {
        if (m_ole)
            ::OleUninitialize();
    }
    EmbeddingScope(const EmbeddingScope&) = delete;
    EmbeddingScope& operator=(const EmbeddingScope&) = delete;

    // Why the scope cannot serve a test; empty when it can.
    std::string Problem() const
    {
        if (!m_ole)
            return "OLE did not start on the thread";
        if (!m_registration.Ok() || !standin_embed::GetLog())
            return "the stand-in server is not beside the test program, or its class was not registered";
        return "";
    }

private:
    bool m_ole;
    standin_embed::Registration m_registration;
};

// A view that shows as selected the items the test names.
class CSelectingView : public CView {
public:
    std::set<const CObject*> selected;
    BOOL IsSelected(const CObject* item) const override { return selected.count(item) != 0; }
    void OnDraw(CDC*) override {}
};

// Deleted by the test, not with its last view.
class COwnedDocument : public COleDocument {
public:
    COwnedDocument() { m_bAutoDelete = FALSE; }
};
