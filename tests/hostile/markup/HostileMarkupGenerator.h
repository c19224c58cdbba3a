#pragma once
// Markup documents drawn from the markup vocabulary itself: the type registry names every element
// class and the property name map every property (attached ones included), so the generator needs
// no seeds and no list of its own to keep in step with the toolkit. Each document puts one element
// class (the focus) with one of its properties set to one value of a boundary set chosen by the
// property's value type into a small tree: a container (Grid, DockPanel, Canvas, ...) that gives it
// an attached property with a boundary value too, a sibling of another class side by side, content
// nested inside it, and one of several forms: a plain attribute, a style setter, triggers that feed
// themselves or each other, a BasedOn chain, resources and references, nested extensions.
//
// Numbering: document n takes class n modulo the number of classes, so that every run of that many
// documents reaches every class; each class walks its properties and each property its values as n
// grows. The rest (form, container, sibling, attached property) comes from a hash of n. The same
// toolkit and number always give the same document.
//
// Runs on the thread that made (or will make) the markup contexts: it registers every property once
// (as the first context does) before it reads the name map.

#include <cstdint>
#include <string>

namespace hostile {

struct GeneratedMarkup {
    std::wstring text;       // the document
    std::string description; // names the element, property and value in focus, and the form
};

GeneratedMarkup GenerateMarkupDocument(uint64_t number);

// The number of element classes (with a tag) in focus, and of (class, property) pairs.
uint64_t GeneratedMarkupClassCount();
uint64_t GeneratedMarkupPairCount();

} // namespace hostile
