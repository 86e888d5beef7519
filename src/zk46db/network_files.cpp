#include "zk46db/network_files.h"

#include "platform/files.h"
#include "util/file_names.h"
#include "util/results.h"
#include "zk46db/zk46db.h"

#include <vector>

namespace zk46 {

namespace {

constexpr std::string_view panel_extension = ".zk46";

// The Panel ID as a Results line can show it: control characters as '?'.
std::string shown_id(std::string_view id)
{
    std::string shown(id);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return shown;
}

// The file a row's Panel ID names, beside the document or in the job
// folder; "" when there is none.
std::string panel_file(Tzk46db& db, std::string_view id, Tnetwork_file_host& host)
{
    std::string path = join_path(file_folder(db.file_name), std::string(id) + std::string(panel_extension));
    if (is_regular_file(path))
        return path;
    path = host.job_folder_path(path);
    return !path.empty() && is_regular_file(path) ? path : std::string();
}

}  // namespace

constinit Tinstalled<Tnetwork_file_host, none_installed::null> network_file_host;

bool is_plain_panel_id(std::string_view id)
{
    constexpr std::string_view folder_or_drive("/\\:\0", 4);
    return !id.empty() && id != "." && id != ".." && id.find_first_of(folder_or_drive) == std::string_view::npos;
}

void load_network_files(Tzk46db& db, Tnetwork_file_host& host)
{
    using sids = Tzk46_sids_table;
    // Depth first without recursion: a chain of panels may be long.
    struct Tplace {
        Tzk46db* db;
        int next_row;
    };
    std::vector<Tplace> walk{{&db, 0}};
    std::vector<std::string> skipped;
    while (!walk.empty()) {
        Tplace& place = walk.back();
        if (place.next_row >= sids::row_total) {
            walk.pop_back();
            continue;
        }
        Tzk46db& panel = *place.db;
        const int row = place.next_row++;
        const std::string id = panel.sids.cell(sids::panel_id, row).text;
        if (id.empty())
            continue;
        if (!is_plain_panel_id(id)) {
            skipped.push_back("Panel ID \"" + shown_id(id) + "\" of SID " +
                              std::to_string(panel.sids.value(sids::sid_number, row)) + " in " +
                              file_name_part(panel.file_name) + " is not a plain file name: not opened");
            continue;
        }
        const std::string path = panel_file(panel, id, host);
        if (path.empty() || host.is_file_open(path))
            continue;
        // The walk goes on only when the opener returns; what it opened is walked next.
        if (auto* opened = dynamic_cast<Tzk46db*>(host.open_file(path)))
            walk.push_back({opened, 0});
    }
    if (skipped.empty())
        return;
    for (const std::string& line : skipped)
        results_add_line(line);
    results_show();
}

}  // namespace zk46
