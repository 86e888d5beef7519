/*
 * Turns drawing calls into lines of text, appended to one list in call order, so that tests can
 * compare drawing as strings. Measuring uses a fixed advance and line height instead of real
 * fonts, which keeps layouts the same on every machine. Colours are recorded as passed in, not
 * resolved to desktop colours first.
 */
#include "support/recording_canvas.h"

#include <cstdio>

namespace zk46::test {

namespace {

std::string rect_text(const Trect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string colour_text(Tcolour c)
{
    // Eight hex digits keep the top byte visible: 0xFF00FF becomes #00FF00FF.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%08X", c);
    return buffer;
}

std::string points_text(std::span<const Tpoint> points)
{
    std::string text;
    for (const Tpoint& p : points)
        text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    return text;
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: the two
// bytes C3 A9 count as one.
int code_points(std::string_view text)
{
    int n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

void recording_canvas::set_font(const Tfont_spec& font)
{
    current_font = font;
    // Optional parts are added only when set, so a plain font gives just its name and height, such
    // as "font Arial h12".
    std::string line = "font " + font.name + " h" + std::to_string(font.height);
    if (font.point_size)
        line += " pt" + std::to_string(font.point_size);
    if (font.bold)
        line += " bold";
    if (font.italic)
        line += " italic";
    if (font.underline)
        line += " underline";
    calls.push_back(line);
}

void recording_canvas::fill_rect(const Trect& rect, Tcolour colour)
{
    calls.push_back("fill " + rect_text(rect) + " " + colour_text(colour));
}

void recording_canvas::set_pen(Tcolour colour, int width)
{
    calls.push_back("pen " + colour_text(colour) + " w" + std::to_string(width));
}

void recording_canvas::polyline(std::span<const Tpoint> points)
{
    calls.push_back("poly" + points_text(points));
}

void recording_canvas::polygon(std::span<const Tpoint> points, Tcolour fill)
{
    calls.push_back("polygon" + points_text(points) + " fill " + colour_text(fill));
}

void recording_canvas::frame_rect(const Trect& rect)
{
    calls.push_back("frame " + rect_text(rect));
}

int recording_canvas::draw_text(const Trect& rect, std::string_view text, unsigned flags, Tcolour colour)
{
    char flag_text[16];
    std::snprintf(flag_text, sizeof flag_text, "0x%X", flags);
    // A call that only measures leaves no line, so the record holds just the text really drawn;
    // the returned height is worked out the same way for both.
    if (!(flags & dt_calc_rect))
        calls.push_back("text " + rect_text(rect) + " [" + std::string(text) + "] flags=" + flag_text + " " +
                        colour_text(colour));
    // Only newlines start a new line, with no wrapping to the rectangle: "a\nb" gives two lines,
    // and empty text still gives one.
    int lines = 1;
    for (const char c : text)
        lines += c == '\n';
    return lines * line_height;
}

void recording_canvas::text_out(int x, int y, std::string_view text, Tcolour colour)
{
    calls.push_back("textout " + std::to_string(x) + "," + std::to_string(y) + " [" + std::string(text) + "] " +
                    colour_text(colour));
}

Tsize recording_canvas::text_extent(std::string_view text)
{
    // The height is one line even if the text holds newlines, and each newline counts as a
    // character in the width.
    return {code_points(text) * advance, line_height};
}

int recording_canvas::fit_characters(std::string_view text, int max_width)
{
    const int n = code_points(text);
    const int fit = max_width / advance;
    // With an advance of 50, a width of 120 fits 2 characters of "abc", a width of 500 gives 3,
    // the whole text, and a width of -60 gives 0.
    return fit < n ? (fit < 0 ? 0 : fit) : n;
}

void recording_canvas::push_clip(const Trect& rect)
{
    ++clip_depth;
    calls.push_back("clip " + rect_text(rect));
}

void recording_canvas::pop_clip()
{
    // The depth stops at zero, but the line is recorded anyway, so an unmatched pop still shows up
    // in the calls.
    if (clip_depth > 0)
        --clip_depth;
    calls.push_back("unclip");
}

void recording_canvas::tree_glyph(const Trect& rect, bool opened)
{
    calls.push_back("tree " + rect_text(rect) + (opened ? " opened" : " closed"));
}

Tcolour recording_canvas::resolve(Tcolour colour) const
{
    // Fixed stand-ins for the desktop colours: grey for faces, black text, white windows.
    static constexpr Tcolour desktop[system_colour_count] = {
        0xC0C0C0, 0x000000, 0x000000, 0x808080, 0xF0F0F0, 0xFFFFFF, 0x000000, 0x000000,
        0x000000, 0x000000, 0x000000, 0x000000, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
        0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0,
    };
    return resolve_colour(colour, desktop);
}

}  // namespace zk46::test
