#pragma once

#include <array>
#include <string>

namespace zk46 {

class settings_store;

inline constexpr int recent_file_count = 6;

// Recent document paths, most recent first; "" marks a free entry.
using Trecent_files = std::array<std::string, recent_file_count>;

// Puts path first: an entry equal to it moves to the top, otherwise the
// oldest drops out. Paths are canonical, so they compare exactly.
void add_recent_file(Trecent_files& files, const std::string& path);

// "File1" .. "File6".
[[nodiscard]] Trecent_files load_recent_files(const settings_store& settings);
void save_recent_files(settings_store& settings, const Trecent_files& files);

}  // namespace zk46
