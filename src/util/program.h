/*
 * Holds the program's name and part number as shared compile-time constants.
 */
#pragma once

namespace zk46 {

inline constexpr const char* program_name = "ZK46Config";
inline constexpr const char* part_number = "KB7459";

}  // namespace zk46
