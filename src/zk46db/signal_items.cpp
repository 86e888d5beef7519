/*
 * Gives the items of a signal's sequence their display texts and copies, and turns a whole list
 * into one text and back. items_to_text writes each item as a kind letter and its fields;
 * items_from_text takes the same fields in the same order through item_text_reader, which raises
 * on the first that does not fit. A field added to an item therefore has to go into its clone, the
 * writer and the reader alike.
 */
#include "zk46db/signal_items.h"

#include "platform/exception.h"
#include "util/int_text.h"

#include <algorithm>
#include <charconv>

namespace zk46 {

namespace {

constexpr std::size_t blanks_per_level = 8;

// The text form: one word per field, each ended by a blank; the message last,
// after its length in bytes, so that any text may stand in it.
void append_field(std::string& text, long long value)
{
    append_int(text, value);
    text += ' ';
}

class item_text_reader {
public:
    explicit item_text_reader(std::string_view text) : text(text) {}

    [[nodiscard]] bool at_end() const { return pos == text.size(); }

    char kind()
    {
        // A kind is one letter and a blank, such as "S ". The subtraction cannot wrap, as pos does
        // not pass the end of the text.
        if (text.size() - pos < 2 || text[pos + 1] != ' ')
            fail();
        pos += 2;
        return text[pos - 2];
    }

    template <typename Number>
    Number number()
    {
        Number value{};
        const char* start = text.data() + pos;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(start, end, value);
        // The blank belongs to the field, so a text cut off inside a number, as in "S 1 50",
        // raises instead of yielding a shortened period. A value too large for Number raises as
        // well.
        if (error != std::errc() || stop == end || *stop != ' ')
            fail();
        pos += static_cast<std::size_t>(stop - start) + 1;
        return value;
    }

    std::string_view bytes(std::size_t count)
    {
        // Compared with what is left, not as pos + count, which a huge count could wrap round to a
        // small number.
        if (text.size() - pos < count)
            fail();
        pos += count;
        return text.substr(pos - count, count);
    }

private:
    [[noreturn]] static void fail() { throw Exception("A signal's sequence could not be restored"); }

    std::string_view text;
    std::size_t pos = 0;
};

}  // namespace

std::string TBuilderListObject::ToString() const
{
    // A level below 0 counts as 0, since its cast to size_t would ask for an enormous string.
    // Level 2 gives 16 blanks.
    std::string text(static_cast<std::size_t>(std::max(level, 0)) * blanks_per_level, ' ');
    text += item_text();
    return text;
}

std::string TRepeatBeginObject::item_text() const
{
    if (repeats_forever)
        return "REPEAT FOREVER";
    std::string text = "REPEAT ";
    append_int(text, count);
    text += " TIMES";
    return text;
}

std::unique_ptr<TBuilderListObject> TRepeatBeginObject::clone() const
{
    auto copy = create_repeat_begin();
    copy->level = level;
    copy->count = count;
    copy->repeats_forever = repeats_forever;
    return copy;
}

std::string TSignalSegmentObject::item_text() const
{
    std::string text = "MSG: ";
    text += message;
    text += ", PERIOD: ";
    append_int(text, period);
    text += " ms";
    return text;
}

std::unique_ptr<TBuilderListObject> TSignalSegmentObject::clone() const
{
    // The constraints are copied as well, so editing the copy leaves this item's list alone. A
    // field left out here would fall back to its default in the copy.
    auto copy = create_signal_segment();
    copy->level = level;
    copy->message = message;
    copy->period = period;
    copy->period_constraints = period_constraints;
    return copy;
}

std::unique_ptr<TBuilderListObject> TRepeatEndObject::clone() const
{
    auto copy = create_repeat_end();
    copy->level = level;
    return copy;
}

std::unique_ptr<TRepeatBeginObject> create_repeat_begin()
{
    return std::make_unique<TRepeatBeginObject>();
}

std::unique_ptr<TSignalSegmentObject> create_signal_segment()
{
    return std::make_unique<TSignalSegmentObject>();
}

std::unique_ptr<TRepeatEndObject> create_repeat_end()
{
    return std::make_unique<TRepeatEndObject>();
}

Tsignal_items clone_items(const Tsignal_items& items)
{
    Tsignal_items copies;
    copies.reserve(items.size());
    for (const auto& item : items)
        copies.push_back(item->clone());
    return copies;
}

// A segment at level 1 that plays "Tone" for 500 ms with the constraint 3 becomes "S 1 500 1 3 4
// Tone": level, period, number of constraints, the constraint, length, message. The next item's
// letter follows the message directly, as the length tells where it ends.
std::string items_to_text(const Tsignal_items& items)
{
    std::string text;
    for (const auto& item : items) {
        if (const TRepeatBeginObject* begin = as_repeat_begin(item.get())) {
            text += "B ";
            append_field(text, begin->level);
            append_field(text, begin->repeats_forever ? 1 : 0);
            append_field(text, begin->count);
        } else if (const TSignalSegmentObject* segment = as_segment(item.get())) {
            text += "S ";
            append_field(text, segment->level);
            append_field(text, segment->period);
            append_field(text, static_cast<long long>(segment->period_constraints.size()));
            for (const std::int32_t constraint : segment->period_constraints)
                append_field(text, constraint);
            append_field(text, static_cast<long long>(segment->message.size()));
            text += segment->message;
        } else {
            text += "E ";
            append_field(text, item->level);
        }
    }
    return text;
}

Tsignal_items items_from_text(std::string_view text)
{
    Tsignal_items items;
    item_text_reader reader(text);
    while (!reader.at_end()) {
        const char kind = reader.kind();
        const auto level = reader.number<std::int32_t>();
        if (kind == 'B') {
            auto begin = create_repeat_begin();
            const bool forever = reader.number<int>() != 0;
            // Read for an endless repeat too: the writer puts a count there as well, and the next
            // item starts after it.
            const auto count = reader.number<std::uint32_t>();
            if (forever)
                begin->set_forever();
            else
                begin->set_count(count);
            begin->level = level;
            items.push_back(std::move(begin));
        } else if (kind == 'S') {
            auto segment = create_signal_segment();
            segment->level = level;
            segment->period = reader.number<std::uint32_t>();
            const auto constraints = reader.number<std::size_t>();
            // No room is reserved up front, so a count larger than the text can back ends at the
            // first missing number, not in a huge allocation.
            for (std::size_t i = 0; i < constraints; ++i)
                segment->period_constraints.push_back(reader.number<std::int32_t>());
            segment->message = reader.bytes(reader.number<std::size_t>());
            items.push_back(std::move(segment));
        } else if (kind == 'E') {
            auto end = create_repeat_end();
            end->level = level;
            items.push_back(std::move(end));
        } else {
            throw Exception("A signal's sequence could not be restored");
        }
    }
    return items;
}

std::string items_summary(const Tsignal_items& items)
{
    std::string text;
    for (const auto& item : items) {
        if (!text.empty())
            text += "; ";
        text += item->item_text();
    }
    return text;
}

// An end with no open repeat is passed over, so that it cannot push open below 0 and hide a later
// level. Begin, begin, end, begin, end, end gives 2.
int repeat_nesting(const Tsignal_items& items)
{
    int open = 0;
    int deepest = 0;
    for (const auto& item : items) {
        if (item->is_repeat_begin())
            deepest = std::max(deepest, ++open);
        else if (item->is_repeat_end() && open > 0)
            --open;
    }
    return deepest;
}

std::string repeat_nesting_error()
{
    return "Repeats cannot be nested more than " + int_to_text(max_repeat_nesting) + " deep";
}

}  // namespace zk46
