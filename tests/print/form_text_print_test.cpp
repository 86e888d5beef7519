/*
 * Prints tables as forms and text tables into a recording, then checks the texts, lines and clips
 * noted for each page. Expected positions follow from fixed test measures: a character is 50 wide
 * and a line of text 140 high. The page header takes the first three texts of a page, so a table's
 * title stands at index 3.
 */
#include "support/print_fixture.h"
#include "support/test_document.h"
#include "support/test_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zk46::test {
namespace {

// The password column prints its value as asterisks, and the group of Volume prints as a heading
// above it.
constexpr column_def system_columns[] = {
    {.name = "Name", .type = ft_string, .flags = 200},
    {.name = "Password", .type = ft_string, .flags = cf_password | 20},
    {.name = "Volume", .type = ft_int, .flags = 99, .group = "Audio"},
};

class form_text_print_test : public print_fixture {
protected:
    // The single row starts out empty and then counts as unused, so a test has to fill a cell
    // before anything prints.
    form_text_print_test() : system("System", system_columns, 1) {}

    test_table system;
    test_document document;
};

TEST_F(form_text_print_test, FormBoxesGrowWithAWrappedValue)
{
    // 3420 holds 68 characters of 50: this value takes three lines.
    system.get_cell(0, 0).text = std::string(68, 'a') + " " + std::string(68, 'b') + " ccc";
    system.get_cell(1, 0).text = "secret";
    print_as_form(job, system, "Site");
    finish();

    // The wrapped value shifts the indexes: Name is at 4, its three lines are at 5 to 7, so
    // Password follows at 8.
    const std::vector<std::string> texts = record.texts(1);
    EXPECT_EQ(texts[3], "System");
    EXPECT_EQ(texts[4], "Name");
    EXPECT_EQ(texts[7], "ccc");
    EXPECT_EQ(texts[8], "Password");
    EXPECT_EQ(texts[9], "******");
    EXPECT_EQ(texts[10], "Audio");
    EXPECT_EQ(record.outline, (std::vector<print_record::outline_entry>{{"System", 1, 750}}));
    // The Name field runs from y 550 for three lines: both boxes end at 970,
    // and the Password field starts there.
    const std::vector<std::string> edges = record.calls(1, "poly");
    ASSERT_GE(edges.size(), 5u);
    // Recorded positions include the margin of 500, so y 550 to 970 shows here as 1050 to 1470.
    EXPECT_EQ(edges[0], "poly 500,1050 500,1470 2900,1470 2900,1050 500,1050");
    EXPECT_EQ(edges[1], "poly 2900,1470 6400,1470 6400,1050");
    // (the Name value's top edge is a line of its own)
    EXPECT_EQ(edges[4], "poly 2900,1610 6400,1610 6400,1470");
}

TEST_F(form_text_print_test, ALongLabelWrapsAndStaysInItsColumn)
{
    // 2320 holds 46 characters of 50: the label takes two lines.
    const column_def long_label[] = {
        {.name = "Use a number of eight-way WIP modules on the panel's own user interface", .type = ft_string},
    };
    test_table options("Options", long_label, 1);
    options.get_cell(0, 0).text = "3";
    print_as_form(job, options, "Site");
    finish();

    const std::vector<std::string> texts = record.texts(1);
    // This piece has 45 characters with its last blank; the next word would make it 52, over the
    // 46 that fit.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Use a number of eight-way WIP modules on the "), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "panel's own user interface"), texts.end());
    // Every line of text is drawn clipped to its own column.
    const std::vector<std::string> clips = record.calls(1, "clip ");
    // One clip serves the label and one the value. They start 20 inside their boxes, at 520 and
    // 2920, and the label's clip ends 20 short of the border at 2900.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_TRUE(clips[0].starts_with("clip 520,")) << clips[0];
    EXPECT_NE(clips[0].find("-2880,"), std::string::npos) << clips[0];
    EXPECT_TRUE(clips[1].starts_with("clip 2920,")) << clips[1];
}

TEST_F(form_text_print_test, UnusedRowPrintsNothing)
{
    print_as_form(job, system, "Site");
    // Checked without calling finish, because no page may have been opened at all.
    EXPECT_TRUE(record.pages.empty());
}

TEST_F(form_text_print_test, GroupHeadingWithNoRoomMovesToANewPage)
{
    system.get_cell(0, 0).text = "Main";
    start_page(job, -1, -1);
    // With 900 left the form still starts on page 1, but the Audio heading has to go to page 2,
    // under the repeated table title.
    job.y = job.usable_height - 900;
    print_as_form(job, system, "Site");
    finish();

    ASSERT_EQ(record.pages.size(), 2u);
    EXPECT_FALSE(page_has(1, "Audio"));
    EXPECT_TRUE(page_has(2, "System Continued"));
    EXPECT_TRUE(page_has(2, "Audio"));
}

TEST_F(form_text_print_test, TextTableWrapsLongLinesWithAMark)
{
    test_table& notes = document.add_text_table("Notes");
    // 7267 holds 145 characters of 50; the break comes after the last space.
    const std::string words = std::string(142, 'x') + " tail of the line";
    notes.text_control->set_text(words + "\n\nlast");
    print_text_table(job, notes, "Site", "Notes");
    finish();

    const std::vector<std::string> texts = record.texts(1);
    // Three header texts and the title are followed by four lines. The empty line is one of them
    // and takes its full height, hence 4 * 140 below.
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[3], "Notes");
    EXPECT_EQ(texts[4], std::string(142, 'x') + " ");
    EXPECT_EQ(texts[5], "--- tail of the line");
    EXPECT_EQ(texts[6], "");
    EXPECT_EQ(texts[7], "last");
    EXPECT_EQ(job.y, 550 + 4 * 140);
}

TEST_F(form_text_print_test, TextTableOnANarrowPageStillEnds)
{
    test_table& notes = document.add_text_table("Notes");
    notes.text_control->set_text(std::string(400, 'y'));
    start_page(job, -1, -1);
    // 60 holds one character, less than the continuation mark needs. Each line must still use up
    // some of the text, or printing would never end.
    job.usable_width = 60;
    print_text_table(job, notes, "Site", "Notes");
    EXPECT_GT(record.texts(1).size(), 4u);
}

TEST_F(form_text_print_test, EmptyTextTablePrintsNothing)
{
    test_table& notes = document.add_text_table("Notes");
    print_text_table(job, notes, "Site", "Notes");
    EXPECT_TRUE(record.pages.empty());
    EXPECT_TRUE(record.outline.empty());
}

TEST_F(form_text_print_test, TextTableStopsAtTheLastPageOfTheRange)
{
    test_table& notes = document.add_text_table("Notes");
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "line\n";
    notes.text_control->set_text(text);
    // 500 lines of 140 come to 70000 in height, so it is the page range and not the end of the
    // text that stops the printing.
    job.print_dialog.to_page = 2;
    print_text_table(job, notes, "Site", "Notes");
    finish();
    EXPECT_EQ(record.pages.size(), 2u);
}

}  // namespace
}  // namespace zk46::test
