/*
 * Reports a flag set whose bits fall outside its mask, giving both values in decimal.
 */
#include "script/util/bitmask.h"

#include <string>

#include "script/script_error.h"

namespace zk46::script {

void FailBitmaskBits(unsigned bits, unsigned mask)
{
    FailEngineCheck("Flag set built with bits " + std::to_string(bits) + " outside its mask " + std::to_string(mask));
}

}  // namespace zk46::script
