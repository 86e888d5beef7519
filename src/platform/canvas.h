#pragma once

#include "platform/colour.h"
#include "platform/geometry.h"

#include <span>
#include <string>
#include <string_view>

namespace zk46 {

// A font as the tables and the print job ask for it. height is the character
// height in canvas units, without internal leading; point_size, when not 0,
// is used instead.
struct Tfont_spec {
    std::string name = "Tahoma";
    int height = 11;
    int point_size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Tfont_spec&) const = default;
};

// Flags of Tcanvas::draw_text.
enum : unsigned {
    dt_left = 0x0,
    dt_center = 0x1,
    dt_right = 0x2,
    dt_vcenter = 0x4,
    dt_bottom = 0x8,
    dt_word_break = 0x10,
    dt_single_line = 0x20,
    dt_no_clip = 0x100,
    dt_no_prefix = 0x800,         // '&' is a plain character
    dt_edit_control = 0x2000,     // no partly visible last line
    dt_end_ellipsis = 0x8000,     // "..." where the text is cut
    dt_calc_rect = 0x400,         // measure only: nothing is drawn
};

struct Tsize {
    int width = 0;
    int height = 0;
    bool operator==(const Tsize&) const = default;
};

// Where cells, headers and printed pages are drawn: the screen (QPainter),
// a PDF page (cairo), or a recording for tests. Units are the canvas's own:
// screen pixels, or thousandths of an inch on a printed page. Texts are UTF-8.
class Tcanvas {
public:
    virtual ~Tcanvas() = default;

    [[nodiscard]] virtual int pixels_per_inch() const = 0;

    virtual void set_font(const Tfont_spec& font) = 0;
    [[nodiscard]] virtual const Tfont_spec& font() const = 0;

    virtual void fill_rect(const Trect& rect, Tcolour colour) = 0;
    // Lines and outlines use the pen: a colour and a width in canvas units.
    virtual void set_pen(Tcolour colour, int width) = 0;
    virtual void polyline(std::span<const Tpoint> points) = 0;
    // A closed polygon filled with fill and outlined with the pen.
    virtual void polygon(std::span<const Tpoint> points, Tcolour fill) = 0;
    // The outline of a rectangle with the pen, not filled.
    virtual void frame_rect(const Trect& rect) = 0;

    // Text in a rectangle with the dt_* flags; returns the height the text
    // takes (with dt_calc_rect nothing is drawn).
    virtual int draw_text(const Trect& rect, std::string_view text, unsigned flags, Tcolour colour) = 0;
    // One line of text with its top left at (x, y), not clipped.
    virtual void text_out(int x, int y, std::string_view text, Tcolour colour) = 0;
    [[nodiscard]] virtual Tsize text_extent(std::string_view text) = 0;
    // How many characters (code points) from the start fit in max_width.
    [[nodiscard]] virtual int fit_characters(std::string_view text, int max_width) = 0;

    // Drawing stays inside the rectangle until the matching pop_clip.
    virtual void push_clip(const Trect& rect) = 0;
    virtual void pop_clip() = 0;

    // The desktop's tree glyph of an expandable row: "opened" or "closed".
    virtual void tree_glyph(const Trect& rect, bool opened) = 0;

    // The plain 0x00BBGGRR value of a colour (system colours resolved).
    [[nodiscard]] virtual Tcolour resolve(Tcolour colour) const = 0;

    void line(Tpoint from, Tpoint to)
    {
        const Tpoint points[] = {from, to};
        polyline(points);
    }
};

// value × pixels_per_inch / 96, for layout constants given at 96 pixels per inch.
[[nodiscard]] inline int scale_to(const Tcanvas& canvas, int value)
{
    return scale_pixels(value, canvas.pixels_per_inch());
}

}  // namespace zk46
