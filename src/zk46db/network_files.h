#pragma once

#include "platform/installed.h"

#include <string>
#include <string_view>

namespace zk46 {

class Tgendb;
class Tzk46db;

// What opening the panel files of a network asks of the program that opens
// documents. The shell installs one for its lifetime; tests record.
class Tnetwork_file_host {
public:
    virtual ~Tnetwork_file_host() = default;
    // The other place a site's panel file may be kept; "" when there is none.
    [[nodiscard]] virtual std::string job_folder_path(const std::string& path) = 0;
    [[nodiscard]] virtual bool is_file_open(const std::string& path) = 0;
    // Opens an existing file in a window of its own, as File > Open does;
    // null when nothing was opened (the opener has said why).
    virtual Tgendb* open_file(const std::string& path) = 0;
};

// The shell's opener; null while none is installed.
extern constinit Tinstalled<Tnetwork_file_host, none_installed::null> network_file_host;

// A Panel ID names a file beside the document only when it is a plain file
// name: no folder or drive part ('/', '\', ':'), no NUL, not "." or "..".
[[nodiscard]] bool is_plain_panel_id(std::string_view id);

// The Check menu's "Load Network Files": for each Remote SIDs row in order,
// the file named by its Panel ID beside the document (or in the job folder)
// is opened, and then, depth first, the files its own Remote SIDs name. A
// file already open is not opened again, so panels that name each other
// open once each. Panel IDs that are not plain file names are skipped and
// named in the Results window.
void load_network_files(Tzk46db& db, Tnetwork_file_host& host);

}  // namespace zk46
