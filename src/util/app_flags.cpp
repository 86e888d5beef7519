/*
 * Defines the two option flags, both off until something sets them.
 */
#include "util/app_flags.h"

namespace zk46 {

bool compress_files = false;
bool advanced_mode = false;

}  // namespace zk46
