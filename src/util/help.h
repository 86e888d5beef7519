#pragma once

#include <string>
#include <string_view>

namespace zk46 {

// The general help file, used whenever none is named.
inline constexpr std::string_view general_help_file = "ZK46Config_CHM.chm";

// Where a help request leads: help file "X.chm" with topic "page#anchor" is
// the page help/X/page.htm at its anchor; an empty topic is help/X/index.htm.
struct Thelp_page {
    std::string path;
    std::string anchor;
};

[[nodiscard]] Thelp_page help_page(std::string_view topic, std::string_view file, std::string_view installed_dir);

// Opens the page in the desktop's browser; a page that is not there is
// reported with its path.
void show_help(const std::string& topic, const std::string& file);

}  // namespace zk46
