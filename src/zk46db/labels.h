#pragma once

#include <functional>
#include <string>

namespace zk46 {

struct Tprint_job;
class Tzk46db;

// Label strips for the panel's button modules, in thousandths of an inch.
inline constexpr int labels_per_strip = 8;
inline constexpr int label_strip_width = 2047;
inline constexpr int label_strip_height = 4803;
inline constexpr int label_strip_step = 2247;
inline constexpr int label_left_inset = 118;
inline constexpr int label_width = 1929;
inline constexpr int label_height = 492;
inline constexpr int label_step = 590;
// Room between the title line and the strips' tops.
inline constexpr int label_strips_gap = 500;

// Millimetres as thousandths of an inch, truncated toward zero.
[[nodiscard]] constexpr int mm_to_units(double mm)
{
    return static_cast<int>(mm / 25.4 * 1000);
}

// One set of labels: how many, in which order and how they are drawn. The
// drawer is called with the job's position at the label's top left corner.
struct Tlabel_set {
    std::string title;
    // Why a set of no labels prints nothing.
    std::string none_reason;
    int count = 0;
    bool reverse = false;
    int point_size = 10;
    double top_offset_mm = 5.5;
    std::function<void(Tprint_job& job, int label, int width, int height)> draw;
};

// The three sets of a configuration: command scripts 1 to 8; WIP buttons up
// to the last with a label; zone buttons up to the last showing a zone name.
[[nodiscard]] Tlabel_set user_labels(Tzk46db& doc);
[[nodiscard]] Tlabel_set wip_labels(Tzk46db& doc);
[[nodiscard]] Tlabel_set zone_labels(Tzk46db& doc);

// The strips of a set on an open job, a page header with the system name
// and the set's title on each page, as many strips to a page as its
// width takes.
void print_label_pages(Tprint_job& job, const std::string& system_name, const Tlabel_set& set);

// File > Print Labels for one set: nothing to print is said so and starts no
// job; otherwise the printer is chosen (landscape, one-sided) and the
// strips are printed. False when nothing was printed.
bool print_label_sheet(Tzk46db& doc, const Tlabel_set& set);

}  // namespace zk46
