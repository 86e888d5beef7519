/*
 * Writes real PDF files into a temporary folder and checks them from outside, by searching their
 * bytes and, where the programs are installed, through pdfinfo and pdftotext. A job is opened with
 * a PDF sink, then printed to, and at last either ended, which writes the file, or aborted, which
 * leaves the old one alone. One test only measures text on the job's canvas and aborts the job
 * afterwards.
 */
#include "print/print_job.h"

#include "platform/canvas.h"
#include "platform/files.h"
#include "support/fixed_clock.h"
#include "support/program_output.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_document.h"
#include "support/test_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zk46::test {
namespace {

constexpr column_def zone_columns[] = {
    {.name = "Name", .type = ft_string, .flags = 200},
    {.name = "Level", .type = ft_int, .flags = 99},
};

// The value of one "Name: value" line of pdfinfo.
std::string info_field(const std::string& info, const std::string& name)
{
    // The colon is part of the search, so asking for Pages cannot stop at the Page size line. An
    // absent field gives an empty string.
    const std::size_t at = info.find(name + ":");
    if (at == std::string::npos)
        return {};
    // Skips the blanks that line up the values. If a line has no value, its line break is the
    // first character found and the result is empty.
    const std::size_t start = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // Moves on by one character after each hit, so overlapping hits count as well: aa is found
    // twice in aaa.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class pdf_output_test : public ::testing::Test {
protected:
    // Two tables of zones and a text table, printed to a PDF.
    void print_document(int zone_rows)
    {
        test_table& first = document.add<test_table>("Zones", zone_columns, zone_rows);
        for (int r = 0; r < zone_rows; ++r) {
            first.get_cell(0, r).text = "Zone " + std::to_string(r + 1);
            first.get_cell(1, r).value = 3;
        }
        test_table& second = document.add<test_table>("Amplifiers", zone_columns, 3);
        second.get_cell(0, 0).text = "Amp North";
        test_table& notes = document.add_text_table("Notes");
        notes.text_control->set_text("Checked by the site engineer");

        // This is the path shown in the page header, not the one the PDF is written to.
        job.document_path = "/data/site.zk46";
        open_print_job(job, make_pdf_sink(file, {"site.zk46", "ann", "ZK46Config"}), true, Tpaper_area{});
        first.print("Quay", -1);
        second.print("Quay", -1);
        print_text_table(job, notes, "Quay", "Notes");
        // The answer has to be waiting before end_print_job runs, in case ending the job asks a
        // question.
        ui.answer(1);
        ASSERT_TRUE(end_print_job(job));
    }

    scripted_ui ui;
    fixed_clock clock;
    temp_folder folder;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const std::string file = folder.file("site.pdf");
    test_document document;
    Tprint_job job;
};

TEST_F(pdf_output_test, WritesAPdfWithItsInformationAndOneOutlineEntryPerTable)
{
    print_document(100);
    std::vector<char> bytes;
    read_whole_file(file, bytes, 16 << 20);
    const std::string pdf(bytes.begin(), bytes.end());
    ASSERT_TRUE(pdf.starts_with("%PDF-"));
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    // The outline: three top-level entries, one per printed table.
    EXPECT_NE(pdf.find("/Outlines"), std::string::npos);
    // The titles stand in the file as plain text, so a byte search finds them. Zones runs over two
    // pages and still has one entry; the document's own title is a different string and is not
    // counted.
    EXPECT_EQ(count_of(pdf, "/Title (Zones)") + count_of(pdf, "/Title (Amplifiers)") + count_of(pdf, "/Title (Notes)"),
              3u);

    // The checks above need no outside program, so they come before the skip and run everywhere.
    if (!have_program("pdfinfo") || !have_program("pdftotext"))
        GTEST_SKIP() << "pdfinfo and pdftotext are not installed (scripts/setup installs poppler-utils); "
                        "only the file's own structure was checked";
    // The quotes keep the path one word for the shell.
    const std::string info = output_of("pdfinfo '" + file + "'");
    EXPECT_EQ(info_field(info, "Title"), "site.zk46");
    EXPECT_EQ(info_field(info, "Author"), "ann");
    EXPECT_EQ(info_field(info, "Creator"), "ZK46Config");
    EXPECT_TRUE(info_field(info, "Producer").starts_with("cairo"));
    // 100 zones take two pages; the amplifiers and notes follow on the second.
    EXPECT_EQ(info_field(info, "Pages"), "2");
    EXPECT_TRUE(info_field(info, "Page size").ends_with("(A4)"));

    // The dash sends the text to standard output, and -layout keeps the words of a printed line
    // together.
    const std::string text = output_of("pdftotext -layout '" + file + "' -");
    EXPECT_NE(text.find("Quay /data/site.zk46"), std::string::npos);
    // The title is repeated with this word where the table goes on to the second page.
    EXPECT_NE(text.find("Zones Continued"), std::string::npos);
    EXPECT_NE(text.find("Zone 100"), std::string::npos);
    EXPECT_NE(text.find("Amp North"), std::string::npos);
    EXPECT_NE(text.find("Checked by the site engineer"), std::string::npos);
}

TEST_F(pdf_output_test, AbortedJobLeavesTheOldFileAsItWas)
{
    write_whole_file(file, std::string_view("old"));
    open_print_job(job, make_pdf_sink(file, {"site.zk46", "ann", "ZK46Config"}), true, Tpaper_area{});
    start_page(job, -1, -1);
    // The job has already drawn on a page when it is aborted, so the old content survives only if
    // printing does not write straight over the file.
    print_line(job, "half a document");
    abort_print_job(job);

    std::vector<char> bytes;
    read_whole_file(file, bytes, 100);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
    EXPECT_EQ(job.sink, nullptr);
}

TEST_F(pdf_output_test, MeasuredWidthIsTheDrawnWidthAtEverySize)
{
    // The canvas measures with hint metrics off: a text's width grows in
    // proportion to the point size, which hinted metrics would not do.
    open_print_job(job, make_pdf_sink(file, {"", "", ""}), true, Tpaper_area{});
    start_page(job, -1, -1);
    select_print_font(job, 0, 8, false);
    const std::string sample = "Zone 12, Alert Stage 3";
    const int at_8 = job.canvas->text_extent(sample).width;
    select_print_font(job, 0, 16, false);
    const int at_16 = job.canvas->text_extent(sample).width;
    // Both widths are rounded to whole units, so a difference of 2 is allowed.
    EXPECT_NEAR(at_16, 2 * at_8, 2);
    // Arial's metric twin: about half an em per character on average.
    EXPECT_GT(at_8, 800);
    // A4 is about 8267 units wide, so a unit is a thousandth of an inch. An em at 8 point is then
    // about 111, and 22 characters of half an em make about 1220.
    EXPECT_LT(at_8, 1300);
    // What is measured is what fits: the whole text in its own width, one
    // character less in a hair less.
    select_print_font(job, 0, 8, false);
    EXPECT_EQ(job.canvas->fit_characters(sample, at_8), 22);
    EXPECT_EQ(job.canvas->fit_characters(sample, at_8 - 2), 21);
    // No width gives no characters here, while fit_text_line takes at least one so that its
    // callers move on.
    EXPECT_EQ(job.canvas->fit_characters(sample, 0), 0);
    abort_print_job(job);
}

}  // namespace
}  // namespace zk46::test
