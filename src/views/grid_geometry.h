#pragma once

#include <span>
#include <vector>

namespace zk46 {

// One direction of a grid, as numbers: the sizes of its columns (or rows) in
// pixels or any other unit, how many lead as fixed ones (headers), and the
// first scrolled one shown after them. The screen grid and the printed page
// lay out their cells through these functions alike.
struct grid_axis {
    std::span<const int> sizes;
    int fixed = 0;
    int first = 0;
    // How far axis.first is scrolled in under the fixed ones: the end of a
    // last one too wide for the room.
    int shift = 0;
};

// The room the fixed ones take.
[[nodiscard]] int fixed_extent(const grid_axis& axis);

// Where one starts: the fixed ones first, then the scrolled ones from
// axis.first; -1 for one scrolled out before it. Counting stops once past
// `limit`, so a far index costs no more than the room shown.
[[nodiscard]] int offset_of(const grid_axis& axis, int index, int limit);

// The last one that shows, at least in part, in `room` (the fixed ones,
// then the scrolled ones from axis.first); -1 when none does.
[[nodiscard]] int last_shown(const grid_axis& axis, int room);

// Where each one up to `last` starts; -1 for those scrolled out before axis.first.
[[nodiscard]] std::vector<int> shown_starts(const grid_axis& axis, int last);

// The index whose span holds `at`, given the starts shown_starts made; -1 for none.
[[nodiscard]] int index_at(std::span<const int> starts, std::span<const int> sizes, int at);

// How many of the scrolled ones from axis.first fit whole in `room` beside
// the fixed ones: the rows of a window, or of a page starting at row axis.first.
[[nodiscard]] int whole_in(const grid_axis& axis, int room);

// The first scrolled one to show so that `index` shows whole at the far end
// of `room`, never before axis.first: where scrolling to `index` stops.
[[nodiscard]] int first_to_show_whole(const grid_axis& axis, int index, int room);

// The first of the last ones that fit in `room` together, beside the fixed
// ones; sizes.size() when not even the last one fits. Scrolling stops there,
// so that the last ones fill the window.
[[nodiscard]] int first_of_last_fitting(const grid_axis& axis, int room);

// The last position of a scroll bar: one for each scrolled one that can lead,
// and when the last one is too wide for the room beside the fixed ones, one
// more that shows its end.
[[nodiscard]] int scroll_steps(const grid_axis& axis, int room);

// The axis scrolled to `position` (0 to scroll_steps): first and shift set.
[[nodiscard]] grid_axis scrolled_to(grid_axis axis, int room, int position);

// Cuts [first, last] to the part that shows: the fixed ones, then the
// scrolled ones from axis.first to last_shown. False when none of it shows.
[[nodiscard]] bool shown_span(const grid_axis& axis, int last_shown, int& first, int& last);

}  // namespace zk46
