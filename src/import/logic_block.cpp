/*
 * Runs a logic block definition, a small script with one command per line, and puts the lines it
 * yields into the document's default text table as one marked block. A run resets the interpreter,
 * takes an old block out of a working list of the text, loads the definition, and executes it line
 * by line; loops set the line index back. Variables, the block stack and the skip level carry
 * state between lines, and forms add the user's answers both to the variables and to the block's
 * header, where the next run finds them as defaults. The document's text and tables change only in
 * the last step, which restores them if a row fails, so a cancelled form or a faulty line leaves
 * them as they were.
 */
#include "import/logic_block.h"

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/text_buffer.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/gendb.h"
#include "table/undo_step.h"
#include "util/file_names.h"
#include "util/text_case.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>

namespace zk46 {

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

std::string_view trim_controls(std::string_view text)
{
    // The cast matters where char is signed: the bytes of a UTF-8 letter, 0x80 and up, would be
    // negative there and be trimmed as blanks.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The text view counts UTF-16 units; the block must fit what a user could type.
std::size_t utf16_units(std::string_view text)
{
    // Counts lead bytes and passes over continuation bytes (10xxxxxx). A lead of 0xF0 or more
    // starts a four-byte sequence, which is a surrogate pair in UTF-16, so it counts twice: C3 A9
    // gives 1, F0 9F 98 80 gives 2.
    std::size_t units = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            ++units;
        if (b >= 0xF0)
            ++units;
    }
    return units;
}

}  // namespace

// The last line gets a newline too, so {"a", "b"} becomes "a\nb\n" and an empty list gives an
// empty text. The running count in output_units adds one unit per line to match this.
std::string join_text_lines(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 1;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

namespace {

// What a table held before the rows of "table" lines went in, to put back or
// to undo.
struct table_snapshot {
    // Not owned; the table must outlive the snapshot.
    Tbase_table* table;
    // Row by row, so the cell at column c of row r is entry r * cols + c. Stays empty for a table
    // with a text control, which uses the lines and text instead.
    std::vector<std::string> cells;
    std::vector<std::string> lines;
    std::string text;
    bool locked = false;
    bool text_locked = false;

    explicit table_snapshot(Tbase_table& t) : table(&t)
    {
        if (t.text_control) {
            lines = t.text_control->lines();
            text = t.text_control->text();
            locked = t.text_control->locked();
            text_locked = t.text_locked;
            return;
        }
        const int rows = t.get_row_count();
        const int cols = t.get_column_count();
        cells.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
        // for_each_changed walks the cells in this same order and matches them by position alone,
        // so the two loops must change together.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                cells.push_back(t.get_carried_text(c, r));
    }

    void restore() const
    {
        Tbase_table& t = *table;
        if (t.text_control) {
            t.text_control->set_text(join_text_lines(lines));
            t.text_control->set_locked(locked);
            t.text_locked = text_locked;
            return;
        }
        for_each_changed([&](int c, int r, const std::string& old) { t.set_carried_text(old, c, r); });
    }

    // Undo records for what changed: the whole text of a text table, else the cells.
    void record_undo() const
    {
        if (table->text_control) {
            // Compared by lines, so a text that came out the same gets no undo record; the record
            // itself takes the whole old text.
            if (table->text_control->lines() != lines)
                table->push_text_undo(text);
            return;
        }
        for_each_changed([&](int c, int r, const std::string& old) { table->push_linked_undo(old, c, r); });
    }

    // Calls f(column, row, old text) for each cell that differs from the snapshot. The walk ends
    // at the last saved cell or the last present row, whichever comes first, and it relies on the
    // column count being the same as when the snapshot was taken.
    template <class F>
    void for_each_changed(F f) const
    {
        Tbase_table& t = *table;
        const int cols = t.get_column_count();
        std::size_t k = 0;
        for (int r = 0; r < t.get_row_count() && k < cells.size(); ++r)
            for (int c = 0; c < cols && k < cells.size(); ++c, ++k)
                if (t.get_carried_text(c, r) != cells[k])
                    f(c, r, cells[k]);
    }
};

}  // namespace

// Returns the index of the first line, from the header on, that holds the end mark anywhere in it.
// Throws when the index is outside the text, the line is no header, or no end follows; run calls
// this before it alters anything. Messages count lines from 1, the index from 0.
std::size_t logic_block_end(const std::vector<std::string>& lines, int header_line)
{
    if (header_line < 0 || static_cast<std::size_t>(header_line) >= lines.size() ||
        !is_logic_block_header(lines[static_cast<std::size_t>(header_line)]))
        throw Exception("There is no logic block at line " + std::to_string(header_line + 1) + " of the text");
    for (auto j = static_cast<std::size_t>(header_line); j < lines.size(); ++j)
        if (lines[j].find(logic_block_end_mark) != std::string::npos)
            return j;
    throw Exception("The logic block at line " + std::to_string(header_line + 1) +
                    " has no end line (\"" + std::string(logic_block_end_line) +
                    "\"), so where it ends is unknown. Nothing was changed.");
}

std::string logic_block_file_extension(const Tgendb& document)
{
    return document.extension + "lb";
}

// The leading dot rule also covers "..", and a zero byte is refused because C file functions would
// take the path to end there.
void check_logic_block_name(std::string_view block_name)
{
    // A name read back from the text must not lead out of the folder.
    if (block_name.empty() || block_name.find_first_of("/\\") != std::string_view::npos ||
        block_name.front() == '.' || block_name.find('\0') != std::string_view::npos)
        throw Exception("\"" + std::string(block_name) + "\" is not the plain name of a logic block definition");
}

// Lists the folder instead of opening the path, so that a name in other letter case is found on a
// case-sensitive file system too. For "Pump" with "PUMP" and "pump" present, "PUMP" is taken,
// since capitals sort first; the choice does not depend on the order of the listing. A folder that
// cannot be read ends as "no such file".
std::string find_logic_block_definition(const std::string& folder, std::string_view block_name,
                                        std::string_view extension)
{
    check_logic_block_name(block_name);
    std::string wanted(block_name);
    wanted += extension;
    std::optional<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!equal_ignoring_case(name, wanted))
            continue;
        // A separate error code, because the loop stops on error: an entry whose type cannot be
        // read is passed over and the search goes on.
        std::error_code type_error;
        if (!it->is_regular_file(type_error))
            continue;
        // An exact match wins; of the others, the first by name.
        if (name == wanted)
            return join_path(folder, name);
        if (!found || name < *found)
            found = name;
    }
    if (!found)
        throw Exception("Cannot open the logic block definition " + join_path(folder, wanted) + ": no such file");
    return join_path(folder, *found);
}

