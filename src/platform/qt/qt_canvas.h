#pragma once

#include "platform/canvas.h"

#include <QFont>
#include <QPalette>

#include <vector>

class QPainter;

namespace zk46 {

// The screen's canvas: draws with a QPainter in device pixels. System
// colours come from the palette.
class qt_canvas final : public Tcanvas {
public:
    qt_canvas(QPainter& painter, int pixels_per_inch, const QPalette& palette);

    [[nodiscard]] int pixels_per_inch() const override { return ppi; }
    void set_font(const Tfont_spec& font) override;
    [[nodiscard]] const Tfont_spec& font() const override { return spec; }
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

    [[nodiscard]] QColor qcolor(Tcolour colour) const;

private:
    QPainter& painter;
    int ppi;
    QPalette palette;
    Tfont_spec spec;
    int clip_depth = 0;
};

// The QFont that stands for a font of the tables and the print job.
[[nodiscard]] QFont qfont_of(const Tfont_spec& spec);

}  // namespace zk46
