#pragma once

#include "zk46db/network_files.h"

namespace zk46 {

// A network's panel files open as File > Open opens them, in windows of the
// main window; the job folder is where site documents are kept. Installs
// itself for its lifetime.
class main_network_file_host final : public Tnetwork_file_host {
public:
    main_network_file_host();
    main_network_file_host(const main_network_file_host&) = delete;
    main_network_file_host& operator=(const main_network_file_host&) = delete;

    [[nodiscard]] std::string job_folder_path(const std::string& path) override;
    [[nodiscard]] bool is_file_open(const std::string& path) override;
    Tgendb* open_file(const std::string& path) override;

private:
    Tinstalled<Tnetwork_file_host, none_installed::null>::scope installed;
};

}  // namespace zk46
