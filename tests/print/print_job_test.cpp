/*
 * Checks the groundwork of printing: fitting a line of text, shortening a path for the page
 * header, drawing cell boxes, and beginning, ending or aborting a job that goes to a PDF file or a
 * printer. Line fitting and path shortening are tested as plain functions; the other tests use
 * fixtures that hold the job. With a recording sink, positions can be worked out from 50 per
 * character and 140 per line of cell text. Answers to dialogs are queued before the call that asks
 * for them, and an aborted job can be opened again.
 */
#include "print/print_job.h"

#include "support/print_fixture.h"
#include "support/test_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46::test {
namespace {

TEST(print_job, FitsTextLines)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        int width;
        // Breaks before this index do not count: with 5, the blank at index 3 is passed over and
        // the line is cut at 10.
        int earliest_break;
        // The number of bytes the line uses up, with the blank or line feed that ends it. A blank
        // just past the width shows no mark and may be taken, so ten letters and a blank give 11;
        // a comma would show, so there the line ends at 10.
        int expected;
    };
    // 50 per character: 500 holds 10 characters.
    const Case cases[] = {
        {"all fits", "hello", 500, 1, 5},
        {"breaks after the last space that fits", "hello world again", 500, 1, 6},
        {"a space just past the width ends the line", "abcdefghij klm", 500, 1, 11},
        {"a comma just past the width does not", "abcdefghij,klm", 500, 1, 10},
        {"an earlier comma does", "abc,defghijkl", 500, 1, 4},
        {"no break: cut where the width ends", "abcdefghijklmno", 500, 1, 10},
        {"breaks before the earliest index are ignored", "abc defghijklmno", 500, 5, 10},
        {"a line feed ends the line and is consumed", "abc\ndef", 500, 1, 4},
        {"a line feed after a long part is left for later", "abcdefghijkl\nx", 500, 1, 10},
        {"an empty line is just its line feed", "\nabc", 500, 1, 1},
        {"one character even when none fits", "abc", 10, 1, 1},
        {"one whole UTF-8 character even when none fits", "\xC3\xA9tage", 10, 1, 2},
        {"counts characters, not bytes", "\xC3\xA9\xC3\xA9\xC3\xA9", 100, 1, 4},
    };
    recording_canvas canvas(1000, print_test_advance);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit_text_line(canvas, c.width, c.text, static_cast<int>(c.text.size()), c.earliest_break),
                  c.expected);
    }
}

// The first step only puts dots before the path and makes it longer; each later step drops one
// folder. When just the file name is left, the call returns false and changes nothing, so a caller
// that shortens until the path fits can stop.
TEST(print_job, ShortensPathsOneFolderAtATime)
{
    std::string path = "/home/ann/sites/north.zk46";
    const std::vector<std::string> steps = {".../home/ann/sites/north.zk46", ".../ann/sites/north.zk46",
                                            ".../sites/north.zk46", ".../north.zk46"};
    for (const std::string& step : steps) {
        ASSERT_TRUE(shorten_path(path));
        EXPECT_EQ(path, step);
    }
    EXPECT_FALSE(shorten_path(path));
    EXPECT_EQ(path, ".../north.zk46");
}

class print_job_test : public print_fixture {};

TEST_F(print_job_test, PageHeaderShortensTheLongPathAndCountsPages)
{
    // The path has 152 characters. With the title, a blank on either side of the path and the page
    // number, that makes 4 + 1 + 152 + 1 + 6 = 164.
    job.document_path = "/" + std::string(70, 'a') + "/" + std::string(70, 'b') + "/site.zk46";
    start_page(job, -1, -1);
    print_page_header(job, "Site");
    end_page(job);
    start_page(job, -1, -1);
    print_page_header(job, "Site");
    finish();

    // Title, path and page number must fit 7267, 145 characters: with 164
    // the first folder goes.
    EXPECT_EQ(record.texts(1)[0], "Site .../" + std::string(70, 'b') + "/site.zk46");
    EXPECT_EQ(record.texts(1)[1], "Page 1");
    EXPECT_EQ(record.texts(2)[1], "Page 2");
    // After two finished pages the number is already that of the next page.
    EXPECT_EQ(job.page_number, 3);
    EXPECT_EQ(record.calls(1, "font ").front(), "font Arial h0 pt10");
}

TEST_F(print_job_test, AHeaderTooLongForThePageEndsBeforeThePageNumber)
{
    // Only the file name is left of the path, and the title alone is too long.
    job.document_path = "/x/site.zk46";
    start_page(job, -1, -1);
    print_page_header(job, std::string(200, 't'));
    finish();
    // "Page 1" (6 characters) ends at 7267: the left text keeps a blank's room
    // before 6967, "..." included (the canvas starts 520 in).
    const std::vector<std::string> out = record.calls(1, "textout ");
    ASSERT_GE(out.size(), 2u);
    // The 135 letters and three dots take 138 * 50 = 6900 of the 6917 before the blank; one more
    // letter would need 6950.
    EXPECT_EQ(out[0], "textout 520,505 [" + std::string(135, 't') + "...] #00000000");
    // The page number is set flush right: 6967 + 520 = 7487.
    EXPECT_EQ(out[1], "textout 7487,505 [Page 1] #00000000");
}

