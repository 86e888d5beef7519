/*
 * Checks the lookup of switches in an argument list shared by the whole process: each test
 * installs a list with set_program_arguments and then asks has_switch or switch_value about it.
 * Element 0 is the program name and takes no part in either lookup. The fixture saves the list
 * before a test and puts it back afterwards, so no test sees the arguments of another.
 */
#include "util/command_line.h"

#include <gtest/gtest.h>

namespace zk46 {
namespace {

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { saved = program_arguments(); }
    void TearDown() override { set_program_arguments(saved); }

    std::vector<std::string> saved;
};

TEST_F(CommandLine, HasSwitchComparesWholeArgumentsWithoutCase)
{
    const char* argv[] = {"/exit", "/EXIT", "doc.zk46", "/pdf:out.pdf"};
    set_program_arguments(4, argv);
    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"/exit", true},   // from argv[1], not from the program name
        {"/Exit", true},
        {"doc.zk46", true},
        {"DOC.ZK46", true},
        {"/exi", false},
        {"/exit2", false},
        {"/pdf:", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(has_switch(c.name), c.found);
    }
}

TEST_F(CommandLine, HasSwitchNeverLooksAtTheProgramName)
{
    const char* argv[] = {"/tq3_tst"};
    set_program_arguments(1, argv);
    EXPECT_FALSE(has_switch("/tq3_tst"));
    // An empty list has no element 0 either, so a search that starts at element 1 must cope with a
    // list shorter than that.
    set_program_arguments(std::vector<std::string>{});
    EXPECT_FALSE(has_switch("/tq3_tst"));
}

TEST_F(CommandLine, SwitchValueGivesTheRestOfTheFirstArgumentWithThePrefix)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"upper-case switch", {"zk46config", "/PDF:/home/u/out.pdf"}, "/home/u/out.pdf"},
        {"prefix alone", {"zk46config", "/pdf:"}, ""},
        {"no such argument", {"zk46config", "doc.zk46"}, std::nullopt},
        {"argument shorter than the prefix", {"zk46config", "/pd"}, std::nullopt},
        {"first one wins", {"zk46config", "/pdf:a.pdf", "/pdf:b.pdf"}, "a.pdf"},
        {"program name is not an argument", {"/pdf:self.pdf"}, std::nullopt},
        {"case of the value is kept", {"zk46config", "/pdf:Out.PDF"}, "Out.PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_program_arguments(c.arguments);
        // The optional tells an empty value from a missing switch: "/pdf:" alone gives "", while
        // "/pd" gives nullopt.
        EXPECT_EQ(switch_value("/pdf:"), c.value);
    }
}

}  // namespace
}  // namespace zk46
