#pragma once

#include "platform/print_sink.h"

namespace zk46 {

// The machine's printers as CUPS knows them: its destinations, their default
// media, and jobs submitted as PDF files. The scheduler is the one CUPS finds
// by itself (CUPS_SERVER, client.conf or the local socket).
class cups_printers final : public printer_services {
public:
    [[nodiscard]] std::vector<std::string> printers() override;
    [[nodiscard]] Tpaper_area paper_area(const std::string& printer) override;
    int submit(const std::string& pdf_path, const std::string& title, const Tprint_settings& settings) override;
};

// The CUPS options of a job: copies, page range and sides, as name and value.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> cups_job_options(const Tprint_settings& settings);

// CUPS gives media sizes in hundredths of a millimetre.
[[nodiscard]] constexpr int hundredths_mm_to_units(int value)
{
    return static_cast<int>((static_cast<long long>(value) * 1000 + 1270) / 2540);
}

}  // namespace zk46