// Pieces of a definition line. Only the space is a blank; a tab is an
// ordinary character.
class Tlogic_block_interpreter::line_reader {
public:
    // Keeps a view, and word, quoted and the rest functions return views into the same text, so
    // the line must outlive the reader and what was read from it.
    explicit line_reader(std::string_view line) : s(line) {}

    void skip_spaces()
    {
        while (pos < s.size() && s[pos] == ' ')
            ++pos;
    }
    [[nodiscard]] bool at_end() const { return pos >= s.size(); }
    [[nodiscard]] char peek_nonblank()
    {
        // Moves past the spaces for good, so a call to braced can follow directly. The zero at the
        // end of the line matches neither the brace nor the quote that callers test for.
        skip_spaces();
        return at_end() ? '\0' : s[pos];
    }
    // Up to the next space, which is consumed.
    std::string_view word()
    {
        skip_spaces();
        const std::size_t start = pos;
        while (pos < s.size() && s[pos] != ' ')
            ++pos;
        const std::string_view w = s.substr(start, pos - start);
        if (pos < s.size())
            ++pos;
        return w;
    }
    // Between double quotes, no escapes; empty when no quote follows.
    std::string_view quoted()
    {
        skip_spaces();
        if (at_end() || s[pos] != '"')
            return {};
        const std::size_t start = pos + 1;
        const std::size_t close = s.find('"', start);
        // Without a closing quote the rest of the line is the text and the reader is at its end.
        pos = close == std::string_view::npos ? s.size() : close + 1;
        return s.substr(start, close == std::string_view::npos ? std::string_view::npos : close - start);
    }
    // From here up to and with the next '}'; without one, the rest and a '}'.
    std::string braced()
    {
        // Starts exactly at the current position, so callers skip the spaces first. The name keeps
        // its braces, as "{n}", which is the form in which variables are stored and searched for
        // in texts. The result has at least one character, the closing brace.
        const std::size_t start = pos;
        const std::size_t close = s.find('}', start);
        if (close == std::string_view::npos) {
            pos = s.size();
            std::string name(s.substr(start));
            name += '}';
            return name;
        }
        pos = close + 1;
        return std::string(s.substr(start, pos - start));
    }
    // Drops leading spaces only; trailing blanks stay and reach the block through a "logic" line.
    // trimmed_rest takes blanks and control characters off both ends.
    std::string_view rest()
    {
        skip_spaces();
        const std::string_view r = s.substr(pos);
        pos = s.size();
        return r;
    }
    std::string_view trimmed_rest()
    {
        const std::string_view r = s.substr(pos);
        pos = s.size();
        return trim_controls(r);
    }

private:
    std::string_view s;
    std::size_t pos = 0;
};

