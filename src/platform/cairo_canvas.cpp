/*
 * Draws and measures text, lines and shapes on a cairo context through one Pango layout, in the
 * context's own units, which font sizes take as thousandths of an inch. Text calls load the shared
 * layout and then measure or show it, so each must leave it without width, ellipsis or alignment
 * for the next. Colours are resolved to plain ones just before cairo gets them, and the pen is
 * only remembered until something is stroked. Cairo keeps its first error in the context, so
 * drawing calls go unchecked and check() raises it afterwards.
 */
#include "platform/cairo_canvas.h"

#include "platform/exception.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

namespace zk46 {

namespace {

double red_part(Tcolour c) { return red_of(c) / 255.0; }
double green_part(Tcolour c) { return green_of(c) / 255.0; }
double blue_part(Tcolour c) { return blue_of(c) / 255.0; }

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte letter counts
// once.
int code_points(std::string_view text)
{
    int n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

struct font_options_deleter {
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

}  // namespace

void cairo_measuring_canvas::surface_release::operator()(cairo_surface_t* released) const
{
    cairo_surface_destroy(released);
}

void cairo_measuring_canvas::context_release::operator()(cairo_t* released) const
{
    cairo_destroy(released);
}

cairo_measuring_canvas::cairo_measuring_canvas()
    : surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), cr(cairo_create(surface.get()))
{
    // Widths do not follow the resolution (hint metrics are off), so the
    // surface's 72 units per inch only need scaling to thousandths.
    cairo_scale(cr.get(), 72.0 / 1000.0, 72.0 / 1000.0);
    // Created after the scaling, because a Pango layout takes up the context's transformation when
    // it is made. If the surface or context could not be created, cairo returns an object in an
    // error state, which the check below turns into an exception.
    measured = std::make_unique<cairo_canvas>(cr.get());
    measured->check("Preparing to measure text");
}

cairo_measuring_canvas::~cairo_measuring_canvas() = default;

// The font's height in thousandths of an inch: 10 points give 10 * 1000 / 72 = 138. Without a
// point size the height field is taken as it is, but at least 1.
int print_font_height(const Tfont_spec& font)
{
    return font.point_size > 0 ? font.point_size * 1000 / 72 : std::max(1, font.height);
}

cairo_canvas::cairo_canvas(cairo_t* cr) : cr(cr), layout(pango_cairo_create_layout(cr))
{
    // Metrics at the design size, positions unrounded: what is measured for
    // line breaks is what is drawn on any printer.
    PangoContext* context = pango_layout_get_context(layout);
    const std::unique_ptr<cairo_font_options_t, font_options_deleter> options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options.get());
    pango_context_set_round_glyph_positions(context, FALSE);
    // The layout must be told that its context changed, or it could go on using what it worked out
    // with the old options.
    pango_layout_context_changed(layout);
    set_font(Tfont_spec{"Arial", 0, 10});
}

// The context belongs to the caller and is not destroyed here; the layout and the font description
// are the canvas's own.
cairo_canvas::~cairo_canvas()
{
    if (font_description)
        pango_font_description_free(font_description);
    g_object_unref(layout);
}

void cairo_canvas::check(const char* operation) const
{
    const cairo_status_t status = cairo_status(cr);
    if (status != CAIRO_STATUS_SUCCESS)
        throw Exception(std::string(operation) + " failed: " + cairo_status_to_string(status));
}

void cairo_canvas::set_font(const Tfont_spec& font)
{
    // Setting the same font again costs nothing, so callers may do so before each piece of text.
    if (font_description && font == spec)
        return;
    spec = font;
    if (font_description)
        pango_font_description_free(font_description);
    font_description = pango_font_description_new();
    pango_font_description_set_family(font_description, spec.name.c_str());
    pango_font_description_set_absolute_size(font_description, print_font_height(spec) * double(PANGO_SCALE));
    pango_font_description_set_weight(font_description, spec.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font_description, spec.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, font_description);
}

void cairo_canvas::set_source(Tcolour colour)
{
    const Tcolour plain = resolve(colour);
    cairo_set_source_rgb(cr, red_part(plain), green_part(plain), blue_part(plain));
}

void cairo_canvas::set_text(std::string_view text)
{
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
}

void cairo_canvas::fill_rect(const Trect& rect, Tcolour colour)
{
    set_source(colour);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cr);
}

void cairo_canvas::set_pen(Tcolour colour, int width)
{
    pen_colour = colour;
    // Cairo strokes nothing at width 0, so the thinnest pen is one unit.
    pen_width = std::max(1, width);
}

// Leaves the points as the current path for the caller to stroke or fill. There must be at least
// one point; both callers return early on none.
void cairo_canvas::trace(std::span<const Tpoint> points)
{
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x, points[i].y);
}

void cairo_canvas::polyline(std::span<const Tpoint> points)
{
    if (points.empty())
        return;
    trace(points);
    set_source(pen_colour);
    cairo_set_line_width(cr, pen_width);
    // Square caps carry each end half the pen width beyond its point: 5 units for a pen of 10.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_stroke(cr);
}

void cairo_canvas::polygon(std::span<const Tpoint> points, Tcolour fill)
{
    if (points.empty())
        return;
    trace(points);
    cairo_close_path(cr);
    set_source(fill);
    // Filling normally uses up the path; preserving it lets the outline be stroked over the fill's
    // edge.
    cairo_fill_preserve(cr);
    set_source(pen_colour);
    cairo_set_line_width(cr, pen_width);
    cairo_stroke(cr);
}

