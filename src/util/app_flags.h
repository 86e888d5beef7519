#pragma once

namespace zk46 {

// Application-wide options the main window keeps and the documents read.

// "Comp&ress Files when Saving": documents are compressed as they are saved.
extern bool compress_files;
// Columns and tables hidden in basic mode are shown. Set at start-up.
extern bool advanced_mode;

}  // namespace zk46
