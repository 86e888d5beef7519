/*
 * Lays out printed label strips from the document's tables. Each builder describes one kind of
 * label as a set: a count, a print order, measures and a draw callback that reads the table when
 * called, so the document must outlive the set. The page loop places strips from left to right and
 * labels downwards, and counts on the callbacks to leave the print position as they found it.
 */
#include "zk46db/labels.h"

#include "platform/ui.h"
#include "print/print_job.h"
#include "zk46db/zk46db.h"

#include <string_view>

namespace zk46 {

namespace {

constexpr int module_caption_size = 8;
// The module caption's line, above the strip's top edge.
constexpr int module_caption_offset = -150;
constexpr int wip_lines = 3;

// The number part ("12.  ") word-wrapped and centred in the label, then the
// name in what is left of it.
void draw_numbered_label(Tprint_job& job, std::string_view number, std::string_view name, int width, int height)
{
    const std::string number_part = std::string(number) + ".  ";
    // The name gets the width that the number leaves over; x goes back afterwards for the next
    // label below.
    const int taken = print_text_block(job, number_part, false, width, height);
    const int x = job.x;
    job.x += taken;
    print_text_block(job, name, false, width - taken, height);
    job.x = x;
}

// A page of strips: header, the set's title, then room above the strips.
void start_label_page(Tprint_job& job, const std::string& system_name, const Tlabel_set& set)
{
    start_page(job, -1, -1);
    print_page_header(job, system_name);
    print_line(job, set.title);
    job.y += label_strips_gap;
}

}  // namespace

Tlabel_set user_labels(Tzk46db& doc)
{
    using cmd = Tzk46_cmd_scripts_table;
    // One full strip whatever the table holds, so no reason for an empty set is given.
    Tlabel_set set{"User Labels", "", labels_per_strip, false, 10, 5.5, {}};
    set.draw = [&doc](Tprint_job& job, int label, int width, int height) {
        draw_numbered_label(job, doc.cmd_scripts.get_cell_text(cmd::script_number, label),
                            doc.cmd_scripts.get_cell_text(cmd::description, label), width, height);
    };
    return set;
}

Tlabel_set wip_labels(Tzk46db& doc)
{
    using wip = Tzk46wip_button_mapping_table;
    Tlabel_set set{"WIP Labels", "no WIP button has a label", 0, true, 8, 4.25, {}};
    // The count runs to the last row with any text: labels in rows 0 and 4 alone give 5, and the
    // blank rows between keep their places on the strip.
    for (int row = 0; row < wip::row_total; ++row)
        for (int k = 1; k <= wip_lines; ++k)
            if (!doc.wip_button_mapping.get_cell_text(wip::label_column(k), row).empty())
                set.count = row + 1;
    set.draw = [&doc](Tprint_job& job, int label, int width, int height) {
        // Whole units only: a height of 100 gives three lines of 33.
        const int line_height = height / wip_lines;
        const int y = job.y;
        for (int k = 1; k <= wip_lines; ++k) {
            const std::string line =
                std::to_string(k) + ".  " + doc.wip_button_mapping.get_cell_text(wip::label_column(k), label);
            print_text_block(job, line, true, width, line_height);
            job.y += line_height;
        }
        job.y = y;
    };
    return set;
}

Tlabel_set zone_labels(Tzk46db& doc)
{
    using zb = Tzk46zone_button_mapping_table;
    Tlabel_set set{"Zone Labels", "no zone button shows a zone name", 0, true, 10, 5.5, {}};
    for (int row = 0; row < zb::row_total; ++row)
        if (!doc.zone_button_mapping.get_cell_text(zb::zone_name, row).empty())
            set.count = row + 1;
    set.draw = [&doc](Tprint_job& job, int label, int width, int height) {
        draw_numbered_label(job, doc.zone_button_mapping.get_cell_text(zb::evac_zone, label),
                            doc.zone_button_mapping.get_cell_text(zb::zone_name, label), width, height);
    };
    return set;
}

void print_label_pages(Tprint_job& job, const std::string& system_name, const Tlabel_set& set)
{
    // Rounds up to whole strips; with 10 labels to a strip, 11 would make 2 strips and a total of
    // 20. The callback may thus be asked for labels beyond count.
    const int strips = (set.count + labels_per_strip - 1) / labels_per_strip;
    const int total = strips * labels_per_strip;
    if (total == 0)
        return;
    const int top_offset = mm_to_units(set.top_offset_mm);
    int module = set.reverse ? strips : 1;
    start_label_page(job, system_name, set);
    int strips_top = job.y;
    job.x = 0;
    // The inner loop advances i, a whole strip at a time.
    for (int i = 0; i < total;) {
        // Without the test for x above 0, a strip wider than the page would first push out a page
        // with no strip on it.
        if (job.x + label_strip_step > job.layout_width && job.x > 0) {
            end_page(job);
            start_label_page(job, system_name, set);
            strips_top = job.y;
            job.x = 0;
        }
        const int strip_x = job.x;
        draw_box(job, label_strip_width, label_strip_height, true, true);
        if (total > labels_per_strip) {
            select_print_font(job, 0, module_caption_size, false);
            print_text_in_box(job, "Module " + std::to_string(module), align_centre, label_strip_width,
                              module_caption_offset, 0, 0, 0);
        }
        // Selected again for each strip, as the caption may have changed the font.
        select_print_font(job, 0, set.point_size, false);
        job.x = strip_x + label_left_inset;
        job.y = strips_top + top_offset;
        for (int k = 0; k < labels_per_strip; ++k, ++i) {
            // With a total of 20 in reverse, the first label drawn is 19 and the last is 0, in
            // step with the falling module number.
            set.draw(job, set.reverse ? total - 1 - i : i, label_width, label_height);
            job.y += label_step;
        }
        job.x = strip_x + label_strip_step;
        job.y = strips_top;
        module += set.reverse ? -1 : 1;
    }
    end_page(job);
}

bool print_label_sheet(Tzk46db& doc, const Tlabel_set& set)
{
    // An empty set is reported before any print job begins.
    if (set.count == 0) {
        show_info("No " + set.title + " to print: " + set.none_reason + ".");
        return false;
    }
    if (!begin_print_job(print_job, false, false, false, 2, true))
        return false;
    const std::string system_name = doc.get_system_name();
    return complete_print_job(print_job, [&] { print_label_pages(print_job, system_name, set); });
}

}  // namespace zk46
