#pragma once

namespace zk46 {

// Registers the document types the program knows and lets the terminal keep
// its document while busy. Called once from main.
void register_db_types();

}  // namespace zk46
