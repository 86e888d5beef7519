/*
 * Carries a print job from the choice of printer or PDF file to the closed document, and draws the
 * text, cells and boxes on its pages. begin_print_job builds a sink and passes it to
 * open_print_job, which resets the job; start_page then takes a canvas from the sink, the drawing
 * functions work on it at job.x and job.y, and end_page gives it up. end_print_job finishes the
 * document, abort_print_job drops it. The job also remembers the font and pen last selected, so
 * they are set again only after a change; starting or ending a page clears that memory.
 */
#include "print/print_job.h"

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "table/gendb.h"
#include "util/command_line.h"
#include "util/file_names.h"
#include "util/program.h"
#include "util/text_case.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zk46 {

// The one job that finish_print_job ends; the other functions take their job as a parameter.
Tprint_job print_job;

namespace {

// Text printed at a job position starts 20 units right of and 5 below the corner of a box drawn at
// the same position, which lies at box_offset.
constexpr int text_offset_x = 520;
constexpr int text_offset_y = 505;
constexpr int box_offset = 500;
constexpr int pen_thickness = 6;

// The canvas is there only between start_page and end_page, so drawing at another time raises here
// instead of following a null pointer.
Tcanvas& page_canvas(Tprint_job& job)
{
    if (!job.canvas)
        throw Terror("TextOut", "with no page open");
    return *job.canvas;
}

// Byte length of the first n code points of text.
std::size_t prefix_bytes(std::string_view text, int n)
{
    // Each step is held to the bytes that remain, so a character cut short at the end cannot carry
    // the result past the text. For "é1" and n = 1 the result is 2.
    std::size_t i = 0;
    for (; i < text.size() && n > 0; --n)
        i += std::min(utf8_char_length(text[i]), text.size() - i);
    return i;
}

// The account database comes first, then the USER variable; with neither, the name is empty.
std::string user_name()
{
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        return entry->pw_name;
    const char* name = std::getenv("USER");
    return name ? name : "";
}

Tdocument_info document_info(const Tprint_job& job)
{
    return {file_name_part(job.document_path), user_name(), program_name};
}

// Whether a PDF can be written under the name: an existing file must open
// for writing, a new one needs a writable folder. Nothing is changed.
bool can_write_file(const std::string& path)
{
    if (is_folder(path))
        return false;
    // Opened without O_CREAT or O_TRUNC, so the test neither makes a file nor empties one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Only a missing file leads on to the folder test; any other error, such as denied permission,
    // means the name cannot be used.
    if (errno != ENOENT)
        return false;
    // A name without a folder part is tested against the current folder.
    const std::string folder = file_folder(path);
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

// The PDF file of the job: the "/pdf:" switch's, else the user's choice.
// Nothing when the user cancelled.
std::optional<std::string> choose_pdf_file(const Tprint_job& job)
{
    // A name from the switch is taken as it stands: no dialog, and neither the extension nor the
    // write test below.
    if (std::optional<std::string> named = switch_value("/pdf:"))
        return named;
    std::string name = job.document_path;
    const std::string extension = file_extension(name);
    // Proposes the document's own name with its extension exchanged, so "list.txt" becomes
    // "list.pdf".
    name = name.substr(0, name.size() - extension.size()) + ".pdf";
    for (;;) {
        file_dialog_request request;
        request.title = "Save PDF File As";
        request.path = name;
        request.filters = {{"PDF files", {"*.pdf"}}};
        request.default_extension = "pdf";
        request.save = true;
        const std::optional<file_dialog_answer> answer = ui().file_dialog(request);
        if (!answer)
            return std::nullopt;
        // A refused name is kept, so the dialog opens again with what the user entered last.
        name = answer->path;
        if (!equal_ignoring_case(file_extension(name), ".pdf")) {
            show_error("Please don't select an extension other than .pdf");
            continue;
        }
        if (!can_write_file(name)) {
            show_error("Could not open output file " + name + "\nCheck that it is not in use by another application");
            continue;
        }
        return name;
    }
}

// Puts the position back to the top left and sets the usable size. The printer branch also serves
// a PDF file chosen in the print dialog, because such a job has pdf false.
void reset_page_area(Tprint_job& job)
{
    // Reads job.pdf and job.paper, so both must be set before the call.
    if (job.pdf) {
        job.usable_width = pdf_usable_width;
        job.usable_height = pdf_usable_height;
    } else {
        job.usable_width = job.paper.printable.width() - print_margin_total;
        job.usable_height = job.paper.printable.height() - print_margin_total;
    }
    job.x = 0;
    job.y = 0;
}

// A font_size of 0 matches no real size and so forces a selection on a fresh page. A font_stale
// other than 0 forces one at every check until select_print_font is called with refresh 0.
bool font_differs(const Tprint_job& job, int size, bool bold)
{
    return size != job.font_size || bold != job.font_bold || job.font_stale != 0 || job.turned != job.font_turned;
}

// Text with its left, centre or right at x.
void draw_aligned(Tcanvas& canvas, int x, int y, std::string_view text, int alignment, Tcolour colour)
{
    if (alignment != align_left) {
        // Measured with the font now selected. A text 300 wide at x = 1000 starts at 850 when
        // centred and at 700 when right-aligned.
        const int width = canvas.text_extent(text).width;
        x -= alignment == align_centre ? width / 2 : width;
    }
    canvas.text_out(x, y, text, colour);
}

// Boxes are drawn with one pen, selected again only when something else changed it.
void use_box_pen(Tprint_job& job, Tcanvas& canvas)
{
    // A pen_width of 0, as left by start_page, end_page and print_line, never equals the thickness
    // and so brings the pen back.
    if (job.pen_width != pen_thickness) {
        job.pen_width = pen_thickness;
        canvas.set_pen(clr_black, pen_thickness);
    }
}

// The bottom and right edges are drawn in every case; left and top are optional, so that adjoining
// boxes need not draw a shared rule twice.
void draw_edges(Tcanvas& canvas, int x, int y, int width, int height, bool left_edge, bool top_edge)
{
    const Tpoint top_left{x + box_offset, y + box_offset};
    const Tpoint bottom_left{x + box_offset, y + height + box_offset};
    const Tpoint bottom_right{x + width + box_offset, y + height + box_offset};
    const Tpoint top_right{x + width + box_offset, y + box_offset};
    if (left_edge && top_edge) {
        const Tpoint all[] = {top_left, bottom_left, bottom_right, top_right, top_left};
        canvas.polyline(all);
    } else if (left_edge) {
        const Tpoint three[] = {top_left, bottom_left, bottom_right, top_right};
        canvas.polyline(three);
    } else {
        const Tpoint sides[] = {bottom_left, bottom_right, top_right};
        canvas.polyline(sides);
        if (top_edge)
            canvas.line(top_right, top_left);
    }
}

std::string printed_on_text()
{
    return "Printed On " + date_time_text(program_clock().local_now());
}

}  // namespace

// The hour is not padded but minutes and seconds are: five past nine and seven seconds gives
// "9:05:07" after the date.
std::string date_time_text(const local_date_time& when)
{
    char time[16];
    std::snprintf(time, sizeof time, "%d:%02d:%02d", when.hour, when.minute, when.second);
    return short_date_text(when) + " " + time;
}

// Returns false both when the user cancels and when something fails; a failure has then already
// been shown. On true the job is open but has no page yet, so start_page must follow.
bool begin_print_job(Tprint_job& job, bool pdf, bool allow_selection, bool allow_page_numbers, int orientation,
                     bool single_sided)
{
    // Every job prints its whole range unless the dialog narrows it.
    job.print_dialog.copies = 1;
    job.print_dialog.from_page = 1;
    job.print_dialog.to_page = last_print_page;
    job.pdf = pdf;
    try {
        if (pdf) {
            const std::optional<std::string> file = choose_pdf_file(job);
            if (!file)
                return false;
            job.pdf_file = *file;
            open_print_job(job, make_pdf_sink(*file, document_info(job)), true, Tpaper_area{});
            return true;
        }
        const std::vector<std::string> names = printers().printers();
        // The dialog works on a copy, so cancelling it leaves the printer settings kept in the job
        // alone.
        Tprint_settings settings = job.print_dialog;
        if (names.empty())
            settings.to_pdf_file = true;
        else if (std::find(names.begin(), names.end(), settings.printer) == names.end())
            settings.printer = names.front();
        if (!print_dialog().choose(names, allow_page_numbers, settings))
            return false;
        // Applied after the dialog, so the caller's orientation and single_sided win over the
        // user's choice. An orientation other than 1 or 2 leaves the user's.
        if (orientation == 1 || orientation == 2)
            settings.orientation = orientation;
        if (single_sided)
            settings.duplex = 1;
        job.print_dialog = settings;
        std::optional<std::string> file;
        // The settings are already stored here, so cancelling the file name still keeps them for
        // the next dialog. From here on, file holds a value only when the output goes to a PDF.
        if (settings.to_pdf_file && !(file = choose_pdf_file(job)))
            return false;
        // A PDF file prints as on a printer whose paper is A4 to its edges.
        Tpaper_area paper = file ? Tpaper_area{} : printers().paper_area(settings.printer);
        // Turns the paper by a quarter. Paper 2100 by 2970 with printable left 50, top 40, right
        // 2070, bottom 2900 becomes 2970 by 2100 with left 40, top 30, right 2900, bottom 2050.
        if (settings.orientation == 2) {
            paper = {paper.height, paper.width,
                     {paper.printable.top, paper.width - paper.printable.right, paper.printable.bottom,
                      paper.width - paper.printable.left}};
        }
        if (file) {
            job.pdf_file = *file;
            // Passing pdf as false keeps the printer's layout for this file; it also means no
            // outline entries and no question about viewing it at the end.
            open_print_job(job, make_pdf_sink(*file, document_info(job)), false, paper);
        } else {
            open_print_job(job, make_printer_sink(settings, document_info(job)), false, paper);
        }
        return true;
    } catch (const Exception& e) {
        report_print_error(e.what());
        return false;
    }
}

// Takes ownership of the sink and clears what an earlier job left behind. It starts no page, so
// canvas stays null until start_page.
void open_print_job(Tprint_job& job, std::unique_ptr<Tprint_sink> sink, bool pdf, const Tpaper_area& paper)
{
    job.pdf = pdf;
    job.font_size = 0;
    // The size for cells whose box gives a negative size, and the one count_text_lines measures
    // with.
    job.cell_font_size = 8;
    job.pen_width = 0;
    job.page_number = 1;
    job.turned = false;
    job.font_turned = false;
    job.page_open = false;
    job.canvas = nullptr;
    job.paper = paper;
    job.sink = std::move(sink);
    // Must come after pdf and paper are set, since the usable size is worked out from them.
    reset_page_area(job);
    table_printer.install(&job);
}

// Closes a page still open, then the document. Returns false when no job is open or closing fails;
// in the second case the job is aborted before the message appears.
bool end_print_job(Tprint_job& job)
{
    if (!job.sink)
        return false;
    try {
        if (job.page_open)
            end_page(job);
        job.sink->end_document();
    } catch (const Exception& e) {
        abort_print_job(job);
        report_print_error(e.what());
        return false;
    }
    job.sink.reset();
    table_printer.install(nullptr);
    // The question is skipped when the file was named by the switch. Answer 0 is the first button,
    // Yes.
    if (job.pdf && !switch_value("/pdf:")) {
        if (message_dialog(job.pdf_file + " created.\nView it now ?", "Yes|No", "", 0, 1, icon_information) == 0)
            ui().open_document(job.pdf_file, "");
    }
    return true;
}

// Runs the drawing in body and ends the job only if it succeeds. After an Exception the document
// is aborted rather than finished half drawn.
bool complete_print_job(Tprint_job& job, const std::function<void()>& body)
{
    try {
        body();
    } catch (const Exception& e) {
        abort_print_job(job);
        report_print_error(e.what());
        return false;
    }
    return end_print_job(job);
}

bool finish_print_job()
{
    return end_print_job(print_job);
}

// Can be called with no job open or twice in a row, as the sink is tested first. The canvas
// pointer is cleared before the sink it came from is destroyed.
void abort_print_job(Tprint_job& job) noexcept
{
    job.canvas = nullptr;
    job.page_open = false;
    if (job.sink)
        job.sink->abort_document();
    job.sink.reset();
    table_printer.uninstall(&job);
}

// width and height count only in a job with pdf set and with width at least 1; otherwise the page
// is A4 or the printer's paper, turned if job.turned is set.
void start_page(Tprint_job& job, int width, int height)
{
    if (!job.sink)
        throw Terror("StartPage", "with no print job open");
    // Comes first because a page size given by the caller replaces the usable size set here.
    reset_page_area(job);
    int page_width = 0;
    int page_height = 0;
    Tpoint origin;
    if (job.pdf && width >= 1) {
        job.usable_width = width - print_margin_total;
        job.usable_height = height - print_margin_total;
        page_width = width;
        page_height = height;
    } else if (job.pdf) {
        page_width = job.turned ? a4_height : a4_width;
        page_height = job.turned ? a4_width : a4_height;
    } else {
        // The printer's paper, turned for a landscape table; the canvas
        // starts where the printer can mark.
        page_width = job.turned ? job.paper.height : job.paper.width;
        page_height = job.turned ? job.paper.width : job.paper.height;
        // The turned origin follows the same quarter turn as the landscape paper in
        // begin_print_job: the old top becomes the left, and the old right margin the top.
        origin = job.turned ? Tpoint{job.paper.printable.top, job.paper.width - job.paper.printable.right}
                            : Tpoint{job.paper.printable.left, job.paper.printable.top};
    }
    try {
        // The job only borrows the canvas; the sink keeps it.
        job.canvas = &job.sink->start_page(page_width, page_height, origin);
    } catch (const Exception& e) {
        throw Terror("StartPage", e.what());
    }
    // The usable size stays the upright way round while the layout size follows the turn: usable
    // 1900 by 2700 gives a turned layout of 2700 by 1900. Cells and headers are fitted to the
    // layout size.
    job.layout_width = job.turned ? job.usable_height : job.usable_width;
    job.layout_height = job.turned ? job.usable_width : job.usable_height;
    // The new page's canvas has neither our font nor our pen yet.
    job.font_size = 0;
    job.pen_width = 0;
    job.x = 0;
    job.y = 0;
    job.page_open = true;
}

// Does nothing without a sink. Once the canvas is cleared, drawing raises until the next
// start_page.
void end_page(Tprint_job& job)
{
    if (!job.sink)
        return;
    try {
        job.sink->end_page();
    } catch (const Exception& e) {
        throw Terror("EndPage", e.what());
    }
    job.canvas = nullptr;
    job.font_size = 0;
    job.pen_width = 0;
    job.page_open = false;
}

// Selects the font even if it is already in use; callers ask font_differs first to avoid that. The
// value of refresh is kept in font_stale, and anything but 0 makes later checks select again.
void select_print_font(Tprint_job& job, int refresh, int size, bool bold)
{
    job.font_stale = refresh;
    job.font_size = size;
    job.font_bold = bold;
    Tfont_spec font;
    font.name = "Arial";
    font.height = 0;
    font.point_size = size;
    font.bold = bold;
    page_canvas(job).set_font(font);
    job.font_turned = job.turned;
}

// Leaves job.x and job.y where they are; moving on is up to the caller.
void print_text(Tprint_job& job, std::string_view text, int size, bool bold)
{
    if (font_differs(job, size, bold))
        select_print_font(job, 0, size, bold);
    page_canvas(job).text_out(job.x + text_offset_x, job.y + text_offset_y, text, clr_black);
}

// Drops the leading folder at each call: "a/b/c" becomes ".../b/c", then ".../c", and then false
// is returned with the path unchanged.
bool shorten_path(std::string& path)
{
    constexpr std::string_view mark = ".../";
    // The mark goes before the search, as otherwise its own slash would be found each time and the
    // loop in print_page_header would not end.
    std::string rest = path.starts_with(mark) ? path.substr(mark.size()) : path;
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return false;
    path = std::string(mark) + rest.substr(slash + 1);
    return true;
}

// Prints title, path and page number on one line and the print time at the right of the next.
// Afterwards job.x is 0 and job.y stands at the second line. Each call counts the page number up.
void print_page_header(Tprint_job& job, const std::string& title)
{
    // The widths below are measured with the canvas's current font, so the header's size must be
    // selected before measuring.
    if (job.font_size != 10)
        select_print_font(job, 0, 10, false);
    Tcanvas& canvas = page_canvas(job);
    const std::string page_text = "Page " + std::to_string(job.page_number);
    ++job.page_number;
    std::string path = job.document_path;
    while (canvas.text_extent(title + " " + path + " " + page_text).width > job.layout_width && shorten_path(path)) {
    }
    // What still does not fit ends in "..." before the page number: the
    // header's texts never overlap.
    std::string left = title + " " + path;
    const int page_x = std::max(0, job.layout_width - canvas.text_extent(page_text).width);
    // With a layout 1900 wide, a page text of 150 and a space of 10, page_x is 1750 and room 1740;
    // an ellipsis of 30 leaves 1710 for the text.
    const int room = page_x - canvas.text_extent(" ").width;
    if (canvas.text_extent(left).width > room) {
        const int ellipsis = canvas.text_extent("...").width;
        // fit_characters counts characters while resize needs bytes; prefix_bytes converts, so
        // that no UTF-8 character is split.
        left.resize(prefix_bytes(left, canvas.fit_characters(left, std::max(0, room - ellipsis))));
        left += "...";
    }
    print_text(job, left, 10, false);
    job.x = page_x;
    print_text(job, page_text, 10, false);
    job.y += header_line_step;
    const std::string printed_on = printed_on_text();
    job.x = std::max(0, job.layout_width - canvas.text_extent(printed_on).width);
    print_text(job, printed_on, 10, false);
    job.x = 0;
}

void print_line(Tprint_job& job, std::string_view text)
{
    job.x = 0;
    print_text(job, text, 12, false);
    job.y += print_line_step;
    job.x = 0;
    // Makes the next box select its pen again.
    job.pen_width = 0;
}

// Returns how many bytes of text go on the next line, including the space, comma or line feed it
// breaks after. For text that is not empty and a positive count the result is at least 1, which
// the wrapping loops rely on to end.
int fit_text_line(Tcanvas& canvas, int width, std::string_view text, int count, int earliest_break)
{
    count = std::clamp(count, 0, static_cast<int>(text.size()));
    if (count == 0)
        return 0;
    std::string_view part = text.substr(0, static_cast<std::size_t>(count));
    const std::size_t feed = part.find('\n');
    // The part before the feed is fitted alone, and the feed is taken with it only if all of it
    // fits: "ab\ncd" gives 3 when "ab" fits. A leading feed gives 1, an empty line.
    if (feed != std::string_view::npos) {
        const int fitted = fit_text_line(canvas, width, part.substr(0, feed), static_cast<int>(feed), earliest_break);
        return fitted == static_cast<int>(feed) ? fitted + 1 : fitted;
    }
    const int fit = static_cast<int>(prefix_bytes(part, canvas.fit_characters(part, width)));
    if (fit >= count)
        return count;
    // Searches back from the first character that did not fit. A space there may end the line, as
    // it leaves no mark, but a comma would stick out. If "red b" of "red blue" fits, the space at
    // 3 is found and 4 returned.
    for (int i = fit; i >= earliest_break && i >= 0; --i) {
        if (part[static_cast<std::size_t>(i)] == ' ' || (part[static_cast<std::size_t>(i)] == ',' && i != fit))
            return i + 1;
    }
    // No break was found at or after earliest_break, so the word itself is cut where the width
    // ends.
    if (fit > 0)
        return fit;
    // Not even one character fits: it goes alone, so that wrapping moves on.
    return static_cast<int>(std::min(utf8_char_length(part[0]), part.size()));
}

// Only ever raises lines, so calling it for each cell of a row gives the tallest. The count
// matches print_cell_box when width is the box's width less both insets and the font is the same.
// Empty text counts 0.
void count_text_lines(Tprint_job& job, int& lines, std::string_view text, int width, bool bold)
{
    if (font_differs(job, job.cell_font_size, bold))
        select_print_font(job, 0, job.cell_font_size, bold);
    Tcanvas& canvas = page_canvas(job);
    int count = 0;
    while (!text.empty()) {
        const int n = fit_text_line(canvas, width, text, static_cast<int>(text.size()), 1);
        text.remove_prefix(static_cast<std::size_t>(n));
        ++count;
    }
    lines = std::max(lines, count);
}

// Draws one cell and moves job.x past it, leaving job.y. Returns the bytes that found no room, so
// the caller can carry on with the end of the text. If not even one line fits on the page, nothing
// is drawn, job.x stays and the whole length comes back.
int print_cell_box(Tprint_job& job, std::string_view text, const Tcell_box& box)
{
    const int size = box.size < 0 ? job.cell_font_size : box.size;
    int lines = std::max(1, box.lines);
    int height = box.height == 0 ? lines * cell_line_height : box.height;
    const int line_height = height / lines;
    // Shortens the box to whole lines that fit: at y = 900 of 1000, a box 200 high with 4 lines
    // has lines of 50 and keeps 2 of them, 100 high.
    if (job.y + height > job.layout_height) {
        lines = line_height > 0 ? (job.layout_height - job.y) / line_height : 0;
        height = lines * line_height;
        if (lines <= 0)
            return static_cast<int>(text.size());
    }
    const int left_inset = box.left_inset == 0 ? cell_inset : box.left_inset;
    const int right_inset = box.right_inset == 0 ? cell_inset : box.right_inset;
    int top_inset = box.top_inset == 0 ? 5 : box.top_inset;
    // Spreads the lines between the top and bottom insets: height 100, inset 5 and 2 lines give a
    // step of 45.
    const int step = (height - 2 * top_inset) / lines;
    const int text_x = box.alignment == align_centre  ? box.width / 2
                       : box.alignment == align_right ? box.width - right_inset
                                                      : left_inset;
    Tcanvas& canvas = page_canvas(job);
    use_box_pen(job, canvas);
    if (font_differs(job, size, box.bold))
        select_print_font(job, 0, size, box.bold);
    // The fill stays 5 units inside the box on each side, and white is not painted at all.
    if (box.fill != print_white) {
        canvas.fill_rect({job.x + 505, job.y + 505, job.x + box.width + 495, job.y + height + 495}, box.fill);
    }
    // A text_colour of 0 means the default, clr_black.
    const Tcolour colour = box.text_colour != 0 ? box.text_colour : clr_black;
    const int text_width = box.width - left_inset - right_inset;
    // The text stays inside its box: a long word is cut at the rule rather
    // than run into the next column.
    canvas.push_clip({job.x + box_offset + left_inset / 2, job.y + box_offset,
                      job.x + box.width + box_offset - right_inset / 2, job.y + height + box_offset});
    std::size_t done = 0;
    for (int j = 0; j < lines && done < text.size(); ++j) {
        const std::string_view rest = text.substr(done);
        const int n = fit_text_line(canvas, text_width, rest, static_cast<int>(rest.size()), 1);
        // A single line sits in the middle of a two-line box.
        if (j == 0 && n == static_cast<int>(rest.size()) && lines == 2)
            top_inset += step / 2;
        std::string_view line = rest.substr(0, static_cast<std::size_t>(n));
        // The line end counts in n but is not drawn. The feed goes first, so that the return of a
        // "\r\n" pair is then last and goes too.
        if (line.ends_with('\n'))
            line.remove_suffix(1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        draw_aligned(canvas, job.x + text_x + box_offset, job.y + j * step + top_inset + box_offset, line,
                     box.alignment, colour);
        done += static_cast<std::size_t>(n);
    }
    // Lifted before the edges are drawn, as the clip area begins inside the left and right rules
    // and would cut them off.
    canvas.pop_clip();
    draw_edges(canvas, job.x, job.y, box.width, height, box.left_edge, box.top_edge);
    job.x += box.width;
    return static_cast<int>(text.size() - done);
}

// Prints at most two lines in the font now selected, the second only when its offset is greater
// than the first's. Text left over is dropped, no box is drawn and the position stays.
void print_text_in_box(Tprint_job& job, std::string_view text, int alignment, int width, int first_line_offset,
                       int inset, int vertical_offset, int second_line_offset)
{
    Tcanvas& canvas = page_canvas(job);
    const int lines = second_line_offset > first_line_offset ? 2 : 1;
    const int x = alignment == align_centre  ? job.x + width / 2 + box_offset
                  : alignment == align_right ? job.x + width - inset + 495
                                             : job.x + inset + 505;
    const int offsets[] = {first_line_offset, second_line_offset};
    std::string_view rest = text;
    for (int j = 0; j < lines && !rest.empty(); ++j) {
        // The 10 is the gap between the 505 and 495 used for the left and right text positions.
        const int n = fit_text_line(canvas, width - 2 * inset - 10, rest, static_cast<int>(rest.size()), 1);
        std::string_view line = rest.substr(0, static_cast<std::size_t>(n));
        if (line.ends_with('\n'))
            line.remove_suffix(1);
        draw_aligned(canvas, x, job.y + vertical_offset + offsets[j] + 505, line, alignment, clr_black);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Centres text vertically in an area at the job's position, without moving it. Returns the width
// used: the full width for a single line, otherwise the unwrapped text's width, limited to the
// area's.
int print_text_block(Tprint_job& job, std::string_view text, bool single_line, int width, int height)
{
    Tcanvas& canvas = page_canvas(job);
    const Trect box{job.x + box_offset, job.y + box_offset, job.x + box_offset + width, job.y + box_offset + height};
    if (single_line) {
        canvas.draw_text(box, text, dt_no_prefix | dt_single_line | dt_vcenter, clr_black);
        return width;
    }
    // This first pass only measures the wrapped text; the second one draws it.
    const int measured = canvas.draw_text(box, text, dt_no_prefix | dt_word_break | dt_calc_rect, clr_black);
    // Held to the area's height, so the offset cannot go negative. With height 200 and text 120
    // high, the offset is 40 above and below.
    const int text_height = std::min(height, std::abs(measured));
    const int offset = (height - text_height) / 2;
    canvas.draw_text({box.left, job.y + offset + box_offset, box.right, job.y + height - offset + box_offset}, text,
                     dt_no_prefix | dt_word_break, clr_black);
    return std::min(width, canvas.text_extent(text).width);
}

// Unlike print_cell_box, this leaves job.x unchanged, so the caller can still put text into the
// box.
void draw_box(Tprint_job& job, int width, int height, bool left_edge, bool top_edge)
{
    Tcanvas& canvas = page_canvas(job);
    use_box_pen(job, canvas);
    draw_edges(canvas, job.x, job.y, width, height, left_edge, top_edge);
}

// Does nothing unless the job was opened with pdf set. box_offset is added so that the entry
// points at the top of a box drawn at job.y.
void add_pdf_outline(Tprint_job& job, const std::string& caption)
{
    if (job.pdf && job.sink)
        job.sink->add_outline_entry(caption, job.y + box_offset);
}

void report_print_error(const std::string& what)
{
    show_error(what);
}

}  // namespace zk46
