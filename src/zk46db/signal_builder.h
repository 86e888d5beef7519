#pragma once

#include "zk46db/signal_items.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tzk46db;

// The editor the builder shows beside its list.
enum class builder_panel { none, repeat, segment };

// The control of the segment editor that changed.
enum class segment_control { message, period, constraints };

// The Signal Builder's rules: the list of one signal's items (clones, the
// row keeps its own), the selection, what the editors show, the level of
// each new item and what every button does. The dialog lays this out and
// forwards its events; tests drive it without one.
class signal_builder_model {
public:
    static constexpr std::uint32_t max_repeat_count = 65535;
    static constexpr std::uint32_t max_period_ms = 2147483647;
    static constexpr const char* message_error = "ERROR - Selected message is invalid";

    // Prepares for one signal: caption, message choices, clones of the items;
    // nothing selected, no editor, not modified.
    void setup(const std::string& signal_name, const Tsignal_items& row_items, Tzk46db* document);
    // Replaces the row's items with clones of the listed ones.
    void store_items(Tsignal_items& row_items) const;

    [[nodiscard]] const std::string& caption() const { return window_caption; }
    // "None", then the Names of the messages that have one, in row order.
    [[nodiscard]] const std::vector<std::string>& message_choices() const { return choices; }
    [[nodiscard]] const Tsignal_items& items() const { return list; }
    [[nodiscard]] int item_count() const { return static_cast<int>(list.size()); }
    [[nodiscard]] std::string entry_text(int index) const { return list.at(static_cast<std::size_t>(index))->ToString(); }
    // A segment naming a message that the Messages table does not have.
    [[nodiscard]] bool is_missing(int index) const;
    [[nodiscard]] bool modified() const { return changed; }
    [[nodiscard]] bool accepted() const { return ok_pressed; }

    // The buttons. Each Add goes after the last item, each Insert before the
    // selected one (nothing without a selection); a new segment is selected.
    void add_repeat_begin();
    void insert_repeat_begin();
    void add_segment();
    void insert_segment();
    void add_repeat_end();
    void insert_repeat_end();
    void delete_selected();
    void delete_all();
    void press_ok() { ok_pressed = true; }
    // Whether the dialog may close; asks "Keep Changes?" when there are
    // changes and OK was not pressed. No drops the changes.
    [[nodiscard]] bool close_query();
    void show_help() const;

    // Selecting an item (-1: none) shows its editor filled from it.
    void select(int index);
    [[nodiscard]] int selected() const { return selection; }
    [[nodiscard]] builder_panel panel() const { return shown_panel; }
    [[nodiscard]] const std::string& error_text() const { return error; }

    // The repeat editor as select() filled it.
    [[nodiscard]] const std::string& repeat_count_text() const { return repeat_text; }
    [[nodiscard]] bool repeat_forever() const { return forever_checked; }
    [[nodiscard]] bool repeat_count_enabled() const { return !forever_checked; }
    // The segment editor as select() filled it: the message's index in the
    // choices (-1: none of them), the period, the constraints.
    [[nodiscard]] int segment_message_index() const { return message_index; }
    [[nodiscard]] const std::string& segment_period_text() const { return period_text; }
    [[nodiscard]] const std::string& segment_constraints_text() const { return constraints_text; }

    // The repeat editor changed: the selected repeat takes it. Returns the
    // count's text when the edit must show another (a number beyond the
    // range becomes its bound).
    std::optional<std::string> repeat_changed(bool endless, std::string_view count);
    // A control of the segment editor changed: the selected segment takes
    // what the editor shows. Returns the period's text when the edit must
    // show another (a chosen message's length, a number beyond the range).
    std::optional<std::string> segment_changed(segment_control changed, int message, std::string_view period,
                                               std::string_view constraints);

    // An up-down's press on its edit: the number moved by step, kept within 0 to max.
    [[nodiscard]] static std::string stepped_number(std::string_view text, int step, std::uint32_t max);
    // Only digits, ',' and backspace may be typed into the constraints.
    [[nodiscard]] static bool constraints_key_allowed(char key);
    // The whole numbers of a comma-separated text, ascending; other parts dropped.
    [[nodiscard]] static std::vector<std::int32_t> parse_constraints(std::string_view text);

private:
    TBuilderListObject* selected_item() const;
    // The level of an item placed after the item at index (none: -1).
    int new_level(int previous) const;
    void add_item(std::unique_ptr<TBuilderListObject> item);
    void delete_item();
    void insert_item(int index, std::unique_ptr<TBuilderListObject> item);
    // A new item after the last one, or before the selected one (false
    // without a selection), at the level of its place.
    void append_new(std::unique_ptr<TBuilderListObject> item);
    bool insert_new(std::unique_ptr<TBuilderListObject> item);
    // Runs an edit of the list, and takes it back with an error box when it
    // nests repeats deeper than a file can hold.
    template <typename Edit>
    void within_nesting(Edit edit);
    // The length of the message of that name in ms, none when there is no such message.
    std::optional<std::int64_t> message_duration_ms(const std::string& message) const;
    void update_error();

    Tzk46db* document = nullptr;
    std::string window_caption = "Signal Builder";
    std::vector<std::string> choices;
    Tsignal_items list;
    int selection = -1;
    bool changed = false;
    bool ok_pressed = false;

    builder_panel shown_panel = builder_panel::none;
    std::string error;
    std::string repeat_text = "0";
    bool forever_checked = false;
    int message_index = -1;
    std::string period_text = "0";
    std::string constraints_text;
};

// The Signal Builder dialog as the Edit action asks for it.
class signal_builder_view {
public:
    virtual ~signal_builder_view() = default;
    // Shows the dialog over the model until it closes.
    virtual void run_modal(signal_builder_model& builder) = 0;
};

// Installed by the user interface; null where there is none.
signal_builder_view*& installed_signal_builder();

}  // namespace zk46