Tlogic_block_interpreter::Tlogic_block_interpreter(std::string definition_folder)
    : folder(std::move(definition_folder))
{
}

// Ends by throwing, so compare_values needs no return after it. With a current line the message
// quotes it, as in "Error in definition : Line num 3 <foo> No such command"; an empty text leaves
// just that position. Outside the run loop current_line is -1 and the text stands alone.
void Tlogic_block_interpreter::fail(std::string_view text) const
{
    std::string message;
    if (current_line >= 0) {
        const std::string& line = definition[static_cast<std::size_t>(current_line)];
        message.reserve(line.size() + text.size() + 48);
        message += "Error in definition : Line num ";
        message += std::to_string(current_line + 1);
        message += " <";
        message += line;
        message += "> ";
    }
    message += text;
    throw Exception(message);
}

// Runs at the start of a run, so whatever an earlier one left behind, also one ended by an
// exception, does not reach the next. A member added to the interpreter that changes during a run
// belongs here too.
void Tlogic_block_interpreter::reset()
{
    names.clear();
    values.clear();
    variable_bytes = 0;
    definition.clear();
    current_line = -1;
    control_stack.clear();
    skip_level = 0;
    pending.clear();
    form_text.clear();
    output.clear();
    output_units = 0;
    header_text.clear();
    old_header.clear();
    old_header_pos = std::string::npos;
    queued_rows.clear();
    held_bytes = 0;
    work_bytes = 0;
    document = nullptr;
}

// Bounds the work where the line count cannot: few lines may still search and copy long texts many
// times. The sum only grows during a run.
void Tlogic_block_interpreter::spend(std::size_t bytes)
{
    work_bytes += bytes;
    if (work_bytes > limits.max_work_bytes)
        fail("the definition handles more than " + std::to_string(limits.max_work_bytes) +
             " bytes of text in one run; is it in an endless loop?");
}

// Counts what questions and queued rows have taken over the whole run; nothing is given back when
// a form has been answered.
void Tlogic_block_interpreter::hold(std::size_t bytes)
{
    held_bytes += bytes;
    if (held_bytes > limits.max_total_bytes)
        fail("the definition gathers more than " + std::to_string(limits.max_total_bytes) + " bytes of questions and table rows");
}

void Tlogic_block_interpreter::check_text_size(std::size_t bytes, std::string_view what)
{
    if (bytes > limits.max_text_bytes)
        fail(std::string(what) + " grows beyond " + std::to_string(limits.max_text_bytes) + " bytes");
}

// With a header line of 0 or more, that block is replaced and its own name is used in place of
// block_name; a negative one makes a new block. Returns false when the user cancels a form, and
// throws on errors.
bool Tlogic_block_interpreter::run_logic_block(Tgendb& target_document, int header_line, const std::string& block_name)
{
    return run(target_document, header_line, block_name, nullptr);
}

bool Tlogic_block_interpreter::run_logic_block_text(Tgendb& target_document, int header_line,
                                                    const std::string& block_name, std::string_view definition_text)
{
    // A pointer rather than a view, so that an empty definition text still differs from no text,
    // which makes run look for the file.
    return run(target_document, header_line, block_name, &definition_text);
}

