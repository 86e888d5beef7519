/*
 * Checks that a document written as configuration JSON, or as its text form, comes back with the
 * same contents. Most tests build a Tzk46db, write it to memory with json_of, load the result into
 * a second document with read_json and compare the two through saved_contents, which flattens a
 * document into a list of strings. fill_document gives the round trip something to lose by moving
 * cells off their defaults. The factory layout and the phasing matrix are also compared with
 * literal expected text, so a change to the written format shows up even when reading still works.
 */
#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "platform/files.h"
#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "util/int_text.h"
#include "util/results.h"
#include "util/version_info.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zk46 {
namespace {

std::string read_text_file(const std::string& path)
{
    std::vector<char> bytes;
    read_whole_file(path, bytes, std::size_t{16} << 20);
    return {bytes.begin(), bytes.end()};
}

std::string json_of(Tgendb& doc)
{
    // The stream lives only as long as this call, so its view is copied into a string before
    // returning. The path is a constant so that the output does not vary between runs.
    memory_stream out;
    doc.write_config_json(out, "/data/panel.zk46");
    return std::string(out.view());
}

bool read_json(Tgendb& doc, std::string_view text)
{
    memory_stream in(text);
    return doc.read_config_json(in, static_cast<std::int64_t>(text.size()));
}

// A value for a cell that differs from the cell's default and that its
// column takes: what a user could have typed there.
void fill_cell(Tbase_table& table, int col, int row)
{
    const std::uint32_t flags = table.get_column_flags(col);
    // The limit sits in the low bits of the flags. Below it is the highest number for integer
    // columns and the greatest length for plain text; 0 is taken as no limit.
    const int limit = static_cast<int>(flags & cf_limit_mask);
    const std::string place = int_to_text(row + 1);
    switch (Tbase_table::storage_type(table.get_column_type(col), flags)) {
    case ft_int: {
        // The row number spreads the values over 3 to limit: with limit 5, rows 0 to 3 get 3, 4, 5
        // and 3. A limit of 1 or 2 gives the limit itself, and no limit gives 7 plus the row. A
        // value that happens to be the default is moved off it, since a lost cell would otherwise
        // load as the default and still compare equal. With minimum 0 and default 3, a 3 becomes
        // 1.
        const int fallback = table.get_min_value(col, row) + 1;
        int value = limit >= 3 ? 3 + row % (limit - 2) : (limit > 0 ? limit : 7 + row);
        if (value == table.get_default_value(col, row))
            value = value > fallback ? fallback : value + 1;
        table.set_cell_value(value, col, row);
        return;
    }
    case ft_bool:
        table.set_cell_value(table.get_default_value(col, row) ? 0 : 1, col, row);
        return;
    case ft_choice: {
        vec<std::string> choices;
        table.get_choices(col, row, choices);
        // Choice 1 is used unless it is already the default, then choice 2, so a column whose
        // default is 1 needs at least three choices. The cell is set by its text, the way a choice
        // is picked, not by its index.
        const int value = table.get_default_value(col, row) == 1 ? 2 : 1;
        table.set_cell_text_value(choices[value], col, row);
        return;
    }
    default:
        break;
    }
    if (flags & cf_password) {
        table.set_cell_text_value(col == Tzk46_passwords_table::password ? "a2V5" + place + "|c2FsdA==" : "a2V5" + place,
                                  col, row);
        return;
    }
    if (flags & cf_reference) {
        // Builds a reference with the fewest parts the column accepts. With two parts and a dot as
        // separator the item is "1.2". A list gets a second item by replacing the last digit with
        // 3, giving "1.2, 1.3"; this relies on the last part being a single digit.
        const std::string separator(1, table.get_subpoint_separators(col)[0]);
        const int parts = table.get_subpoint_part_range(col, "").fewest;
        std::string item = "1";
        for (int p = 1; p < parts; ++p)
            item += separator + int_to_text(p + 1);
        table.set_cell_text_value((flags & cf_list) ? item + ", " + item.substr(0, item.size() - 1) + "3" : item, col,
                                  row);
        return;
    }
    if (flags & cf_list) {
        table.set_cell_text_value("2, 3", col, row);
        return;
    }
    if (flags & cf_multiline) {
        // The line break inside the cell tests that both file forms escape it and restore it
        // unchanged.
        table.set_cell_text_value("Line " + place + "\r\nLine two", col, row);
        return;
    }
    // Row and column make the text distinct, so a value that lands in the wrong cell is noticed:
    // row 0, column 4 gives "T1c4". A limit of 3 cuts that to "T1c".
    std::string text = "T" + place + "c" + int_to_text(col);
    if (limit > 0 && static_cast<int>(text.size()) > limit)
        text.resize(static_cast<std::size_t>(limit));
    table.set_cell_text_value(text, col, row);
}

// Every cell of every table that is no key takes a value of its own, after
// the cells that make others apply (network type, fitted cards, SIDs in use).
void fill_document(Tzk46db& doc)
{
    doc.net.set_cell_text_value("RS485 & Joined Audio", Tzk46net_table::type, 0);
    for (int r = 0; r < Tzk46_sids_table::row_total; ++r)
        doc.sids.set_cell_value(r + 1, Tzk46_sids_table::sid_number, r);
    for (int i = 0; i < doc.table_count; ++i) {
        Tbase_table& table = *doc.tables[static_cast<std::size_t>(i)];
        // The matrix has stages instead of ordinary cells and gets them further down.
        if (&table == &doc.phasing_matrix)
            continue;
        if (table.text_control) {
            // Tabs, quotes, angle brackets and an empty line are characters that JSON or the text
            // form must escape or keep. The lock is set on both the table and its control.
            table.text_control->set_text(table.get_title() + " line\n\n\tindented \"quoted\" <line>");
            table.text_locked = true;
            table.text_control->set_locked(true);
            continue;
        }
        // Column 0 of the SID table is passed over like a key, as fill_cell could give several
        // rows the same number.
        for (int r = 0; r < table.get_row_count(); ++r)
            for (int c = 0; c < table.get_column_count(); ++c)
                if (!(table.get_column_flags(c) & cf_key) && !(&table == &doc.sids && c == 0))
                    fill_cell(table, c, r);
    }
    // Some outputs enabled, some groups arbitrating elsewhere, some profiles
    // applying to VAD outputs.
    for (int r = 1; r < Tzk46_amps_table::row_total; r += 2)
        doc.amps.set_cell_value(1, Tzk46_amps_table::enabled, r);
    for (int r = 1; r < Tzk46_group_control_table::row_total; r += 2)
        doc.group_control.set_cell_value(0, Tzk46_group_control_table::arbitrated_here, r);
    for (int r = 0; r < Tzk46_relay_output_profiles_table::row_total; r += 2)
        doc.relay_output_profiles.set_cell_text_value("VAD", Tzk46_relay_output_profiles_table::applies_to, r);
    doc.amps.set_cell_text_value("DualEx 120W", Tzk46_amps_table::amp_type, 13);
    doc.roms.set_cell_text_value("Enabled", Tzk46_roms_table::mode, 0);
    doc.wips.set_cell_text_value("Enabled", Tzk46_wips_table::circuit_type, 21);
    doc.messages.set_cell_text_value("abc.wav", Tzk46_messages_table::filename, 4);
    // Zones count from 1 here. The last call uses the highest zone, 600, and the highest stage,
    // 1000, to cover the far corner of the matrix.
    doc.phasing_matrix.set_alert_stage(1, 1, 1);
    doc.phasing_matrix.set_evac_stage(1, 1, 2);
    doc.phasing_matrix.set_evac_stage(600, 600, 1000);
    // As before a save: the zones in use decide how much of the matrix is written.
    doc.update_all_links();
}

// The first entries where two lists part, for a readable failure.
std::vector<std::string> first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    // Equal lists run to the end together and give "(end)" twice. If one list is a prefix of the
    // other, only the shorter one gives "(end)".
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return {i < a.size() ? a[i] : "(end)", i < b.size() ? b[i] : "(end)"};
}

