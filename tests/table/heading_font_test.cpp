/*
 * Measures words on an in-memory Cairo surface and checks that heading_font picks a font in which
 * the longest word fits the room, or keeps the original size. Rooms are worked out from widths
 * measured on the same canvas, so no pixel widths are fixed here. The canvas font is shared state:
 * the helper and heading_font both have to leave it as they found it.
 */
#include "table/heading_font.h"

#include "platform/cairo_canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace zk46 {
namespace {

// A canvas that measures text as a page does.
class measuring_canvas {
public:
    measuring_canvas()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 100), cairo_surface_destroy),
          cr(cairo_create(surface.get()), cairo_destroy),
          canvas(cr.get())
    {
    }
    // Declared in order of use: cr is made from surface and canvas from cr. Destruction runs the
    // other way, so the context goes before its surface.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface;
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr;
    cairo_canvas canvas;
};

int width_at(Tcanvas& canvas, const Tfont_spec& font, std::string_view word)
{
    const Tfont_spec before = canvas.font();
    canvas.set_font(font);
    const int width = canvas.text_extent(word).width;
    canvas.set_font(before);
    return width;
}

TEST(HeadingFont, AHeadingBreaksBetweenWordsOnly)
{
    struct Case {
        std::string_view name;
        Tfont_spec font;
        std::string_view heading;
        std::string_view longest;
        int percent_of_width;  // the room, as a share of the longest word at full size
    };
    Tfont_spec pixels;
    pixels.height = 30;
    Tfont_spec points;
    points.name = "Arial";
    points.height = 0;
    points.point_size = 24;
    const Case cases[] = {
        {"every word fits", pixels, "Zone Name", "Name", 120},
        {"a long word shrinks the font", pixels, "Supervised", "Supervised", 90},
        {"the longest word decides", pixels, "Last Configuration Change", "Configuration", 90},
        {"point sizes shrink too", points, "Programming", "Programming", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        measuring_canvas page;
        Tcanvas& canvas = page.canvas;
        canvas.set_font(c.font);
        // With a word 200 wide and 90 percent the room is 180; the integer division rounds down.
        const int room = width_at(canvas, c.font, c.longest) * c.percent_of_width / 100;
        const Tfont_spec fitted = heading_font(canvas, c.heading, room);
        EXPECT_EQ(canvas.font(), c.font) << "the canvas keeps its font";
        EXPECT_LE(width_at(canvas, fitted, c.longest), room);
        // A font carries its size in point_size or, when that is 0, in height, so the sizes are
        // compared in whichever field is in use.
        if (c.percent_of_width >= 100)
            EXPECT_EQ(fitted, c.font);
        else
            EXPECT_LT(fitted.point_size != 0 ? fitted.point_size : fitted.height,
                      c.font.point_size != 0 ? c.font.point_size : c.font.height);
    }
}

// A font small enough to hold the word would not be read: the heading keeps
// its size and the word breaks.
TEST(HeadingFont, AWordTooLongAtAReadableSizeKeepsTheSize)
{
    measuring_canvas page;
    Tfont_spec font;
    font.height = 30;
    page.canvas.set_font(font);
    // At this height a room of 90 percent still shrinks the same word in the test above, while 80
    // percent does not: the cut-off lies between.
    for (const int percent : {5, 50, 80}) {
        SCOPED_TRACE(percent);
        const int room = width_at(page.canvas, font, "Supervised") * percent / 100;
        EXPECT_EQ(heading_font(page.canvas, "Supervised", room).height, 30);
    }
}

}  // namespace
}  // namespace zk46