bool Tlogic_block_interpreter::run(Tgendb& target_document, int header_line, const std::string& block_name,
                                   const std::string_view* definition_text)
{
    reset();
    document = &target_document;
    Tbase_table* target = target_document.get_default_text_table();
    if (!target || !target->text_control)
        throw Exception("This document has no text table to hold logic blocks");
    output = target->text_control->lines();

    std::string name = block_name;
    if (header_line >= 0) {
        // The end must be found first: the next statement moves the header out of the list, and
        // logic_block_end checks that very line.
        const std::size_t end = logic_block_end(output, header_line);
        old_header = std::move(output[static_cast<std::size_t>(header_line)]);
        // The name follows the "k" that ends "block" and the space after it.
        const std::size_t k = old_header.find('k');
        // Counted in "block pump {n}=3": the k is at 4, the name starts at 6, the space after it
        // is at 10, so the name is "pump" and the answers start at 11. The limits keep the
        // position within a header that has no k or ends right after it.
        std::size_t pos = std::min(k == std::string::npos ? old_header.size() : k + 2, old_header.size());
        const std::size_t space = old_header.find(' ', pos);
        name = old_header.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
        old_header_pos = space == std::string::npos ? old_header.size() : space + 1;
        // Header and end line go as well. The new block is not put back here but goes after the
        // remaining text.
        output.erase(output.begin() + header_line, output.begin() + static_cast<std::ptrdiff_t>(end) + 1);
    }
    for (const std::string& line : output)
        output_units += utf16_units(line) + 1;
    // The header's place is kept and filled after the run, because its answers are known only once
    // the forms have been shown. The notice emitted next therefore ends up just below the header.
    const std::size_t insertion = output.size();
    emit_line(std::string(logic_block_notice));

    if (definition_text) {
        check_logic_block_name(name);
        load_definition_text(*definition_text);
    } else {
        load_definition(find_logic_block_definition(folder, name, logic_block_file_extension(target_document)));
    }
    header_text = std::string(logic_block_header_prefix) + name;
    // The header is not in the output yet, so its length is counted here, and show_form adds what
    // it appends.
    output_units += utf16_units(header_text) + 1;

    std::int64_t lines_run = 0;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(definition.size()); ++i) {
        current_line = i;
        // Skipped and blank lines count too, and so does each pass of a loop.
        if (++lines_run > limits.max_lines_run)
            fail("the definition has run " + std::to_string(limits.max_lines_run) +
                 " lines; is it in an endless loop?");
        // run_line may set i back to repeat a loop. It returns false only for a cancelled form,
        // and then nothing has been written.
        if (!run_line(i))
            return false;
    }
    // Errors from here on do not belong to a line of the definition.
    current_line = -1;

    output.insert(output.begin() + static_cast<std::ptrdiff_t>(insertion), header_text);
    emit_line(std::string(logic_block_end_line));
    write_block(target_document, *target);
    return true;
}

void Tlogic_block_interpreter::load_definition(const std::string& path)
{
    std::vector<char> bytes;
    // Turned into the exception type that the other errors here use, with the system's reason kept
    // in the message.
    try {
        read_whole_file(path, bytes, limits.max_definition_bytes);
    } catch (const file_error& e) {
        throw Exception(std::string(e.what()) + ": " + e.reason());
    }
    load_definition_text(std::string_view(bytes.data(), bytes.size()));
}

void Tlogic_block_interpreter::load_definition_text(std::string_view text)
{
    if (text.size() > limits.max_definition_bytes)
        throw Exception("The logic block definition has " + std::to_string(text.size()) + " bytes, more than the limit of " +
                        std::to_string(limits.max_definition_bytes));
    // Left in place, the mark would become part of the first command word, which would then match
    // no command.
    if (text.starts_with(utf8_bom))
        text.remove_prefix(utf8_bom.size());
    definition = split_lines(text);
    for (std::size_t i = 0; i < definition.size(); ++i) {
        if (definition[i].size() > limits.max_text_bytes)
            throw Exception("Error in definition : Line num " + std::to_string(i + 1) + " is longer than " +
                            std::to_string(limits.max_text_bytes) + " bytes");
    }
}

