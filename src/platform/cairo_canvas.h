#pragma once

#include "platform/canvas.h"

#include <memory>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace zk46 {

// The print canvas: cairo in thousandths of an inch, y downwards, text through
// Pango. Hint metrics and glyph rounding are off, so a width measured here
// is the width drawn at any resolution. "Arial" reaches its metric-compatible
// face through fontconfig. The cairo context belongs to the caller.
class cairo_canvas final : public Tcanvas {
public:
    // Draws on cr, whose user space must already be thousandths of an inch.
    explicit cairo_canvas(cairo_t* cr);
    ~cairo_canvas() override;
    cairo_canvas(const cairo_canvas&) = delete;
    cairo_canvas& operator=(const cairo_canvas&) = delete;

    [[nodiscard]] int pixels_per_inch() const override { return 1000; }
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

    // Raises zk46::Exception naming the operation when cairo has failed.
    void check(const char* operation) const;

private:
    void set_source(Tcolour colour);
    // A path through the points (at least one).
    void trace(std::span<const Tpoint> points);
    void set_text(std::string_view text);

    cairo_t* cr;
    PangoLayout* layout;
    PangoFontDescription* font_description = nullptr;
    Tfont_spec spec;
    Tcolour pen_colour = 0;
    int pen_width = 1;
    int clip_depth = 0;
};

// A print canvas without a page, for measuring texts as they print: its own
// 1 x 1 surface, in thousandths of an inch like every page.
class cairo_measuring_canvas {
public:
    cairo_measuring_canvas();
    ~cairo_measuring_canvas();
    cairo_measuring_canvas(const cairo_measuring_canvas&) = delete;
    cairo_measuring_canvas& operator=(const cairo_measuring_canvas&) = delete;

    [[nodiscard]] Tcanvas& canvas() { return *measured; }

private:
    struct surface_release {
        void operator()(cairo_surface_t* surface) const;
    };
    struct context_release {
        void operator()(cairo_t* cr) const;
    };
    // Declared in the order they are made, so they go in reverse.
    std::unique_ptr<cairo_surface_t, surface_release> surface;
    std::unique_ptr<cairo_t, context_release> cr;
    std::unique_ptr<cairo_canvas> measured;
};

// A font's height in thousandths of an inch: a point size is 1000 / 72 units
// (8 points = 111), else the height given.
[[nodiscard]] int print_font_height(const Tfont_spec& font);

}  // namespace zk46
