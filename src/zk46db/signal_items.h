#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// One item of a signal's sequence: a repeat begin, a message segment or a
// repeat end, at a nesting level (0 at the top). A repeat begin at level L is
// closed by the next repeat end at level L; its body lies above L.
class TBuilderListObject {
public:
    enum class Tkind { repeat_begin, segment, repeat_end };

    virtual ~TBuilderListObject() = default;
    TBuilderListObject(const TBuilderListObject&) = delete;
    TBuilderListObject& operator=(const TBuilderListObject&) = delete;

    [[nodiscard]] virtual std::string item_text() const = 0;
    [[nodiscard]] virtual std::unique_ptr<TBuilderListObject> clone() const = 0;
    // Eight blanks per level, then the item's text: how the builder lists it.
    [[nodiscard]] std::string ToString() const;

    [[nodiscard]] Tkind kind() const { return item_kind; }
    [[nodiscard]] bool is_repeat_begin() const { return item_kind == Tkind::repeat_begin; }
    [[nodiscard]] bool is_segment() const { return item_kind == Tkind::segment; }
    [[nodiscard]] bool is_repeat_end() const { return item_kind == Tkind::repeat_end; }

    std::int32_t level = 0;

protected:
    explicit TBuilderListObject(Tkind kind) : item_kind(kind) {}

private:
    Tkind item_kind;
};

// A counted or endless repeat; a new one is endless.
class TRepeatBeginObject final : public TBuilderListObject {
public:
    TRepeatBeginObject() : TBuilderListObject(Tkind::repeat_begin) {}
    [[nodiscard]] std::string item_text() const override;
    [[nodiscard]] std::unique_ptr<TBuilderListObject> clone() const override;

    void set_count(std::uint32_t times)
    {
        count = times;
        repeats_forever = false;
    }
    void set_forever()
    {
        count = 0;
        repeats_forever = true;
    }

    std::uint32_t count = 0;
    // Not "forever": Qt takes that name for a loop macro.
    bool repeats_forever = true;
};

// A recorded message, or silence ("None"), played for a period.
class TSignalSegmentObject final : public TBuilderListObject {
public:
    TSignalSegmentObject() : TBuilderListObject(Tkind::segment) {}
    [[nodiscard]] std::string item_text() const override;
    [[nodiscard]] std::unique_ptr<TBuilderListObject> clone() const override;

    [[nodiscard]] bool is_silence() const { return message == silence; }

    static constexpr const char* silence = "None";
    std::string message = silence;
    // Milliseconds; never above the largest signed 32-bit number, as files
    // keep it.
    std::uint32_t period = 0;
    // Whole seconds; the builder keeps them ascending.
    std::vector<std::int32_t> period_constraints;
};

class TRepeatEndObject final : public TBuilderListObject {
public:
    TRepeatEndObject() : TBuilderListObject(Tkind::repeat_end) {}
    [[nodiscard]] std::string item_text() const override { return "REPEAT END"; }
    [[nodiscard]] std::unique_ptr<TBuilderListObject> clone() const override;
};

// A signal's sequence; each list owns its items.
using Tsignal_items = std::vector<std::unique_ptr<TBuilderListObject>>;

// New items at level 0: an endless repeat, a silence of 0 ms, a repeat end.
[[nodiscard]] std::unique_ptr<TRepeatBeginObject> create_repeat_begin();
[[nodiscard]] std::unique_ptr<TSignalSegmentObject> create_signal_segment();
[[nodiscard]] std::unique_ptr<TRepeatEndObject> create_repeat_end();

[[nodiscard]] Tsignal_items clone_items(const Tsignal_items& items);

// Every field of every item, levels included, as one text that
// items_from_text turns back into the same list: what an undo step keeps of a
// sequence, and what tells two sequences apart. An empty list is "".
[[nodiscard]] std::string items_to_text(const Tsignal_items& items);
// Raises Exception on a text items_to_text did not write.
[[nodiscard]] Tsignal_items items_from_text(std::string_view text);

// The items' own texts joined by "; ", as a report shows a sequence on one line.
[[nodiscard]] std::string items_summary(const Tsignal_items& items);

// The deepest nesting of repeats a signal may have: a sequence nested deeper
// would be written into a file that reading refuses (JSON nests two levels
// for each repeat, within the reader's limit of 128 for the whole file).
inline constexpr int max_repeat_nesting = 50;

// How deep repeats nest as the file writes them: each repeat begin opens a
// level, each repeat end closes the innermost open one.
[[nodiscard]] int repeat_nesting(const Tsignal_items& items);
// Why an edit or a paste that nests repeats deeper is refused.
[[nodiscard]] std::string repeat_nesting_error();

// The item as its own class, or null when it is of another.
[[nodiscard]] inline TRepeatBeginObject* as_repeat_begin(TBuilderListObject* item)
{
    return item && item->is_repeat_begin() ? static_cast<TRepeatBeginObject*>(item) : nullptr;
}
[[nodiscard]] inline const TRepeatBeginObject* as_repeat_begin(const TBuilderListObject* item)
{
    return item && item->is_repeat_begin() ? static_cast<const TRepeatBeginObject*>(item) : nullptr;
}
[[nodiscard]] inline TSignalSegmentObject* as_segment(TBuilderListObject* item)
{
    return item && item->is_segment() ? static_cast<TSignalSegmentObject*>(item) : nullptr;
}
[[nodiscard]] inline const TSignalSegmentObject* as_segment(const TBuilderListObject* item)
{
    return item && item->is_segment() ? static_cast<const TSignalSegmentObject*>(item) : nullptr;
}

}  // namespace zk46
