/*
 * Runs the table checks and then compiles the scripts into compiled, with analyse driving both
 * stages and check_database and check_op_logic entering it with different stages switched on. The
 * fixed scripts are read from text controls, the command and zone scripts from table cells. They
 * share the variables dictionary, which compile_scripts resets before the first of them. A parser
 * error gains its table and cell on the way up as an exception, and compile_scripts shows it and
 * turns it into false.
 */
#include "zk46db/zk46db.h"

#include "platform/ui.h"
#include "script/script_parser.h"
#include "util/results.h"

#include <cassert>
#include <string>
#include <string_view>

namespace zk46 {

namespace {

script::CodeBuffer compile(const script::ConfigBinding& binding, script::NamedVariableIdDictionary& variables,
                           std::string_view text, script::ScriptContext context, int index, bool as_expression)
{
    script::ScriptParser parser(binding, variables, text, context, index);
    parser.Compile(as_expression);
    return parser.Code();
}

}  // namespace

// Returns false when a stage fails. With warnings but no failure, mode decides: 0 asks the user, 1
// shows them and stops, other values let the caller go on with the warnings still in the results.
bool Tzk46db::analyse(bool do_table_checks, bool do_compile, int mode, Tzk46_check_error* error_out)
{
    results_printf(nullptr);
    // Both results are held in named locals so that they last through the checks and the
    // compilation; as unnamed temporaries they would end with their own statement.
    const auto keep_mapping_walk = zone_mapping.keep_for_pass();
    const auto keep_priority_lists = group_control.keep_for_pass();
    try {
        // The call is qualified because a plain check_database() would find this class's own
        // method, which calls analyse again without end.
        if (do_table_checks && !Tgendb::check_database())
            return false;
        if (do_compile && !compile_scripts())
            return false;
    } catch (const Tzk46_check_error& e) {
        // A caller that passes error_out gets a copy of the error and nothing is shown. Script
        // errors don't come this way: compile_scripts has already shown them.
        if (error_out) {
            *error_out = e;
            return false;
        }
        // The error is reported here, where the cell is known, and ends the
        // command: every caller stops on false without a word of its own.
        show_table_position(*e.table, e.column, e.row, -1, -1);
        show_error(e.message());
        return false;
    }
    if (results_line_count() == 0)
        return true;
    switch (mode) {
    case 0:
        return results_ask("Warnings generated. Do you wish to continue writing the configuration?",
                           "Yes; Continue", "No; Cancel", "Check Warnings") == 6;
    case 1:
        results_show("Check Warnings");
        return false;
    default:
        return true;
    }
}

bool Tzk46db::check_database()
{
    return analyse(true, true, 1, nullptr);
}

bool Tzk46db::check_op_logic()
{
    const bool ok = analyse(false, true, 1, nullptr);
    // In mode 1 true means that the scripts compiled and left no warnings, so the message can't
    // appear beside a warning list.
    if (ok) {
        // Says what was checked: the tables are Check Tables' business.
        const auto count = [](std::size_t n, std::string_view what) {
            return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
        };
        show_info("Scripts OK: Init, Main, Alarm and Phasing Scripts, " +
                  count(compiled.command_scripts.size(), "command script") + " and " +
                  count(compiled.zone_scripts.size(), "zone script") +
                  ".\nThe tables were not checked: Check Tables checks them.");
    }
    return ok;
}

bool Tzk46db::compile_scripts()
{
    using script::ScriptContext;
    // Names left from an earlier pass must go before the first script is compiled. When a script
    // fails, the buffers assigned before it are new and the later ones are still the old ones, so
    // compiled is to be read only after true.
    variables.Reset();
    try {
        compiled.init = compile_fixed_script(ScriptContext::Fixed, 0);
        compiled.main = compile_fixed_script(ScriptContext::Fixed, 1);
        compiled.alarm = compile_fixed_script(ScriptContext::Fixed, 2);
        compiled.phasing = compile_fixed_script(ScriptContext::Phasing, 0);
        using cmd = Tzk46_cmd_scripts_table;
        using zone = Tzk46_zone_scripts_table;
        compiled.command_scripts =
            compile_table_scripts(ScriptContext::Command, cmd_scripts, cmd::script, cmd::script_number, false);
        compiled.command_status =
            compile_table_scripts(ScriptContext::Command, cmd_scripts, cmd::status_feedback, cmd::script_number, true);
        compiled.zone_scripts =
            compile_table_scripts(ScriptContext::Zone, zone_scripts, zone::script, zone::script_number, false);
        compiled.zone_status =
            compile_table_scripts(ScriptContext::Zone, zone_scripts, zone::status_feedback, zone::script_number, true);
    } catch (const table_script_error& e) {
        // A cell keeps its line ends as stored (CR LF counts two); a script
        // table's text view counts every line end as one.
        const bool in_cell = e.table->get_row_count() > 0;
        // If the faulty line follows "A" and a CR LF, it starts at 3 in a cell but at 2 in the
        // text view. A table without rows is taken to be a text view.
        const auto start = in_cell ? e.LineOffset() : e.LinePosition();
        show_table_position(*e.table, e.column, e.row, static_cast<int>(start), static_cast<int>(e.LineLength()));
        show_error("Script Error\n\n" + e.Message());
        return false;
    }
    return true;
}

// Phasing ignores the index. Command and Zone scripts live in table rows, so they give null here,
// and compile_fixed_script answers null with an empty buffer.
Tbase_table* Tzk46db::get_script_table(script::ScriptContext context, int index)
{
    if (context == script::ScriptContext::Phasing)
        return &phasing_script;
    if (context != script::ScriptContext::Fixed)
        return nullptr;
    switch (index) {
    case 0:
        return &init_script;
    case 1:
        return &main_script;
    case 2:
        return &alarm_script;
    default:
        return nullptr;
    }
}

script::CodeBuffer Tzk46db::compile_fixed_script(script::ScriptContext context, int index)
{
    Tbase_table* const table = get_script_table(context, index);
    if (!table)
        return {};
    const std::string text = table->text_control->text();
    try {
        return compile(script_binding, variables, text, context, index, false);
    } catch (const script::ScriptError& e) {
        throw table_script_error(e, table, 0, 0);
    }
}

// The result skips rows with an empty script cell, so a position in it is not a row: with text in
// rows 0 and 2 only, the buffer at position 1 belongs to row 2. The parser gets the number from
// number_col, not the row.
std::vector<script::CodeBuffer> Tzk46db::compile_table_scripts(script::ScriptContext context, Tbase_table& table,
                                                               int script_col, int number_col, bool as_expression)
{
    std::vector<script::CodeBuffer> codes;
    const int rows = table.get_row_count();
    if (rows == 0)
        return codes;
    assert(script_col >= 0);
    assert(table.get_column_type(number_col) == ft_int);
    assert(table.get_column_type(script_col) == ft_string);
    for (int row = 0; row < rows; ++row) {
        const std::string text = table.get_cell_text(script_col, row);
        if (text.empty())
            continue;
        const int index = table.get_cell_value(number_col, row);
        try {
            codes.push_back(compile(script_binding, variables, text, context, index, as_expression));
        } catch (const script::ScriptError& e) {
            throw table_script_error(e, &table, script_col, row);
        }
    }
    return codes;
}

// Unlike the table and fixed scripts, a ScriptError leaves here unwrapped, for the caller to
// handle. The dictionary is not reset, so the script is compiled against the names it holds at
// that time.
script::CodeBuffer Tzk46db::compile_script(std::string_view text, bool as_expression, script::ScriptContext context,
                                           int index)
{
    return compile(script_binding, variables, text, context, index, as_expression);
}

}  // namespace zk46
