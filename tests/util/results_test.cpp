/*
 * Checks the results window's list of lines through a scripted user interface that logs each call
 * and supplies the answers. The lines live outside the fixture and are shared between tests, so
 * each test starts by clearing them.
 */
#include "util/results.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <string>

namespace zk46 {
namespace {

class Results : public ::testing::Test {
protected:
    void SetUp() override
    {
        // results_clear is itself logged, so the log is emptied after it; otherwise entry 0 would
        // not be the first line added.
        results_clear();
        ui.results_log.clear();
    }
    test::scripted_ui ui;
};

TEST_F(Results, PrintfFormatsOneLine)
{
    results_printf("Table %s row %d: %s", "Zones", 12, "bad % text");
    results_printf("%s", "");
    ASSERT_EQ(results_line_count(), 2);
    EXPECT_EQ(results_lines()[0], "Table Zones row 12: bad % text");
    EXPECT_EQ(results_lines()[1], "");
    EXPECT_EQ(ui.results_log[0], "line: Table Zones row 12: bad % text");
}

TEST_F(Results, NullFormatClearsAndAddsNothing)
{
    results_add_line("old");
    results_printf(nullptr);
    EXPECT_EQ(results_line_count(), 0);
    EXPECT_EQ(ui.results_log.back(), "clear");
}

TEST_F(Results, LongLinesAreCutOnACharacterBoundary)
{
    results_printf("%s", std::string(600, 'x').c_str());
    EXPECT_EQ(results_lines()[0], std::string(499, 'x'));

    // A two-byte character straddling byte 499 is dropped whole.
    const std::string text = std::string(498, 'a') + "\xC3\xA9" + "tail";
    // The character occupies bytes 498 and 499, so a plain cut to 499 bytes would keep its first
    // half only.
    results_add_line(text);
    EXPECT_EQ(results_lines()[1], std::string(498, 'a'));

    // Here the character ends exactly at the limit of 499 bytes and stays.
    const std::string fits = std::string(497, 'a') + "\xC3\xA9" + "tail";
    results_add_line(fits);
    EXPECT_EQ(results_lines()[2], std::string(497, 'a') + "\xC3\xA9");
}

TEST_F(Results, ShowAndAskNameTheWindow)
{
    results_show();
    results_show("Check");
    ui.answer_results(7);
    // The scripted 7 serves this question only; the next one gets 6.
    EXPECT_EQ(results_ask("Continue?", "Yes", "No"), 7);
    EXPECT_EQ(results_ask("Stop?", "OK", ""), 6);
    EXPECT_EQ(ui.results_log, (std::vector<std::string>{"show: Results", "show: Check", "ask: Continue? [Yes|No] Results",
                                                         "ask: Stop? [OK|] Results"}));
    EXPECT_GE(ui.pending_event_runs, 2) << "showing repaints before going on";
}

TEST_F(Results, ClearEmptiesTheCount)
{
    results_add_line("a");
    results_add_line("b");
    EXPECT_EQ(results_line_count(), 2);
    results_clear();
    EXPECT_EQ(results_line_count(), 0);
}

}  // namespace
}  // namespace zk46
