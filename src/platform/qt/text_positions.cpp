#include "platform/qt/text_positions.h"

#include "util/text_case.h"

#include <algorithm>

namespace zk46 {

int utf16_position(std::string_view utf8, int byte_offset)
{
    const std::size_t end = static_cast<std::size_t>(std::clamp(byte_offset, 0, static_cast<int>(utf8.size())));
    int units = 0;
    std::size_t i = 0;
    while (i < end) {
        const std::size_t length = utf8_char_length(utf8[i]);
        // A character cut by the offset counts from its start only.
        if (i + length > end)
            break;
        i += length;
        units += length == 4 ? 2 : 1;
    }
    return units;
}

int utf8_offset(QStringView text, int utf16_pos)
{
    const qsizetype end = std::clamp<qsizetype>(utf16_pos, 0, text.size());
    int bytes = 0;
    qsizetype i = 0;
    while (i < end) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A position between the two halves of a pair stays before the pair.
            if (i + 2 > end)
                break;
            bytes += 4;
            i += 2;
            continue;
        }
        bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        ++i;
    }
    return bytes;
}

}  // namespace zk46
