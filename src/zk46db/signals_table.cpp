/*
 * Keeps one sequence per signal beside the table's ordinary cells and makes the Edit and Play
 * columns act on it. Most questions about a cell go on to the base table, except where the cell
 * stands for the sequence or must agree with it, as the name does. edit_signal runs the builder
 * and stores its outcome behind an undo entry; check walks the sequences against the message names
 * before the base table checks its cells. Messages, undo and the modified mark are reached through
 * document(), so those paths need db to be set.
 */
#include "zk46db/signals_table.h"

#include "util/int_text.h"
#include "util/text_case.h"
#include "util/results.h"
#include "table/undo_step.h"
#include "zk46db/signal_builder.h"
#include "zk46db/zk46db.h"

namespace zk46 {

namespace {

constexpr const char* synch_choices[] = {"None", "Local", "Global", nullptr};

constexpr column_def signal_columns[] = {
    {.name = "Number", .type = ft_int, .flags = cf_key | Tzk46_signals_table::row_total, .width = 20},
    {.name = "Name", .type = ft_string},
    {.name = "Volume", .type = ft_int, .flags = 100, .width = 25},
    {.name = "Synch", .type = ft_choice, .choices = synch_choices, .width = 25},
    {.name = "Action 1", .type = ft_string, .flags = action_cell_flags, .width = 30},
    {.name = "Action 2", .type = ft_string, .flags = action_cell_flags, .width = 30},
};
// Cells are addressed by column number, so a column added above needs its number in the class as
// well, at the same place.
static_assert(std::size(signal_columns) == Tzk46_signals_table::column_total);

constexpr int full_volume = 100;

}  // namespace

Tzk46_signals_table::Tzk46_signals_table()
    : Tzk46_cell_table("Signals", signal_columns, row_total, Tstorage::vector), sequences(row_total)
{
    lay_out();
    number_rows(number, 1);
}

Tzk46db& Tzk46_signals_table::document()
{
    if (!db)
        throw Exception("The Signals table belongs to no panel document");
    return *db;
}

// A named signal appears as its quoted name, an unnamed one as its number counted from 1: row 0
// gives 1.
std::string Tzk46_signals_table::signal_label(int row)
{
    const std::string& signal_name = cell(name, row).text;
    if (!signal_name.empty())
        return "'" + signal_name + "'";
    return int_to_text(row + 1);
}

std::string Tzk46_signals_table::get_cell_text(int col, int row)
{
    if (col == edit_action)
        return "Edit";
    if (col == play_action)
        return "Play";
    return Tzk46_cell_table::get_cell_text(col, row);
}

bool Tzk46_signals_table::set_cell_text(std::string_view text, int col, int row)
{
    return Tzk46_cell_table::set_cell_text(col == name ? trimmed(text) : text, col, row);
}

void Tzk46_signals_table::filter_key(char& key, int col, int row)
{
    if (col == name)
        drop_name_quote(key);
    // A key that drop_name_quote has set to 0 goes no further.
    if (key != 0)
        Tzk46_cell_table::filter_key(key, col, row);
}

int Tzk46_signals_table::get_default_value(int col, int row)
{
    return col == volume ? full_volume : Tzk46_cell_table::get_default_value(col, row);
}

bool Tzk46_signals_table::is_cell_saved(int col, int row)
{
    // The Edit column is kept out of the ordinary cells because write_json_row saves the sequence
    // as members of its own.
    return col != edit_action && Tzk46_cell_table::is_cell_saved(col, row);
}

bool Tzk46_signals_table::is_row_saved(int row)
{
    // A sequence without a name still makes the row worth saving; going by the cells alone could
    // lose it.
    return !items(row).empty() || Tzk46_cell_table::is_row_saved(row);
}

bool Tzk46_signals_table::is_cell_valid(int col, int row)
{
    // Name and sequence must be both present or both absent. A named signal without items compares
    // false with true and is invalid, and so is an unnamed one with items. validate_cell gives the
    // message for the same test.
    if (col == name && cell(name, row).text.empty() != items(row).empty())
        return false;
    return Tzk46_cell_table::is_cell_valid(col, row);
}

std::string Tzk46_signals_table::validate_cell(int col, int row)
{
    if (col == name && cell(name, row).text.empty() != items(row).empty())
        return "Signal needs both a name and definition";
    return Tzk46_cell_table::validate_cell(col, row);
}

bool Tzk46_signals_table::cells_differ(int col, int row, int other_row, Tbase_table& other, std::string& own_text,
                                       std::string& other_text)
{
    auto* other_signals = dynamic_cast<Tzk46_signals_table*>(&other);
    if (col != edit_action || !other_signals)
        return Tzk46_cell_table::cells_differ(col, row, other_row, other, own_text, other_text);
    const Tsignal_items& own = items(row);
    static const Tsignal_items no_items;
    // A negative other_row means there is no row to compare with, and counts as an empty sequence.
    const Tsignal_items& others = other_row < 0 ? no_items : other_signals->items(other_row);
    // Compared by the full text, not by the summaries: two sequences that differ only in period
    // constraints differ here, though both summaries may read "MSG: Tone, PERIOD: 500 ms".
    if (items_to_text(own) == items_to_text(others))
        return false;
    own_text = items_summary(own);
    other_text = items_summary(others);
    return true;
}

bool Tzk46_signals_table::check()
{
    // Collected once for all rows, so the message table is not gone through again for each signal.
    const Tmessage_names names(document().messages);
    for (int row = 0; row < row_total; ++row)
        check_signal_sequence(row, names);
    return Tzk46_cell_table::check();
}

Tzk46_signals_table::Tmessage_names::Tmessage_names(Tzk46_messages_table& messages)
    : names(Tzk46_messages_table::row_total)
{
    for (int row = 0; row < Tzk46_messages_table::row_total; ++row)
        names.add(messages.cell(Tzk46_messages_table::name, row).text, row);
}

void Tzk46_signals_table::check_signal_sequence(int row)
{
    check_signal_sequence(row, Tmessage_names(document().messages));
}

// depth counts the open repeats, and forever_depth keeps the depth at which the latest endless one
// began. With an endless repeat at depth 0, its body is at depth 1 and passes; after its end depth
// is 0 again, and a further segment is reported because 0 >= 0. That report is only printed and
// the walk goes on, while the other findings go through throw_check_error_text.
void Tzk46_signals_table::check_signal_sequence(int row, const Tmessage_names& names)
{
    static constexpr const char* unmatched_end = "Signal has REPEAT END without matching REPEAT begin.";
    int depth = 0;
    int forever_depth = -1;
    for (const auto& item : items(row)) {
        if (!item->is_repeat_end() && forever_depth >= depth)
            results_printf("Signal '%s' has inaccessible content after REPEAT FOREVER.", cell(name, row).text.c_str());
        if (const TRepeatBeginObject* begin = as_repeat_begin(item.get())) {
            if (begin->repeats_forever)
                forever_depth = depth;
            ++depth;
        } else if (item->is_repeat_end()) {
            // Found here, not at the next item, so that an unmatched end
            // standing last is named for what it is.
            if (--depth < 0)
                throw_check_error_text(edit_action, row, unmatched_end);
        } else if (const TSignalSegmentObject* segment = as_segment(item.get())) {
            // Silence names no message, so there is nothing to look up.
            if (segment->is_silence())
                continue;
            if (!names.contains(segment->message))
                throw_check_error_text(edit_action, row, "Signal uses a message that doesn't exist.");
        }
    }
    if (depth != 0)
        throw_check_error_text(edit_action, row, "Signal contains unterminated repeats.");
}

void Tzk46_signals_table::goto_related_table(int col, int row)
{
    switch (col) {
    case edit_action: edit_signal(row); break;
    case play_action: play_signal(row); break;
    default: Tzk46_cell_table::goto_related_table(col, row);
    }
}

void Tzk46_signals_table::edit_signal(int row)
{
    signal_builder_view* view = installed_signal_builder();
    if (!view)
        throw Exception("No Signal Builder is available to edit signal " + signal_label(row));
    Tzk46db& doc = document();
    signal_builder_model builder;
    builder.setup(cell(name, row).text, items(row), &doc);
    view->run_modal(builder);
    if (!builder.modified())
        return;
    // The step holds the sequence only: the Name typed before stays, and so
    // does its own undo group below this one.
    const Tundo_step step(&doc, "Signal Builder");
    // Taken before store_items overwrites the row, or the undo entry would hold the new sequence.
    push_undo(get_carried_text(edit_action, row), edit_action, row);
    builder.store_items(items(row));
    show_row(row);
    doc.set_modified(true);
}

}  // namespace zk46