void cairo_canvas::frame_rect(const Trect& rect)
{
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    set_source(pen_colour);
    cairo_set_line_width(cr, pen_width);
    cairo_stroke(cr);
}

// Returns the height of the laid-out text, with or without drawing it; dt_calc_rect leaves out the
// drawing alone.
int cairo_canvas::draw_text(const Trect& rect, std::string_view text, unsigned flags, Tcolour colour)
{
    std::string single;
    // A single line turns "a\r\nb" into "a b". The copy is declared outside the block because text
    // refers to it from here on.
    if (flags & dt_single_line) {
        single.assign(text);
        std::replace(single.begin(), single.end(), '\n', ' ');
        std::erase(single, '\r');
        text = single;
    }
    set_text(text);
    const bool wrap = (flags & dt_word_break) && !(flags & dt_single_line);
    // Pango wraps, shortens and aligns only against a set width. A negative one would mean no
    // limit, hence the minimum of 1.
    if (wrap || (flags & dt_end_ellipsis) || (flags & (dt_center | dt_right)))
        pango_layout_set_width(layout, std::max(1, rect.width()) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (!wrap && (flags & dt_end_ellipsis))
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, (flags & dt_center)  ? PANGO_ALIGN_CENTER
                                       : (flags & dt_right) ? PANGO_ALIGN_RIGHT
                                                            : PANGO_ALIGN_LEFT);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    const int used = height / PANGO_SCALE;
    // In a rectangle from 100 to 150, text 30 high starts at 110 when centred and at 120 at the
    // bottom. Text higher than the rectangle starts above its top.
    if (!(flags & dt_calc_rect)) {
        int y = rect.top;
        if (flags & dt_vcenter)
            y += (rect.height() - used) / 2;
        else if (flags & dt_bottom)
            y = rect.bottom - used;
        // A cairo clip can only be narrowed, so the saved state is what brings the former one
        // back.
        cairo_save(cr);
        if (!(flags & dt_no_clip)) {
            cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
            cairo_clip(cr);
        }
        set_source(colour);
        cairo_move_to(cr, rect.left, y);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    }
    // Back to the plain state that text_out, text_extent and fit_characters rely on; a width left
    // here would wrap their text.
    pango_layout_set_width(layout, -1);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    return used;
}

void cairo_canvas::text_out(int x, int y, std::string_view text, Tcolour colour)
{
    set_text(text);
    set_source(colour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

Tsize cairo_canvas::text_extent(std::string_view text)
{
    set_text(text);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    // The width is rounded up so that the text fits into it: 1025 Pango units, at 1024 to the
    // unit, give 2. The height is rounded down.
    return {(width + PANGO_SCALE - 1) / PANGO_SCALE, height / PANGO_SCALE};
}

// How many leading characters, not bytes, fit into max_width; 0 for empty text or no room.
int cairo_canvas::fit_characters(std::string_view text, int max_width)
{
    if (text.empty() || max_width <= 0)
        return 0;
    set_text(text);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    if (width <= max_width * PANGO_SCALE)
        return code_points(text);
    int index = 0;
    int trailing = 0;
    // The index is a byte offset, so the bytes before it are counted as characters: 3 bytes of
    // "añb" make 2.
    pango_layout_xy_to_index(layout, max_width * PANGO_SCALE, 0, &index, &trailing);
    // The character under the edge does not fit; those before it do.
    return code_points(text.substr(0, static_cast<std::size_t>(std::clamp<int>(index, 0, int(text.size())))));
}

// Clips nest: each narrows the one around it until its pop_clip. The whole cairo state is saved
// with it, but the pen is kept in the canvas and outlives the pop.
void cairo_canvas::push_clip(const Trect& rect)
{
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_clip(cr);
    ++clip_depth;
}

void cairo_canvas::pop_clip()
{
    // A restore without a matching save would put the context into a lasting error, so a surplus
    // pop is ignored.
    if (clip_depth == 0)
        return;
    --clip_depth;
    cairo_restore(cr);
}

void cairo_canvas::tree_glyph(const Trect& rect, bool opened)
{
    // Paper has no desktop style: a small triangle, pointing down when opened.
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    // A quarter of the shorter side: a 40 by 40 rectangle at 0,0 has its centre at 20,20 and r =
    // 10, so the opened triangle runs through 10,15, 30,15 and 20,25. The current pen outlines it.
    const int r = std::max(1, std::min(rect.width(), rect.height()) / 4);
    const Tpoint down[] = {{cx - r, cy - r / 2}, {cx + r, cy - r / 2}, {cx, cy + r / 2}};
    const Tpoint right[] = {{cx - r / 2, cy - r}, {cx + r / 2, cy}, {cx - r / 2, cy + r}};
    polygon(opened ? std::span<const Tpoint>(down) : std::span<const Tpoint>(right), clr_black);
}

Tcolour cairo_canvas::resolve(Tcolour colour) const
{
    // Paper colours for the desktop's: white windows and faces, black text.
    static constexpr Tcolour paper[system_colour_count] = {
        0xC0C0C0, 0x000000, 0x000000, 0x808080, 0xF0F0F0, 0xFFFFFF, 0x000000, 0x000000,
        0x000000, 0x000000, 0x000000, 0x000000, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
        0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0,
    };
    return resolve_colour(colour, paper);
}

}  // namespace zk46
