/*
 * Edits a signal as a flat list of repeat begins, segments and repeat ends, where nesting exists
 * only as a level number on each item. setup clones the caller's items into the model and
 * store_items clones them back, so edits stay private until then. select loads the chosen item
 * into the panel fields, and repeat_changed and segment_changed write the controls back to that
 * item. Inserting or deleting a repeat begin or end must also shift the levels of the items after
 * it, and within_nesting undoes such an edit when it nests too deep.
 */
#include "zk46db/signal_builder.h"

#include "platform/ui.h"
#include "util/help.h"
#include "util/int_text.h"
#include "util/text_case.h"
#include "zk46db/zk46db.h"

#include <algorithm>

namespace zk46 {

namespace {

// A number typed into an edit that takes digits only: 0 when it is not a
// number, the bound when it lies beyond it.
struct edit_number {
    std::uint32_t value = 0;
    bool beyond = false;
};

edit_number read_edit_number(std::string_view text, std::uint32_t max)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), is_ascii_digit))
        return {};
    std::uint64_t value = 0;
    // Capping at max + 1 in each round keeps a long digit string from overflowing and still shows
    // that it went beyond. With a max of 100, "1234" runs 1, 12, 101, 101 and is returned as 100
    // with beyond set.
    for (const char c : text)
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'), std::uint64_t{max} + 1);
    if (value > max)
        return {max, true};
    return {static_cast<std::uint32_t>(value), false};
}

std::string join_constraints(const std::vector<std::int32_t>& constraints)
{
    std::string text;
    for (const std::int32_t c : constraints) {
        if (!text.empty())
            text += ',';
        append_int(text, c);
    }
    return text;
}

}  // namespace

void signal_builder_model::setup(const std::string& signal_name, const Tsignal_items& row_items, Tzk46db* doc)
{
    shown_panel = builder_panel::none;
    error.clear();
    document = doc;
    list.clear();
    choices.clear();
    if (document) {
        vec<std::string> names;
        document->messages.get_related_choices(document->messages, 2, names, nullptr);
        choices.assign(names.begin(), names.end());
    } else {
        // Without a document there are no messages to look up, so silence is the one choice.
        choices.emplace_back(TSignalSegmentObject::silence);
    }
    window_caption = "Signal Builder";
    if (!signal_name.empty())
        window_caption += " - " + signal_name;
    list = clone_items(row_items);
    selection = -1;
    changed = false;
    ok_pressed = false;
}

void signal_builder_model::store_items(Tsignal_items& row_items) const
{
    row_items = clone_items(list);
}

bool signal_builder_model::is_missing(int index) const
{
    // The index must be that of an item, since at() throws otherwise. Repeat items and silence
    // need no recording and are not missing.
    const TSignalSegmentObject* segment = as_segment(list.at(static_cast<std::size_t>(index)).get());
    if (!segment || equal_ignoring_case(segment->message, TSignalSegmentObject::silence))
        return false;
    // This tests whether a duration was found, not its size: a message with a duration of 0 is
    // present.
    return !message_duration_ms(segment->message);
}

TBuilderListObject* signal_builder_model::selected_item() const
{
    return selection >= 0 && selection < item_count() ? list[static_cast<std::size_t>(selection)].get() : nullptr;
}

int signal_builder_model::new_level(int previous) const
{
    if (previous < 0)
        return 0;
    const TBuilderListObject& p = *list[static_cast<std::size_t>(previous)];
    // A begin and its end share one level and the items between them sit one deeper: begin 0,
    // segment 1, end 0, next item 0.
    return p.is_repeat_begin() ? p.level + 1 : p.level;
}

void signal_builder_model::add_item(std::unique_ptr<TBuilderListObject> item)
{
    list.push_back(std::move(item));
    changed = true;
}

void signal_builder_model::insert_item(int index, std::unique_ptr<TBuilderListObject> item)
{
    list.insert(list.begin() + index, std::move(item));
    // The selection stays on the item it was on.
    if (selection >= index)
        ++selection;
    changed = true;
}

