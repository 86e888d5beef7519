/*
 * Lays tables out on a print job as a ruled grid, as a record form of label and value boxes, or as
 * wrapped lines of text. The grid path fits the columns to the page first, which settles scale,
 * orientation and cell size, then prints headings and rows, carrying unfinished cell text over to
 * the next page. The three layouts share the job's y as a running cursor and its page_open and
 * turned state: a block continues below what is already on the open page, or opens one with a page
 * header. The orientation must be settled before a page is started, and a row's line count before
 * its boxes are drawn.
 */
#include "print/print_job.h"

#include "print/print_layout.h"
#include "table/base_table.h"
#include "table/column_def.h"
#include "table/heading_font.h"
#include "util/scoped_value.h"
#include "util/text_case.h"

#include <algorithm>
#include <vector>

namespace zk46 {

namespace {

// Record-form geometry.
constexpr int form_label_width = 2400;
constexpr int form_value_width = 3500;
constexpr int form_value_text_width = form_value_width - 2 * cell_inset;
constexpr int form_label_text_width = form_label_width - 2 * cell_inset;
constexpr int form_group_gap = 200;
// Text tables break long lines at a space or comma only from this byte on.
constexpr int text_line_earliest_break = 50;
constexpr std::string_view continuation_mark = "--- ";
// Cell text is this much narrower than its box.
constexpr int cell_text_margin = 2 * cell_inset;

// Narrower than the test used by the record form, which prints printable columns even when
// skip_print_column leaves them out of the grid.
bool is_grid_column(Tbase_table& table, int col)
{
    return table.is_column_printable(col) && !table.skip_print_column(col);
}

// A new page inside a table, form or text: header, then the heading marked as continued.
void continue_on_new_page(Tprint_job& job, const std::string& title, const std::string& heading)
{
    end_page(job);
    start_page(job, -1, -1);
    print_page_header(job, title);
    print_line(job, heading + " Continued");
}

// A table, form or text starts on the open page below what is there, else on a new page.
void start_block(Tprint_job& job, const std::string& title)
{
    if (job.page_open) {
        job.y += print_line_step;
        return;
    }
    start_page(job, -1, -1);
    print_page_header(job, title);
}

// Closes the page early so that the next block starts on a fresh one. With a layout height of
// 10000, a block ending at y 7000 leaves the page open, and one ending at 7001 closes it.
void end_page_when_nearly_full(Tprint_job& job)
{
    if (job.page_open && page_nearly_full(job.y, table_end_room, job.layout_height))
        end_page(job);
}

// Forms and text are laid out on the portrait page, so an open landscape page left by a wide table
// cannot be shared. The flag is cleared even when no page is open, because the next start_page
// goes by it.
void end_turned_page(Tprint_job& job)
{
    if (job.page_open && job.turned)
        end_page(job);
    job.turned = false;
}

// The grid columns of a table with their printed widths at the job's scale.
struct Tprinted_columns {
    // cols and widths run in parallel: widths[k] belongs to table column cols[k]. Once a column is
    // skipped, k and the column number differ.
    std::vector<int> cols;
    std::vector<int> widths;
    // Sum of the unscaled widths, from which the page fit is worked out.
    long long natural_width = 0;
};

Tprinted_columns printed_columns(Tbase_table& table)
{
    Tprinted_columns result;
    const int count = table.get_column_count();
    for (int c = 0; c < count; ++c) {
        if (!is_grid_column(table, c))
            continue;
        result.cols.push_back(c);
        result.widths.push_back(table.print_column_width(c));
        result.natural_width += result.widths.back();
    }
    return result;
}

}  // namespace

// The point size a heading prints at: smaller than the cells' where a word
// would otherwise break inside.
int heading_size(Tprint_job& job, std::string_view text, int width)
{
    // Without an open page there is no canvas to measure on.
    if (!job.canvas)
        return job.cell_font_size;
    select_print_font(job, 0, job.cell_font_size, false);
    const int size = heading_font(*job.canvas, text, width).point_size;
    return size > 0 ? size : job.cell_font_size;
}

// Walks the columns from left to right, one box per step, where a step covers one column or a
// whole group. Both passes must choose the same text, width and size, or the boxes drawn would not
// match the height measured.
void print_header_row(Tprint_job& job, Tbase_table& table, bool grouped, int pass, int& lines)
{
    // Counting only ever raises lines, so it starts again at 1 here; otherwise a tall group row
    // would also stretch the row of column names below it.
    if (pass == 1)
        lines = 1;
    const int count = table.get_column_count();
    bool first = true;
    for (int i = 0; i < count;) {
        if (!is_grid_column(table, i)) {
            ++i;
            continue;
        }
        const char* group = table.get_group_heading(i);
        int j = i;
        // A null heading means the column belongs to the group on its left, while an empty string
        // ends the group. Headings "A", null, null, "B" give one box over columns 0 to 2 and
        // another from column 3.
        if (grouped && group && *group) {
            while (j < count - 1 && table.get_group_heading(j + 1) == nullptr)
                ++j;
        }
        int natural = 0;
        for (int k = i; k <= j; ++k) {
            // Columns inside the group that the grid leaves out add no width, so the group box
            // spans just the columns printed beneath it.
            if (is_grid_column(table, k))
                natural += table.print_column_width(k);
        }
        const int width = scaled_width(natural, job.scale);
        const std::string text =
            (grouped || table.absorbs_next_column(i)) ? std::string(group ? group : "") : table.get_column_name(i);
        const int size = heading_size(job, text, width - cell_text_margin);
        if (pass == 1) {
            // count_text_lines measures at cell_font_size, so the heading's own size stands in for
            // it during the call. The cells' size is back before the next column is looked at.
            const Tscoped_value<int> heading(job.cell_font_size, size);
            count_text_lines(job, lines, text, width - cell_text_margin, false);
        } else {
            Tcell_box box;
            box.size = size;
            box.left_edge = first;
            box.top_edge = true;
            box.width = width;
            box.fill = print_header_fill;
            box.lines = lines;
            box.alignment = grouped ? align_centre : align_left;
            print_cell_box(job, text, box);
        }
        first = false;
        i = j + 1;
    }
    // Drawing the boxes moved x to the right end of the row; the next row starts from the left
    // again.
    if (pass == 2) {
        job.y += lines * cell_line_height;
        job.x = 0;
    }
}

void print_column_headers(Tprint_job& job, Tbase_table& table)
{
    const int count = table.get_column_count();
    bool has_groups = false;
    bool absorbs = false;
    for (int c = 0; c < count; ++c) {
        has_groups = has_groups || table.get_group_heading(c) != nullptr;
        absorbs = absorbs || table.absorbs_next_column(c);
    }
    int lines = 1;
    // A column that absorbs its neighbour shows its group heading in the row of names, so one such
    // column drops the separate group row for the whole table.
    if (has_groups && !absorbs) {
        print_header_row(job, table, true, 1, lines);
        print_header_row(job, table, true, 2, lines);
    }
    print_header_row(job, table, false, 1, lines);
    print_header_row(job, table, false, 2, lines);
}

// Gathers the rows, fits the columns, opens or continues a page, then prints row by row. A tab of
// -1 means all active rows and adds no caption to the heading. With no used row it returns before
// touching the page, so an empty table leaves no heading behind.
void Tprint_job::print_table(Tbase_table& table, const std::string& title, int tab)
{
    Tprint_job& job = *this;
    job.cell_font_size = 8;
    if (table.get_row_count() == 1 || table.prefers_form_print()) {
        print_as_form(job, table, title);
        return;
    }
    // In a PDF each section of such a table starts a page of its own, on the
    // job's paper like every other page.
    const bool one_page = job.pdf && table.print_in_column_groups();

    std::vector<int> rows;
    const Tbase_table::Trow_span tab_rows =
        tab == -1 ? Tbase_table::Trow_span{0, table.get_active_row_count()} : table.get_tab_rows(tab);
    const int active_rows = std::min(tab_rows.end, table.get_active_row_count());
    for (int r = std::max(tab_rows.first, 0); r < active_rows; ++r) {
        // The tab's span may also hold rows that are not in the tab, hence the test on each row as
        // well.
        if ((tab == -1 || table.is_in_tab(tab, r)) && table.is_row_used(r))
            rows.push_back(r);
    }
    if (rows.empty())
        return;

    const Tprinted_columns columns = printed_columns(table);
    const int total_width = static_cast<int>(columns.natural_width);
    const Tprint_fit fit = one_page ? fit_whole_width_to_page(total_width, job.usable_width, job.usable_height)
                                    : fit_table_to_page(total_width, job.usable_width, job.usable_height,
                                                        table.stretch_columns(), table.print_scale_to_fit());
    job.scale = fit.scale;
    job.cell_font_size = fit.cell_font_size;
    // An open page keeps its orientation, so it has to end before turned changes. For example, on
    // a usable area of 7000 by 10000, a stretching table 8000 wide that may be turned would get
    // scale 875 upright; it is turned instead and gets 1250, which keeps the cells at 8 points.
    if (job.page_open && (job.turned != fit.turned || one_page))
        end_page(job);
    job.turned = fit.turned;
    if (job.page_open) {
        job.y += print_line_step;
    } else {
        start_page(job, -1, -1);
        print_page_header(job, title);
    }

    std::string heading = table.get_title();
    if (tab >= 0)
        heading += " " + table.get_tab_caption(tab);
    // The outline entry takes the current position, so it is added before print_line moves y past
    // the heading.
    add_pdf_outline(job, heading);
    print_line(job, heading);
    print_column_headers(job, table);

    const std::size_t count = columns.cols.size();
    std::vector<int> widths(count);
    for (std::size_t k = 0; k < count; ++k)
        widths[k] = scaled_width(columns.widths[k], job.scale);
    // What each cell of a row split over pages has left to print.
    std::vector<std::string> carry(count);
    std::string text;
    bool stopped = false;
    for (const int r : rows) {
        if (stopped)
            break;
        bool continued = false;
        // One turn prints the row, or the part of it that fits on the page; further turns print
        // what the cells have left.
        for (;;) {
            int lines = 1;
            // All cells are measured before one is drawn, because the boxes of a row share the
            // height of the tallest.
            for (std::size_t k = 0; k < count; ++k) {
                const int c = columns.cols[k];
                if (table.get_cell_lock(c, r) == lock_not_applicable)
                    continue;
                text = continued ? carry[k] : table.print_cell_text(c, r);
                count_text_lines(job, lines, text, widths[k] - cell_text_margin, false);
            }
            // With a layout height of 7000, a row of 30 lines (4200) at y 4000 moves to a new
            // page. At y 3000 it starts in the upper half, so it is drawn there and split.
            if (row_breaks_page(job.y, lines, cell_line_height, job.layout_height)) {
                // The print range is checked only when another page is needed, so the page already
                // open is filled first. Stopping here also ends the loop over the rows.
                if (job.print_dialog.to_page < job.page_number) {
                    stopped = true;
                    break;
                }
                continue_on_new_page(job, title, table.get_title());
                print_column_headers(job, table);
            }
            bool left_over = false;
            bool progressed = false;
            for (std::size_t k = 0; k < count; ++k) {
                const int c = columns.cols[k];
                const int lock = table.get_cell_lock(c, r);
                Tcell_box box;
                box.left_edge = k == 0;
                box.width = widths[k];
                box.lines = lines;
                if (lock == lock_not_applicable) {
                    box.fill = print_not_applicable_fill;
                    print_cell_box(job, "", box);
                    continue;
                }
                text = continued ? carry[k] : table.print_cell_text(c, r);
                if (table.get_column_flags(c) & cf_password)
                    text = password_stars(text);
                box.fill = job.pdf ? table.print_cell_colour(c, r) : print_white;
                // A key cell takes the heading grey over any colour chosen above, on paper and in
                // a PDF alike.
                if (lock == lock_key)
                    box.fill = print_header_fill;
                const int left = print_cell_box(job, text, box);
                progressed = progressed || left < static_cast<int>(text.size());
                if (left > 0) {
                    // left counts bytes from the end of the text: of 50 bytes with 20 left, the
                    // carry is the part from byte 30 on.
                    carry[k] = text.substr(text.size() - static_cast<std::size_t>(left));
                    left_over = true;
                } else {
                    // A finished cell still gets an empty box beside the cells that continue,
                    // which keeps the grid whole on the next page.
                    carry[k].clear();
                }
            }
            // For a split row this moves y past the bottom of the page, so the next turn finds
            // that the rest does not fit and opens a new page.
            job.y += lines * cell_line_height;
            job.x = 0;
            if (!left_over)
                break;
            // A page too short for even one line of the row: the rest cannot print.
            if (!progressed && job.y <= job.layout_height / 2)
                break;
            continued = true;
        }
    }
    end_page_when_nearly_full(job);
}

// Prints one block per used row, with the table title above it. Label and value share a line
// count, the larger of what the two texts need, so their boxes end level.
void print_as_form(Tprint_job& job, Tbase_table& table, const std::string& title)
{
    end_turned_page(job);
    const std::string table_title = table.get_title();
    const int row_count = table.get_row_count();
    const int col_count = table.get_column_count();
    bool outlined = false;
    std::string text;
    for (int r = 0; r < row_count; ++r) {
        if (!table.is_row_used(r))
            continue;
        start_block(job, title);
        // The entry leads to the table's first printed record.
        if (!outlined)
            add_pdf_outline(job, table_title);
        outlined = true;
        print_line(job, table_title);
        bool first = true;
        for (int c = 0; c < col_count; ++c) {
            if (!table.is_column_printable(c))
                continue;
            const int lock = table.get_cell_lock(c, r);
            int lines = 1;
            if (lock != lock_not_applicable)
                count_text_lines(job, lines, table.get_cell_text(c, r), form_value_text_width, false);
            // A long label wraps within its column.
            count_text_lines(job, lines, table.get_column_name(c), form_label_text_width, false);
            // A box draws its top edge only where no box sits directly above it: at the start of a
            // record, below a group heading and on a new page.
            bool top = first;
            first = false;
            if (const char* group = table.get_group_heading(c)) {
                job.y += form_group_gap;
                // Keeps a group heading together with its first field. For one line this asks for
                // 560 below the gap, while the heading's step of 200 and the field's 140 take 340,
                // so on a page long enough the check below does not part them.
                if (job.y + (lines + 3) * cell_line_height > job.usable_height)
                    continue_on_new_page(job, title, table_title);
                print_text(job, group, job.cell_font_size, true);
                job.y += form_group_gap;
                top = true;
            }
            if (job.y + lines * cell_line_height > job.usable_height) {
                continue_on_new_page(job, title, table_title);
                top = true;
            }
            Tcell_box label;
            label.left_edge = true;
            label.top_edge = top;
            label.width = form_label_width;
            label.lines = lines;
            print_cell_box(job, table.get_column_name(c), label);
            Tcell_box value;
            value.top_edge = top;
            value.width = form_value_width;
            value.lines = lines;
            if (lock == lock_not_applicable) {
                value.fill = print_not_applicable_fill;
                value.lines = 1;
                // The empty grey box gets its height directly, so it matches the label however
                // many lines that wraps into.
                value.height = lines * cell_line_height;
                text.clear();
            } else {
                text = table.get_cell_text(c, r);
                if (table.get_column_flags(c) & cf_password)
                    text = password_stars(text);
            }
            print_cell_box(job, text, value);
            job.y += lines * cell_line_height;
            job.x = 0;
        }
        end_page_when_nearly_full(job);
    }
}

// Prints the lines of the table's text control. pending holds what is left of the current line,
// and index moves on only once that has been printed whole; an empty line still takes one line of
// height.
void print_text_table(Tprint_job& job, Tbase_table& table, const std::string& title, const std::string& heading)
{
    job.cell_font_size = 8;
    if (!table.text_control || table.text_control->lines().empty())
        return;
    const std::vector<std::string>& lines = table.text_control->lines();
    end_turned_page(job);
    start_block(job, title);
    add_pdf_outline(job, heading);
    print_line(job, heading);

    std::string pending;
    bool continued = false;
    std::size_t index = 0;
    while (index < lines.size()) {
        if (job.y + cell_line_height > job.usable_height) {
            if (job.print_dialog.to_page < job.page_number)
                break;
            continue_on_new_page(job, title, heading);
        }
        if (!continued)
            pending = lines[index];
        // fit_text_line measures with the font on the canvas, and headings are printed larger, so
        // the cell font must be selected again before a line is fitted.
        if (job.font_size != job.cell_font_size || job.font_bold || job.font_stale)
            select_print_font(job, 0, job.cell_font_size, false);
        int n = fit_text_line(*job.canvas, job.usable_width, pending, static_cast<int>(pending.size()),
                              text_line_earliest_break);
        // A continuation always takes some of the line, not just its mark,
        // so that a very narrow page cannot wrap forever.
        if (continued && n <= static_cast<int>(continuation_mark.size()))
            n = static_cast<int>(continuation_mark.size() + utf8_char_length(pending[continuation_mark.size()]));
        if (n < static_cast<int>(pending.size())) {
            print_text(job, std::string_view(pending).substr(0, static_cast<std::size_t>(n)), job.cell_font_size,
                       false);
            // The mark counts as part of the next line's width. If 100 of 120 bytes fit, the 20
            // left become a pending text of 24 bytes.
            pending = std::string(continuation_mark) + pending.substr(static_cast<std::size_t>(n));
            continued = true;
        } else {
            print_text(job, pending, job.cell_font_size, false);
            pending.clear();
            continued = false;
            ++index;
        }
        job.y += cell_line_height;
    }
    end_page_when_nearly_full(job);
}

}  // namespace zk46
