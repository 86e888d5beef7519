/*
 * Holds what the programming dialog shows and decides which panel command a button may start.
 * After a run, fill copies the document's commands, rebuilds the state and pushes it to the view.
 * Clicks then pass through run_command, which disables the dialog before the command starts;
 * set_operation_running frees it when no run is going. Slots count from 0 as radio items but from
 * 1 in the commands.
 */
#include "comms/tq3_prog.h"

#include "comms/transfer_thread.h"

namespace zk46 {

programming_commands programming_db_commands;

tq3_prog_state filled_tq3_prog_state(const Ttransfer_thread& run, bool has_document_window)
{
    tq3_prog_state state;
    for (int i = 0; i < 2; ++i) {
        state.memo_colour[i] = run.valid[i] ? memo_yellow : memo_red;
        state.memo_text[i] = run.valid[i] ? run.info[i] : "Invalid";
    }
    // With no active slot known this is 0, so no mark shows and radio item 0 is picked. Active 1
    // gives item 1 % 2 = 1, active 2 gives item 0.
    const int active = run.active_config.value_or(0);
    if (active == 1 || active == 2) {
        state.active_visible[active - 1] = true;
        // Must follow the loop, as lime replaces the colour set there.
        state.memo_colour[active - 1] = active_lime;
    }
    const bool both_valid = run.valid[0] && run.valid[1];
    state.radio_visible = true;
    state.radio_enabled = both_valid;
    state.reboot_visible = true;
    state.reboot_enabled = both_valid;
    // The slot that is not running is the one offered for the switch.
    state.radio_item = active % 2;
    state.site_volumes = run.active_config.has_value() && run.site_volumes;
    state.info_enabled = true;
    state.read_visible = true;
    state.read_enabled = run.valid[0] || run.valid[1];
    state.write_visible = true;
    state.write_enabled = has_document_window;
    state.delete_all_visible = true;
    state.caption = programming_caption;
    return state;
}

slot_choice_state slot_choice_for_read(const tq3_prog_state& programming)
{
    slot_choice_state choice;
    choice.active_visible = programming.active_visible;
    choice.item = programming.active_visible[1] ? 1 : 0;
    return choice;
}

Ttq3_prog::Ttq3_prog(tq3_prog_view& view) : view(view) {}

void Ttq3_prog::apply()
{
    view.apply(shown);
}

void Ttq3_prog::fill(const Ttransfer_thread& run)
{
    bound = programming_db_commands;
    // A rebuilt state starts enabled; carrying the old flag over keeps a fill in the middle of a
    // run from freeing the buttons.
    const bool enabled = shown.enabled;
    shown = filled_tq3_prog_state(run, bound.has_document_window);
    shown.enabled = enabled;
    apply();
    if (!view.is_shown())
        view.show_modeless();
}

void Ttq3_prog::set_operation_running(bool now_running)
{
    running = now_running;
    if (shown.enabled == !running)
        return;
    shown.enabled = !running;
    apply();
}

void Ttq3_prog::run_command(std::function<void()> command)
{
    if (running || !shown.enabled || !command)
        return;
    shown.enabled = false;
    apply();
    try {
        command();
    } catch (...) {
        // If the command threw before a run was reported, running is still false and this enables
        // the dialog again.
        set_operation_running(running);
        throw;
    }
    set_operation_running(running);
}

void Ttq3_prog::InfoButtonClick()
{
    run_command(bound.refresh_config_info);
}

void Ttq3_prog::ReadButtonClick()
{
    if (!bound.read_from_panel || !shown.read_enabled)
        return;
    run_command([this, read = bound.read_from_panel] {
        // Asked with the dialog already disabled. Cancel gives no item and nothing is read; item 1
        // reads slot 2.
        const std::optional<int> item = view.choose_slot(slot_choice_for_read(shown));
        if (item)
            read(*item + 1);
    });
}

void Ttq3_prog::WriteButtonClick()
{
    if (!bound.write_to_panel || !shown.write_enabled)
        return;
    run_command([write = bound.write_to_panel, volumes = shown.site_volumes] { write(volumes); });
}

void Ttq3_prog::RebootClick(int item)
{
    if (!bound.set_active_slot || !shown.reboot_enabled || (item != 0 && item != 1))
        return;
    run_command([activate = bound.set_active_slot, item] { activate(item + 1); });
}

void Ttq3_prog::DeleteAllButtonClick()
{
    run_command(bound.delete_all_configuration);
}

void Ttq3_prog::FormClose()
{
    // A lost link was closed at the end of its run: there is no one to log off.
    if (bound.close_programming && !is_usb_disconnected())
        bound.close_programming();
    // Cleared after the log-off, which is one of these commands. Until the next fill, clicks find
    // nothing to start.
    bound = {};
    installed_transfer_host().set_main_form_enabled(true);
}

}  // namespace zk46
