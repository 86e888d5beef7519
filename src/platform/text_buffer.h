#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// The editor that shows a text buffer; told after every change so that it can
// mirror the buffer.
class Ttext_buffer_view {
public:
    virtual ~Ttext_buffer_view() = default;
    virtual void text_replaced() = 0;
    virtual void lock_changed() = 0;
    virtual void selection_changed() = 0;
};

// The text of a text table (scripts, notes): its lines and whether it is
// locked against editing. Core data: it lives with its table whether or not a
// window shows it. Positions are byte offsets into text().
class Ttext_buffer {
public:
    // The longest text a user may type or paste, or a command may make, in
    // characters (UTF-16 units, as the editor counts them).
    static constexpr int max_text_chars = 0x400000;

    Ttext_buffer() = default;
    Ttext_buffer(const Ttext_buffer&) = delete;
    Ttext_buffer& operator=(const Ttext_buffer&) = delete;

    [[nodiscard]] const std::vector<std::string>& lines() const { return text_lines; }
    // The lines joined with line feeds.
    [[nodiscard]] std::string text() const;
    // CR LF, LF and CR each end a line; a final line break adds no empty line.
    void set_text(std::string_view text);
    void append_line(std::string line);
    // An index past the last line appends.
    void insert_line(std::size_t index, std::string line);
    void clear();

    [[nodiscard]] bool locked() const { return is_locked; }
    void set_locked(bool locked);

    [[nodiscard]] int selection_start() const { return sel_start; }
    [[nodiscard]] int selection_length() const { return sel_length; }
    // Clamped to the text; the caret sits at the start.
    void select(int start, int length);

    // The editor that mirrors this buffer (not owned); null for none.
    void set_view(Ttext_buffer_view* editor) { view = editor; }

    // The face a view shows the text in; empty: the view's own.
    std::string font_name;

private:
    [[nodiscard]] std::size_t text_size() const;
    void replaced();

    std::vector<std::string> text_lines;
    bool is_locked = false;
    int sel_start = 0;
    int sel_length = 0;
    Ttext_buffer_view* view = nullptr;
};

// Splits a text into lines as Ttext_buffer::set_text does.
std::vector<std::string> split_lines(std::string_view text);

}  // namespace zk46