TEST_F(print_job_test, CellBoxCentresOneLineInATwoLineBox)
{
    start_page(job, -1, -1);
    Tcell_box box;
    box.width = 1000;
    box.lines = 2;
    // The result is the number of characters left over, so 0 means that the whole text was
    // printed.
    EXPECT_EQ(print_cell_box(job, "abc", box), 0);
    // Step (280 - 10) / 2 = 135: the line moves down by 67.
    EXPECT_EQ(record.texts(1), std::vector<std::string>{"abc"});
    // A line at the top of the box would stand at y 505, so 505 + 67 = 572.
    EXPECT_EQ(record.calls(1, "textout ").front(), "textout 540,572 [abc] #00000000");
    // The box moves x on by its width, ready for the next cell of the row.
    EXPECT_EQ(job.x, 1000);
}

TEST_F(print_job_test, CellBoxIsCutToTheLinesThatFit)
{
    start_page(job, -1, -1);
    Tcell_box box;
    box.width = 1000;
    box.lines = 3;
    job.y = job.layout_height + 10;
    // No line fits, so all 3 + 1 + 3 + 1 + 5 = 13 characters are left over. No box is drawn and x
    // stays, which lets a caller print the cell again on the next page.
    EXPECT_EQ(print_cell_box(job, "one\ntwo\nthree", box), 13);
    EXPECT_TRUE(record.calls(1, "poly").empty());
    EXPECT_EQ(job.x, 0);

    // 300 has room for two lines of 140, but three would need 420.
    job.y = job.layout_height - 300;
    // Two of three lines fit: "three" is left over.
    EXPECT_EQ(print_cell_box(job, "one\ntwo\nthree", box), 5);
    EXPECT_EQ(record.texts(1), (std::vector<std::string>{"one", "two"}));
}

TEST_F(print_job_test, CountsWrappedLinesAtTheCellFontSize)
{
    start_page(job, -1, -1);
    int lines = 1;
    // 500 holds ten characters, so the text breaks after the second blank into pieces of 10 and 9.
    count_text_lines(job, lines, "aaaa bbbb cccc dddd", 500, false);
    EXPECT_EQ(lines, 2);
    // The count is only ever raised, so it can be passed from cell to cell to find the tallest in
    // a row. An empty text leaves the 2 as it is.
    count_text_lines(job, lines, "", 500, false);
    EXPECT_EQ(lines, 2);
    // The wrap is measured in the 8 point cell font; the 10 point font of the page header would
    // break lines elsewhere.
    EXPECT_EQ(record.calls(1, "font ").back(), "font Arial h0 pt8");
}

TEST_F(pdf_choice_test, AsksAgainUntilTheNameEndsInPdf)
{
    set_program_arguments({"zk46config"});
    job.document_path = folder.path() + "/site.zk46";
    // The first name is refused for its extension and the second because its folder does not
    // exist. The third is accepted although its extension is in capitals.
    ui.answer_file_dialog(file_dialog_answer{folder.path() + "/site.txt"});
    ui.answer_file_dialog(file_dialog_answer{folder.path() + "/missing/site.pdf"});
    ui.answer_file_dialog(file_dialog_answer{folder.path() + "/SITE.PDF"});
    ASSERT_TRUE(begin_print_job(job, true, false, false, 0, false));

    ASSERT_EQ(ui.file_dialogs.size(), 3u);
    EXPECT_EQ(ui.file_dialogs[0].title, "Save PDF File As");
    // The suggested name is the document's path with its extension changed to .pdf.
    EXPECT_EQ(ui.file_dialogs[0].path, folder.path() + "/site.pdf");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Please don't select an extension other than .pdf");
    EXPECT_EQ(ui.messages[1].text, "Could not open output file " + folder.path() +
                                       "/missing/site.pdf\nCheck that it is not in use by another application");
    EXPECT_EQ(job.pdf_file, folder.path() + "/SITE.PDF");
}

TEST_F(pdf_choice_test, CancelBeginsNoJob)
{
    set_program_arguments({"zk46config"});
    // No answer is queued, and the scripted file dialog then counts as cancelled.
    EXPECT_FALSE(begin_print_job(job, true, false, false, 0, false));
    EXPECT_EQ(job.sink, nullptr);
}

