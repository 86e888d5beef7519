/*
 * Renders print jobs as PDF through cairo, either to a file or to a temporary file that is then
 * submitted to a printer. Pages are drawn on one cairo context, whose output reaches the file
 * replacement through a write callback. Ending the document flushes that output before committing
 * it, while aborting discards what is still buffered. The printer sink forwards its drawing calls
 * to an inner PDF sink and adds only the submission.
 */
#include "platform/print_sink.h"

#include "platform/cairo_canvas.h"
#include "platform/exception.h"
#include "platform/files.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <optional>

namespace zk46 {

namespace {

// Cairo's PDF unit is 1/72 inch: an A4 width of 8267 becomes 8267 * 0.072 = 595.22 points.
constexpr double points_per_unit = 72.0 / 1000.0;

// A PDF written by cairo into a replacement of the target: the target is
// replaced only when the document is complete, so an aborted job leaves
// whatever file was there before.
class pdf_sink final : public Tprint_sink {
public:
    pdf_sink(const std::string& path, const Tdocument_info& info) : output(path)
    {
        surface = cairo_pdf_surface_create_for_stream(&pdf_sink::write_bytes, this, a4_width * points_per_unit,
                                                      a4_height * points_per_unit);
        check_surface("Creating the PDF file");
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, info.title.c_str());
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, info.author.c_str());
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, info.creator.c_str());
        cr = cairo_create(surface);
    }

    // Runs while output still exists, because destroying the surface can call write_bytes; after
    // end_document both cairo pointers are null and nothing is left to release.
    ~pdf_sink() override { abort_document(); }

    Tcanvas& start_page(int width, int height, Tpoint origin) override
    {
        if (canvas)
            end_page();
        // The previous page is emitted only now, and before the size changes, since a new size
        // must be set before anything is drawn on the page it applies to.
        if (pages > 0)
            cairo_show_page(cr);
        cairo_pdf_surface_set_size(surface, width * points_per_unit, height * points_per_unit);
        // The context outlives the page, so without this reset the scale and origin would build up
        // from page to page.
        cairo_identity_matrix(cr);
        cairo_scale(cr, points_per_unit, points_per_unit);
        cairo_translate(cr, origin.x, origin.y);
        page_origin = origin;
        ++pages;
        canvas.emplace(cr);
        canvas->check("Starting a page");
        return *canvas;
    }

    void end_page() override
    {
        if (!canvas)
            return;
        // A cairo context keeps its first error, so one check here covers the drawing done on the
        // page.
        const cairo_status_t status = cairo_status(cr);
        canvas.reset();
        if (status != CAIRO_STATUS_SUCCESS)
            fail("Ending a page", status);
    }

    void add_outline_entry(const std::string& caption, int y) override
    {
        if (!canvas)
            return;
        char target[96];
        // Outline targets are in points from the page's top: on page 1 with origin.y 250, y 1000
        // gives (250 + 1000) * 0.072, so "page=1 pos=[0 90.00]".
        std::snprintf(target, sizeof target, "page=%d pos=[0 %.2f]", pages, (page_origin.y + y) * points_per_unit);
        cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, caption.c_str(), target,
                                      static_cast<cairo_pdf_outline_flags_t>(0));
    }

    void end_document() override
    {
        end_page();
        cairo_destroy(cr);
        cr = nullptr;
        // Finishing pushes the remaining output through write_bytes, so the status is read after
        // it and before the surface is released; commit follows only on success.
        cairo_surface_finish(surface);
        const cairo_status_t status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
        surface = nullptr;
        if (status != CAIRO_STATUS_SUCCESS)
            fail("Writing the PDF file", status);
        output.commit();
    }

    void abort_document() noexcept override
    {
        // Must be set before the surface is destroyed, because that finishes the PDF and would
        // write its tail to output.
        discarding = true;
        canvas.reset();
        if (cr)
            cairo_destroy(cr);
        cr = nullptr;
        if (surface)
            cairo_surface_destroy(surface);
        surface = nullptr;
    }

private:
    static cairo_status_t write_bytes(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* self = static_cast<pdf_sink*>(closure);
        if (self->discarding)
            return CAIRO_STATUS_SUCCESS;
        // An exception must not unwind through cairo's C code, so it becomes a status and its
        // message is kept for fail().
        try {
            self->output.write({reinterpret_cast<const char*>(data), length});
            return CAIRO_STATUS_SUCCESS;
        } catch (const Exception& e) {
            self->write_failure = e.what();
            return CAIRO_STATUS_WRITE_ERROR;
        }
    }

    void check_surface(const char* operation)
    {
        const cairo_status_t status = cairo_surface_status(surface);
        if (status != CAIRO_STATUS_SUCCESS)
            fail(operation, status);
    }

    [[noreturn]] void fail(const char* operation, cairo_status_t status)
    {
        std::string why = write_failure.empty() ? cairo_status_to_string(status) : write_failure;
        // Releases cairo here because a throw from the constructor runs no destructor.
        abort_document();
        throw Exception(std::string(operation) + " failed: " + why);
    }

    file_replacement output;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::optional<cairo_canvas> canvas;
    Tpoint page_origin;
    int pages = 0;
    bool discarding = false;
    std::string write_failure;
};

// The printer's document is a PDF in a private temporary file until it is
// complete; only then does it go to the printer.
class printer_sink final : public Tprint_sink {
public:
    printer_sink(const Tprint_settings& settings, const Tdocument_info& info)
        : settings(settings), title(info.title), pdf(temp.path(), info)
    {
    }

    Tcanvas& start_page(int width, int height, Tpoint origin) override
    {
        return pdf.start_page(width, height, origin);
    }
    void end_page() override { pdf.end_page(); }
    void add_outline_entry(const std::string& caption, int y) override { pdf.add_outline_entry(caption, y); }
    void end_document() override
    {
        // Throws if the PDF could not be completed, so submit is reached only with a committed
        // file.
        pdf.end_document();
        printers().submit(temp.path(), title, settings);
    }
    void abort_document() noexcept override { pdf.abort_document(); }

private:
    Tprint_settings settings;
    std::string title;
    // Declared before pdf, which needs its path when constructed and is destroyed first.
    private_temp_file temp;
    pdf_sink pdf;
};

}  // namespace

constinit Tinstalled<printer_services> printers("No printer services are installed");
constinit Tinstalled<print_dialog_services> print_dialog("No print dialog is installed");

std::unique_ptr<Tprint_sink> make_pdf_sink(const std::string& path, const Tdocument_info& info)
{
    return std::make_unique<pdf_sink>(path, info);
}

std::unique_ptr<Tprint_sink> make_printer_sink(const Tprint_settings& settings, const Tdocument_info& info)
{
    return std::make_unique<printer_sink>(settings, info);
}

}  // namespace zk46
