/*
 * Keeps a window's rectangle in the settings and works out where windows go: at start-up, centred
 * over an owner, or lined up as icons. At start-up restore_window_placement reads the saved values
 * and passes them to placement_to_restore, which uses the rectangle only if placement_fits accepts
 * it. Apart from the reads and writes through settings_store this is arithmetic on the arguments,
 * and the caller applies the results.
 */
#include "util/window_placement.h"

#include "platform/settings.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace zk46 {

namespace {

constexpr std::string_view left_key = "Left";
constexpr std::string_view top_key = "Top";
constexpr std::string_view width_key = "Width";
constexpr std::string_view height_key = "Height";
constexpr std::string_view maximised_key = "Maximised";

// Smaller than this is a window that was never placed or was squashed.
constexpr int min_side = 101;

std::string key(std::string_view prefix, std::string_view name)
{
    std::string result(prefix);
    result += name;
    return result;
}

}  // namespace

saved_window_placement read_window_placement(const settings_store& store, std::string_view prefix)
{
    saved_window_placement saved;
    // A value never saved reads as 0, and a width or height of 0 fails placement_fits, so a first
    // start gets no bounds.
    saved.bounds.left = store.read_int(key(prefix, left_key), 0);
    saved.bounds.top = store.read_int(key(prefix, top_key), 0);
    saved.bounds.width = store.read_int(key(prefix, width_key), 0);
    saved.bounds.height = store.read_int(key(prefix, height_key), 0);
    saved.maximised = store.read_int(key(prefix, maximised_key), 0) != 0;
    return saved;
}

void save_window_placement(settings_store& store, std::string_view prefix, const window_bounds& frame,
                           bool maximised)
{
    // Written in both cases, so that saving a normal window also clears a flag left by a maximised
    // one.
    store.write_int(key(prefix, maximised_key), maximised ? 1 : 0);
    if (maximised)
        return;
    store.write_int(key(prefix, left_key), frame.left);
    store.write_int(key(prefix, top_key), frame.top);
    store.write_int(key(prefix, width_key), frame.width);
    store.write_int(key(prefix, height_key), frame.height);
}

bool placement_fits(const window_bounds& bounds, int desktop_width, int desktop_height)
{
    if (bounds.width < min_side || bounds.height < min_side || bounds.left < 0 || bounds.top < 0)
        return false;
    // In 64 bits: stored values are outside input and may be anything.
    const std::int64_t centre_x = (2 * std::int64_t{bounds.left} + bounds.width) / 2;
    const std::int64_t centre_y = (2 * std::int64_t{bounds.top} + bounds.height) / 2;
    // Only the centre has to be on the desktop, so a window may hang over the right or bottom
    // edge. On a desktop 1920 wide, left 1500 with width 800 has its centre at 1900 and fits; left
    // 1520 puts it at 1920 and does not.
    return centre_x < desktop_width && centre_y < desktop_height;
}

window_restore placement_to_restore(const saved_window_placement& saved, int desktop_width, int desktop_height)
{
    window_restore restore;
    restore.use_bounds = placement_fits(saved.bounds, desktop_width, desktop_height);
    if (restore.use_bounds)
        restore.bounds = saved.bounds;
    // Carried over even when the bounds are refused: a window that has only ever been saved
    // maximised has no bounds stored.
    restore.maximise = saved.maximised;
    return restore;
}

namespace {

// Where a span of the given length centred on the owner's span starts, kept
// inside the area's span.
int centred_start(int owner_start, int owner_length, int length, int area_start, int area_length)
{
    // In 64 bits: geometry from the window system may sit near the int limits.
    std::int64_t start = std::int64_t{owner_start} + (std::int64_t{owner_length} - length) / 2;
    // The far edge is applied before the near one, so the near edge wins when the span is longer
    // than the area. An owner at 100 with length 200 and a span of 400 start at 0; an area from 0
    // to 300 pulls that to -100, and the next step brings it back to 0.
    start = std::min(start, std::int64_t{area_start} + area_length - length);
    start = std::max(start, std::int64_t{area_start});
    return static_cast<int>(start);
}

}  // namespace

window_bounds centred_on_owner(const window_bounds& owner, int width, int height, const window_bounds& work_area)
{
    return {centred_start(owner.left, owner.width, width, work_area.left, work_area.width),
            centred_start(owner.top, owner.height, height, work_area.top, work_area.height), width, height};
}

window_restore restore_window_placement(const settings_store& store, std::string_view prefix, int desktop_width,
                                        int desktop_height)
{
    return placement_to_restore(read_window_placement(store, prefix), desktop_width, desktop_height);
}

std::vector<window_corner> icon_corners(int count, int icon_width, int icon_height, int area_width, int area_height)
{
    std::vector<window_corner> corners;
    if (count <= 0)
        return corners;
    // An icon width of 0 would divide by zero, so all icons then share one row. The early return
    // above keeps per_row at least 1 in that case too, which the loop's division and remainder
    // need.
    const int per_row = icon_width > 0 ? std::max(1, area_width / icon_width) : count;
    corners.reserve(static_cast<std::size_t>(count));
    // Rows count upwards from the bottom edge. In an area of 500 by 300 with icons of 160 by 30,
    // three fit in a row, so the fourth (i = 3) gets left 0 and top 300 - 2 * 30 = 240.
    for (int i = 0; i < count; ++i)
        corners.push_back({(i % per_row) * icon_width, area_height - (i / per_row + 1) * icon_height});
    return corners;
}

}  // namespace zk46
