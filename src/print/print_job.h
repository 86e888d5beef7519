#pragma once

#include "platform/clock.h"
#include "platform/colour.h"
#include "platform/exception.h"
#include "platform/print_sink.h"
#include "table/table_printer.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zk46 {

class Tbase_table;
class Tcanvas;

// A page or text operation of a print job failed; what() is the operation's
// name, a space and the reason.
class Terror : public Exception {
public:
    Terror(const std::string& operation, const std::string& reason)
        : Exception(reason.empty() ? operation : operation + " " + reason)
    {
    }
};

// Fixed lengths of printed pages, in thousandths of an inch.
inline constexpr int print_margin_total = 1000;  // page less usable area
inline constexpr int cell_line_height = 140;
// Room between a cell's rules and its text, on either side.
inline constexpr int cell_inset = 40;
inline constexpr int print_line_step = 300;
inline constexpr int header_line_step = 250;
inline constexpr int table_end_room = 3000;
inline constexpr int pdf_usable_width = a4_width - print_margin_total;
inline constexpr int pdf_usable_height = a4_height - print_margin_total;
// The last page a print range can name: "to the end".
inline constexpr int last_print_page = 65535;

inline constexpr Tcolour print_white = 0xFFFFFF;
inline constexpr Tcolour print_header_fill = 0xE0E0E0;
inline constexpr Tcolour print_not_applicable_fill = 0xC0C0C0;

// The one print job of the program: a printer chosen in the print dialog or a
// PDF file. Callers open pages and draw text and boxes at x and y, which they
// read and move themselves. Lengths are thousandths of an inch from the top
// left of the page's layout area, y downwards.
struct Tprint_job final : Ttable_printer {
    // Point size of table cells: 8, or 7 while a shrunk table prints.
    int cell_font_size = 8;
    int x = 0;
    int y = 0;
    int usable_width = 0;
    int usable_height = 0;
    bool pdf = false;
    // The usable area, turned when the page lays a landscape table out.
    int layout_width = 0;
    int layout_height = 0;
    // Per mille applied to printed column widths.
    int scale = 1000;
    // The last choice of the print dialog, kept for the whole run so that the
    // next dialog opens with it (forced orientation and duplex included);
    // to_page limits table and text printing.
    Tprint_settings print_dialog;
    int font_size = 0;
    bool font_bold = false;
    int font_stale = 0;
    int pen_width = 0;
    int page_number = 1;
    // The page is landscape for a table wider than the portrait page.
    bool turned = false;
    bool font_turned = false;
    // Shown in page headers; the default PDF file name.
    std::string document_path;
    bool page_open = false;

    // Where the pages go while a job is open; null otherwise.
    std::unique_ptr<Tprint_sink> sink;
    // The canvas of the open page; null between pages.
    Tcanvas* canvas = nullptr;
    // The paper the job prints on (A4 to its edges for a PDF).
    Tpaper_area paper;
    // The file a PDF job writes.
    std::string pdf_file;

    // Tables print their grid on this job while it is open.
    void print_table(Tbase_table& table, const std::string& title, int tab) override;
};

extern Tprint_job print_job;

// Begins a job: PDF (the file named by "/pdf:", else the save dialog) or a
// printer (the print dialog). Orientation 0 keeps the printer's, 1 portrait,
// 2 landscape. False when the user cancelled or the job could not begin
// (the user has been told why).
bool begin_print_job(Tprint_job& job, bool pdf, bool allow_selection, bool allow_page_numbers, int orientation,
                     bool single_sided);
// Begins a job on a sink made by the caller (what begin_print_job does once
// the file or printer is chosen).
void open_print_job(Tprint_job& job, std::unique_ptr<Tprint_sink> sink, bool pdf, const Tpaper_area& paper);
// Ends the open page and the document: the PDF is complete, or the job goes
// to the printer. A PDF made without "/pdf:" is offered for viewing. False
// when the document could not be completed (the user has been told).
bool end_print_job(Tprint_job& job);
// Draws the body on the job that begin_print_job opened and ends the job;
// a failure on the way throws the job away (half a document is no
// document) and is shown. True when the document was completed.
bool complete_print_job(Tprint_job& job, const std::function<void()>& body);
bool finish_print_job();
// Throws away the job after a failure: no file is left, nothing is printed,
// and the next job starts afresh.
void abort_print_job(Tprint_job& job) noexcept;

