#pragma once

#include <string_view>
#include <vector>

namespace zk46 {

class settings_store;

// A window's frame rectangle (title bar and border included, so that a
// window restored from it does not drift at each start).
struct window_bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct saved_window_placement {
    window_bounds bounds;
    bool maximised = false;
};

// Reads prefix + "Left", "Top", "Width", "Height" and "Maximised" (0 when absent).
[[nodiscard]] saved_window_placement read_window_placement(const settings_store& store, std::string_view prefix);

// Writes prefix + "Maximised", and the bounds only when the window is not
// maximised, so that a maximised window keeps its last normal rectangle.
void save_window_placement(settings_store& store, std::string_view prefix, const window_bounds& frame,
                           bool maximised);

// What to do with a window at start-up.
struct window_restore {
    // True: give the window `bounds`. False: move it to (0, 0) and keep its size.
    bool use_bounds = false;
    window_bounds bounds;
    // Maximise it afterwards (a window that shows first is shown before).
    bool maximise = false;
};

// A saved rectangle is used only when it is at least 101 × 101, its top left is
// not negative and its centre lies on the desktop (all screens together).
[[nodiscard]] bool placement_fits(const window_bounds& bounds, int desktop_width, int desktop_height);
[[nodiscard]] window_restore placement_to_restore(const saved_window_placement& saved, int desktop_width,
                                                  int desktop_height);

// The frame rectangle of a window of the given frame size centred on its
// owner's frame, then moved as little as needed to lie inside the work area
// (the usable part of the owner's screen); a window larger than the work area
// keeps its top left corner inside it.
[[nodiscard]] window_bounds centred_on_owner(const window_bounds& owner, int width, int height,
                                             const window_bounds& work_area);

// Where Arrange All puts `count` minimised windows of one size in an area:
// left to right along its bottom edge, each further row above the last when
// a row is full; at least one window per row however narrow the area. The
// top left corners, relative to the area.
struct window_corner {
    int left = 0;
    int top = 0;
};
[[nodiscard]] std::vector<window_corner> icon_corners(int count, int icon_width, int icon_height, int area_width,
                                                      int area_height);

// read_window_placement followed by placement_to_restore.
[[nodiscard]] window_restore restore_window_placement(const settings_store& store, std::string_view prefix,
                                                      int desktop_width, int desktop_height);

}  // namespace zk46