bool Tlogic_block_interpreter::run_line(std::int64_t& i)
{
    const std::string& line = definition[static_cast<std::size_t>(i)];
    spend(line.size() + 1);
    line_reader reader(line);
    reader.skip_spaces();
    if (reader.at_end())
        return true;
    // Not empty, as the line has a nonblank character; the test of the first character at the end
    // of the chain relies on that.
    const std::string_view command = reader.word();
    if (skipping()) {
        skipped_line(command, i);
        return true;
    }
    if (command == "end") {
        end_block(i);
    } else if (command == "text") {
        // Several "text" lines are joined with nothing between them: "a" and then "b" show as
        // "ab".
        form_text += reader.quoted();
        check_text_size(form_text.size(), "the form's text");
    } else if (command == "query_user") {
        query_user(reader);
    } else if (command == "form") {
        return show_form();
    } else if (command == "set") {
        set_command(reader);
    } else if (command == "inc") {
        if (reader.peek_nonblank() != '{')
            fail({});
        increment_variable(reader.braced());
    } else if (command == "while" || command == "if") {
        // Pushed before the condition is tested, so that the stack depth already includes this
        // block when a false condition stores it as the skip level. The entry is the line to
        // return to, or -1 for an "if", which is not repeated.
        control_stack.push_back(command == "while" ? static_cast<std::int32_t>(i) : -1);
        condition(reader);
    } else if (command == "foreach_csv") {
        foreach_csv(reader, i);
    } else if (command == "else") {
        // Reached while running, so the branch above was taken and this one is skipped up to the
        // matching "end".
        skip_level = stack_depth();
    } else if (command == "logic") {
        emit_line(substitute_variables(reader.rest()));
    } else if (command == "table") {
        queue_table_row(substitute_variables(reader.rest()));
    } else if (command == "dump") {
        show_info(substitute_variables(reader.rest()));
    } else if (command.front() != '*' && command.front() != ';') {
        // A first word starting with "*" or ";" makes the line a remark. Commands are compared
        // exactly, so one in capitals ends here.
        fail("No such command");
    }
    return true;
}

void Tlogic_block_interpreter::skipped_line(std::string_view command, std::int64_t& i)
{
    // Blocks opened while skipping are skipped whole, their "else" included.
    if (command == "while" || command == "if" || command == "foreach_csv") {
        // Pushed only to keep the depth right for the matching "end"; the -1 keeps a skipped loop
        // from being repeated.
        control_stack.push_back(-1);
    } else if (command == "else") {
        // Only the "else" of the block that started the skipping ends it. With an outer "if" false
        // at depth 1, an inner "else" sees depth 2 and changes nothing.
        if (skip_level == stack_depth())
            skip_level = 0;
    } else if (command == "end") {
        end_block(i);
    }
}

// Closes the innermost block, both while running and while skipping. A loop whose body ran goes
// back to its first line; one that was being skipped is left. The depth is taken before the pop,
// as skip levels are stored with the block included.
void Tlogic_block_interpreter::end_block(std::int64_t& i)
{
    if (control_stack.empty())
        fail("'end' when not in 'while' or 'if'");
    const int depth = stack_depth();
    // Back to the "while" or "foreach_csv" line itself, which pushes again.
    if ((skip_level == 0 || skip_level > depth) && control_stack.back() >= 0)
        i = control_stack.back() - 1;
    if (skip_level == depth)
        skip_level = 0;
    control_stack.pop_back();
}

// Reads a line such as query_user {n} prompt "Count" default "3" match "..." where default and
// match may be left out. The question is only queued; the next "form" line asks all queued ones
// together.
void Tlogic_block_interpreter::query_user(line_reader& reader)
{
    if (reader.peek_nonblank() != '{')
        fail({});
    pending_field field;
    field.name = reader.braced();
    if (reader.word() != "prompt")
        fail({});
    field.prompt = reader.quoted();
    std::string_view keyword = reader.word();
    if (keyword == "default") {
        if (reader.peek_nonblank() == '"')
            field.value = reader.quoted();
        keyword = reader.word();
    }
    // After the default, so that the answer of the last run takes its place.
    if (!old_header.empty())
        read_previous_answer(field.name, field.value);
    if (keyword == "match" && reader.peek_nonblank() == '"')
        field.pattern = reader.quoted();
    hold(field.name.size() + field.prompt.size() + field.value.size() + field.pattern.size());
    pending.push_back(std::move(field));
}

