/*
 * Computes where the columns or rows of a grid lie, which of them show and how far they scroll,
 * from sizes alone. The fixed ones take the near end of the room, and the scrolled ones follow
 * from axis.first, pulled back under them by axis.shift. scrolled_to turns a scroll position into
 * those two values, which the layout functions then read. index_at looks a point up in the starts
 * that shown_starts made. Nothing is stored between calls.
 */
#include "views/grid_geometry.h"

#include <algorithm>
#include <numeric>

namespace zk46 {

namespace {

int count_of(const grid_axis& axis)
{
    return static_cast<int>(axis.sizes.size());
}

int size_at(const grid_axis& axis, int index)
{
    return axis.sizes[static_cast<std::size_t>(index)];
}

int fixed_count(const grid_axis& axis)
{
    return std::clamp(axis.fixed, 0, count_of(axis));
}

// Scrolled ones start after the fixed ones, less the shift, never before 0.
int scrolled_start(const grid_axis& axis, int fixed_end)
{
    // With 50 of fixed extent and a shift of 30, the scrolled ones start at 20.
    return fixed_end - std::clamp(axis.shift, 0, fixed_end);
}

// How far the last one, leading the scrolled ones, reaches past `room`. It can
// go in under the fixed ones no further than they reach, so that every start
// stays on the grid.
int last_overhang(const grid_axis& axis, int room)
{
    const int count = count_of(axis);
    if (count <= fixed_count(axis))
        return 0;
    const int fixed_end = fixed_extent(axis);
    // With 50 fixed, a last one of 100 and room for 120, the overhang is 30. A last one of 200
    // would give 130, cut to 50. Without fixed ones it is always 0.
    return std::clamp(fixed_end + size_at(axis, count - 1) - room, 0, fixed_end);
}

}  // namespace

int fixed_extent(const grid_axis& axis)
{
    return std::accumulate(axis.sizes.begin(), axis.sizes.begin() + fixed_count(axis), 0);
}

int offset_of(const grid_axis& axis, int index, int limit)
{
    // An index past the end is cut to the count, which gives the end of the last one.
    index = std::min(index, count_of(axis));
    int at = 0;
    for (int i = 0; i < std::min(index, fixed_count(axis)); ++i)
        at += size_at(axis, i);
    if (index < axis.fixed)
        return at;
    if (index < axis.first)
        return -1;
    // Here index is past the fixed ones, so `at` holds their full extent. Once the sum passes
    // limit, the result only says "beyond limit" and is not the exact start.
    at = scrolled_start(axis, at);
    for (int i = std::max(axis.first, 0); i < index && at <= limit; ++i)
        at += size_at(axis, i);
    return at;
}

int last_shown(const grid_axis& axis, int room)
{
    int at = 0;
    int last = -1;
    for (int i = 0; i < fixed_count(axis) && at < room; ++i) {
        at += size_at(axis, i);
        last = i;
    }
    // The shift applies only when the fixed ones leave room. Otherwise pulling the start back
    // would report scrolled ones that have no space beside them.
    if (at < room)
        at = scrolled_start(axis, at);
    for (int i = std::max(axis.first, fixed_count(axis)); i < count_of(axis) && at < room; ++i) {
        at += size_at(axis, i);
        last = i;
    }
    return last;
}

std::vector<int> shown_starts(const grid_axis& axis, int last)
{
    last = std::min(last, count_of(axis) - 1);
    // Holds one entry for each index up to last, so an index can be used directly; a last of -1
    // gives an empty list.
    std::vector<int> starts(static_cast<std::size_t>(std::max(last + 1, 0)), -1);
    int at = 0;
    for (int i = 0; i <= last && i < axis.fixed; ++i) {
        starts[static_cast<std::size_t>(i)] = at;
        at += size_at(axis, i);
    }
    at = scrolled_start(axis, at);
    for (int i = std::max(axis.first, axis.fixed); i <= last; ++i) {
        starts[static_cast<std::size_t>(i)] = at;
        at += size_at(axis, i);
    }
    return starts;
}

int index_at(std::span<const int> starts, std::span<const int> sizes, int at)
{
    const std::size_t n = std::min(starts.size(), sizes.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Spans are half-open, so a shared edge belongs to the later one. Where a shift makes
        // spans overlap, the lower index wins: a point over a fixed one finds that, not the one
        // scrolled under it.
        if (starts[i] >= 0 && at >= starts[i] && at < starts[i] + sizes[i])
            return static_cast<int>(i);
    }
    return -1;
}

int whole_in(const grid_axis& axis, int room)
{
    room -= fixed_extent(axis);
    int whole = 0;
    // Counting stops at the first that does not fit, even if a smaller one follows. With room 100,
    // a fixed 20 and sizes of 30, two fit.
    for (int i = std::max(axis.first, 0); i < count_of(axis) && room >= size_at(axis, i); ++i) {
        room -= size_at(axis, i);
        ++whole;
    }
    return whole;
}

int first_to_show_whole(const grid_axis& axis, int index, int room)
{
    // Takes out the fixed ones and index itself, then walks back while earlier ones fit. With a
    // fixed 20, sizes of 30, room 120 and index 6, 70 is left, so 5 and 4 fit and 4 is returned.
    // If index alone is too large, it leads itself.
    room -= fixed_extent(axis) + size_at(axis, index);
    int first = index;
    while (first > axis.first && room >= size_at(axis, first - 1)) {
        room -= size_at(axis, first - 1);
        --first;
    }
    return first;
}

int first_of_last_fitting(const grid_axis& axis, int room)
{
    room -= fixed_extent(axis);
    int first = count_of(axis);
    while (first > axis.fixed && room >= size_at(axis, first - 1)) {
        --first;
        room -= size_at(axis, first);
    }
    return first;
}

int scroll_steps(const grid_axis& axis, int room)
{
    const int fixed = fixed_count(axis);
    // The last one can lead even when it does not fit, hence count - 1; with no scrolled ones the
    // result is 0 steps. One fixed of 20, five of 30 and room 100 let the last two fit, so 4 is
    // the furthest first and there are 3 steps.
    const int last_first = std::max(std::min(first_of_last_fitting(axis, room), count_of(axis) - 1), fixed);
    return last_first - fixed + (last_overhang(axis, room) > 0 ? 1 : 0);
}

grid_axis scrolled_to(grid_axis axis, int room, int position)
{
    const int steps = scroll_steps(axis, room);
    position = std::clamp(position, 0, steps);
    const int overhang = last_overhang(axis, room);
    // The extra final step keeps the same first and adds the shift. With one fixed of 50, three
    // scrolled ones, the last of 100, and room 120, position 2 gives first 3 and shift 0, position
    // 3 gives first 3 and shift 30.
    axis.shift = overhang > 0 && position == steps ? overhang : 0;
    axis.first = fixed_count(axis) + position - (axis.shift > 0 ? 1 : 0);
    return axis;
}

bool shown_span(const grid_axis& axis, int last_shown, int& first, int& last)
{
    if (first >= axis.fixed)
        first = std::max(first, axis.first);
    last = std::min(last, last_shown);
    // A last in the gap scrolled out falls back to the final fixed one. With fixed 1 and first 5,
    // [0, 3] becomes [0, 0] and [2, 3] gives false. [0, 7] stays whole, so a caller still meets
    // the hidden 1 to 4 inside it.
    if (last >= axis.fixed && last < axis.first)
        last = axis.fixed - 1;
    return first <= last;
}

}  // namespace zk46
