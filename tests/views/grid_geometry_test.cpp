#include "views/grid_geometry.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace zk46 {
namespace {

// A header of 20, then rows of 10, 30, 10, 40 and 10.
const std::vector<int> sizes = {20, 10, 30, 10, 40, 10};

grid_axis axis_from(int first, int fixed = 1)
{
    return {sizes, fixed, first};
}

TEST(GridGeometry, OffsetsCountTheFixedThenTheScrolledOnes)
{
    struct Case {
        std::string_view name;
        int first;
        int index;
        int limit;
        int offset;
    };
    const Case cases[] = {
        {"header", 3, 0, 100, 0},
        {"first scrolled", 1, 1, 100, 20},
        {"after a scroll", 3, 4, 100, 30},
        {"scrolled out before", 3, 2, 100, -1},
        {"past the limit stops counting", 1, 5, 25, 30},
        {"one past the end", 1, 6, 1000, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(offset_of(axis_from(c.first), c.index, c.limit), c.offset);
    }
}

TEST(GridGeometry, LastShownCountsAPartlyShownOne)
{
    struct Case {
        std::string_view name;
        int first;
        int room;
        int last;
    };
    const Case cases[] = {
        {"no room", 1, 0, -1},
        {"header only", 1, 20, 0},
        {"a pixel of the next", 1, 21, 1},
        {"exactly two", 1, 30, 1},
        {"scrolled", 4, 61, 5},
        {"all of it", 1, 1000, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(last_shown(axis_from(c.first), c.room), c.last);
    }
}

TEST(GridGeometry, ShownStartsAndTheIndexAtAPoint)
{
    const std::vector<int> starts = shown_starts(axis_from(3), 5);
    EXPECT_EQ(starts, (std::vector<int>{0, -1, -1, 20, 30, 70}));
    EXPECT_EQ(index_at(starts, sizes, 0), 0);
    EXPECT_EQ(index_at(starts, sizes, 19), 0);
    EXPECT_EQ(index_at(starts, sizes, 20), 3);
    EXPECT_EQ(index_at(starts, sizes, 79), 5);
    EXPECT_EQ(index_at(starts, sizes, 80), -1);
    EXPECT_EQ(index_at(starts, sizes, -1), -1);
    // A last index past the end is cut to the sizes there are.
    EXPECT_EQ(shown_starts(axis_from(1), 99).size(), sizes.size());
    EXPECT_TRUE(shown_starts(axis_from(1), -1).empty());
}

// What a page or a window holds from a given row on: the header repeats.
TEST(GridGeometry, WholeOnesFromAStartInAnExtent)
{
    struct Case {
        std::string_view name;
        int first;
        int room;
        int whole;
    };
    const Case cases[] = {
        {"only the header fits", 1, 29, 0},
        {"one row", 1, 30, 1},
        {"a part does not count", 1, 69, 2},
        {"from the fourth row", 4, 70, 2},
        {"to the end", 1, 1000, 5},
        {"a row taller than the page", 4, 59, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(whole_in(axis_from(c.first), c.room), c.whole);
    }
    // Page breaks: each page starts where the last one's whole rows ended.
    std::vector<int> page_starts;
    for (int first = 1; first < static_cast<int>(sizes.size());) {
        page_starts.push_back(first);
        first += std::max(whole_in(axis_from(first), 70), 1);
    }
    EXPECT_EQ(page_starts, (std::vector<int>{1, 4}));
}

TEST(GridGeometry, ScrollingStopsWhereTheWantedOneShowsWhole)
{
    // Room for the header and 50 more.
    EXPECT_EQ(first_to_show_whole(axis_from(1), 2, 70), 1);
    EXPECT_EQ(first_to_show_whole(axis_from(1), 4, 70), 3);
    EXPECT_EQ(first_to_show_whole(axis_from(1), 5, 70), 4);
    // Never before the first one shown now.
    EXPECT_EQ(first_to_show_whole(axis_from(3), 4, 1000), 3);
    // One bigger than the room shows from its start.
    EXPECT_EQ(first_to_show_whole(axis_from(1), 4, 40), 4);
}

TEST(GridGeometry, TheLastOnesFillTheRoom)
{
    EXPECT_EQ(first_of_last_fitting(axis_from(1), 1000), 1);
    EXPECT_EQ(first_of_last_fitting(axis_from(1), 70), 4);
    EXPECT_EQ(first_of_last_fitting(axis_from(1), 29), 6);
    EXPECT_EQ(fixed_extent(axis_from(1, 2)), 30);
    EXPECT_EQ(fixed_extent(axis_from(0, 0)), 0);
    EXPECT_EQ(fixed_extent({sizes, 99, 0}), 120);
}

// A header of 30, then a column of 20 and a last one of 100.
const std::vector<int> wide_last = {30, 20, 100};

TEST(GridGeometry, AScrollReachesTheEndOfALastOneTooWideForTheRoom)
{
    struct Case {
        std::string_view name;
        int fixed;
        int room;
        int position;
        int steps;
        int first;
        int shift;
    };
    const Case cases[] = {
        {"all fit: no scrolling", 1, 200, 0, 0, 1, 0},
        {"the last fits alone: no step past its start", 1, 130, 1, 1, 2, 0},
        {"at the start", 1, 120, 0, 2, 1, 0},
        {"at the wide one's start", 1, 120, 1, 2, 2, 0},
        {"at its end", 1, 120, 2, 2, 2, 10},
        {"in under the fixed ones no further than they reach", 1, 80, 2, 2, 2, 30},
        {"a position past the end stops there", 1, 80, 9, 2, 2, 30},
        {"nothing fixed to go under", 0, 50, 2, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const grid_axis axis{wide_last, c.fixed, c.fixed};
        EXPECT_EQ(scroll_steps(axis, c.room), c.steps);
        const grid_axis at = scrolled_to(axis, c.room, c.position);
        EXPECT_EQ(at.first, c.first);
        EXPECT_EQ(at.shift, c.shift);
    }
}

TEST(GridGeometry, AShiftedColumnStartsUnderTheFixedOnes)
{
    // Scrolled to the end in 120: the last column runs from 20 to 120.
    const grid_axis axis = scrolled_to({wide_last, 1, 1}, 120, 2);
    EXPECT_EQ(offset_of(axis, 2, 120), 20);
    EXPECT_EQ(offset_of(axis, 1, 120), -1);
    EXPECT_EQ(last_shown(axis, 120), 2);
    const std::vector<int> starts = shown_starts(axis, 2);
    EXPECT_EQ(starts, (std::vector<int>{0, -1, 20}));
    // The fixed column keeps the pixels the shifted one runs under.
    EXPECT_EQ(index_at(starts, wide_last, 25), 0);
    EXPECT_EQ(index_at(starts, wide_last, 119), 2);
    // A shift larger than the fixed ones never starts a column before the grid.
    EXPECT_EQ(offset_of({wide_last, 1, 2, 500}, 2, 120), 0);
}

TEST(GridGeometry, ASpanIsCutToWhatShows)
{
    struct Case {
        std::string_view name;
        int first_in;
        int last_in;
        bool shows;
        int first;
        int last;
    };
    // Rows 3 to 4 shown after the header.
    const Case cases[] = {
        {"inside", 3, 4, true, 3, 4},
        {"over the top", 0, 5, true, 0, 4},
        {"scrolled out above", 1, 2, false, 1, 2},
        {"header and hidden rows", 0, 2, true, 0, 0},
        {"below", 5, 5, false, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int first = c.first_in;
        int last = c.last_in;
        EXPECT_EQ(shown_span(axis_from(3), 4, first, last), c.shows);
        if (c.shows) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
    }
}

}  // namespace
}  // namespace zk46
