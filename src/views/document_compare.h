#pragma once

namespace zk46 {

class Tgendb;

// Stores what is still being typed into the document's tables: the current
// table first, then every table refreshed and committed in document order.
// False at the first table that refuses (it has told the user why).
[[nodiscard]] bool commit_document_tables(Tgendb& document);

// Writes to the Results window, and shows it, the changes that lead from
// the older document to the newer: one block per table in document order.
// The newer document's edits are committed first; a refusal reports
// nothing. Both documents are of the same kind, so their tables pair up.
void compare_documents(Tgendb& newer, Tgendb& older);

}  // namespace zk46
