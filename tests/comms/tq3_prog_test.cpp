/*
 * Tests the slot programming dialog at two levels. The functions that turn a run's slot
 * information into dialog state are called directly, on a run whose result fields are filled by
 * hand, so no panel or link takes part. The button handlers run through a dialog whose view and
 * commands only record: a test fills it, clicks, then compares the commands asked for and the
 * states applied. The command table lives outside the dialog, so the fixture installs it before
 * each test and empties it afterwards.
 */
#include "comms/tq3_prog.h"

#include "comms/transfer_thread.h"
#include "support/panel_dialog_fakes.h"
#include "support/transfer_fakes.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using strings = std::vector<std::string>;

// A run that has read the slot information.
struct slot_information {
    // Both slots get a text even when marked invalid, so a case that expects "Invalid" shows that
    // the text depends on the flag and not on an empty string.
    slot_information(std::array<bool, 2> valid, std::optional<int> active, bool site_volumes = false)
    {
        run.config_info_valid = true;
        run.valid = valid;
        run.info = {"Site A\r\n", "Site B\r\n"};
        run.active_config = active;
        run.site_volumes = site_volumes;
    }
    // Lets a temporary be passed where a finished run is expected. The reference points into this
    // object, so it is good only until the end of the full expression that made the temporary.
    operator const Ttransfer_thread&() const { return run; }

    Ttransfer_thread run{Ttransfer_thread::read_config_info};
};