TEST_F(printer_path_test, ForcedSidesAndOrientationStayForTheNextDialog)
{
    job.document_path = "/data/site.zk46";
    Tprint_settings chosen;
    chosen.printer = "Office";
    dialog.answer(chosen);
    ASSERT_TRUE(begin_print_job(job, false, false, true, 2, true));
    // The dialog's answer named only a printer, so these two values come from the arguments of
    // begin_print_job.
    EXPECT_EQ(job.print_dialog.duplex, 1);
    EXPECT_EQ(job.print_dialog.orientation, 2);
    // Landscape paper: the usable area is the printable area less the margins, turned.
    EXPECT_EQ(job.usable_width, a4_height - 1000);
    EXPECT_EQ(job.usable_height, a4_width - 1000);
    abort_print_job(job);
    // Nothing may reach the printer from a job that was aborted.
    EXPECT_TRUE(printers.submitted.empty());
}

TEST_F(printer_path_test, WithoutPrintersThePdfFileIsOfferedAndWritten)
{
    set_program_arguments({"zk46config"});
    printers.names.clear();
    job.document_path = folder.path() + "/site.zk46";
    Tprint_settings chosen;
    chosen.to_pdf_file = true;
    dialog.answer(chosen);
    ui.answer_file_dialog(file_dialog_answer{folder.path() + "/labels.pdf"});
    // Labels force landscape: the PDF's A4 page turns as a printer's paper would.
    ASSERT_TRUE(begin_print_job(job, false, false, false, 2, true));
    ASSERT_EQ(dialog.offered.size(), 1u);
    // This is what the dialog was opened with, so the PDF file was already chosen before the user
    // answered.
    EXPECT_TRUE(dialog.offered[0].to_pdf_file);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.file_dialogs[0].path, folder.path() + "/site.pdf");
    EXPECT_EQ(job.usable_width, a4_height - 1000);
    EXPECT_EQ(job.usable_height, a4_width - 1000);
    start_page(job, -1, -1);
    print_line(job, "Door labels");
    ASSERT_TRUE(end_print_job(job));
    EXPECT_TRUE(printers.submitted.empty());
    // Read only after the job has ended, because ending it is what completes the file.
    EXPECT_TRUE(file_content(folder.path() + "/labels.pdf").starts_with("%PDF"));
    // The next dialog opens on the PDF file again.
    EXPECT_TRUE(job.print_dialog.to_pdf_file);

    // Cancelling the file name prints nothing.
    dialog.answer(chosen);
    // The one queued file name was used up by the first job, so this time the file dialog is
    // cancelled.
    EXPECT_FALSE(begin_print_job(job, false, false, false, 0, false));
    EXPECT_EQ(job.sink, nullptr);
}

TEST_F(print_job_test, AFailedPageThrowsTheJobAwayAndTheNextStartsAfresh)
{
    // The fixture's job is already open, so it is aborted first, and the record is emptied to hold
    // only what the failing job does.
    abort_print_job(job);
    record = print_record{};
    record.fail_ending_page = 1;
    test_document document;
    test_table& notes = document.add_text_table("Notes");
    std::string text;
    // 200 lines of 140 need 28000 in height, more than a page, so page 1 has to end inside
    // print_text_table and the failure comes up there.
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    notes.text_control->set_text(text);

    // The same steps as print_tables once the job has begun.
    open_print_job(job, make_recording_sink(record), true, Tpaper_area{});
    EXPECT_THROW(print_text_table(job, notes, "Site", "Notes"), Terror);
    // The exception leaves the job with a sink and in the middle of a table. Aborting has to clear
    // the sink, the open page and the current table printer, or the next job would start with
    // them.
    abort_print_job(job);
    EXPECT_TRUE(record.aborted);
    EXPECT_FALSE(record.ended);
    EXPECT_EQ(job.sink, nullptr);
    EXPECT_FALSE(job.page_open);
    EXPECT_EQ(table_printer(), nullptr);

    print_record next;
    // The same job object is used again with a fresh record, and its page numbers must start from
    // 1.
    open_print_job(job, make_recording_sink(next), true, Tpaper_area{});
    print_text_table(job, notes, "Site", "Notes");
    ui.answer(1);
    EXPECT_TRUE(end_print_job(job));
    EXPECT_TRUE(next.ended);
    EXPECT_EQ(next.texts(1)[1], "Page 1");
}

TEST_F(print_job_test, FailureWhileEndingIsReportedAndNothingIsKept)
{
    start_page(job, -1, -1);
    print_line(job, "x");
    record.fail_ending_page = 1;
    // The page is still open, so end_print_job has to end it and meets the failure there. Unlike
    // print_text_table it does not throw, but shows a message, aborts the output and returns
    // false.
    EXPECT_FALSE(end_print_job(job));
    EXPECT_TRUE(record.aborted);
    EXPECT_FALSE(record.ended);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "EndPage No space left on device");
}

}  // namespace
}  // namespace zk46::test
