#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tbase_table;
class Tgendb;

// The frame of a logic block in a document's default text table.
inline constexpr std::string_view logic_block_header_prefix = "***** Logic block ";
inline constexpr std::string_view logic_block_notice = "**DO NOT EDIT DIRECTLY. (Edit Logic Block instead).";
inline constexpr std::string_view logic_block_end_line = "***** End of Logic block *********";
// What marks a block's end line; any line holding it ends the block.
inline constexpr std::string_view logic_block_end_mark = "End of Logic block";

[[nodiscard]] inline bool is_logic_block_header(std::string_view line)
{
    return line.starts_with(logic_block_header_prefix);
}

// The index of the line that ends the block whose header is at header_line:
// the first line from the header on that holds the end mark. Raises
// zk46::Exception when the header is no block header or no line ends it, so
// that nothing past the block is ever taken for part of it.
[[nodiscard]] std::size_t logic_block_end(const std::vector<std::string>& lines, int header_line);

// The lines, each followed by a line break, as a text table takes them.
[[nodiscard]] std::string join_text_lines(const std::vector<std::string>& lines);

// "lb" after the document's extension: ".zk46lb" for a panel configuration.
[[nodiscard]] std::string logic_block_file_extension(const Tgendb& document);

// Raises zk46::Exception unless the name is a plain file name: not empty, no
// '/' or '\\', no leading '.'.
void check_logic_block_name(std::string_view block_name);

// The definition file of a block in the folder, the name compared without
// case; raises zk46::Exception when the name is no plain file name or no
// such file is there.
[[nodiscard]] std::string find_logic_block_definition(const std::string& folder, std::string_view block_name,
                                                      std::string_view extension);

// Runs a logic-block definition file: asks the user its questions, then
// writes the block it generates at the end of the document's default text
// table. One object per run or reused; runs must not overlap.
class Tlogic_block_interpreter {
public:
    // What a definition may make the run do; going past one ends the run
    // with an error, before anything is written.
    struct bounds {
        // Lines executed, loops and jumps back included.
        std::int64_t max_lines_run = 1'000'000;
        // One definition line, one variable's value, the form's heading, the
        // block's header line, one emitted line.
        std::size_t max_text_bytes = std::size_t{1} << 20;
        // All variables together, and all queued table rows together.
        std::size_t max_total_bytes = std::size_t{64} << 20;
        // The definition file.
        std::size_t max_definition_bytes = std::size_t{8} << 20;
        // Replacements in one substitution.
        int max_substitutions = 1000;
        // Bytes of text scanned and copied in one run: what keeps a definition
        // that loops over long values from running for hours.
        std::uint64_t max_work_bytes = std::uint64_t{1} << 30;
    };

    // Definition files are looked up in this folder.
    explicit Tlogic_block_interpreter(std::string definition_folder);

    // Generates the block named block_name (header_line < 0), or regenerates
    // the block whose header is at header_line with its previous answers as
    // defaults (the name is then read from the header). The block goes at
    // the end of the text; the old one is removed. Then the rows of the
    // "table" lines go into their tables as one undoable change. True when
    // written; false when the user cancelled a form (nothing changed). Any
    // failure raises zk46::Exception and changes nothing.
    bool run_logic_block(Tgendb& document, int header_line, const std::string& block_name);
    // The same with the definition's text in memory in place of its file.
    bool run_logic_block_text(Tgendb& document, int header_line, const std::string& block_name,
                              std::string_view definition_text);

    // The variable table, for the run and for tests.
    [[nodiscard]] std::string substitute_variables(std::string_view text);
    void set_variable(std::string_view name, std::string value);
    [[nodiscard]] const std::string& get_variable(std::string_view name);
    void increment_variable(std::string_view name);
    [[nodiscard]] bool compare_values(std::string_view left, std::string_view op, std::string_view right);
    [[nodiscard]] static bool is_number(std::string_view text);
    [[nodiscard]] const std::vector<std::string>& variable_names() const { return names; }
    [[nodiscard]] const std::vector<std::string>& variable_values() const { return values; }

    bounds limits;

private:
    struct pending_field {
        std::string name;
        std::string prompt;
        std::string value;
        std::string pattern;
    };
    struct queued_row {
        Tbase_table* table;
        std::string attributes;
    };
    class line_reader;

    bool run(Tgendb& document, int header_line, const std::string& block_name, const std::string_view* definition_text);
    void reset();
    void load_definition(const std::string& path);
    void load_definition_text(std::string_view text);
    // Leaves the skip level, stack and line index as the command says.
    bool run_line(std::int64_t& i);
    void skipped_line(std::string_view command, std::int64_t& i);
    void end_block(std::int64_t& i);
    void query_user(line_reader& reader);
    bool show_form();
    void set_command(line_reader& reader);
    void foreach_csv(line_reader& reader, std::int64_t i);
    void condition(line_reader& reader);
    void queue_table_row(std::string text);
    void emit_line(std::string line);
    void read_previous_answer(const std::string& name, std::string& value);
    void write_block(Tgendb& document, Tbase_table& target);
    [[nodiscard]] int stack_depth() const { return static_cast<int>(control_stack.size()); }
    [[nodiscard]] bool skipping() const { return skip_level != 0 && skip_level <= stack_depth(); }
    [[nodiscard]] int to_int(std::string_view text);
    void check_text_size(std::size_t bytes, std::string_view what);
    void spend(std::size_t bytes);
    void hold(std::size_t bytes);
    void add_variable(std::string name, std::string value);
    [[noreturn]] void fail(std::string_view text) const;

    std::string folder;
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::size_t variable_bytes = 0;
    std::vector<std::string> definition;
    // The line running, for the error prefix; -1 outside the line loop.
    std::int64_t current_line = -1;
    std::vector<std::int32_t> control_stack;
    int skip_level = 0;
    std::vector<pending_field> pending;
    std::string form_text;
    std::vector<std::string> output;
    // The length of the text the block will leave, as the text view counts it.
    std::size_t output_units = 0;
    std::string header_text;
    // Edit mode: the old header and where its next answer begins.
    std::string old_header;
    std::size_t old_header_pos = std::string::npos;
    std::vector<queued_row> queued_rows;
    // Pending questions and queued rows, in bytes.
    std::size_t held_bytes = 0;
    std::uint64_t work_bytes = 0;
    Tgendb* document = nullptr;
};

}  // namespace zk46
