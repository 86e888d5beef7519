/*
 * Prints the terminal's text through a print job and checks the resulting pages. Most tests send
 * the job to a sink that records the drawing calls as text, then parse those calls back into
 * positions and strings; the others go to a fake printer or a real PDF file. The fixture fills the
 * screen once for all of them, and a fixed clock keeps the printed time constant. Positions are in
 * thousandths of an inch.
 */
#include "comms/terminal_print.h"

#include "comms/terminal_screen.h"
#include "platform/canvas.h"
#include "print/print_job.h"
#include "support/fixed_clock.h"
#include "support/print_fakes.h"
#include "support/program_output.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zk46::test {
namespace {

// A 10-point cell at 1000 units per inch.
constexpr int cell = 139;
const std::string printed_on = "Corvantis Terminal : Printed on 5/03/2024 14:07:00";

// Pads to the full width, since rows are printed with their trailing blanks.
std::string row_of(std::string text)
{
    text.resize(term_columns, ' ');
    return text;
}

void feed(Tterminal_screen& screen, const std::string& bytes)
{
    screen.receive({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// The (x, y) and text of every "textout" call of a page.
struct printed_text {
    int x = 0;
    int y = 0;
    std::string text;
};

std::vector<printed_text> texts_out(const print_record& record, int page)
{
    std::vector<printed_text> out;
    for (const std::string& call : record.calls(page, "textout ")) {
        printed_text t;
        std::sscanf(call.c_str(), "textout %d,%d", &t.x, &t.y);
        // Takes the first opening and the last closing bracket, so brackets inside the printed
        // text stay part of it.
        const std::size_t open = call.find('[');
        t.text = call.substr(open + 1, call.rfind(']') - open - 1);
        out.push_back(t);
    }
    return out;
}

// The bounds of the one outline drawn on a page.
Trect outline_bounds(const print_record& record, int page)
{
    const std::vector<std::string> polys = record.calls(page, "poly ");
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The test goes
    // on after a failure, so the empty case is handled below.
    EXPECT_EQ(polys.size(), 1u);
    // Starts inside out, with left and top huge and right and bottom hugely negative, so the first
    // point replaces all four sides.
    Trect box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    if (polys.empty())
        return box;
    // Skips the word "poly". From there %n tells how many characters each point used, and the scan
    // stops when no further pair can be read.
    std::size_t at = 4;
    int x = 0;
    int y = 0;
    int used = 0;
    while (std::sscanf(polys[0].c_str() + at, " %d,%d%n", &x, &y, &used) == 2) {
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
        at += static_cast<std::size_t>(used);
    }
    return box;
}

class TerminalPrintTest : public ::testing::Test {
protected:
    TerminalPrintTest()
    {
        // 30 numbered lines: lines 0 to 5 go into the scroll-back, 6 to 29
        // fill the screen; the cursor waits on the last row.
        std::string bytes;
        for (int i = 0; i < 30; ++i)
            bytes += (i ? "\r\nline " : "line ") + std::to_string(i);
        feed(*screen, bytes);
    }
    // Drops a job that a failed assertion left open, while the record it draws to still exists.
    ~TerminalPrintTest() override { abort_print_job(job); }

    void print_on_record(terminal_print_rows rows)
    {
        open_print_job(job, make_recording_sink(record), true, Tpaper_area{});
        print_terminal_rows(job, *screen, rows);
        // The answer has to be queued before the job ends, because ending it is what asks the
        // question.
        ui.answer(1);  // the PDF is not viewed
        ASSERT_TRUE(end_print_job(job));
    }

    scripted_ui ui;
    fixed_clock clock;
    std::unique_ptr<Tterminal_screen> screen = std::make_unique<Tterminal_screen>();
    print_record record;
    // Declared last, so it is destroyed first, before the record, screen, clock and user interface
    // it may still use.
    Tprint_job job;
};

TEST_F(TerminalPrintTest, ScreenPrintsItsRowsWholeInAFrameWithTheTime)
{
    print_on_record(terminal_print_rows::screen);
    ASSERT_EQ(record.pages.size(), 1u);
    const std::vector<printed_text> texts = texts_out(record, 1);
    // The 24 rows of the screen and the line with the time.
    ASSERT_EQ(texts.size(), 25u);
    for (int r = 0; r < 24; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(texts[r].x, 500);
        EXPECT_EQ(texts[r].y, 500 + r * cell);
        // Untrimmed: every row is 80 characters.
        EXPECT_EQ(texts[r].text, row_of("line " + std::to_string(r + 6)));
    }
    // 500 + 24 * 139 = 3836, so the time stands at 4336 and the frame's lower edge at 4086,
    // between the rows and the time.
    const int below_rows = 500 + 24 * cell;
    EXPECT_EQ(texts[24].x, 500);
    EXPECT_EQ(texts[24].y, below_rows + 500);
    EXPECT_EQ(texts[24].text, printed_on);

    // The frame: from a quarter inch in to the width of 90 letters (50 each
    // on the record), a quarter inch below the rows; a pen of D / 50.
    EXPECT_EQ(outline_bounds(record, 1), (Trect{250, 250, 90 * print_test_advance, below_rows + 250}));
    EXPECT_EQ(record.calls(1, "pen "), std::vector<std::string>{"pen #00000000 w20"});
    const std::vector<std::string> fonts = record.calls(1, "font ");
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_TRUE(fonts[0].starts_with("font Courier New h122"));
    EXPECT_TRUE(fonts[1].starts_with("font Arial h122"));
}

TEST_F(TerminalPrintTest, VisibleAreaPrintsTheLinesInViewWithTheExtraRows)
{
    screen->set_visible_lines(28);
    screen->set_view_top(term_scrollback_rows - 4);  // lines 2 to 29 of the text
    print_on_record(terminal_print_rows::visible_area);
    const std::vector<printed_text> texts = texts_out(record, 1);
    ASSERT_EQ(texts.size(), 29u);
    EXPECT_EQ(texts[0].text, row_of("line 2"));
    EXPECT_EQ(texts[27].text, row_of("line 29"));
    EXPECT_EQ(texts[27].y, 500 + 27 * cell);
    EXPECT_EQ(texts[28].text, printed_on);
}

TEST_F(TerminalPrintTest, ViewTallerThanAPageGoesOnToMorePagesLosingNoRow)
{
    // The view covers the whole ring from its oldest row, including scroll-back rows that were
    // never written; these must come out as blank rows, not be left out.
    screen->set_visible_lines(term_ring_rows);
    screen->set_view_top(0);
    print_on_record(terminal_print_rows::visible_area);
    ASSERT_GT(record.pages.size(), 1u);
    std::vector<std::string> rows;
    const int pages = static_cast<int>(record.pages.size());
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const std::vector<printed_text> texts = texts_out(record, page);
        ASSERT_FALSE(texts.empty());
        // Every page starts at the top and is framed; the time is on the last.
        EXPECT_EQ(texts.front().y, 500);
        const Trect frame = outline_bounds(record, page);
        EXPECT_EQ(frame.top, 250);
        const bool last = page == pages;
        EXPECT_EQ(texts.back().text == printed_on, last);
        // Rows, frame and the time stay above half an inch from the foot.
        EXPECT_LE(texts.back().y + cell, a4_height - 500);
        // Leaves out the last text of the last page, which is the time, so that the rows alone are
        // collected across the pages.
        for (std::size_t i = 0; i + (last ? 1 : 0) < texts.size(); ++i)
            rows.push_back(texts[i].text);
    }
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(term_ring_rows));
    EXPECT_EQ(rows[term_scrollback_rows - 6], row_of("line 0"));
    EXPECT_EQ(rows.front(), row_of(""));
    EXPECT_EQ(rows.back(), row_of("line 29"));
}

TEST_F(TerminalPrintTest, PrinterGetsTheJobUnderTheTerminalsTitleUnlessCancelled)
{
    fake_printers printers;
    scripted_print_dialog dialog;
    // No settings stands for a cancelled dialog: nothing may reach the printer, and the same job
    // must be usable again right afterwards.
    dialog.answer(std::nullopt);
    EXPECT_FALSE(print_terminal(job, *screen, terminal_print_rows::screen));
    EXPECT_TRUE(printers.submitted.empty());

    Tprint_settings settings;
    settings.printer = "Lab";
    dialog.answer(settings);
    EXPECT_TRUE(print_terminal(job, *screen, terminal_print_rows::screen));
    ASSERT_EQ(printers.submitted.size(), 1u);
    EXPECT_EQ(printers.submitted[0].title, "ZK46Config Terminal");
    EXPECT_EQ(printers.submitted[0].settings.printer, "Lab");
    EXPECT_GT(printers.submitted[0].pdf_bytes, 0u);
    // One page: no range to choose.
    EXPECT_EQ(dialog.page_numbers_offered, (std::vector<bool>{false, false}));
}

TEST_F(TerminalPrintTest, TextReachesThePdfPage)
{
    feed(*screen, "\x1b[31mred \x1b[0mplain");
    temp_folder folder;
    const std::string file = folder.file("terminal.pdf");
    open_print_job(job, make_pdf_sink(file, {"ZK46Config Terminal", "ann", "ZK46Config"}), true, Tpaper_area{});
    print_terminal_rows(job, *screen, terminal_print_rows::screen);
    ui.answer(1);
    ASSERT_TRUE(end_print_job(job));
    // Checked after the job has ended, so the PDF is still written on machines without the tool;
    // only reading it back is skipped.
    if (!have_program("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    const std::string text = output_of("pdftotext -layout '" + file + "' -");
    EXPECT_NE(text.find("line 6"), std::string::npos);
    EXPECT_NE(text.find("line 29red plain"), std::string::npos);
    EXPECT_NE(text.find(printed_on), std::string::npos);
    // The rows are in order down the page.
    EXPECT_LT(text.find("line 6"), text.find("line 28"));
}

}  // namespace
}  // namespace zk46::test
