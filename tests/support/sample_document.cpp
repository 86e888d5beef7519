/*
 * Builds a fixed sample document from three tables with constant column arrays and one text table.
 * The constructor adds the tables, numbers the zone rows, links the zones to the profiles and
 * names the first profiles. Cells and links address columns by position, so the order within the
 * arrays matters to the code below.
 */
#include "support/sample_document.h"

#include "table/base_table.h"

#include <memory>
#include <vector>

namespace zk46::test {

namespace {

// The column definitions give no count of choices, so the null entry marks the end of the list.
constexpr const char* mode_choices[] = {"Off", "Alert", "Evacuate", nullptr};
constexpr const char* language_choices[] = {"English", "Deutsch", nullptr};

constexpr column_def zone_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 24},
    {.name = "Enabled", .type = ft_bool, .flags = 1},
    {.name = "Mode", .type = ft_choice, .choices = mode_choices},
    {.name = "Amplifiers", .type = ft_string, .flags = cf_list | cf_disabled | 64},
    {.name = "Inputs", .type = ft_string, .flags = cf_list | cf_reference},
    {.name = "Parent Point", .type = ft_string, .flags = cf_reference},
    {.name = "Alert Tone", .type = ft_int, .flags = 99, .group = "Tones"},
    {.name = "Evac Tone", .type = ft_int, .flags = 99},
    {.name = "Channels", .type = ft_int, .flags = cf_list | 300, .group = ""},
    {.name = "Silent", .type = ft_bool, .flags = cf_blank_zero},
    {.name = "Remarks", .type = ft_string, .flags = cf_multiline},
    {.name = "Code", .type = ft_string, .flags = cf_password | 8},
    {.name = "Profile", .type = ft_string, .flags = cf_none | 20},
};
// Positions in zone_columns, counted from 0: inserting or moving a column before "Profile" means
// changing 13 as well.
enum { zone_no, zone_profile = 13 };

constexpr column_def system_columns[] = {
    {.name = "System Name", .type = ft_string, .flags = 32},
    {.name = "Fault Delay", .type = ft_int, .flags = cf_disabled | 600},
    {.name = "Volume", .type = ft_int, .flags = cf_default | 20},
    {.name = "Night Mode", .type = ft_int, .flags = cf_blank_zero | 10},
    {.name = "Panel Count", .type = ft_int, .flags = cf_none | 99},
    {.name = "Language", .type = ft_choice, .choices = language_choices},
    {.name = "Language Name", .type = ft_choice, .choices = language_choices, .flags = cf_choice_text},
    {.name = "Sites", .type = ft_int, .flags = cf_list | 200},
};

constexpr column_def profile_columns[] = {
    {.name = "Name", .type = ft_string, .flags = cf_key | 20},
    {.name = "Default For", .type = ft_string, .flags = cf_list | 64},
    {.name = "Delay", .type = ft_int, .flags = 99},
};

}  // namespace

std::span<const column_def> sample_zone_columns()
{
    // The span refers to a constant of static lifetime, so callers may keep it.
    return zone_columns;
}

sample_document::sample_document()
    : zones(add<test_table>("Zones", zone_columns, zone_rows)),
      system(add<test_table>("System", system_columns, 1)),
      profiles(add<test_table>("Profiles", profile_columns, profile_rows)),
      notes(add_text_table("Notes"))
{
    panel_marker = "ZK46";
    // The arguments are value, column and row: row 0 gets zone number 1 and row 5 gets 6, so no
    // key repeats.
    for (int r = 0; r < zone_rows; ++r)
        zones.set_cell_value(r + 1, zone_no, r);
    zones.subpoint_limits = std::vector<int>{16, 64};
    // Points at a table of this same document; the link is made from the "Profile" column of the
    // zones.
    zones.related = &profiles;
    zones.related_column = zone_profile;
    zones.related_kind = 2;
    profiles.key_column = 0;
    // Only rows 0 and 1 get a name here; the other two of the four profile rows are left as they
    // were added.
    profiles.set_cell_text("Day", 0, 0);
    profiles.set_cell_text("Night", 0, 1);
}

}  // namespace zk46::test