// Answers are matched by order as well as by name: each call uses up one pair, even if its name
// differs, and then the value passed in stays. From "{n}=3 {m}=4" the first call reads "{n}" and
// "3 ", the second "m}" and "4", since the search for the end of the first value consumed the
// brace.
void Tlogic_block_interpreter::read_previous_answer(const std::string& name, std::string& value)
{
    if (old_header_pos >= old_header.size())
        return;
    const std::string_view header(old_header);
    const auto take_until = [&](char c) {
        const std::size_t at = header.find(c, old_header_pos);
        const std::string_view piece =
            header.substr(old_header_pos, at == std::string_view::npos ? std::string_view::npos : at - old_header_pos);
        old_header_pos = at == std::string_view::npos ? header.size() : at + 1;
        return piece;
    };
    const std::string_view pair_name = take_until('=');
    std::string_view pair_value = take_until('{');
    // Takes off just the one space that show_form writes between answers.
    if (pair_value.ends_with(' '))
        pair_value.remove_suffix(1);
    // The name's "{" went with the end of the previous answer.
    const bool same = pair_name.starts_with('{') ? pair_name == name
                                                 : name.starts_with('{') && pair_name == std::string_view(name).substr(1);
    if (same)
        value = pair_value;
}

bool Tlogic_block_interpreter::show_form()
{
    std::vector<std::string> prompts;
    std::vector<std::string> texts;
    std::vector<std::string> patterns;
    prompts.reserve(pending.size());
    texts.reserve(pending.size());
    patterns.reserve(pending.size());
    for (const pending_field& field : pending) {
        // The values go in as the proposed answers, and multi_input leaves the user's answers in
        // the same list.
        prompts.push_back(field.prompt);
        texts.push_back(field.value);
        patterns.push_back(field.pattern);
    }
    if (!ui().multi_input(form_text, prompts, texts, patterns))
        return false;
    // The loops below index the answers by question, so the counts must agree.
    if (texts.size() != pending.size())
        fail("the form gave " + std::to_string(texts.size()) + " answers to " + std::to_string(pending.size()) +
             " questions");
    for (std::size_t k = 0; k < pending.size(); ++k) {
        check_text_size(texts[k].size(), "an answer");
        // The form " {n}=3" is what read_previous_answer takes apart in the next run; a change to
        // one needs the other. The 2 added to the unit count stands for the space and the equals
        // sign.
        header_text += ' ';
        header_text += pending[k].name;
        header_text += '=';
        header_text += texts[k];
        check_text_size(header_text.size(), "the block's header line");
        output_units += utf16_units(texts[k]) + utf16_units(pending[k].name) + 2;
    }
    // Every answer is a new variable, also where the name exists: the older
    // entry stays the one that lookups find.
    for (std::size_t k = 0; k < pending.size(); ++k)
        add_variable(std::move(pending[k].name), std::move(texts[k]));
    pending.clear();
    form_text.clear();
    return true;
}

void Tlogic_block_interpreter::set_command(line_reader& reader)
{
    if (reader.peek_nonblank() != '{')
        fail({});
    std::string name = reader.braced();
    const std::string_view value = reader.peek_nonblank() == '"' ? reader.quoted() : reader.trimmed_rest();
    // The value is worked out before it is stored, so a variable may build on itself: with {a}
    // holding "1", set {a} {a}x makes it "1x".
    set_variable(name, substitute_variables(value));
}

void Tlogic_block_interpreter::condition(line_reader& reader)
{
    // Variables are replaced before the line is split, and the local string must stay alive as
    // both sides are views into it. A value that may be empty or hold spaces needs quotes in the
    // definition: with an empty {n}, the unquoted {n} == 3 would take "==" as its left side.
    const std::string text = substitute_variables(reader.rest());
    line_reader sides(text);
    const std::string_view left = sides.peek_nonblank() == '"' ? sides.quoted() : sides.word();
    const std::string_view op = sides.word();
    const std::string_view right = sides.peek_nonblank() == '"' ? sides.quoted() : sides.trimmed_rest();
    skip_level = compare_values(left, op, right) ? 0 : stack_depth();
}

