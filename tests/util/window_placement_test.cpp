/*
 * Checks the arithmetic that decides where windows go: whether a saved rectangle can be used
 * again, where a dialog lands on its owner, and where the icons of minimised windows stand. Saving
 * and reading go through a memory_settings store, so the tests can look at the single keys and
 * plant values of the wrong kind. Rectangles are given as left, top, width and height. Most of the
 * cases sit on a limit and one step beyond it.
 */
#include "util/window_placement.h"
#include "platform/memory_settings.h"

#include <gtest/gtest.h>

#include <climits>

namespace zk46 {
namespace {

constexpr int desktop_width = 1920;
constexpr int desktop_height = 1080;

TEST(WindowPlacement, SavedRectangleIsUsedOnlyWhenItFitsTheDesktop)
{
    struct Case {
        const char* name;
        window_bounds bounds;
        bool fits;
    };
    // Both sizes must be above 100, left and top must not be negative, and the centre must lie
    // inside the desktop. With left 1820 and width 200 the centre is 1820 + 100 = 1920, already
    // outside a desktop 1920 wide; 1819 gives 1919 and fits. Width 201 halves to 100 and gives the
    // same 1919. The INT_MAX row needs a plain refusal although left plus half the width exceeds
    // the range of int.
    const Case cases[] = {
        {"never saved", {0, 0, 0, 0}, false},
        {"ordinary", {100, 50, 800, 600}, true},
        {"width 100", {10, 10, 100, 500}, false},
        {"width 101", {10, 10, 101, 500}, true},
        {"height 100", {10, 10, 500, 100}, false},
        {"height 101", {10, 10, 500, 101}, true},
        {"centre on the right edge", {1820, 10, 200, 200}, false},
        {"centre one pixel inside the right edge", {1819, 10, 200, 200}, true},
        {"centre on the bottom edge", {10, 980, 200, 200}, false},
        {"centre one pixel inside the bottom edge", {10, 979, 200, 200}, true},
        {"odd width rounds the centre down", {1819, 10, 201, 200}, true},
        {"left negative", {-1, 10, 800, 600}, false},
        {"top negative", {10, -1, 800, 600}, false},
        {"partly off the right but centred on it", {1500, 10, 800, 600}, true},
        {"absurd stored values", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placement_fits(c.bounds, desktop_width, desktop_height), c.fits);
        const window_restore restore = placement_to_restore({c.bounds, false}, desktop_width, desktop_height);
        EXPECT_EQ(restore.use_bounds, c.fits);
        // A refused rectangle leaves the contents of restore.bounds open, so they are compared
        // just for the cases that fit.
        if (c.fits) {
            EXPECT_EQ(restore.bounds.left, c.bounds.left);
            EXPECT_EQ(restore.bounds.top, c.bounds.top);
            EXPECT_EQ(restore.bounds.width, c.bounds.width);
            EXPECT_EQ(restore.bounds.height, c.bounds.height);
        }
    }
}

TEST(WindowPlacement, FirstRunOpensAtTheOriginWithItsDesignedSize)
{
    const memory_settings store;
    const window_restore restore = restore_window_placement(store, "Form", desktop_width, desktop_height);
    EXPECT_FALSE(restore.use_bounds);
    EXPECT_FALSE(restore.maximise);
}

TEST(WindowPlacement, SavedUnderThePrefixAndRestored)
{
    memory_settings store;
    save_window_placement(store, "TermForm", {40, 30, 640, 480}, false);
    // The fallback of -1 differs from each saved value, so a key that was not written fails the
    // check. This matters most for the maximised key, whose expected value is 0.
    EXPECT_EQ(store.read_int("TermFormLeft", -1), 40);
    EXPECT_EQ(store.read_int("TermFormTop", -1), 30);
    EXPECT_EQ(store.read_int("TermFormWidth", -1), 640);
    EXPECT_EQ(store.read_int("TermFormHeight", -1), 480);
    EXPECT_EQ(store.read_int("TermFormMaximised", -1), 0);
    // The prefix keeps the windows apart: saving "TermForm" must not create a key of "Form".
    EXPECT_FALSE(store.contains("FormLeft"));

    const window_restore restore = restore_window_placement(store, "TermForm", desktop_width, desktop_height);
    EXPECT_TRUE(restore.use_bounds);
    EXPECT_EQ(restore.bounds.width, 640);
    EXPECT_FALSE(restore.maximise);
}

TEST(WindowPlacement, MaximisedWindowKeepsItsLastNormalRectangle)
{
    memory_settings store;
    save_window_placement(store, "Form", {100, 80, 1000, 700}, false);
    // A maximised save must store the state and leave the earlier rectangle alone. If 0, 0, 1920,
    // 1050 were stored, the window would have no normal size to return to.
    save_window_placement(store, "Form", {0, 0, 1920, 1050}, true);

    const saved_window_placement saved = read_window_placement(store, "Form");
    EXPECT_TRUE(saved.maximised);
    EXPECT_EQ(saved.bounds.left, 100);
    EXPECT_EQ(saved.bounds.width, 1000);
    const window_restore restore = placement_to_restore(saved, desktop_width, desktop_height);
    EXPECT_TRUE(restore.use_bounds);
    EXPECT_TRUE(restore.maximise);

    // A later normal save has to clear the maximised state as well as store the new rectangle.
    save_window_placement(store, "Form", {200, 100, 900, 600}, false);
    EXPECT_FALSE(read_window_placement(store, "Form").maximised);
}

TEST(WindowPlacement, ValuesOfTheOtherKindReadAsZero)
{
    memory_settings store;
    // Text that looks like a number is not converted: "100" reads as 0 and "1" does not count as
    // maximised, while the width written as an integer comes back as 800.
    store.write_string("FormLeft", "100");
    store.write_string("FormMaximised", "1");
    store.write_int("FormWidth", 800);
    const saved_window_placement saved = read_window_placement(store, "Form");
    EXPECT_EQ(saved.bounds.left, 0);
    EXPECT_EQ(saved.bounds.width, 800);
    EXPECT_FALSE(saved.maximised);
}

TEST(WindowPlacement, DialogIsCentredOnItsOwnerInsideTheWorkArea)
{
    // A second monitor to the right of the first, with a panel along its top.
    const window_bounds work_area{1920, 30, 1920, 1050};
    struct Case {
        const char* name;
        window_bounds owner;
        int width;
        int height;
        int left;
        int top;
    };
    // The dialog is centred first and then pushed into the work area. Centred: 2000 + (1000 - 300)
    // / 2 = 2350. Off the right edge: 3700 + 150 = 3850 is limited to 1920 + 1920 - 300 = 3540. A
    // dialog larger than the area cannot meet both limits, so the left or top edge wins and its
    // title stays reachable.
    const Case cases[] = {
        {"centred", {2000, 100, 1000, 800}, 300, 200, 2350, 400},
        {"odd difference rounds towards the top left", {2000, 100, 1001, 801}, 300, 200, 2350, 400},
        {"owner smaller than the dialog", {2400, 400, 100, 100}, 300, 200, 2300, 350},
        {"owner off the left edge", {1000, 100, 600, 400}, 300, 200, 1920, 200},
        {"owner off the right edge", {3700, 100, 600, 400}, 300, 200, 3540, 200},
        {"owner above the panel", {2000, -300, 600, 400}, 300, 200, 2150, 30},
        {"owner below the bottom", {2000, 1000, 600, 400}, 300, 200, 2150, 880},
        {"dialog wider than the work area", {2000, 100, 600, 400}, 2500, 200, 1920, 200},
        {"dialog taller than the work area", {2000, 100, 600, 400}, 300, 1200, 2150, 30},
        {"geometry near the limits", {INT_MAX - 10, INT_MAX - 10, 10, 10}, 300, 200, 3540, 880},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const window_bounds placed = centred_on_owner(c.owner, c.width, c.height, work_area);
        EXPECT_EQ(placed.left, c.left);
        EXPECT_EQ(placed.top, c.top);
        // The size comes back unchanged, even when the dialog is larger than the work area.
        EXPECT_EQ(placed.width, c.width);
        EXPECT_EQ(placed.height, c.height);
    }
}

TEST(WindowPlacement, MinimisedWindowsLineTheBottomRowByRow)
{
    struct Case {
        const char* name;
        int count;
        int area_width;
        std::vector<std::pair<int, int>> corners;
    };
    // Icons of 160 x 30 in an area 300 high.
    const Case cases[] = {
        {"none", 0, 500, {}},
        {"one row", 3, 500, {{0, 270}, {160, 270}, {320, 270}}},
        {"a full row starts the next above it", 3, 320, {{0, 270}, {160, 270}, {0, 240}}},
        {"an area narrower than one icon keeps one per row", 2, 100, {{0, 270}, {0, 240}}},
    };
    // The lowest row starts at 300 - 30 = 270 and the next at 240. A width of 320 holds 320 / 160
    // = 2 icons, so the third goes to (0, 240). A width of 100 holds none by that division and
    // still counts as one per row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, int>> corners;
        // Pairs can be compared as whole vectors, which checks the number and the order of the
        // icons together.
        for (const window_corner& corner : icon_corners(c.count, 160, 30, c.area_width, 300))
            corners.emplace_back(corner.left, corner.top);
        EXPECT_EQ(corners, c.corners);
    }
}

}  // namespace
}  // namespace zk46
