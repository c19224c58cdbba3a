#pragma once
// An OLE document the test owns and a view that selects the items the test names: what the tests
// of embedded items and of the command bars' verbs menu show their items in.

#include "framework/window/OleDocument.h"
#include "framework/window/View.h"

#include <set>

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
