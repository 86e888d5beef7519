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

// A page the program opens: topic and help file as show_help takes them.
struct Thelp_topic {
    std::string_view topic;
    std::string_view file;
};

inline constexpr Thelp_topic help_contents{"", ""};
inline constexpr Thelp_topic whats_new_help{"", "ZK46Config_New.chm"};
inline constexpr Thelp_topic terminal_window_help{"TerminalWindow.htm", "CvGeneral"};
inline constexpr Thelp_topic terminal_options_help{"TerminalWindow#TermOptions", "CvGeneral"};
inline constexpr Thelp_topic programming_help{"TQ3_communicating.htm", "TQ3"};
inline constexpr Thelp_topic simulator_help{"Simulator", "ZK46.chm"};
// Every fixed page above; a table's page is named after the table in the
// book of its kind of document (Tgendb::show_table_help).
inline constexpr Thelp_topic fixed_help_topics[] = {help_contents, whats_new_help, terminal_window_help,
                                                    terminal_options_help, programming_help, simulator_help};

// Opens the page in the desktop's browser; a page that is not there is
// reported with its path.
void show_help(const std::string& topic, const std::string& file);
void show_help(const Thelp_topic& page);

}  // namespace zk46