// Both sizes below 1: A4 (landscape while turned).
void start_page(Tprint_job& job, int width, int height);
void end_page(Tprint_job& job);
void select_print_font(Tprint_job& job, int refresh, int size, bool bold);
// One line at (x, y); positions are not moved.
void print_text(Tprint_job& job, std::string_view text, int size, bool bold);
// "title path" on the left and "Page n" on the right, then "Printed On" and
// the time on the right of the second line; y moves down one header line.
void print_page_header(Tprint_job& job, const std::string& title);
// A 12-point line at the left margin; y moves 300 down.
void print_line(Tprint_job& job, std::string_view text);
// Raises lines to the number of lines the text wraps into at cell_font_size.
void count_text_lines(Tprint_job& job, int& lines, std::string_view text, int width, bool bold);

enum : int { align_left = 0, align_centre = 1, align_right = 2 };

struct Tcell_box {
    bool left_edge = false;
    bool top_edge = false;
    int width = 0;
    Tcolour fill = print_white;
    bool bold = false;
    int lines = 1;
    int size = -1;        // -1: cell_font_size
    int height = 0;       // 0: lines × 140
    int left_inset = 0;   // 0: cell_inset
    int right_inset = 0;  // 0: cell_inset
    int top_inset = 0;    // 0: 5
    Tcolour text_colour = 0;  // 0: black
    int alignment = align_left;
};
// Draws a boxed cell at (x, y) and moves x past it. Returns how many bytes
// of the text did not fit (the whole text when the box starts below the page).
int print_cell_box(Tprint_job& job, std::string_view text, const Tcell_box& box);
// Up to two lines in a box at (x, y) in the current font; positions are not moved.
void print_text_in_box(Tprint_job& job, std::string_view text, int alignment, int width, int first_line_offset,
                       int inset, int vertical_offset, int second_line_offset);
// Text in a rectangle at (x, y): one centred line, or word-wrapped and
// centred vertically. Returns the width the text takes.
int print_text_block(Tprint_job& job, std::string_view text, bool single_line, int width, int height);
// The edges of a box at (x, y) with the pen of boxed cells.
void draw_box(Tprint_job& job, int width, int height, bool left_edge, bool top_edge);
// A top-level PDF outline entry for the current position; nothing on a printer.
void add_pdf_outline(Tprint_job& job, const std::string& caption);

// How many bytes of the first count bytes of text make the next line within
// width: up to a line feed (consumed with the line when all before it fits),
// else broken after a space or comma at or after earliest_break, else where
// the width ends. Always at least one character, so that wrapping moves on.
[[nodiscard]] int fit_text_line(Tcanvas& canvas, int width, std::string_view text, int count, int earliest_break);
// Replaces one more leading folder of the path with ".../"; false when only
// the file name is left.
bool shorten_path(std::string& path);
void report_print_error(const std::string& what);
// The date and time printed on pages: "d/mm/yyyy h:mm:ss".
[[nodiscard]] std::string date_time_text(const local_date_time& when);

// The record form of a one-row table: a label box and a value box per
// printable column of each used row.
void print_as_form(Tprint_job& job, Tbase_table& table, const std::string& title);
// The lines of a text table, long lines wrapped with "--- " in front of the rest.
void print_text_table(Tprint_job& job, Tbase_table& table, const std::string& title, const std::string& heading);
// The heading rows of a table: group headings (when it has any), then column names.
void print_column_headers(Tprint_job& job, Tbase_table& table);
// Pass 1 measures the row's line count, pass 2 draws it.
void print_header_row(Tprint_job& job, Tbase_table& table, bool grouped, int pass, int& lines);

}  // namespace zk46
