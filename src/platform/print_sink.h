#pragma once

#include "platform/geometry.h"
#include "platform/installed.h"

#include <memory>
#include <string>
#include <vector>

namespace zk46 {

class Tcanvas;

// Lengths on paper are thousandths of an inch; y grows downwards.
inline constexpr int a4_width = 8267;
inline constexpr int a4_height = 11690;

// The document information a printed file carries.
struct Tdocument_info {
    std::string title;
    std::string author;
    std::string creator;
};

// Where a print job's pages go: a PDF file, or a PDF that goes to a printer
// when the document ends. Failures raise zk46::Exception naming what failed.
class Tprint_sink {
public:
    virtual ~Tprint_sink() = default;

    // A page of the given size; its canvas draws in thousandths of an inch
    // measured from origin (the top left of the printable area) until end_page.
    virtual Tcanvas& start_page(int width, int height, Tpoint origin) = 0;
    virtual void end_page() = 0;
    // A top-level outline entry leading to canvas position y of the open page.
    virtual void add_outline_entry(const std::string& caption, int y) = 0;
    // Completes the document (and hands it to the printer).
    virtual void end_document() = 0;
    // Throws away what was drawn: no file is left and nothing is printed.
    virtual void abort_document() noexcept = 0;
};

// What the print dialog settles for a printer job.
struct Tprint_settings {
    std::string printer;
    // The pages go to a PDF file rather than to the printer: the one
    // destination that needs no printer installed.
    bool to_pdf_file = false;
    int copies = 1;
    // Pages from_page to to_page are printed; 65535 means to the end.
    int from_page = 1;
    int to_page = 65535;
    // 0 as the printer is set, 1 one-sided, 2 two-sided.
    int duplex = 0;
    // 0 as the printer is set, 1 portrait, 2 landscape.
    int orientation = 0;
    bool operator==(const Tprint_settings&) const = default;
};

// A printer's paper: the media size and the part of it the printer can mark,
// in thousandths of an inch (portrait).
struct Tpaper_area {
    int width = a4_width;
    int height = a4_height;
    Trect printable{0, 0, a4_width, a4_height};
    bool operator==(const Tpaper_area&) const = default;
};

// The printers of the machine (CUPS destinations in the program).
class printer_services {
public:
    virtual ~printer_services() = default;

    // Printer names, the default printer first; empty when there are none.
    [[nodiscard]] virtual std::vector<std::string> printers() = 0;
    // The paper the printer uses by default; raises zk46::Exception for an unknown printer.
    [[nodiscard]] virtual Tpaper_area paper_area(const std::string& printer) = 0;
    // Sends a PDF file to the printer with the settings; returns the job
    // number. Raises zk46::Exception when the printer refuses it.
    virtual int submit(const std::string& pdf_path, const std::string& title, const Tprint_settings& settings) = 0;
};

// The installed printers; raises zk46::Exception when none are installed.
extern constinit Tinstalled<printer_services> printers;

// The print dialog: printer or PDF file, copies, page range, duplex and
// orientation.
class print_dialog_services {
public:
    virtual ~print_dialog_services() = default;
    // settings come in as the last choice and, when true is returned (Print),
    // hold the new one. The PDF file destination is offered beside the
    // printers, also when there are none. Without page_numbers the range
    // cannot be chosen.
    virtual bool choose(const std::vector<std::string>& printer_names, bool page_numbers,
                        Tprint_settings& settings) = 0;
};

// The installed print dialog; raises zk46::Exception when none is installed.
extern constinit Tinstalled<print_dialog_services> print_dialog;

// A PDF file written by cairo with the document information; fonts through
// Pango. The file is created at once; abort_document removes it.
[[nodiscard]] std::unique_ptr<Tprint_sink> make_pdf_sink(const std::string& path, const Tdocument_info& info);

// A job for a printer: rendered as a private temporary PDF and submitted with
// the settings when the document ends; nothing is sent when it is aborted.
[[nodiscard]] std::unique_ptr<Tprint_sink> make_printer_sink(const Tprint_settings& settings,
                                                             const Tdocument_info& info);

}  // namespace zk46
