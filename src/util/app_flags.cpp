#include "util/app_flags.h"

namespace zk46 {

bool compress_files = false;
bool advanced_mode = false;

int get_zip_compression()
{
    return compress_files ? 8 : 0;
}

}  // namespace zk46
