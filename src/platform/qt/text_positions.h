#pragma once

#include <QStringView>

#include <string_view>

namespace zk46 {

// Text tables count positions in UTF-8 bytes; Qt's editors in UTF-16 code
// units. A position inside a character moves to that character's start, and
// one past the end is clamped to the end.

// The UTF-16 position of a byte offset into the UTF-8 text.
[[nodiscard]] int utf16_position(std::string_view utf8, int byte_offset);
// The byte offset into the UTF-8 form of the text of a UTF-16 position.
[[nodiscard]] int utf8_offset(QStringView text, int utf16_pos);

}  // namespace zk46