// Takes one element off the list at each pass and keeps the rest in the list variable, which is
// thus used up. "a, b" gives "a" with "b" left, then "b" with nothing left, and the third pass
// finds an empty element and skips the body. An empty element inside the list, as in "a,,b", ends
// the loop there too.
void Tlogic_block_interpreter::foreach_csv(line_reader& reader, std::int64_t i)
{
    control_stack.push_back(static_cast<std::int32_t>(i));
    reader.skip_spaces();
    const std::string list = reader.braced();
    if (reader.word() != "as")
        fail("Expected 'as'");
    reader.skip_spaces();
    const std::string item = reader.braced();
    const std::string& value = get_variable(list);
    spend(value.size());
    const std::size_t comma = value.find(',');
    // Both parts are copied before any variable is set: adding the item may move the values in
    // memory, which would leave the reference to the list's value dangling.
    std::string element(trim_controls(std::string_view(value).substr(0, comma)));
    std::string remainder;
    if (comma != std::string::npos) {
        const std::size_t start = value.find_first_not_of(' ', comma + 1);
        if (start != std::string::npos)
            remainder = value.substr(start);
    }
    // Must be read before the element is moved away.
    const bool last = element.empty();
    set_variable(item, std::move(element));
    set_variable(list, std::move(remainder));
    skip_level = last ? stack_depth() : 0;
}

// The row is only noted here; write_block applies it after the text is set. For <zone a="1"/> the
// first character is dropped, "zone" is compared with the table keys, and a="1"/> is kept as the
// attributes. A key that no table has is ignored without an error.
void Tlogic_block_interpreter::queue_table_row(std::string text)
{
    if (text.empty())
        return;
    const std::size_t space = text.find(' ');
    // Without a space the key is empty and names no table.
    if (space == std::string::npos || space == 0)
        return;
    const std::string_view key = std::string_view(text).substr(1, space - 1);
    for (int t = 0; t < document->table_count; ++t) {
        Tbase_table* table = document->tables[static_cast<std::size_t>(t)];
        if (!equal_ignoring_case(table->get_key(), key))
            continue;
        hold(text.size());
        queued_rows.push_back({table, text.substr(space + 1)});
        return;
    }
}

// The size is counted as lines are added, so a definition that would overfill the text stops at
// the line that does it.
void Tlogic_block_interpreter::emit_line(std::string line)
{
    check_text_size(line.size(), "a line of the block");
    output_units += utf16_units(line) + 1;
    if (output_units > static_cast<std::size_t>(Ttext_buffer::max_text_chars))
        fail("the text would grow beyond " + std::to_string(Ttext_buffer::max_text_chars) + " characters");
    output.push_back(std::move(line));
}

void Tlogic_block_interpreter::write_block(Tgendb& target_document, Tbase_table& target)
{
    if (output_units > static_cast<std::size_t>(Ttext_buffer::max_text_chars))
        throw Exception("The logic block would make the text longer than " +
                        std::to_string(Ttext_buffer::max_text_chars) + " characters");
    // All snapshots are taken before the first change, one per table however many rows it gets, so
    // that no table has its undo recorded twice.
    std::vector<table_snapshot> before;
    before.emplace_back(target);
    for (const queued_row& row : queued_rows) {
        const bool taken = std::any_of(before.begin(), before.end(),
                                       [&](const table_snapshot& s) { return s.table == row.table; });
        if (!taken)
            before.emplace_back(*row.table);
    }
    // The block and the rows of its "table" lines go in together or not at all.
    try {
        target.text_control->set_text(join_text_lines(output));
        for (const queued_row& row : queued_rows)
            row.table->read_xml_row(row.attributes);
    } catch (...) {
        // Every table concerned is put back, also those whose rows had gone in, and the caller
        // gets the first error unchanged.
        for (const table_snapshot& snapshot : before)
            snapshot.restore();
        throw;
    }
    {
        // Recorded only after everything has succeeded, so a failure leaves no undo entry. The
        // braces end the step before the document is marked as modified.
        const Tundo_step step(&target_document, "Logic Block");
        for (const table_snapshot& snapshot : before)
            snapshot.record_undo();
    }
    target_document.set_modified(true);
}

