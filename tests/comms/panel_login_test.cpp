/*
 * Checks the decisions around logging in to a panel: which list entry is selected after a refill,
 * when OK is enabled, and when the user is asked to choose a panel. It also follows a password
 * through moves of panel_login, looking at the old object's memory to see that nothing stays
 * behind. The choosing tests run on an emulated USB bus with a scripted dialog that counts how
 * often it was asked.
 */
#include "comms/panel_login.h"

#include "comms/usb_device.h"
#include "support/panel_dialog_fakes.h"
#include "support/usb_emulator.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {
namespace {

TEST(PanelList, RefillSelection)
{
    struct Case {
        const char* name;
        bool visible;
        int selected;
        int count;
        int expected;
    };
    // A list that is just being shown ignores the old choice: 1 of 2 becomes 0. In a visible list
    // a choice survives while it is within range, so 3 of 2 falls back to 0, and an empty list
    // gives -1.
    const Case cases[] = {
        {"shown with a choice keeps it", true, 1, 2, 1},
        {"shown without a choice and no panel", true, -1, 0, -1},
        {"shown without a choice takes the first", true, -1, 2, 0},
        {"being shown takes the first", false, 1, 2, 0},
        {"no panel", false, -1, 0, -1},
        {"a choice past the list", true, 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panel_selection_after_refill(c.visible, c.selected, c.count), c.expected);
    }
}

TEST(LoginEntries, OkNeedsAnOpenablePanelANameAndAPassword)
{
    const std::vector<usb_panel> panels{{"1-1", "ZK46", true}, {"1-2", "can't open USB device", false}};
    struct Case {
        const char* name;
        int selected;
        std::string user;
        std::string password;
        bool ok;
        std::string problem;
    };
    // An incomplete entry disables OK but has no problem text, as the user may still be typing.
    // Control characters, including delete (0x7f), disable OK and also say which entry holds them;
    // bytes above 0x7f pass.
    const Case cases[] = {
        {"complete", 0, "engineer", "secret", true, ""},
        {"no panel", -1, "engineer", "secret", false, ""},
        {"panel that can't be opened", 1, "engineer", "secret", false, ""},
        {"no password", 0, "engineer", "", false, ""},
        {"no user name", 0, "", "secret", false, ""},
        {"line feed in the name", 0, "engineer\nREMOVE ALL", "secret", false,
         "The user name may not hold control characters"},
        {"carriage return in the password", 0, "engineer", "se\rcret", false,
         "The password may not hold control characters"},
        {"delete in the password", 0, "engineer", "secret\x7f", false, "The password may not hold control characters"},
        {"tab in the name", 0, "a\tb", "secret", false, "The user name may not hold control characters"},
        {"non-ASCII letters are fine", 0, "Jürgen", "päss", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(login_ok_enabled(panels, c.selected, c.user, c.password), c.ok);
        EXPECT_EQ(login_entry_problem(c.user, c.password), c.problem);
    }
}

TEST(LoginEntries, AMovedLoginLeavesNoPasswordBehind)
{
    panel_login first;
    first.user_name = "engineer";
    first.password = "secret";
    // The constructor and the assignment further down are separate functions, so each is checked
    // for emptying its source.
    panel_login second(std::move(first));
    EXPECT_TRUE(first.password.empty());
    EXPECT_EQ(second.password, "secret");
    panel_login third;
    third = std::move(second);
    EXPECT_TRUE(second.password.empty());
    EXPECT_EQ(third.password, "secret");
}

// A short password lives in the string's own buffer: moving the string
// copies it out and leaves the bytes there unless they are wiped first.
TEST(LoginEntries, AMovedLoginLeavesNoPasswordBytesInItsBuffer)
{
    const std::string secret = "secret";
    panel_login first;
    first.password = secret;
    // Taken before the move, while the characters sit inside first. That object stays alive, so
    // its buffer can still be looked at afterwards.
    const char* const first_buffer = first.password.data();
    panel_login second(std::move(first));
    EXPECT_EQ(second.password, secret);
    // Looks for "ecret" because emptying a string writes a terminator over its first byte. A
    // search for the whole word would then succeed in finding nothing even if the other five bytes
    // were still there.
    EXPECT_EQ(std::string_view(first_buffer, secret.size()).find("ecret"), std::string_view::npos);

    const char* const second_buffer = second.password.data();
    panel_login third;
    third = std::move(second);
    EXPECT_EQ(third.password, secret);
    EXPECT_EQ(std::string_view(second_buffer, secret.size()).find("ecret"), std::string_view::npos);
}

// A move may not allocate: it is noexcept, and a failed allocation there
// would end the program. A long password's buffer changes owner instead.
TEST(LoginEntries, AMovedLoginTakesALongPasswordsBufferAlong)
{
    panel_login first;
    first.password = "a password long enough to live on the heap";
    const char* const buffer = first.password.data();
    panel_login second(std::move(first));
    // The same address before and after shows that the heap buffer was handed over, with no copy
    // made.
    EXPECT_EQ(second.password.data(), buffer);

    panel_login third;
    third = std::move(second);
    EXPECT_EQ(third.password.data(), buffer);
    EXPECT_EQ(third.password, "a password long enough to live on the heap");
}

TEST(ChoosingAPanel, OnlyAsksWhenThereIsNotExactlyOne)
{
    test::usb_emulator bus;
    Tusb_device link(&bus);
    // choose_panel is given the link alone, so the scripted dialog has to exist before the first
    // call.
    test::scripted_panel_selection dialog;
    dialog.answer = "chosen";

    // With no panel on the bus the dialog is asked, and its answer is passed on as it is.
    EXPECT_EQ(choose_panel(link), "chosen");
    EXPECT_EQ(dialog.asked, 1);

    bus.add_device({.path = "1-1:1.0@2"});
    // A single panel that can be opened is returned directly, so the count of questions stays at
    // 1.
    EXPECT_EQ(choose_panel(link), "1-1:1.0@2");
    EXPECT_EQ(dialog.asked, 1);

    bus.add_device({.path = "1-2:1.0@3"});
    // An empty answer stands for a cancelled dialog; with two panels present the question comes
    // again and yields nullopt.
    dialog.answer.reset();
    EXPECT_EQ(choose_panel(link), std::nullopt);
    EXPECT_EQ(dialog.asked, 2);
}

TEST(ChoosingAPanel, ALonePanelThatCannotBeOpenedIsNotTakenUnasked)
{
    test::usb_emulator bus;
    Tusb_device link(&bus);
    test::scripted_panel_selection dialog;
    bus.add_device({.can_open = false});
    EXPECT_EQ(choose_panel(link), std::nullopt);
    EXPECT_EQ(dialog.asked, 1);
}

}  // namespace
}  // namespace zk46
