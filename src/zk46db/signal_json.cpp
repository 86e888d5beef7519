// A signal's sequence in the configuration JSON ("Sequence" and
// "PeriodConstraints" of its row) and on the table clipboard, where the Edit
// cell carries both members as one JSON text.

#include "zk46db/signals_table.h"

#include "platform/byte_stream.h"
#include "table/json.h"
#include "util/scoped_flag.h"
#include "zk46db/zk46db.h"

#include <charconv>
#include <limits>
#include <optional>

namespace zk46 {

namespace {

constexpr const char* sequence_member = "Sequence";
constexpr const char* constraints_member = "PeriodConstraints";
// A segment's member name is this prefix and its message. Silence is written with an empty name,
// and a name without the prefix is read as silence.
constexpr std::string_view message_prefix = "MSG ";

// Takes the stored length, so a name holding a zero character is not cut short. The view points
// into the JSON value and must not outlive it.
std::string_view string_of(const json_value& value)
{
    return {value.GetString(), value.GetStringLength()};
}

// The whole text as an unsigned decimal number; none for anything else,
// a sign and a number beyond the type included.
template <typename Number>
std::optional<Number> decimal_number(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The first letter is enough to tell the two kinds apart: a segment's name is empty or starts with
// "MSG ". A name such as "Rx" counts as a repeat here and is then refused by read_repeat_begin.
bool is_repeat_name(std::string_view name)
{
    return !name.empty() && name.front() == 'R';
}

// "R" alone stays endless, as create_repeat_begin makes it; "R3" becomes a repeat of 3 times.
// Anything else after the R, a sign or a number beyond 32 bits included, raises.
std::unique_ptr<TBuilderListObject> read_repeat_begin(std::string_view name, int level)
{
    auto begin = create_repeat_begin();
    begin->level = level;
    if (name.size() > 1) {
        const std::optional<std::uint32_t> count = decimal_number<std::uint32_t>(name.substr(1));
        if (!count)
            throw_json_assert("expected \"R\" followed by a repeat count");
        begin->set_count(*count);
    }
    return begin;
}

std::unique_ptr<TBuilderListObject> read_segment(std::string_view name, const json_value& period, int level)
{
    auto segment = create_signal_segment();
    segment->level = level;
    // An empty message leaves the new segment as it was made, which is silence.
    std::string_view message = name.starts_with(message_prefix) ? name.substr(message_prefix.size()) : "";
    if (!message.empty())
        segment->message = message;
    // Read as a signed number: a negative period must not become a period of
    // some 49 days.
    const int ms = period.GetInt();
    if (ms < 0)
        throw_json_assert("expected a period of 0 ms or more");
    segment->period = static_cast<std::uint32_t>(ms);
    return segment;
}

// Builds an object with a single member, such as {"MSG Tone": 500}, or {"": 500} for silence. The
// name goes through json_string_copy because the local string ends with this call. The cast to int
// relies on the period staying within the signed 32-bit range, the same range read_segment
// accepts.
json_value segment_json(const TSignalSegmentObject& segment, json_allocator& allocator)
{
    std::string name;
    if (!segment.is_silence()) {
        name.reserve(message_prefix.size() + segment.message.size());
        name += message_prefix;
        name += segment.message;
    }
    json_value object(rapidjson::kObjectType);
    object.AddMember(json_string_copy(name, allocator), json_value(static_cast<int>(segment.period)), allocator);
    return object;
}

// Reads both members of a row object or a clipboard item into a new list.
Tsignal_items read_sequence_members(const json_value& object)
{
    // The sequence has to be read before the constraints, which refer to its items by their
    // position in the list. A missing or null sequence gives an empty list; null is what
    // sequence_to_json writes for one.
    Tsignal_items list;
    const auto sequence = object.FindMember(sequence_member);
    if (sequence != object.MemberEnd() && !sequence->value.IsNull()) {
        // A top-level repeat object would put its begin and end at level -1.
        if (!sequence->value.IsArray())
            throw_json_assert("IsArray()");
        int level = 0;
        Tzk46_signals_table::parse_sequence(list, level, sequence->value);
    }
    const auto constraints = object.FindMember(constraints_member);
    if (constraints != object.MemberEnd())
        Tzk46_signals_table::parse_period_constraints(list, constraints->value);
    return list;
}

}  // namespace

// Flattens nested repeats into begin, body and end items. The value is either the top-level array
// or a repeat object, for which level is already that of its body, so its begin and end go to
// level - 1. [{"R2": [{"MSG Tone": 500}]}] read at level 0 gives a begin at 0, a segment at 1 and
// an end at 0.
void Tzk46_signals_table::parse_sequence(Tsignal_items& list, int& level, const json_value& value)
{
    const json_value* body = &value;
    bool repeat = false;
    if (value.IsObject()) {
        const auto subject = value.MemberBegin();
        if (subject == value.MemberEnd())
            throw_json_assert("expected a repeat with its list of items");
        const std::string_view name = string_of(subject->name);
        if (is_repeat_name(name)) {
            list.push_back(read_repeat_begin(name, level - 1));
            repeat = true;
        }
        body = &subject->value;
    }
    for (const json_value& element : body->GetArray()) {
        // Elements that are no object, or an empty one, add nothing to the list and so take up no
        // position either.
        if (!element.IsObject() || element.MemberCount() == 0)
            continue;
        const auto first = element.MemberBegin();
        const std::string_view name = string_of(first->name);
        if (!is_repeat_name(name)) {
            list.push_back(read_segment(name, first->value, level));
            continue;
        }
        // Raised for the body and lowered again after it, so that the items following the repeat
        // return to the level of its begin.
        ++level;
        parse_sequence(list, level, element);
        --level;
    }
    // Added for an empty body too, so each begin pushed by this call gets its end at the same
    // level.
    if (repeat) {
        auto end = create_repeat_end();
        end->level = level - 1;
        list.push_back(std::move(end));
    }
}

// Each member's name is a position in the flat list, counting from 0 with repeat begins and ends
// included. For a begin, a segment and an end, {"1": [5, 10]} gives the segment the constraints 5
// and 10. Names that are no number, lie past the end or point at a repeat item are passed over
// without an error.
void Tzk46_signals_table::parse_period_constraints(Tsignal_items& list, const json_value& object)
{
    for (const auto& member : object.GetObject()) {
        const std::optional<std::size_t> position = decimal_number<std::size_t>(string_of(member.name));
        TSignalSegmentObject* segment = position && *position < list.size() ? as_segment(list[*position].get()) : nullptr;
        if (!segment)
            continue;
        for (const json_value& seconds : member.value.GetArray()) {
            const int constraint = seconds.GetInt();
            if (constraint < 0)
                throw_json_assert("expected period constraints of 0 s or more");
            // Appended in the order read, without sorting; a position named twice collects the
            // values of both members.
            segment->period_constraints.push_back(constraint);
        }
    }
}

// Turns the flat list back into nested arrays, going by begins and ends and not by levels. The
// position is shared with the nested calls, so each goes on where the other stopped. For a begin
// at 0, a segment at 1 and an end at 2, the nested call starts at 1 and returns at 2, and the
// outer loop then steps to 3.
json_value Tzk46_signals_table::write_sequence(const Tsignal_items& list, std::size_t& position,
                                               json_allocator& allocator, bool top_level)
{
    json_value array(rapidjson::kArrayType);
    for (; position < list.size(); ++position) {
        const TBuilderListObject& item = *list[position];
        if (const TRepeatBeginObject* begin = as_repeat_begin(&item)) {
            std::string name = "R";
            if (!begin->repeats_forever)
                name += std::to_string(begin->count);
            // Steps past the begin, or the nested call would meet it again and recurse without
            // end. On return the position stands on the closing end, which the loop's own
            // increment skips.
            ++position;
            json_value body = write_sequence(list, position, allocator, false);
            json_value object(rapidjson::kObjectType);
            object.AddMember(json_string_copy(name, allocator), body, allocator);
            array.PushBack(object, allocator);
        } else if (item.is_repeat_end()) {
            // An end that closes no repeat would cut the rest of the
            // sequence off; only the file's nesting can say where repeats end.
            if (!top_level)
                return array;
        } else {
            array.PushBack(segment_json(*as_segment(&item), allocator), allocator);
        }
    }
    return array;
}

// The names are positions in the flat list, as parse_period_constraints looks them up. Segments
// without constraints are left out, so a sequence that has none gives an empty object.
json_value Tzk46_signals_table::write_period_constraints(const Tsignal_items& list, json_allocator& allocator)
{
    json_value object(rapidjson::kObjectType);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TSignalSegmentObject* segment = as_segment(list[i].get());
        if (!segment || segment->period_constraints.empty())
            continue;
        json_value seconds(rapidjson::kArrayType);
        seconds.Reserve(static_cast<rapidjson::SizeType>(segment->period_constraints.size()), allocator);
        for (const std::int32_t constraint : segment->period_constraints)
            seconds.PushBack(constraint, allocator);
        object.AddMember(json_string_copy(std::to_string(i), allocator), seconds, allocator);
    }
    return object;
}

// An empty sequence is written as null and not as an empty array.
json_value Tzk46_signals_table::sequence_to_json(int row, json_allocator& allocator)
{
    const Tsignal_items& list = items(row);
    if (list.empty())
        return json_value(rapidjson::kNullType);
    std::size_t position = 0;
    return write_sequence(list, position, allocator);
}

void Tzk46_signals_table::read_json(const json_value& value)
{
    // Set before the table model works out which column keys the rows.
    Tscoped_flag guard(loading);
    Tzk46_cell_table::read_json(value);
}

void Tzk46_signals_table::read_json_row(const json_value& object, int row)
{
    Tzk46_cell_table::read_json_row(object, row);
    const auto number_member = object.FindMember("Number");
    if (number_member == object.MemberEnd() || !number_member->value.IsInt())
        return;
    // The sequence goes to the row that "Number" names, counted from 1, and not to the row passed
    // in: 1 means row 0. When the number is missing, no integer or out of range, the base table's
    // cells are still read but no sequence is.
    const int target = number_member->value.GetInt() - 1;
    if (target < 0 || target >= row_total)
        return;
    Tsignal_items& list = items(target);
    // Emptied before reading, so a row whose sequence is refused is left without one and does not
    // keep the previous sequence.
    list.clear();
    try {
        list = read_sequence_members(object);
    } catch (const JsonAssertException& e) {
        // Raised again as the same type, so callers that catch JsonAssertException still do, now
        // with the signal named.
        throw JsonAssertException(expected_in_words(e.what()) + " in the sequence of signal " + signal_label(target));
    }
}

void Tzk46_signals_table::write_json_row(json_value& object, json_allocator& allocator, int row)
{
    Tzk46_cell_table::write_json_row(object, allocator, row);
    // StringRef keeps only a pointer to the name; that works here because both names are constants
    // that live as long as the program.
    object.AddMember(rapidjson::StringRef(sequence_member), sequence_to_json(row, allocator), allocator);
    object.AddMember(rapidjson::StringRef(constraints_member), write_period_constraints(items(row), allocator),
                     allocator);
}

// The clipboard.

void Tzk46_signals_table::clear_cell(int col, int row)
{
    if (col != edit_action) {
        Tzk46_cell_table::clear_cell(col, row);
        return;
    }
    Tsignal_items& list = items(row);
    if (list.empty())
        return;
    // Reached only when there is something to remove, so clearing an empty sequence does not mark
    // the document modified.
    list.clear();
    document().set_modified(true);
}

bool Tzk46_signals_table::is_cell_clearable(int col, int row)
{
    return col == edit_action || Tzk46_cell_table::is_cell_clearable(col, row);
}

// The Edit cell's visible text is a fixed caption, so an undo entry has to carry the whole
// sequence instead. edit_signal pushes this text, and set_carried_text turns it back into items.
std::string Tzk46_signals_table::get_carried_text(int col, int row)
{
    return col == edit_action ? items_to_text(items(row)) : Tzk46_cell_table::get_carried_text(col, row);
}

bool Tzk46_signals_table::set_carried_text(std::string_view text, int col, int row)
{
    if (col != edit_action)
        return Tzk46_cell_table::set_carried_text(text, col, row);
    // items_from_text raises before the assignment takes place, so a text it refuses leaves the
    // row's sequence as it was.
    items(row) = items_from_text(text);
    show_row(row);
    return true;
}

// The Edit cell is copied with the same two members a configuration row has, which lets paste_cell
// read it with read_sequence_members.
Tclipboard_cell Tzk46_signals_table::copy_cell(int col, int row)
{
    if (col != edit_action)
        return Tzk46_cell_table::copy_cell(col, row);
    json_document item(rapidjson::kObjectType);
    json_allocator& allocator = item.GetAllocator();
    item.AddMember(rapidjson::StringRef(sequence_member), sequence_to_json(row, allocator), allocator);
    item.AddMember(rapidjson::StringRef(constraints_member), write_period_constraints(items(row), allocator),
                   allocator);
    memory_stream text;
    write_json_pretty(item, text);
    const std::string_view bytes = text.view();
    // Copied out of the view, whose bytes belong to the local stream.
    return {Eclipboard_type::sequence, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

bool Tzk46_signals_table::accepts_clipboard_format(int col, Eclipboard_type type)
{
    if (col == edit_action)
        return type == Eclipboard_type::sequence;
    return Tzk46_cell_table::accepts_clipboard_format(col, type);
}

// A sequence fits only the Edit column, so it is sent there whichever column is selected.
int Tzk46_signals_table::get_paste_column(Eclipboard_type type, int col)
{
    return type == Eclipboard_type::sequence ? edit_action : col;
}

// Bytes that are no JSON object give false, while an object whose members do not fit raises with
// the signal named. All checks run on a separate list, so a refused paste leaves the row
// unchanged. An object with neither member pastes an empty sequence.
bool Tzk46_signals_table::paste_cell(int col, int row, Eclipboard_type type, std::span<const std::uint8_t> bytes)
{
    if (type != Eclipboard_type::sequence)
        return Tzk46_cell_table::paste_cell(col, row, type, bytes);
    json_document item;
    try {
        memory_stream text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        parse_json(text, static_cast<std::int64_t>(bytes.size()), item);
    } catch (const JsonParseException&) {
        return false;
    }
    if (!item.IsObject())
        return false;
    Tsignal_items list;
    try {
        list = read_sequence_members(item);
    } catch (const JsonAssertException& e) {
        throw Exception("The sequence was not pasted into signal " + signal_label(row) + " (" +
                        expected_in_words(e.what()) + ")");
    }
    // Checked before storing: 50 nested repeats are accepted, 51 are refused.
    if (repeat_nesting(list) > max_repeat_nesting)
        throw Exception("The sequence was not pasted into signal " + signal_label(row) + " (its repeats nest more than " +
                        std::to_string(max_repeat_nesting) + " deep)");
    items(row) = std::move(list);
    document().set_modified(true);
    return true;
}

}  // namespace zk46
