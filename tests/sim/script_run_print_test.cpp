/*
 * Prints script run results and checks where the lines land, first on a recording canvas and then
 * in a real PDF file. The page tests call print_script_run_pages, finish the job and only then
 * read the recorded pages. The last test takes the longer way through print_script_run, with its
 * print dialog and file dialog answered beforehand.
 */
#include "platform/canvas.h"
#include "sim/script_run_session.h"
#include "support/print_fixture.h"
#include "support/program_output.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace zk46::test {
namespace {

using ScriptRunPrint = print_fixture;

// Lines run from the top of the page at the left edge, one "I" height apart;
// the line that would pass the page's bottom starts the next page at its top.
TEST_F(ScriptRunPrint, LinesFillAPageFromTheTopAndTheNextStartsAgainAtTheTop)
{
    const int per_page = job.usable_height / recording_canvas::line_height;
    ASSERT_GT(per_page, 1);
    std::deque<std::string> lines;
    for (int i = 0; i <= per_page; ++i)
        lines.push_back("line " + std::to_string(i));
    Tfont_spec font;
    font.name = "Courier New";
    print_script_run_pages(job, lines, font);
    finish();

    ASSERT_EQ(record.pages.size(), 2U);
    const std::vector<std::string> first = record.texts(1);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(per_page));
    EXPECT_EQ(first.front(), "line 0");
    EXPECT_EQ(record.texts(2), std::vector<std::string>{"line " + std::to_string(per_page)});
    const std::vector<std::string> first_out = record.calls(1, "textout");
    EXPECT_EQ(first_out.front(), "textout 0,0 [line 0] #00000000");
    EXPECT_EQ(first_out.back(), "textout 0," + std::to_string((per_page - 1) * recording_canvas::line_height) +
                                    " [line " + std::to_string(per_page - 1) + "] #00000000");
    EXPECT_EQ(record.calls(2, "textout").front(), "textout 0,0 [line " + std::to_string(per_page) + "] #00000000");
    // Every page prints in the Results font.
    for (int page : {1, 2})
        EXPECT_FALSE(record.calls(page, "font Courier New").empty()) << page;
}

TEST_F(ScriptRunPrint, NoLinesMakeOneEmptyPage)
{
    // Even without lines a page is started, so the job is never without one.
    print_script_run_pages(job, {}, Tfont_spec{});
    finish();
    ASSERT_EQ(record.pages.size(), 1U);
    EXPECT_TRUE(record.texts(1).empty());
}

// With no printer installed, the Results go to a PDF file.
TEST_F(printer_path_test, ResultsPrintToAPdfFileWithoutAPrinter)
{
    if (!have_program("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    set_program_arguments({"zk46config"});
    // An empty list of names stands for a computer without printers.
    printers.names.clear();
    Tprint_settings chosen;
    chosen.to_pdf_file = true;
    dialog.answer(chosen);
    const std::string file = folder.file("results.pdf");
    ui.answer_file_dialog(file_dialog_answer{file});
    Tfont_spec font;
    font.name = "Courier New";
    ASSERT_TRUE(print_script_run(job, {"DB : Panel 1. SID=1", "    GP timers + 1 sec"}, font));
    EXPECT_TRUE(printers.submitted.empty());
    const std::string text = output_of("pdftotext -layout '" + file + "' -");
    EXPECT_NE(text.find("DB : Panel 1. SID=1"), std::string::npos) << text;
    // The search leaves out the line's leading blanks, since pdftotext rebuilds spacing from
    // positions.
    EXPECT_NE(text.find("GP timers + 1 sec"), std::string::npos) << text;
}

}  // namespace
}  // namespace zk46::test
