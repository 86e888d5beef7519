#include "zk46db/signal_items.h"

#include "util/int_text.h"

#include <algorithm>

namespace zk46 {

namespace {

constexpr std::size_t blanks_per_level = 8;

}  // namespace

std::string TBuilderListObject::ToString() const
{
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

}  // namespace zk46
