/*
 * Forwards a network's questions about its panel files to the shared path and open-file helpers,
 * and its open requests to the main window.
 */
#include "app/qt/network_file_host.h"

#include "app/document_opener.h"
#include "app/main_form.h"

namespace zk46 {

main_network_file_host::main_network_file_host() : installed(network_file_host, *this) {}

std::string main_network_file_host::job_folder_path(const std::string& path)
{
    return site_file_path(path, ".zk46");
}

bool main_network_file_host::is_file_open(const std::string& path)
{
    return zk46::is_file_open(path);
}

Tgendb* main_network_file_host::open_file(const std::string& path)
{
    // Null also when there is no main window.
    return MainForm ? MainForm->open_database_file(path, false) : nullptr;
}

}  // namespace zk46
