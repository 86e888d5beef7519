#pragma once

#include "platform/cell_editor_box.h"

class QLineEdit;

namespace zk46 {

// The main window's shared edit box as the tables see it.
class qt_cell_editor_box final : public Tcell_editor_box {
public:
    explicit qt_cell_editor_box(QLineEdit& edit) : box(edit) {}

    [[nodiscard]] std::string text() const override;
    void set_text(std::string_view text) override;
    void set_masked(bool masked) override;
    void set_colour(Tcolour colour) override;
    void set_enabled(bool enabled) override;
    void set_read_only(bool read_only) override;
    void set_max_length(int length) override;
    void release_focus() override;

private:
    QLineEdit& box;
};

}  // namespace zk46
