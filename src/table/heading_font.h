#pragma once

#include "platform/canvas.h"

#include <string_view>

namespace zk46 {

// The canvas's font, made smaller where a word of the heading would not fit
// the width, so that a heading breaks between its words only ("Supervised",
// not "Supervi|sed"). It shrinks to two thirds of its size at most; a word
// wider still is cut by the cell. The canvas keeps the font it had.
[[nodiscard]] Tfont_spec heading_font(Tcanvas& canvas, std::string_view heading, int width);

}  // namespace zk46
