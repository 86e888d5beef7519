/*
 * Lists print queues, reads a queue's default paper and submits finished PDF files through the
 * CUPS library. Paper sizes are converted to thousandths of an inch, while print settings become
 * name and value pairs that are copied into a CUPS option array for one submission. An unknown
 * printer or a refused job raises Exception with CUPS's last error text, but missing media details
 * fall back to a default paper area.
 */
#include "platform/cups_printers.h"

#include "platform/exception.h"

#include <cups/cups.h>

#include <memory>

namespace zk46 {

namespace {

struct dest_deleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};

struct dest_info_deleter {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

// The options of one job; freed with it.
class job_options {
public:
    ~job_options() { cupsFreeOptions(count, options); }
    void add(const std::string& name, const std::string& value)
    {
        // CUPS may move the array as it grows and returns the new count, so both members must be
        // updated together for the destructor to free the right entries.
        count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
    }
    int count = 0;
    cups_option_t* options = nullptr;
};

}  // namespace

std::vector<std::string> cups_printers::printers()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // Instances are saved option sets of a printer, not printers of their own.
        if (dests[i].instance)
            continue;
        // The default printer goes to the front, wherever CUPS lists it; the others keep their
        // order.
        if (dests[i].is_default)
            names.insert(names.begin(), dests[i].name);
        else
            names.emplace_back(dests[i].name);
    }
    // The names were copied above, so they outlive the destination array.
    cupsFreeDests(count, dests);
    return names;
}

Tpaper_area cups_printers::paper_area(const std::string& printer)
{
    const std::unique_ptr<cups_dest_t, dest_deleter> dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr));
    if (!dest)
        throw Exception("Printer " + printer + " was not found: " + cupsLastErrorString());
    const std::unique_ptr<cups_dinfo_t, dest_info_deleter> info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    cups_size_t size{};
    if (!info || !cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(), 0, &size) || size.width <= 0 ||
        size.length <= 0) {
        // A queue that names no media prints on A4 to its edges.
        return Tpaper_area{};
    }
    Tpaper_area area;
    // A4 is 21000 wide: (21000 * 1000 + 1270) / 2540 = 8268 units.
    area.width = hundredths_mm_to_units(size.width);
    area.height = hundredths_mm_to_units(size.length);
    // CUPS gives margins, not edges, so right and bottom are subtracted from the full size.
    area.printable = {hundredths_mm_to_units(size.left), hundredths_mm_to_units(size.top),
                      area.width - hundredths_mm_to_units(size.right),
                      area.height - hundredths_mm_to_units(size.bottom)};
    return area;
}

std::vector<std::pair<std::string, std::string>> cups_job_options(const Tprint_settings& settings)
{
    std::vector<std::pair<std::string, std::string>> options;
    if (settings.copies > 1)
        options.emplace_back("copies", std::to_string(settings.copies));
    // Pages 1 to 65535 mean the whole document and add no option; 0 to 5 becomes "1-5", and 3 to
    // 65535 becomes "3-65535".
    if (settings.from_page > 1 || settings.to_page < 65535)
        options.emplace_back("page-ranges", std::to_string(std::max(1, settings.from_page)) + "-" +
                                                std::to_string(settings.to_page));
    // Any other duplex value adds no option, leaving the sides to the queue's own default.
    if (settings.duplex == 1)
        options.emplace_back("sides", "one-sided");
    else if (settings.duplex == 2)
        options.emplace_back("sides", "two-sided-long-edge");
    return options;
}

int cups_printers::submit(const std::string& pdf_path, const std::string& title, const Tprint_settings& settings)
{
    job_options options;
    for (const auto& [name, value] : cups_job_options(settings))
        options.add(name, value);
    const int job = cupsPrintFile(settings.printer.c_str(), pdf_path.c_str(), title.c_str(), options.count,
                                  options.options);
    // CUPS reports failure as job 0, so a returned number is always a real job.
    if (job == 0)
        throw Exception("Printer " + settings.printer + " did not take the job: " + cupsLastErrorString());
    return job;
}

}  // namespace zk46