TEST(ProgrammingDialogFill, ShowsTheSlotsTheActiveOneAndWhatCanBeDone)
{
    struct Case {
        const char* name;
        std::array<bool, 2> valid;
        std::optional<int> active;
        std::array<Tcolour, 2> colours;
        std::array<std::string, 2> texts;
        std::array<bool, 2> active_visible;
        // Zero-based, and it offers the slot to switch to: with slot 1 active it is 1, meaning
        // slot 2; with slot 2 active, or none, it is 0, meaning slot 1.
        int radio_item;
        // Switching needs two valid slots, while reading needs just one, which is why the "one
        // valid slot" case has the two flags differ.
        bool switch_enabled;
        bool read_enabled;
    };
    const Case cases[] = {
        {"slot 1 active", {true, true}, 1, {active_lime, memo_yellow}, {"Site A\r\n", "Site B\r\n"},
         {true, false}, 1, true, true},
        {"slot 2 active", {true, true}, 2, {memo_yellow, active_lime}, {"Site A\r\n", "Site B\r\n"},
         {false, true}, 0, true, true},
        {"no active slot", {true, true}, std::nullopt, {memo_yellow, memo_yellow}, {"Site A\r\n", "Site B\r\n"},
         {false, false}, 0, true, true},
        {"one valid slot", {true, false}, 1, {active_lime, memo_red}, {"Site A\r\n", "Invalid"},
         {true, false}, 1, false, true},
        {"no valid slot", {false, false}, std::nullopt, {memo_red, memo_red}, {"Invalid", "Invalid"},
         {false, false}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tq3_prog_state state = filled_tq3_prog_state(slot_information(c.valid, c.active), true);
        EXPECT_EQ(state.memo_colour, c.colours);
        EXPECT_EQ(state.memo_text, c.texts);
        EXPECT_EQ(state.active_visible, c.active_visible);
        EXPECT_EQ(state.radio_item, c.radio_item);
        EXPECT_TRUE(state.radio_visible && state.reboot_visible);
        EXPECT_EQ(state.radio_enabled, c.switch_enabled);
        EXPECT_EQ(state.reboot_enabled, c.switch_enabled);
        EXPECT_EQ(state.read_enabled, c.read_enabled);
        EXPECT_TRUE(state.info_enabled && state.read_visible && state.write_visible && state.delete_all_visible);
        EXPECT_EQ(state.caption, "ZK46 Programming");
    }
}

TEST(ProgrammingDialogFill, WritingNeedsADocumentWindowAndVolumesNeedAnActiveSlot)
{
    EXPECT_FALSE(filled_tq3_prog_state(slot_information({true, true}, 1), false).write_enabled);
    EXPECT_TRUE(filled_tq3_prog_state(slot_information({true, true}, 1, true), true).site_volumes);
    // The run says there are volumes, but without an active slot they belong to nothing, so the
    // state drops the flag.
    EXPECT_FALSE(filled_tq3_prog_state(slot_information({true, true}, std::nullopt, true), true).site_volumes);
}

TEST(SlotChoice, PreselectsTheActiveSlot)
{
    tq3_prog_state programming;
    programming.active_visible = {false, true};
    slot_choice_state choice = slot_choice_for_read(programming);
    EXPECT_EQ(choice.label, "Select Data File to Read. ");
    EXPECT_EQ(choice.active_visible, (std::array<bool, 2>{false, true}));
    // Reading preselects the active slot itself, unlike the radio item of the main dialog: slot 2
    // active gives item 1. With no active slot the choice falls back to item 0.
    EXPECT_EQ(choice.item, 1);
    programming.active_visible = {false, false};
    EXPECT_EQ(slot_choice_for_read(programming).item, 0);
    programming.active_visible = {true, false};
    EXPECT_EQ(slot_choice_for_read(programming).item, 0);
}

// The dialog bound to commands that record what they were asked, and may
// start a run (telling the dialog as a run's beginning does).
class ProgrammingDialog : public ::testing::Test {
protected:
    ProgrammingDialog()
    {
        // Inside this constructor the local name hides the member list of the same name. The
        // lambdas reach that list through record.
        programming_commands& commands = programming_db_commands;
        commands.refresh_config_info = [this] { record("refresh"); };
        commands.read_from_panel = [this](int slot) { record("read " + std::to_string(slot)); };
        commands.write_to_panel = [this](bool volumes) { record(volumes ? "write with volumes" : "write"); };
        commands.set_active_slot = [this](int slot) { record("activate " + std::to_string(slot)); };
        commands.delete_all_configuration = [this] { record("delete all"); };
        commands.close_programming = [this] { record("log off"); };
        commands.has_document_window = true;
    }
    // The installed lambdas hold this fixture's address, so they must be gone before it is.
    ~ProgrammingDialog() override { programming_db_commands = {}; }

    void record(std::string command)
    {
        commands.push_back(std::move(command));
        // Samples the dialog at the moment the command is called, which the state after the click
        // could not show.
        enabled_during.push_back(dialog.state().enabled);
        if (starts_run)
            dialog.set_operation_running(true);
    }

    test::recording_transfer_host host;
    test::recording_tq3_prog_view view;
    // Declared after the view it refers to, so the view is built first and destroyed last.
    Ttq3_prog dialog{view};
    strings commands;
    std::vector<bool> enabled_during;
    bool starts_run = false;
};

TEST_F(ProgrammingDialog, EachButtonStartsItsCommand)
{
    dialog.fill(slot_information({true, true}, 2, true));
    EXPECT_EQ(view.shows, 1);
    // One answer for each press of the read button: item 1 becomes "read 2", and the empty answer
    // stands for a dismissed choice, which must send no command.
    view.slot_answers = {1, std::nullopt};
    dialog.InfoButtonClick();
    dialog.ReadButtonClick();
    dialog.ReadButtonClick();
    dialog.WriteButtonClick();
    // Item 0 is slot 1, hence "activate 1"; slot 2 is the active one here.
    dialog.RebootClick(0);
    dialog.DeleteAllButtonClick();
    EXPECT_EQ(commands, (strings{"refresh", "read 2", "write with volumes", "activate 1", "delete all"}));
    // No command runs with the dialog usable; each that started nothing gives it back.
    EXPECT_EQ(enabled_during, std::vector<bool>(5, false));
    EXPECT_TRUE(dialog.state().enabled);
    ASSERT_EQ(view.choices.size(), 2u);
    EXPECT_EQ(view.choices[0].item, 1);
}

TEST_F(ProgrammingDialog, NothingStartsWhileARunIsGoing)
{
    dialog.fill(slot_information({true, true}, 1));
    // Raised after the fill, so the next command is the first to leave the dialog locked.
    starts_run = true;
    dialog.InfoButtonClick();
    EXPECT_FALSE(dialog.state().enabled);
    EXPECT_FALSE(view.applied.back().enabled);
    dialog.DeleteAllButtonClick();
    // Item 1 would be a valid switch to slot 2, so only the running operation can be what stops
    // it.
    dialog.RebootClick(1);
    EXPECT_EQ(commands, strings{"refresh"});
    // The run's end gives the dialog back, and its fill keeps it usable.
    dialog.set_operation_running(false);
    dialog.fill(slot_information({true, true}, 2));
    EXPECT_TRUE(view.applied.back().enabled);
    // Two fills but one show: the second fill updates the window that is already open.
    EXPECT_EQ(view.shows, 1);
}

TEST_F(ProgrammingDialog, DisabledButtonsStartNothing)
{
    dialog.fill(slot_information({false, false}, std::nullopt));
    dialog.ReadButtonClick();
    dialog.RebootClick(0);
    // Lowered before the second fill, so that the state is worked out without a document window;
    // slot 1 is valid there, so reading would be possible but writing is not.
    programming_db_commands.has_document_window = false;
    dialog.fill(slot_information({true, false}, 1));
    dialog.WriteButtonClick();
    dialog.RebootClick(0);
    EXPECT_TRUE(commands.empty());
    // A disabled read button must not even open the slot choice.
    EXPECT_TRUE(view.choices.empty());
}

TEST_F(ProgrammingDialog, ClosingLogsOffAndEnablesTheMainWindow)
{
    dialog.fill(slot_information({true, true}, 1));
    // Set by hand to the state an open dialog leaves, so that the check after closing can tell
    // that closing changed it.
    host.main_form_enabled = false;
    dialog.FormClose();
    EXPECT_EQ(commands, strings{"log off"});
    EXPECT_TRUE(host.main_form_enabled);
    // Closed, the buttons belong to no document until the next fill.
    dialog.InfoButtonClick();
    // A second close must not log off twice.
    dialog.FormClose();
    EXPECT_EQ(commands, strings{"log off"});
}

}  // namespace
}  // namespace zk46
