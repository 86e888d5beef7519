#include "comms/terminal_print.h"

#include "comms/terminal_screen.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "print/print_job.h"
#include "util/program.h"

#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {
namespace {

// A cell of Courier New is 1.133 of its em: a 10-point cell holds an em of
// 10 / 1.133 points.
constexpr int cell_points = 10;
constexpr int em_per_mille_of_cell = 883;
constexpr int corner_steps = 6;

Tfont_spec cell_font(const char* name, int cell_height)
{
    Tfont_spec font;
    font.name = name;
    font.height = cell_height * em_per_mille_of_cell / 1000;
    return font;
}

// The outline of a rectangle whose corners are quarter ellipses of radius r,
// clockwise from the end of the top left corner, closed.
std::vector<Tpoint> rounded_outline(const Trect& box, int r)
{
    const Tpoint centres[] = {
        {box.right - r, box.top + r}, {box.right - r, box.bottom - r}, {box.left + r, box.bottom - r},
        {box.left + r, box.top + r}};
    std::vector<Tpoint> points;
    points.reserve(4 * (corner_steps + 1) + 1);
    for (int corner = 0; corner < 4; ++corner) {
        // Top right starts straight up and turns right; each corner a quarter turn on.
        for (int step = 0; step <= corner_steps; ++step) {
            const double angle = (corner - 1 + static_cast<double>(step) / corner_steps) * std::numbers::pi / 2;
            points.push_back({centres[corner].x + static_cast<int>(std::lround(r * std::cos(angle))),
                              centres[corner].y + static_cast<int>(std::lround(r * std::sin(angle)))});
        }
    }
    points.push_back(points.front());
    return points;
}

// The frame around the rows printed on this page, and the time under it on
// the last page.
void finish_terminal_page(Tcanvas& canvas, int dpi, int x, int y, bool last, int cell)
{
    const Trect box{dpi / 4, dpi / 4, canvas.text_extent(std::string(90, 'X')).width, y + dpi / 4};
    canvas.set_pen(clr_black, dpi / 50);
    const std::vector<Tpoint> outline = rounded_outline(box, dpi / 8);
    canvas.polyline(outline);
    if (!last)
        return;
    canvas.set_font(cell_font("Arial", cell));
    canvas.text_out(x, y + dpi / 2,
                    "Corvantis Terminal : Printed on " + date_time_text(program_clock().local_now()), clr_black);
}

}  // namespace

void print_terminal_rows(Tprint_job& job, const Tterminal_screen& screen, terminal_print_rows rows)
{
    int first = term_scrollback_rows;
    int count = term_screen_rows;
    if (rows == terminal_print_rows::visible_area) {
        first = screen.view_top();
        count = screen.visible_lines();
    }
    start_page(job, -1, -1);
    const int dpi = job.canvas->pixels_per_inch();
    const int cell = (cell_points * dpi + 36) / 72;
    const Tfont_spec courier = cell_font("Courier New", cell);
    // A page takes the rows down to half an inch above its foot, keeping room
    // below them for the frame and the time.
    const int page_height = job.usable_height + print_margin_total;
    const int last_row_bottom = page_height - dpi / 2 - dpi / 2 - cell;
    const int x = dpi / 2;
    int y = dpi / 2;
    job.canvas->set_font(courier);
    for (int r = first; r < first + count; ++r) {
        if (y > dpi / 2 && y + cell > last_row_bottom) {
            finish_terminal_page(*job.canvas, dpi, x, y, false, cell);
            end_page(job);
            start_page(job, -1, -1);
            job.canvas->set_font(courier);
            y = dpi / 2;
        }
        job.canvas->text_out(x, y, std::string_view(screen.buffer_row(r), term_columns), clr_black);
        y += cell;
    }
    finish_terminal_page(*job.canvas, dpi, x, y, true, cell);
}

bool print_terminal(Tprint_job& job, const Tterminal_screen& screen, terminal_print_rows rows)
{
    // The printer's queue shows the job under this title.
    job.document_path = std::string(program_name) + " Terminal";
    if (!begin_print_job(job, false, false, false, 0, false))
        return false;
    return complete_print_job(job, [&] { print_terminal_rows(job, screen, rows); });
}

}  // namespace zk46