// Each saved cell of the grid tables as stored, the lines and lock of the
// text tables and every phasing cell, one entry each.
std::vector<std::string> saved_contents(Tzk46db& doc)
{
    std::vector<std::string> out;
    for (int i = 0; i < doc.table_count; ++i) {
        Tbase_table& table = *doc.tables[static_cast<std::size_t>(i)];
        const std::string place = table.get_title() + " ";
        if (&table == &doc.phasing_matrix) {
            for (int a = 0; a < Tzk46_phasing_matrix_table::zone_total; ++a)
                for (int z = 0; z < Tzk46_phasing_matrix_table::zone_total; ++z) {
                    const Tphasing_cell cell = doc.phasing_matrix.zone_cells(a)[static_cast<std::size_t>(z)];
                    // Only cells with a stage are listed, with indexes counting from 0: alarm zone
                    // 3 alerting zone 1 in stage 1 reads "Phasing Matrix 2,0 1/0". A stage that
                    // appears from nowhere in a loaded document therefore shows as an extra entry.
                    if (cell != Tphasing_cell{})
                        out.push_back(place + int_to_text(a) + "," + int_to_text(z) + " " + int_to_text(cell.alert) +
                                      "/" + int_to_text(cell.evac));
                }
            continue;
        }
        if (table.text_control) {
            out.push_back(place + (table.text_locked ? "locked" : "unlocked"));
            for (const std::string& line : table.text_control->lines())
                out.push_back(place + "line " + line);
            continue;
        }
        for (int r = 0; r < table.get_row_count(); ++r) {
            // Cells that files do not hold are left out, as they cannot survive a round trip and
            // would make equal documents differ.
            if (!table.is_row_saved(r))
                continue;
            for (int c = 0; c < table.get_column_count(); ++c) {
                if (!table.is_cell_saved(c, r))
                    continue;
                const Tcell& cell = table.get_cell(c, r);
                out.push_back(place + int_to_text(r) + "," + table.get_column_name(c) + " " +
                              (table.storage_type(c) == ft_string ? cell.text : int_to_text(cell.value)));
            }
        }
    }
    return out;
}

