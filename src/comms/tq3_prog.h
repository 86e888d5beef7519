#pragma once

#include "platform/colour.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace zk46 {

class Ttransfer_thread;

inline constexpr Tcolour memo_yellow = make_colour(255, 255, 0);
inline constexpr Tcolour memo_red = make_colour(255, 0, 0);
inline constexpr Tcolour active_lime = make_colour(0, 255, 0);
inline constexpr Tcolour memo_plain = system_colour(sys_window);
inline constexpr const char* programming_caption = "ZK46 Programming";
inline constexpr const char* active_label_text = "*ACTIVE*";

// The panel document's transfer commands as the programming dialog's buttons
// start them. The document fills them when it sets programming_db; an empty
// one starts nothing.
struct programming_commands {
    std::function<void()> refresh_config_info;
    std::function<void(int slot)> read_from_panel;
    // site_volumes: the panel's active slot has site-specific volumes, so the
    // write asks whether to retain them.
    std::function<void(bool site_volumes)> write_to_panel;
    std::function<void(int new_active)> set_active_slot;
    std::function<void()> delete_all_configuration;
    // Logs off; runs when the dialog closes.
    std::function<void()> close_programming;
    // programming_db has a document window; the panel type's default
    // database has none and cannot be written.
    bool has_document_window = false;
};

// The commands of programming_db; set beside it, bound by the next fill.
extern programming_commands programming_db_commands;

// Everything the programming dialog shows.
struct tq3_prog_state {
    std::array<std::string, 2> memo_text;
    std::array<Tcolour, 2> memo_colour{memo_plain, memo_plain};
    std::array<bool, 2> active_visible{};
    bool radio_visible = false;
    bool radio_enabled = true;
    int radio_item = 0;
    bool reboot_visible = false;
    bool reboot_enabled = true;
    bool info_enabled = true;
    bool write_visible = false;
    bool write_enabled = true;
    bool read_visible = false;
    bool read_enabled = false;
    bool delete_all_visible = true;
    std::string caption;
    bool site_volumes = false;
    // False while an operation runs: no second start.
    bool enabled = true;

    bool operator==(const tq3_prog_state&) const = default;
};

// The dialog after a run that read the slot information.
[[nodiscard]] tq3_prog_state filled_tq3_prog_state(const Ttransfer_thread& run, bool has_document_window);

// What the slot choice for a read shows: the programming dialog's active
// marks, and the active slot preselected (a read usually wants the running
// configuration).
struct slot_choice_state {
    std::string label = "Select Data File to Read. ";
    std::array<bool, 2> active_visible{};
    int item = 0;
};

[[nodiscard]] slot_choice_state slot_choice_for_read(const tq3_prog_state& programming);

// The programming dialog as its core sees it.
class tq3_prog_view {
public:
    virtual ~tq3_prog_view() = default;
    virtual void apply(const tq3_prog_state& state) = 0;
    [[nodiscard]] virtual bool is_shown() const = 0;
    virtual void show_modeless() = 0;
    // The slot choice, modal; the chosen item (0 or 1), or none on Cancel.
    [[nodiscard]] virtual std::optional<int> choose_slot(const slot_choice_state& choice) = 0;
};

// The programming dialog's rules: what a fill shows, what each button
// starts, and no second start while a run is going.
class Ttq3_prog {
public:
    explicit Ttq3_prog(tq3_prog_view& view);

    [[nodiscard]] const tq3_prog_state& state() const { return shown; }
    [[nodiscard]] bool site_volumes() const { return shown.site_volumes; }

    void fill(const Ttransfer_thread& run);
    void set_operation_running(bool running);

    void InfoButtonClick();
    void ReadButtonClick();
    void WriteButtonClick();
    // item: the radio group's selected item.
    void RebootClick(int item);
    void DeleteAllButtonClick();
    // The dialog has closed (Close, Esc, or by the program).
    void FormClose();

private:
    // Runs a command with the dialog disabled, so a double click starts
    // nothing twice; a command that started no run gives the dialog back.
    // The command is a copy: it may close the dialog, which unbinds the
    // buttons while the command still runs.
    void run_command(std::function<void()> command);
    void apply();

    tq3_prog_view& view;
    tq3_prog_state shown;
    programming_commands bound;
    bool running = false;
};

}  // namespace zk46