void signal_builder_model::append_new(std::unique_ptr<TBuilderListObject> item)
{
    // The level comes from the last item before the new one is added; for an empty list the index
    // is -1 and the level 0.
    item->level = new_level(item_count() - 1);
    add_item(std::move(item));
}

bool signal_builder_model::insert_new(std::unique_ptr<TBuilderListObject> item)
{
    // The new item goes in front of the selected one, so without a selection there is no place for
    // it and the answer is false.
    const int at = selection;
    if (at < 0)
        return false;
    item->level = new_level(at - 1);
    insert_item(at, std::move(item));
    return true;
}

template <typename Edit>
void signal_builder_model::within_nesting(Edit edit)
{
    const int before = repeat_nesting(list);
    // The copy must be taken before the edit runs. After a rollback the list holds these clones,
    // so pointers to the earlier items are no longer valid.
    Tsignal_items kept = clone_items(list);
    const int kept_selection = selection;
    const bool kept_changed = changed;
    edit();
    const int after = repeat_nesting(list);
    // A list that is already too deep can still be edited as long as the edit does not deepen it:
    // with a limit of 3, going from 5 levels to 4 is accepted.
    if (after <= max_repeat_nesting || after <= before)
        return;
    list = std::move(kept);
    selection = kept_selection;
    changed = kept_changed;
    // The edit may have moved the panel to another item, so selecting again refills its fields
    // from the restored one.
    select(selection);
    show_error(repeat_nesting_error());
}

void signal_builder_model::add_repeat_begin()
{
    within_nesting([this] { append_new(create_repeat_begin()); });
}

void signal_builder_model::insert_repeat_begin()
{
    within_nesting([this] {
        // The position is saved first because insert_new moves the selection on by one. The items
        // behind the new begin then go one level in, as they now lie inside it.
        const int at = selection;
        if (!insert_new(create_repeat_begin()))
            return;
        for (std::size_t i = static_cast<std::size_t>(at) + 1; i < list.size(); ++i)
            ++list[i]->level;
    });
}

// A new segment is selected, so that its message and period can be set at once.
void signal_builder_model::add_segment()
{
    append_new(create_signal_segment());
    select(item_count() - 1);
}

void signal_builder_model::insert_segment()
{
    const int at = selection;
    // insert_item left the selection on the old item, now at at + 1; this moves it to the new
    // segment.
    if (insert_new(create_signal_segment()))
        select(at);
}

void signal_builder_model::add_repeat_end()
{
    if (list.empty() || list.back()->level == 0)
        return;
    const TBuilderListObject& last = *list.back();
    auto end = create_repeat_end();
    // An end takes the level of the begin it closes: after a segment at level 2 that is 1, and
    // right after a begin it is that begin's own level.
    end->level = last.is_repeat_begin() ? last.level : last.level - 1;
    add_item(std::move(end));
}

void signal_builder_model::insert_repeat_end()
{
    const int at = selection;
    if (at < 0)
        return;
    int level = 0;
    if (at > 0) {
        const TBuilderListObject& p = *list[static_cast<std::size_t>(at - 1)];
        if (p.level == 0)
            return;
        level = p.is_repeat_begin() ? p.level : p.level - 1;
    }
    auto end = create_repeat_end();
    end->level = level;
    insert_item(at, std::move(end));
    // The items after it move one level out, up to the end that closed the
    // repeat at the top, which the new end replaces.
    for (std::size_t i = static_cast<std::size_t>(at) + 1; i < list.size(); ++i) {
        // For begin 0, a 1, b 1, end 0 with b selected, the new end lands before b, b drops to 0
        // and the old end goes, leaving begin 0, a 1, end 0, b 0. Items behind the removed end
        // keep their levels.
        TBuilderListObject& item = *list[i];
        if (item.is_repeat_end() && item.level == 0) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            if (selection == static_cast<int>(i))
                selection = -1;
            else if (selection > static_cast<int>(i))
                --selection;
            break;
        }
        if (item.level > 0)
            --item.level;
    }
}

