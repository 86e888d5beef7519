#pragma once

#include "platform/geometry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tgendb;
class settings_store;

// What the File menu shows when it opens, for the document of the active
// document window (null without one).
struct Tfile_menu_state {
    // Save, Save As, Export, the print items, PDF, Compare, Print Labels.
    bool document_items_enabled = false;
    bool transfer_current_enabled = false;
    std::string transfer_current_caption;
    // "Transfer Selected DB T&ype to/from Panel": with two or more types.
    bool transfer_selected_enabled = false;
    // Terminal Window > "Current / Default".
    bool terminal_current_enabled = false;
    bool merge_visible = false;
};
[[nodiscard]] Tfile_menu_state file_menu_state(Tgendb* active, bool terminal_visible);

// Tools > "Check CO Detectors" is shown only for a document that has them.
[[nodiscard]] bool co_detector_check_visible(Tgendb* active);

// File > Export: the document's check, then its export in panel format.
void export_document(Tgendb* active);

// Why File > Compare cannot compare these windows; "" when it can. current
// is the active window's document, other the other window's.
[[nodiscard]] std::string compare_refusal(int window_count, const Tgendb* current, const Tgendb* other);

// File > Merge: the file chosen in the Open dialog is merged into the
// current document.
void merge_into_current(std::string_view filter, const std::string& last_open_dir);

// The panel transfer on a type's document: the current document when it is
// of that type, else the type's default document. Afterwards the active
// window's document (when there is one) is current again.
void transfer_selected(int type_index, Tgendb* active);
// The transfer of the current document; with none and a single type, of
// that type's default document.
void transfer_current(Tgendb* active);

// The floating hint sits just below the cursor image: the mouse position
// moved by the cursor's size less its hot spot.
[[nodiscard]] Tpoint hint_window_origin(Tpoint mouse, Tpoint cursor_size, Tpoint hot_spot);
// Hints wider than this wrap.
inline constexpr int hint_window_max_width = 200;
// A text of nothing but "" or one blank hides the hint.
[[nodiscard]] bool hides_hint(const std::string& text);
// The long part of a hint "short|long": the text after the first '|', else all of it.
[[nodiscard]] std::string long_hint(const std::string& hint);

// The About box's text.
struct Tabout_facts {
    std::string part_number;
    std::string version_date;
    std::vector<std::string> arguments;
    std::string os_name;
    std::uint64_t heap_bytes = 0;
    std::uint64_t physical_bytes = 0;
};
[[nodiscard]] std::string about_text(const Tabout_facts& facts);
// The facts of this process and machine.
[[nodiscard]] Tabout_facts current_about_facts();

// The licence terms document of a part number; "" when it has none.
[[nodiscard]] std::string licence_document(std::string_view part_number);
// The product manual, installed beside the help.
inline constexpr std::string_view manual_document = "manual/index.htm";

// Opens an installed document with the desktop; a missing one is reported
// with what it is and where it was looked for.
void open_installed_document(std::string_view name, std::string_view what, const std::string& installed_dir);

// File > "Select Default Data File Location": the chosen folder becomes the
// data folder and the Open dialog's folder, and is kept in the settings.
void choose_data_folder(settings_store& store, std::string& last_open_dir);

}  // namespace zk46
