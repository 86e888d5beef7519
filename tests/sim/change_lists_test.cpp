/*
 * Tests the text helpers that report changed points and script errors, and the scaling of sizes by
 * pixel density. The main test compares two bit states, checks the lists of points turned on and
 * off, and repeats the call to show that the previous state was brought up to date. Labels, error
 * texts and scaling are each checked by a test of their own and share no state.
 */
#include "sim/change_lists.h"

#include "script/script_error.h"
#include "util/range_errors.h"
#include "util/vec.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {
namespace {

// Builds a state of the given size with only the listed indices on; they must be below the size,
// as access is unchecked.
std::vector<bool> bits(int size, std::initializer_list<int> set)
{
    std::vector<bool> out(static_cast<std::size_t>(size));
    for (const int i : set)
        out[static_cast<std::size_t>(i)] = true;
    return out;
}

TEST(ChangeLists, OnAndOffTextsWriteRunsPluralsAndCardPoints)
{
    struct Case {
        std::string_view name;
        std::vector<bool> current;
        std::vector<bool> previous;
        int points_per_card;
        // Starts with "s" for several points and with a space for one, so it can follow a singular
        // noun; it is empty when nothing changed.
        std::string on;
        std::string off;
    };
    // Three or more neighbours become a range, two stay separate entries. Only changed points
    // count: with 2 already on, turning on 1 and 3 gives "1, 3" and not "1-3".
    const Case cases[] = {
        {"a run of four and a single", bits(10, {1, 2, 3, 4, 7}), bits(10, {}), 1, "s 1-4, 7", ""},
        {"a run of two is two entries", bits(10, {2, 3}), bits(10, {}), 1, "s 2, 3", ""},
        {"one point", bits(10, {5}), bits(10, {}), 1, " 5", ""},
        {"on and off in one call", bits(10, {1, 2, 3}), bits(10, {4}), 1, "s 1-3", " 4"},
        {"nothing changed", bits(10, {2, 6}), bits(10, {2, 6}), 1, "", ""},
        {"points kept on are not listed", bits(10, {1, 2, 3}), bits(10, {2}), 1, "s 1, 3", ""},
        {"a run that ends at the last index", bits(6, {3, 4, 5}), bits(6, {}), 1, "s 3-5", ""},
        {"runs of turned-off points", bits(10, {}), bits(10, {0, 1, 2, 8}), 1, "", "s 0-2, 8"},
        {"card.point labels", bits(40, {16, 17, 33}), bits(40, {}), 16, "s 1.16, 2.1, 3.1", ""},
        {"a run of card.points", bits(40, {15, 16, 17}), bits(40, {}), 16, "s 1.15-2.1", ""},
        {"one WIP input", bits(41, {23}), bits(41, {}), 20, " 2.3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy is needed because the call overwrites the previous state with the current one.
        std::vector<bool> previous = c.previous;
        // Old text in both strings shows that they are replaced, not appended to, even when there
        // is nothing to list.
        std::string on = "left over";
        std::string off = "left over";
        list_bit_changes(c.current, previous, on, off, c.points_per_card);
        EXPECT_EQ(on, c.on);
        EXPECT_EQ(off, c.off);
        EXPECT_EQ(previous, c.current);
        // Reported once: an immediate second call finds no change.
        list_bit_changes(c.current, previous, on, off, c.points_per_card);
        EXPECT_EQ(on, "");
        EXPECT_EQ(off, "");
    }
}

TEST(ChangeLists, PointLabelsAreNumbersOrCardDotPoint)
{
    struct Case {
        int points_per_card;
        int index;
        std::string label;
    };
    // Points count from 1 on each card, so the index is lowered by one before dividing. With 16
    // per card, 16 gives 15 / 16 = 0 remainder 15, hence "1.16", and 17 gives 1 remainder 0, hence
    // "2.1". With 0 or 1 per card the index itself is the label.
    const Case cases[] = {{0, 7, "7"}, {1, 600, "600"}, {16, 16, "1.16"}, {16, 17, "2.1"},
                          {16, 33, "3.1"}, {20, 23, "2.3"}, {32, 33, "2.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(format_point_label(c.points_per_card, c.index), c.label);
    }
}

script::ScriptError wrapping(std::exception_ptr cause)
{
    return script::ScriptError(std::move(cause));
}

TEST(ChangeLists, ErrorTextNamesRangeErrorsAndOtherwiseGivesTheMessage)
{
    // Takes the error from a real out-of-range access, so the test follows whatever type the
    // container throws.
    vec<bool> small(3);
    std::exception_ptr vector_error;
    try {
        (void)small[5];
    } catch (...) {
        // Keeps the thrown object alive after the handler ends, so it can be wrapped below.
        vector_error = std::current_exception();
    }
    EXPECT_EQ(script_error_text(wrapping(vector_error)), "Out of range access");
    EXPECT_EQ(script_error_text(wrapping(std::make_exception_ptr(std::out_of_range("vector")))),
              "Out of range access");
    EXPECT_EQ(script_error_text(wrapping(std::make_exception_ptr(TableRangeErrorException("row")))),
              "Out of range access");
    // Another wrapped failure shows the engine's own message.
    EXPECT_EQ(script_error_text(wrapping(std::make_exception_ptr(std::runtime_error("x")))), "Internal error");

    script::ScriptError check("Zone out of range");
    // The location must not show up in the text, which stays the bare message.
    check.SetLocation(2, 1, 4);
    EXPECT_EQ(script_error_text(check), "Zone out of range");
}

TEST(ChangeLists, SizesScaleWithThePixelsPerInchRoundedToTheNearest)
{
    // 96 pixels per inch is the base at which a size stays as it is.
    EXPECT_EQ(scale_by_ppi(15, 96), 15);
    EXPECT_EQ(scale_by_ppi(15, 144), 23);  // 22.5 rounds up
    EXPECT_EQ(scale_by_ppi(45, 120), 56);  // 56.25
    EXPECT_EQ(scale_by_ppi(40, 72), 30);
    // The product 1,000,000,000 * 192 exceeds 32 bits although the result fits, so the
    // multiplication needs a wider type.
    EXPECT_EQ(scale_by_ppi(1'000'000'000, 192), 2'000'000'000);
}

}  // namespace
}  // namespace zk46
