#pragma once

#include "platform/print_sink.h"

namespace zk46 {

// The print dialog of the program: printer, copies, page range, sides and
// orientation, modal over the active window.
class qt_print_dialog final : public print_dialog_services {
public:
    bool choose(const std::vector<std::string>& printer_names, bool page_numbers, Tprint_settings& settings) override;
};

}  // namespace zk46
