/*
 * Checks the bounds rules of spans over script values that live elsewhere. Bad indexes are
 * reported in two ways: at() throws std::out_of_range, while operator[] and Subspan raise script
 * errors that name the index and the size.
 */
#include "script/buffer_span.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "support/script_error_message.h"

namespace zk46::script {
namespace {

TEST(BufferSpan, DefaultSpanIsEmpty)
{
    const ParamSpan span;
    EXPECT_TRUE(span.empty());
    EXPECT_EQ(span.size(), 0u);
    EXPECT_EQ(span.begin(), span.end());
    EXPECT_THROW(static_cast<void>(span.at(0)), std::out_of_range);
}

TEST(BufferSpan, SubspanFromTheLastElementHoldsOnlyThatElement)
{
    const std::int16_t values[] = {4, 5, 6};
    const ParamSpan span(values, 3);
    const ParamSpan last = span.Subspan(2);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0], 6);
    EXPECT_EQ(last.begin(), values + 2);
}

// The start must be below the size, so even an empty tail cannot be taken: 2 of 3 is the last
// valid start.
TEST(BufferSpan, SubspanAtTheEndIsRefused)
{
    const std::int16_t values[] = {4, 5, 6};
    const ParamSpan span(values, 3);
    EXPECT_EQ(test::script_error_message([&] { static_cast<void>(span.Subspan(3)); }),
              "Subspan start 3 out of range (span holds 3 elements)");
}

TEST(BufferSpan, AtPastTheEndThrowsOutOfRangeWithEmptyText)
{
    const std::int16_t values[] = {4, 5};
    const ParamSpan span(values, 2);
    EXPECT_EQ(span.at(1), 5);
    try {
        static_cast<void>(span.at(2));
        FAIL() << "at(2) of two elements was accepted";
    } catch (const std::out_of_range& e) {
        // The text is empty, so callers can tell this failure by its type alone.
        EXPECT_STREQ(e.what(), "");
    }
}

TEST(BufferSpan, IndexPastTheEndIsAScriptErrorInEveryBuild)
{
    const std::int16_t values[] = {4, 5};
    const ParamSpan span(values, 2);
    EXPECT_EQ(span[0], 4);
    EXPECT_EQ(test::script_error_message([&] { static_cast<void>(span[2]); }),
              "Span index 2 out of range (span holds 2 elements)");
}

TEST(BufferSpan, WritableSpanConvertsToReadOnlyOverTheSameElements)
{
    std::vector<std::int16_t> stack = {1, 2, 3};
    const BufferSpan<std::int16_t> writable(stack.data() + 1, 2);
    // A const span still allows writes to its elements, and the read-only view made afterwards
    // sees the 20 because both refer to the same vector storage.
    writable[0] = 20;
    const ParamSpan readOnly = writable;
    EXPECT_EQ(readOnly.size(), 2u);
    EXPECT_EQ(readOnly[0], 20);
    EXPECT_EQ(readOnly.begin(), stack.data() + 1);
}

}  // namespace
}  // namespace zk46::script
