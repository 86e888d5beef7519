/*
 * Builds the menu entries for logic blocks and carries out what they start. The entries for new
 * blocks come from the definition files in a folder, those for existing blocks from the header
 * lines of the document's default text table. An existing block is known only by the index of its
 * header line, so an item is good only while the text keeps its lines. Generating and regenerating
 * go through a Tlogic_block_interpreter made for the one call, while deletion edits the text
 * buffer right here as one undo step. The Tlogic_block_generator methods hand their folder on to
 * the free functions of the same names.
 */
#include "import/logic_block_menus.h"

#include "import/logic_block.h"
#include "platform/exception.h"
#include "platform/text_buffer.h"
#include "table/base_table.h"
#include "table/gendb.h"
#include "table/undo_step.h"
#include "util/command_line.h"
#include "util/program.h"
#include "util/text_case.h"

#include <algorithm>
#include <filesystem>

namespace zk46 {

namespace {

constexpr std::size_t caption_chars = 100;
// A cut caption keeps its last answer only when that begins before this character.
constexpr std::size_t last_pair_from = 61;

// Raises instead of returning null, so a caller that gets past it may use the default text table
// and its text control without testing them again, as delete_logic_block does.
Ttext_buffer& text_of(Tgendb& document)
{
    Tbase_table* table = document.get_default_text_table();
    if (!table || !table->text_control)
        throw Exception("This document has no text table to hold logic blocks");
    return *table->text_control;
}

bool ends_ignoring_case(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && equal_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

bool logic_block_menus_visible(std::string_view program, bool lb_switch)
{
    return program == "ZkConfig" || program == "ZK46Config" || program.find("Corvantis") != std::string_view::npos ||
           lb_switch;
}

std::string logic_block_caption(std::string_view header_line)
{
    // A line shorter than the prefix gives an empty caption; without the min, substr would throw.
    // Whether the line really starts with the prefix is left to the caller.
    std::string_view rest = header_line.substr(std::min(header_line.size(), logic_block_header_prefix.size()));
    // Byte offsets of the code points kept, and of the last "{" among them.
    std::size_t end = 0;
    std::size_t chars = 0;
    std::size_t last_brace_char = 0;
    std::size_t last_brace_byte = 0;
    // Walks whole code points, so a caption never ends inside a character. The count goes up
    // before the brace test, which makes last_brace_char 1-based, as last_pair_from is.
    while (end < rest.size() && chars < caption_chars) {
        ++chars;
        if (rest[end] == '{') {
            last_brace_char = chars;
            last_brace_byte = end;
        }
        // The min keeps a multi-byte character broken off at the end of the line from carrying the
        // offset past the text.
        end += std::min(utf8_char_length(rest[end]), rest.size() - end);
    }
    std::string_view caption = rest.substr(0, end);
    // With plain ASCII text and the last "{" as the 80th character, last_brace_byte is 79, cut
    // becomes 78 and the caption keeps 78 characters. With the last "{" at the 60th or earlier,
    // the caption keeps its full 100.
    if (chars == caption_chars && last_brace_char >= last_pair_from) {
        // Drop the "{" and the character before it (the space between answers).
        std::size_t cut = last_brace_byte;
        if (cut > 0) {
            --cut;
            // Continuation bytes have the form 10xxxxxx; going back over them puts the cut at the
            // first byte of the preceding character.
            while (cut > 0 && (static_cast<unsigned char>(caption[cut]) & 0xC0) == 0x80)
                --cut;
        }
        caption = caption.substr(0, cut);
    }
    return std::string(caption);
}

std::vector<Tlogic_block_menu_item> logic_block_definitions(const std::string& folder, std::string_view extension)
{
    std::vector<Tlogic_block_menu_item> items;
    std::error_code error;
    // The error_code forms do not throw for a folder that is absent or unreadable: the loop ends
    // and the menu shows what was gathered so far, possibly nothing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code type_error;
        // The size test drops a file whose whole name is the extension, as its caption would be
        // empty. A file whose type cannot be read counts as not regular.
        if (name.starts_with('.') || !ends_ignoring_case(name, extension) || name.size() == extension.size() ||
            !it->is_regular_file(type_error))
            continue;
        std::string caption = name.substr(0, name.size() - extension.size());
        // The -1 stands where the items of existing blocks hold their header line.
        items.push_back({std::move(caption), std::move(name), -1});
    }
    std::sort(items.begin(), items.end(), [](const Tlogic_block_menu_item& a, const Tlogic_block_menu_item& b) {
        // The file name breaks ties, so that names differing only in case keep a fixed order; a
        // directory is listed in no set order.
        const int order = compare_ignoring_case(a.caption, b.caption);
        return order != 0 ? order < 0 : a.file_name < b.file_name;
    });
    return items;
}

std::vector<Tlogic_block_menu_item> logic_blocks_in(const std::vector<std::string>& lines)
{
    std::vector<Tlogic_block_menu_item> items;
    for (std::size_t n = 0; n < lines.size(); ++n)
        if (is_logic_block_header(lines[n]))
            items.push_back({logic_block_caption(lines[n]), {}, static_cast<int>(n)});
    return items;
}

Tlogic_block_menus build_logic_block_menus(Tgendb& document, const std::string& folder)
{
    Tlogic_block_menus menus;
    menus.visible = logic_block_menus_visible(program_name, has_switch("/lb"));
    menus.add = logic_block_definitions(folder, logic_block_file_extension(document));
    if (Tbase_table* table = document.get_default_text_table(); table && table->text_control)
        menus.blocks = logic_blocks_in(table->text_control->lines());
    return menus;
}

void add_logic_block(Tgendb& document, const std::string& folder, const std::string& block_name)
{
    if (document.current_table)
        document.current_table->update_links();
    // The result is not looked at, so the links are also updated after a cancelled form; an
    // exception skips that update.
    Tlogic_block_interpreter(folder).run_logic_block(document, -1, block_name);
    if (Tbase_table* table = document.get_default_text_table())
        table->update_links();
}

void edit_logic_block(Tgendb& document, const std::string& folder, int header_line)
{
    // The name stays empty because with a header line the interpreter reads it from there.
    Tlogic_block_interpreter(folder).run_logic_block(document, header_line, {});
}

void delete_logic_block(Tgendb& document, int header_line)
{
    Ttext_buffer& text = text_of(document);
    std::vector<std::string> lines = text.lines();
    const std::size_t end = logic_block_end(lines, header_line);
    lines.erase(lines.begin() + header_line, lines.begin() + static_cast<std::ptrdiff_t>(end) + 1);
    const Tundo_step step(&document, "Logic Block");
    // The undo entry needs the old text, so it must be taken before set_text replaces it.
    document.get_default_text_table()->push_text_undo(text.text());
    text.set_text(join_text_lines(lines));
    document.set_modified(true);
}

Tlogic_block_menus Tlogic_block_generator::build_logic_block_menus(Tgendb& document)
{
    return zk46::build_logic_block_menus(document, folder);
}

void Tlogic_block_generator::add_logic_block(Tgendb& document, const std::string& file_name)
{
    const std::string extension = logic_block_file_extension(document);
    // The case of the extension is ignored here, and the name is then cut by length, so
    // "Pump.ZK46LB" gives the block name "Pump" where the extension is ".zk46lb".
    if (!ends_ignoring_case(file_name, extension))
        throw Exception("\"" + file_name + "\" is not a logic block definition");
    zk46::add_logic_block(document, folder, file_name.substr(0, file_name.size() - extension.size()));
}

void Tlogic_block_generator::edit_logic_block(Tgendb& document, int header_line)
{
    zk46::edit_logic_block(document, folder, header_line);
}

void Tlogic_block_generator::delete_logic_block(Tgendb& document, int header_line)
{
    zk46::delete_logic_block(document, header_line);
}

}  // namespace zk46
