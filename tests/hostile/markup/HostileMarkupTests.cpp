// Damaged start pages and wizard headers, and documents drawn from the whole markup vocabulary, each
// shown by a markup label: every one loads or is refused without crashing or hanging.

#include "tests/hostile/markup/HostileMarkup.h"
#include "tests/hostile/markup/HostileMarkupGenerator.h"

#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/markup/XTPMarkupParser.h"
#include "toolkit/markup/XTPMarkupUIElement.h"

#include <gtest/gtest.h>

#include <set>

using namespace hostile;

TEST(HostileMarkupTest, SeededDamagedDocumentsLoadOrFailCleanly)
{
    const std::vector<Failure> failures = RunInProcess(MarkupLoader(), 0, 300);
    EXPECT_TRUE(failures.empty()) << Describe(failures);
}

// A slice of what bench/hostile runs in full: every element class of the registry in focus four
// times over, with its properties at boundary values in every form.
TEST(HostileMarkupTest, DocumentsDrawnFromTheVocabularyLoadOrFailCleanly)
{
    const uint64_t classes = GeneratedMarkupClassCount();
    ASSERT_GT(classes, 40u) << "the registry's element classes were not found";
    const std::vector<Failure> failures = RunInProcess(GeneratedMarkupLoader(), 0, 4 * classes);
    EXPECT_TRUE(failures.empty()) << Describe(failures);
}

// The generator reaches the whole vocabulary: each class's documents name it, the same number
// makes the same document, and documents differ.
TEST(HostileMarkupTest, GeneratedDocumentsNameWhatTheySetAndRepeatByNumber)
{
    const uint64_t classes = GeneratedMarkupClassCount();
    std::set<std::string> focus;
    std::set<std::wstring> texts;
    for (uint64_t n = 0; n < classes; ++n) {
        const GeneratedMarkup document = GenerateMarkupDocument(n);
        const size_t open = document.description.find('<');
        ASSERT_NE(std::string::npos, open) << document.description;
        focus.insert(document.description.substr(open, document.description.find('>', open) - open + 1));
        texts.insert(document.text);
        EXPECT_EQ(document.text, GenerateMarkupDocument(n).text);
    }
    EXPECT_EQ(classes, focus.size());
    EXPECT_EQ(classes, texts.size());
    for (const char* tag : {"<UniformGrid>", "<Grid>", "<Path>", "<Trigger>", "<Style>", "<Hyperlink>", "<ScrollViewer>"})
        EXPECT_EQ(1u, focus.count(tag)) << tag;
    EXPECT_GT(GeneratedMarkupPairCount(), 10 * classes);
}


// Most generated documents build, so that layout and drawing meet the values at the converters'
// edges, and among them are properties that draw together (a radius beside a border thickness, a
// dash array beside a stroke thickness): the class of values the drawing library cannot take.
TEST(HostileMarkupTest, MostGeneratedDocumentsBuildAndSomeDrawPropertiesTogether)
{
    const uint64_t count = 8 * GeneratedMarkupClassCount();
    CXTPMarkupContext* context = CreateMarkupContext(nullptr);
    uint64_t built = 0, together = 0;
    for (uint64_t n = 0; n < count; ++n) {
        const GeneratedMarkup document = GenerateMarkupDocument(n);
        CXTPMarkupParser parser;
        parser.SetBuffer(document.text.c_str(), document.text.c_str() + document.text.size());
        CXTPMarkupBuilder builder(context);
        if (CXTPMarkupUIElement* root = builder.Parse(&parser)) {
            ++built;
            root->Release();
        }
        if (document.description.find("drawn with") != std::string::npos)
            ++together;
    }
    ReleaseMarkupContext(&context);
    EXPECT_GE(2 * built, count) << built << " of " << count << " built";
    EXPECT_GT(together, 0u);
}
