/*
 * Checks how vec refuses an index out of range, down to the exact text of the error, and how
 * Tscoped_flag puts a flag back. Failing accesses go through range_error_text, which turns the
 * exception into a string that the tests compare whole. The flag test steers its guards by block
 * scope alone, so the expected values follow from the order in which the guards are destroyed.
 */
#include "util/scoped_flag.h"
#include "util/vec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zk46 {
namespace {

// Other exception types pass through uncaught and fail the calling test. An access that throws
// nothing gives "no exception", which matches none of the expected messages.
std::string range_error_text(auto&& access)
{
    try {
        access();
    } catch (const VecRangeErrorException& e) {
        return e.what();
    }
    return "no exception";
}

TEST(Vec, OutOfRangeIndexesRaiseWithExactMessage)
{
    struct Case {
        const char* name;
        int elements;
        long long index;
        const char* message;
    };
    const Case cases[] = {
        {"minus one", 3, -1, "Array Range Error : Index= -1; Elements = 3; Element Size = 4"},
        {"count itself", 3, 3, "Array Range Error : Index= 3; Elements = 3; Element Size = 4"},
        {"far beyond", 3, 7, "Array Range Error : Index= 7; Elements = 3; Element Size = 4"},
        {"empty", 0, 0, "Array Range Error : Index= 0; Elements = 0; Element Size = 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vec<int> v(static_cast<std::size_t>(c.elements));
        EXPECT_EQ(range_error_text([&] { (void)v[c.index]; }), c.message);
        // Reading through a const reference must be refused with the same text as reading the
        // modifiable vec.
        const vec<int>& cv = v;
        EXPECT_EQ(range_error_text([&] { (void)cv[c.index]; }), c.message);
    }
}

TEST(Vec, ReportsElementSizeOfItsType)
{
    // Five ints of 4 bytes give the element size of 20 expected below.
    struct Row {
        int cells[5];
    };
    vec<char> bytes(2);
    vec<bool> bits(2);
    vec<Row> rows(1);
    EXPECT_EQ(range_error_text([&] { (void)bytes[2]; }), "Array Range Error : Index= 2; Elements = 2; Element Size = 1");
    EXPECT_EQ(range_error_text([&] { bits[-5] = true; }), "Array Range Error : Index= -5; Elements = 2; Element Size = 1");
    EXPECT_EQ(range_error_text([&] { (void)rows[1]; }), "Array Range Error : Index= 1; Elements = 1; Element Size = 20");
}

TEST(Vec, LastValidIndexReadsAndWrites)
{
    vec<int> v{1, 2, 3};
    v[2] = 9;
    EXPECT_EQ(v[2], 9);
    vec<bool> bits(3);
    bits[2] = true;
    EXPECT_TRUE(bits[2]);
    EXPECT_FALSE(bits[0]);
}

TEST(Vec, RangeErrorsAreProgramExceptions)
{
    vec<int> v;
    EXPECT_THROW((void)v[0], RangeErrorException);
    EXPECT_THROW((void)v[0], Exception);
    // The program's backstop catches std::exception: it must see these.
    EXPECT_THROW((void)v[0], std::exception);
}

TEST(ScopedFlag, RestoresEarlierValueAlsoOnException)
{
    bool flag = false;
    try {
        Tscoped_flag guard(flag);
        EXPECT_TRUE(flag);
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(flag);

    {
        Tscoped_flag outer(flag);
        {
            // The flag is already true when this guard is made, so its end must leave true; the
            // outer guard's end brings back false.
            Tscoped_flag inner(flag);
        }
        EXPECT_TRUE(flag) << "an inner guard must not clear the outer one's flag";
    }
    EXPECT_FALSE(flag);

    bool already = true;
    {
        Tscoped_flag guard(already);
    }
    EXPECT_TRUE(already);
}

}  // namespace
}  // namespace zk46
