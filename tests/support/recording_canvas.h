#pragma once

#include "platform/canvas.h"

#include <string>
#include <vector>

namespace zk46::test {

// A canvas that paints nothing and writes down every call, one line each:
// "fill 0,0-10,10 #FF000005", "text 2,2-40,27 [Zone 1] flags=0x8810 #FF000008",
// "pen #00000000 w1", "poly 1,2 3,4", "polygon 1,2 3,4 3,5 fill #00FF0000",
// "frame 0,0-5,5", "font Tahoma h11", "clip 0,0-5,5", "unclip", "tree 1,2-3,4 opened".
// Text is measured as 6 units per code point (or the advance given) and 13
// per line.
class recording_canvas final : public Tcanvas {
public:
    static constexpr int char_width = 6;
    static constexpr int line_height = 13;

    explicit recording_canvas(int pixels_per_inch = 96, int advance = char_width)
        : ppi(pixels_per_inch), advance(advance)
    {
    }

    [[nodiscard]] int pixels_per_inch() const override { return ppi; }
    void set_font(const Tfont_spec& font) override;
    [[nodiscard]] const Tfont_spec& font() const override { return current_font; }
    void fill_rect(const Trect& rect, Tcolour colour) override;
    void set_pen(Tcolour colour, int width) override;
    void polyline(std::span<const Tpoint> points) override;
    void polygon(std::span<const Tpoint> points, Tcolour fill) override;
    void frame_rect(const Trect& rect) override;
    int draw_text(const Trect& rect, std::string_view text, unsigned flags, Tcolour colour) override;
    void text_out(int x, int y, std::string_view text, Tcolour colour) override;
    [[nodiscard]] Tsize text_extent(std::string_view text) override;
    [[nodiscard]] int fit_characters(std::string_view text, int max_width) override;
    void push_clip(const Trect& rect) override;
    void pop_clip() override;
    void tree_glyph(const Trect& rect, bool opened) override;
    [[nodiscard]] Tcolour resolve(Tcolour colour) const override;

    std::vector<std::string> calls;

private:
    int ppi;
    int advance;
    Tfont_spec current_font;
    int clip_depth = 0;
};

}  // namespace zk46::test
