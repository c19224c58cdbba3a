// Markup documents under bench/hostile: 10,000 damaged start pages and wizard headers by default,
// each shown by a markup label (tests/hostile/markup/HostileMarkup.h), and as many documents drawn
// from the markup vocabulary, each laid out at several sizes and moved over and clicked through.

#include "tests/hostile/markup/HostileMarkup.h"

int wmain(int argc, wchar_t** argv)
{
    return hostile::BenchMain(argc, argv, {hostile::MarkupLoader(), hostile::GeneratedMarkupLoader()});
}
