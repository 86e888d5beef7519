/*
 * Checks that numbers are written and read with a decimal point whatever the process locale says,
 * and that text is accepted only as a whole. A guard object switches the locale for one test and
 * restores it.
 */
#include "util/real_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace zk46 {
namespace {

// Sets a locale whose decimal separator is ',' for the test's lifetime.
class comma_locale {
public:
    comma_locale()
    {
        // The name is copied because a later setlocale call may overwrite the returned text.
        saved = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
                active = true;
                return;
            }
        }
        // A candidate may have been set and then turned down for its separator, so the old locale
        // is restored here too.
        std::setlocale(LC_ALL, saved.c_str());
    }
    ~comma_locale() { std::setlocale(LC_ALL, saved.c_str()); }
    bool active = false;

private:
    std::string saved;
};

TEST(RealText, DecimalPointUnderACommaLocale)
{
    comma_locale locale;
    if (!locale.active)
        GTEST_SKIP() << "no locale with a decimal comma is installed (scripts/setup makes de_DE.UTF-8)";
    EXPECT_EQ(real_to_text(1.5), "1.5");
    double value = 0;
    ASSERT_TRUE(text_to_real("1.5", value));
    EXPECT_EQ(value, 1.5);
    EXPECT_FALSE(text_to_real("1,5", value));
    EXPECT_EQ(value, 1.5);
}

TEST(RealText, RoundTripsAndRejectsPartialText)
{
    for (double v : {0.0, -2.25, 0.1, 1e300, 123456789.125}) {
        double back = 0;
        ASSERT_TRUE(text_to_real(real_to_text(v), back));
        EXPECT_EQ(back, v);
    }
    // The 7 shows that a refused text leaves the output untouched.
    double value = 7;
    EXPECT_FALSE(text_to_real("", value));
    EXPECT_FALSE(text_to_real("1.5x", value));
    EXPECT_FALSE(text_to_real(" 1.5", value));
    EXPECT_EQ(value, 7);
}

}  // namespace
}  // namespace zk46
