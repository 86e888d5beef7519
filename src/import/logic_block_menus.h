#pragma once

#include "views/logic_block_service.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tgendb;

// The submenus show only under these program names or with the switch "/lb".
[[nodiscard]] bool logic_block_menus_visible(std::string_view program, bool lb_switch);

// What the Edit and Delete items show of a header line: up to 100 characters
// (code points) after the header's prefix; a caption cut at 100 loses its
// last, possibly broken, answer when that begins at the 61st or later.
[[nodiscard]] std::string logic_block_caption(std::string_view header_line);

// The definition files in the folder (plain files, not hidden, ending in the
// extension without regard to case), sorted by name; captions are the names
// without the extension.
[[nodiscard]] std::vector<Tlogic_block_menu_item> logic_block_definitions(const std::string& folder,
                                                                          std::string_view extension);

// The blocks of a text: one item per header line.
[[nodiscard]] std::vector<Tlogic_block_menu_item> logic_blocks_in(const std::vector<std::string>& lines);

[[nodiscard]] Tlogic_block_menus build_logic_block_menus(Tgendb& document, const std::string& folder);
// Generates a new block from the definition of that name (a file name
// without its extension).
void add_logic_block(Tgendb& document, const std::string& folder, const std::string& block_name);
// Generates the block at that header line again, with its answers as defaults.
void edit_logic_block(Tgendb& document, const std::string& folder, int header_line);
// Removes the block from its header line to its end line, both included.
void delete_logic_block(Tgendb& document, int header_line);

// The generator the program installs for its document windows.
class Tlogic_block_generator final : public Tlogic_block_service {
public:
    explicit Tlogic_block_generator(std::string definition_folder) : folder(std::move(definition_folder)) {}

    [[nodiscard]] Tlogic_block_menus build_logic_block_menus(Tgendb& document) override;
    void add_logic_block(Tgendb& document, const std::string& file_name) override;
    void edit_logic_block(Tgendb& document, int header_line) override;
    void delete_logic_block(Tgendb& document, int header_line) override;

    std::string folder;
};

}  // namespace zk46
