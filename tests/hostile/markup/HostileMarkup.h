#pragma once
// The markup loader of the hostile-input harness: the program's start page and a wizard header
// (made by the wizard from a setup program's own maker name and web address) are the seeds; each
// damaged document is shown by a markup label of the size the program gives a page, laid out and
// painted. It loads (the label shows a root) or is refused (the label shows only its background).

#include "tests/hostile/HostileHarness.h"

namespace hostile {

Loader MarkupLoader();

// Documents drawn from the markup vocabulary (HostileMarkupGenerator.h), each shown by the same
// label at several sizes, its laid-out tree checked for sizes no window can have, every element
// moved over and, at the page's size, clicked.
Loader GeneratedMarkupLoader();

} // namespace hostile