// Replaces names until a full pass finds none, so values may hold other names: with {a} as "{b}1"
// and {b} as "2", "x{a}" becomes "x{b}1" and then "x21". A value that holds its own name would go
// on for ever; the count of replacements stops it.
std::string Tlogic_block_interpreter::substitute_variables(std::string_view text)
{
    std::string out(text);
    // Every name begins with "{".
    if (out.find('{') == std::string::npos)
        return out;
    int count = 0;
    for (bool replaced = true; replaced;) {
        replaced = false;
        for (std::size_t v = 0; v < names.size(); ++v) {
            const std::string& name = names[v];
            for (;;) {
                spend(out.size());
                const std::size_t at = out.find(name);
                if (at == std::string::npos)
                    break;
                if (++count > limits.max_substitutions)
                    fail("infinite loop");
                // Tested before the replacement, so the oversized text is not built. The
                // subtraction cannot go below zero, since the name was just found in the text.
                check_text_size(out.size() - name.size() + values[v].size(), "a substituted text");
                out.replace(at, name.size(), values[v]);
                replaced = true;
            }
        }
    }
    return out;
}

// Does not look for an existing entry. Names and values are parallel lists, one index for both, so
// they must grow together.
void Tlogic_block_interpreter::add_variable(std::string name, std::string value)
{
    variable_bytes += name.size() + value.size();
    if (variable_bytes > limits.max_total_bytes)
        fail("the variables grow beyond " + std::to_string(limits.max_total_bytes) + " bytes");
    names.push_back(std::move(name));
    values.push_back(std::move(value));
}

void Tlogic_block_interpreter::set_variable(std::string_view name, std::string value)
{
    check_text_size(value.size(), "the value of " + std::string(name));
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        add_variable(std::string(name), std::move(value));
        return;
    }
    // The first entry of that name, the same one that get_variable finds. Its old size has to
    // leave the total before the value is replaced.
    std::string& old = values[static_cast<std::size_t>(it - names.begin())];
    variable_bytes = variable_bytes - old.size() + value.size();
    if (variable_bytes > limits.max_total_bytes)
        fail("the variables grow beyond " + std::to_string(limits.max_total_bytes) + " bytes");
    old = std::move(value);
}

// The reference holds only until a variable is added or this one is set.
const std::string& Tlogic_block_interpreter::get_variable(std::string_view name)
{
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        fail("Examining non-existant variable " + std::string(name));
    return values[static_cast<std::size_t>(it - names.begin())];
}

void Tlogic_block_interpreter::increment_variable(std::string_view name)
{
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        fail("Incrementing non-existant variable " + std::string(name));
    std::string& value = values[static_cast<std::size_t>(it - names.begin())];
    const int number = to_int(value);
    // Checked first, as adding one to 2147483647 would overflow, which is undefined for a signed
    // integer.
    if (number == std::numeric_limits<std::int32_t>::max())
        fail("'" + value + "' + 1 does not fit a 32-bit integer");
    const std::size_t old_size = value.size();
    value = std::to_string(number + 1);
    // The result may be longer or shorter than before: "9" to "10" adds a byte, "007" to "8" takes
    // two away.
    variable_bytes = variable_bytes - old_size + value.size();
}

int Tlogic_block_interpreter::to_int(std::string_view text)
{
    std::string_view digits = text;
    // from_chars takes a minus sign but no plus, so one plus is removed by hand. The whole text
    // must be used up: "5 ", "5a" and an empty text all fail.
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || digits.front() == '+' || error != std::errc() || end != digits.data() + digits.size())
        fail("'" + std::string(text) + "' is not a valid 32-bit integer");
    return number;
}

// Digits only, so a signed value such as "-5" is compared as text.
bool Tlogic_block_interpreter::is_number(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), is_ascii_digit);
}

// Two digit strings compare by value, so "10" is greater than "9"; if either side is anything else
// both compare as text, and "10" comes before "9a". Digits too large for 32 bits are an error
// rather than a text comparison.
bool Tlogic_block_interpreter::compare_values(std::string_view left, std::string_view op, std::string_view right)
{
    int order = 0;
    if (is_number(left) && is_number(right)) {
        const int a = to_int(left);
        const int b = to_int(right);
        order = a < b ? -1 : a > b ? 1 : 0;
    } else {
        // Bytes compare as unsigned codes; a prefix sorts first.
        const int c = left.compare(right);
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (op == "<")
        return order < 0;
    if (op == "<=")
        return order <= 0;
    if (op == "==" || op == "=")
        return order == 0;
    if (op == ">")
        return order > 0;
    if (op == ">=")
        return order >= 0;
    // There is no operator for "not equal"; a definition puts "==" and an "else" in its place.
    fail("Invalid comparison operation");
}

}  // namespace zk46
