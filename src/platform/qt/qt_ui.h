#pragma once

#include "platform/ui.h"

namespace zk46 {

// The user interface services over Qt Widgets.
class qt_ui final : public ui_services {
public:
    int message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                       int focus_index, int cancel_index, int icon) override;
    [[noreturn]] void exit_program(int code) override;
};

}  // namespace zk46
