#pragma once

#include "platform/colour.h"
#include "platform/installed.h"

#include <string>
#include <string_view>

namespace zk46 {

// The main window's shared edit box, which mirrors the current cell of the
// active document window.
class Tcell_editor_box {
public:
    virtual ~Tcell_editor_box() = default;

    [[nodiscard]] virtual std::string text() const = 0;
    virtual void set_text(std::string_view text) = 0;
    // Shows '*' for every character (password cells).
    virtual void set_masked(bool masked) = 0;
    virtual void set_colour(Tcolour colour) = 0;
    virtual void set_enabled(bool enabled) = 0;
    virtual void set_read_only(bool read_only) = 0;
    // Longest text the user may type; 0 = no limit.
    virtual void set_max_length(int length) = 0;
    virtual void release_focus() = 0;
};

// The installed edit box (not owned); null when there is none, as in tests
// that do not need one.
extern constinit Tinstalled<Tcell_editor_box, none_installed::null> cell_editor_box;

}  // namespace zk46
