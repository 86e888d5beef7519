/*
 * Checks how text is split into lines, and how a text buffer keeps its text, selection and lock
 * state while telling an attached view about changes. The buffer test is one sequence, so its
 * later counts build on the earlier calls.
 */
#include "platform/text_buffer.h"

#include "support/memory_views.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

// A break ends a line rather than parting two, so a lone break gives one empty line and an empty
// text gives none.
TEST(TextBuffer, LinesEndAtEveryKindOfLineBreak)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"LF", "a\nb", {"a", "b"}},
        {"CR", "a\rb", {"a", "b"}},
        {"final break adds no line", "a\nb\r\n", {"a", "b"}},
        {"empty lines kept", "a\n\nb", {"a", "", "b"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"a lone break", "\n", {""}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split_lines(c.text), c.lines);
    }
}

TEST(TextBuffer, TellsItsEditorOfEveryChange)
{
    Ttext_buffer buffer;
    test::recording_text_view view;
    buffer.set_view(&view);
    buffer.set_text("line 1\r\nline 2");
    buffer.append_line("line 3");
    EXPECT_EQ(buffer.text(), "line 1\nline 2\nline 3");
    EXPECT_EQ(view.replaced, 2);

    // The text has 6 + 1 + 6 + 1 + 6 = 20 characters, so 13 remain from index 7.
    buffer.select(7, 100);
    EXPECT_EQ(buffer.selection_start(), 7);
    EXPECT_EQ(buffer.selection_length(), 13) << "the selection ends with the text";
    buffer.select(-3, 2);
    EXPECT_EQ(buffer.selection_start(), 0);
    EXPECT_EQ(view.selection_changes, 2);

    buffer.set_locked(true);
    // Setting the same state again is no change, so the view hears of it once.
    buffer.set_locked(true);
    EXPECT_EQ(view.lock_changes, 1);

    buffer.clear();
    EXPECT_TRUE(buffer.lines().empty());
    EXPECT_EQ(buffer.selection_start(), 0);
    EXPECT_EQ(buffer.selection_length(), 0);
}

}  // namespace
}  // namespace zk46