void signal_builder_model::delete_selected()
{
    // Deleting a repeat end can leave the repeats after it inside the one it closed.
    within_nesting([this] { delete_item(); });
}

void signal_builder_model::delete_item()
{
    const int at = selection;
    if (at < 0 || at >= item_count())
        return;
    const auto index = static_cast<std::size_t>(at);
    const TBuilderListObject& item = *list[index];
    if (item.is_repeat_begin()) {
        for (std::size_t i = index + 1; i < list.size(); ++i) {
            TBuilderListObject& after = *list[i];
            // The level is compared before it is lowered. When the outer of two repeats is
            // deleted, the inner end at 1 only drops to 0, and the end already at 0 is the one
            // removed.
            if (after.is_repeat_end() && after.level == item.level) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
            if (after.level > 0)
                --after.level;
        }
    } else if (item.is_repeat_end()) {
        // Without its end the repeat stays open, so what follows falls inside it: begin 0, a 1,
        // end 0, c 0 becomes begin 0, a 1, c 1.
        for (std::size_t i = index + 1; i < list.size(); ++i)
            ++list[i]->level;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    // The next item has slid into this position and is selected; after the last item it is the one
    // before, and after the only item none.
    select(at < item_count() ? at : at - 1);
    changed = true;
}

void signal_builder_model::delete_all()
{
    list.clear();
    selection = -1;
    changed = true;
}

bool signal_builder_model::close_query()
{
    if (ok_pressed || !changed)
        return true;
    // Yes leaves changed set and No clears it, and both let the window close; any other answer
    // keeps it open.
    switch (message_dialog("Keep Changes?", "Yes|No|Cancel", "", 0, 2, icon_question)) {
    case 0: return true;
    case 1: changed = false; return true;
    default: return false;
    }
}

void signal_builder_model::show_help() const
{
    zk46::show_help("Signal_Builder", "ZK46");
}

void signal_builder_model::select(int index)
{
    shown_panel = builder_panel::none;
    error.clear();
    // An index outside the list means no selection, and the panel stays hidden.
    selection = index >= 0 && index < item_count() ? index : -1;
    const TBuilderListObject* item = selected_item();
    if (const TRepeatBeginObject* begin = as_repeat_begin(item)) {
        shown_panel = builder_panel::repeat;
        repeat_text = int_to_text(begin->count);
        forever_checked = begin->repeats_forever;
    } else if (const TSignalSegmentObject* segment = as_segment(item)) {
        shown_panel = builder_panel::segment;
        // It stays -1 when the segment's message is not among the choices, and update_error turns
        // that into the error text, so it must run after this search.
        message_index = -1;
        const std::string_view message =
            segment->message.empty() ? std::string_view(TSignalSegmentObject::silence) : std::string_view(segment->message);
        const auto found = std::find_if(choices.begin(), choices.end(),
                                        [&](const std::string& choice) { return equal_ignoring_case(choice, message); });
        if (found != choices.end())
            message_index = static_cast<int>(found - choices.begin());
        period_text = int_to_text(segment->period);
        constraints_text = join_constraints(segment->period_constraints);
        update_error();
    }
}

// The result is text the edit must show in place of what was typed, given when the count was
// capped; otherwise the edit stays as it is.
std::optional<std::string> signal_builder_model::repeat_changed(bool endless, std::string_view count)
{
    forever_checked = endless;
    repeat_text = count;
    TRepeatBeginObject* begin = as_repeat_begin(selected_item());
    if (!begin)
        return std::nullopt;
    std::optional<std::string> shown;
    if (endless) {
        begin->set_forever();
    } else {
        const edit_number number = read_edit_number(count, max_repeat_count);
        if (number.beyond)
            shown = repeat_text = int_to_text(number.value);
        begin->set_count(number.value);
    }
    changed = true;
    return shown;
}

std::optional<std::string> signal_builder_model::segment_changed(segment_control control, int message,
                                                                 std::string_view period, std::string_view constraints)
{
    TSignalSegmentObject* segment = as_segment(selected_item());
    if (!segment)
        return std::nullopt;
    if (control == segment_control::constraints) {
        // The segment gets the sorted numbers while the panel keeps the text as typed, so the
        // user's half-finished entry is not rewritten.
        segment->period_constraints = parse_constraints(constraints);
        constraints_text = constraints;
    }
    std::optional<std::string> shown;
    if (control == segment_control::message) {
        message_index = message >= 0 && message < static_cast<int>(choices.size()) ? message : -1;
        segment->message = message_index >= 0 ? choices[static_cast<std::size_t>(message_index)] : std::string();
        // A chosen message sets the period: its own length, or the first
        // constraint that is longer.
        if (const std::optional<std::int64_t> duration = message_duration_ms(segment->message)) {
            std::vector<std::int32_t> ascending = segment->period_constraints;
            std::sort(ascending.begin(), ascending.end());
            std::int64_t ms = *duration;
            for (const std::int32_t c : ascending) {
                // Constraints are in seconds and the period in milliseconds. A message of 4200
                // with constraints 3, 5 and 10 passes over 3000 and takes 5000; one of 12000 finds
                // none longer and keeps its length. The product is 64-bit because a large
                // constraint times 1000 would overflow 32 bits.
                if (ms < std::int64_t{c} * 1000) {
                    ms = std::int64_t{c} * 1000;
                    break;
                }
            }
            shown = int_to_text(std::clamp<std::int64_t>(ms, 0, max_period_ms));
        }
    }
    // A period worked out from the message overrides the typed one; in the other cases the typed
    // one is read again and capped.
    const edit_number number = read_edit_number(shown ? std::string_view(*shown) : period, max_period_ms);
    if (number.beyond)
        shown = int_to_text(number.value);
    segment->period = number.value;
    period_text = shown ? *shown : std::string(period);
    update_error();
    changed = true;
    return shown;
}

std::string signal_builder_model::stepped_number(std::string_view text, int step, std::uint32_t max)
{
    // Signed 64-bit arithmetic lets a step below zero go negative and be clamped to 0 instead of
    // wrapping. With a max of 100, "99" stepped by 5 gives 100, and text that is not a number
    // starts from 0.
    const std::int64_t moved = std::int64_t{read_edit_number(text, max).value} + step;
    return int_to_text(std::clamp<std::int64_t>(moved, 0, max));
}

bool signal_builder_model::constraints_key_allowed(char key)
{
    // Backspace arrives as a character too, and refusing it would stop the user from erasing.
    return is_ascii_digit(key) || key == ',' || key == '\b';
}

std::vector<std::int32_t> signal_builder_model::parse_constraints(std::string_view text)
{
    std::vector<std::int32_t> constraints;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        // Empty parts and parts with anything but digits are skipped without an error: "15,,x3,5"
        // gives 5 and 15. Duplicates are kept.
        if (!part.empty() && std::all_of(part.begin(), part.end(), is_ascii_digit))
            if (const std::optional<int> number = whole_text_to_int(part))
                constraints.push_back(*number);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    std::sort(constraints.begin(), constraints.end());
    return constraints;
}

std::optional<std::int64_t> signal_builder_model::message_duration_ms(const std::string& message) const
{
    if (!document)
        return std::nullopt;
    Tzk46_messages_table& messages = document->messages;
    const int row = messages.find_row_by_key_text(message);
    if (row < 0)
        return std::nullopt;
    return messages.value(Tzk46_messages_table::duration, row);
}

void signal_builder_model::update_error()
{
    error = shown_panel == builder_panel::segment && message_index < 0 ? message_error : "";
}

signal_builder_view*& installed_signal_builder()
{
    // The view starts as null and is returned by reference, so a caller can install one by
    // assigning to the result. Nothing here deletes it.
    static signal_builder_view* view = nullptr;
    return view;
}

}  // namespace zk46
