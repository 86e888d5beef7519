#pragma once

#include "platform/canvas.h"

#include <string_view>

namespace zk46 {

// The canvas's font, made a little smaller where a word of the heading would
// not fit the width, so that a heading breaks between its words only
// ("Supervised", not "Supervi|sed"). It shrinks no further than stays
// readable (heading_least_percent of its size, rounded up); where a word
// breaks even then, the font keeps its size. The canvas keeps the font it had.
[[nodiscard]] Tfont_spec heading_font(Tcanvas& canvas, std::string_view heading, int width);
inline constexpr int heading_least_percent = 85;

// The height the heading takes drawn word-wrapped at the width in its
// heading_font. The canvas keeps the font it had.
[[nodiscard]] int heading_text_height(Tcanvas& canvas, std::string_view heading, int width);

}  // namespace zk46