class Zk46ConfigJson : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_version = "1.2.3.4";
        // The result lines are shared by the whole program, so those of an earlier test would
        // spoil the checks that loading reports nothing.
        results_clear();
    }

    test::scripted_ui ui;
    test::fixed_clock clock;
};

TEST_F(Zk46ConfigJson, ANewDocumentWritesTheFactoryLayout)
{
    Tzk46db doc;
    const std::string expected = read_text_file(std::string(ZK46_TEST_DATA_DIR) + "/zk46db/new_document.json");
    EXPECT_EQ(json_of(doc), expected);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Zk46ConfigJson, ANewDocumentReadsBackToItsDefaults)
{
    Tzk46db original;
    Tzk46db loaded;
    ASSERT_TRUE(read_json(loaded, json_of(original)));
    EXPECT_EQ(saved_contents(loaded), saved_contents(original));
    EXPECT_EQ(results_line_count(), 0);
}

// Both file forms keep every saved cell: the JSON the panel reads and the
// text form that documents are saved in until they are archives.
TEST_F(Zk46ConfigJson, AValueInEveryColumnSurvivesWritingAndReading)
{
    Tzk46db original;
    original.panel_marker = "ZK46";
    fill_document(original);
    const std::vector<std::string> contents = saved_contents(original);

    // Each column that files hold appears in them: only keys, cells derived
    // from other tables and the action buttons are never written.
    const std::set<std::string> never_written = {
        "Remote Zone Mapping Zone Name", "Paging Zones Zone Name",            "WIP Modules Emergency Zone",
        "WIP Modules WIP Button",        "Relay Output Modules Control Zone", "Relay Output Modules Fault Zone",
        "Amplifiers Control Zone",       "Amplifiers Fault Zone",             "Phasing - Zone Options Zone Name",
        "Zone Button Mapping Zone Name", "Messages Action 1",                 "Messages Action 2",
        "Messages Action 3",             "Signals Action 1",                  "Signals Action 2",
    };
    for (int i = 0; i < original.table_count; ++i) {
        Tbase_table& table = *original.tables[static_cast<std::size_t>(i)];
        if (table.text_control || &table == &original.phasing_matrix)
            continue;
        for (int c = 0; c < table.get_column_count(); ++c) {
            // Names are formed as in the list above, title, space, column name, so renaming a
            // table or column means changing its entry there. One saved cell in any row is enough
            // for a column to pass.
            const std::string column = table.get_title() + " " + table.get_column_name(c);
            if (table.get_column_flags(c) & cf_key || never_written.count(column))
                continue;
            bool written = false;
            for (int r = 0; r < table.get_row_count() && !written; ++r)
                written = table.is_row_saved(r) && table.is_cell_saved(c, r);
            EXPECT_TRUE(written) << column << " is written nowhere";
        }
    }

    {
        SCOPED_TRACE("configuration JSON");
        Tzk46db loaded;
        ASSERT_TRUE(read_json(loaded, json_of(original)));
        // Comparing contents with itself gives the pair for equal lists, "(end)" twice. A failure
        // then prints the two entries that differ instead of thousands of lines.
        EXPECT_EQ(first_difference(saved_contents(loaded), contents), first_difference(contents, contents));
        EXPECT_EQ(results_lines(), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("text form");
        Tzk46db loaded;
        ASSERT_TRUE(loaded.read_xml_text(original.write_xml_text(), "ZK46", "")) << ui.messages.back().text;
        EXPECT_EQ(first_difference(saved_contents(loaded), contents), first_difference(contents, contents));
        EXPECT_EQ(results_lines(), std::vector<std::string>{});
    }
}

TEST_F(Zk46ConfigJson, ThePhasingMatrixIsWrittenPerAlarmZoneUpToItsLastSetZone)
{
    Tzk46db doc;
    // Row 4 is zone 5. Naming it and updating the links puts zones up to 5 in use, which the Z5
    // entry needs in order to be written.
    doc.zones.set_cell_text("Foyer", Tzk46zone_table::zone_name, 4);
    doc.zones.update_links();
    doc.phasing_matrix.set_alert_stage(3, 1, 1);
    doc.phasing_matrix.set_evac_stage(3, 3, 2);
    doc.phasing_matrix.set_evac_stage(5, 2, 7);
    const std::string json = json_of(doc);
    // Each pair is alert stage, then evacuation stage. Z3 stops at its third zone and Z5 at its
    // second, while alarm zones without stages are left out.
    EXPECT_NE(json.find("\"PhasingMatrix\": {\n\t\t\"Z3\": [[1, 0], [0, 0], [0, 2]],\n\t\t\"Z5\": [[0, 0], [0, 7]]\n\t}"),
              std::string::npos);

    Tzk46db loaded;
    // Keys without a number, with another letter or outside 1 to 600 are skipped without failing
    // the read, so just the cells of Z3 may appear.
    ASSERT_TRUE(read_json(loaded, "{\"PhasingMatrix\": {\"Z3\": [[1, 0], [0, 0], [0, 2]], \"Z\": [[9, 9]], "
                                  "\"Q4\": [[9, 9]], \"Z601\": [[9, 9]], \"Z0\": [[9, 9]]}}"));
    std::vector<std::string> cells = saved_contents(loaded);
    std::erase_if(cells, [](const std::string& entry) { return entry.rfind("Phasing Matrix ", 0) != 0; });
    EXPECT_EQ(cells, (std::vector<std::string>{
                                          "Phasing Matrix 2,0 1/0",
                                          "Phasing Matrix 2,2 0/2",
                                      }));

    Tzk46db beyond;
    // One above the highest stage. The table is reported and the read still succeeds, but the
    // valid alert stage 1 in the same pair must not be stored either.
    ASSERT_TRUE(read_json(beyond, "{\"PhasingMatrix\": {\"Z1\": [[1, 1001]]}}"));
    EXPECT_EQ(results_lines(), std::vector<std::string>{"Table Phasing Matrix not read (expected a stage of at most 1000)"});
    EXPECT_EQ(beyond.phasing_matrix.zone_cells(0)[0], Tphasing_cell{});
}

}  // namespace
}  // namespace zk46
