#pragma once

#include <string>

namespace zk46 {

class xml_part;

// The text of a string item (a shared string's si, an inline string's is),
// taken node by node as the part gives them: its t, or the t of each of its
// runs (r > t) one after another; a phonetic run's t (rPh > t) is a reading
// and left out. White space alone counts only in a t that carries xml:space.
// The _xHHHH_ escapes are decoded when the item closes.
class xlsx_string_item {
public:
    // Opens an item at the part's current element, which is not empty.
    void begin(const xml_part& part);
    [[nodiscard]] bool is_open() const { return open; }
    // Takes the part's current node, one inside the open item; true when the
    // node closes the item, whose text is then whole.
    bool take(xml_part& part);
    // Whether the item held a t: one without is no text at all.
    [[nodiscard]] bool has_text() const { return text_seen; }
    [[nodiscard]] const std::string& text() const { return item_text; }

private:
    void element(xml_part& part);
    void end_element(const xml_part& part);

    int depth = 0;
    bool open = false;
    bool in_run = false;
    bool in_t = false;
    bool keep_space = false;
    bool text_seen = false;
    std::string item_text;
};

}  // namespace zk46
