/*
 * Words a failed span access, as in "Span index 3 out of range (span holds 2 elements)", and
 * raises it.
 */
#include "script/buffer_span.h"

#include <string>

#include "script/script_error.h"

namespace zk46::script {

void FailSpanIndex(const char* what, std::uint32_t index, std::uint32_t size)
{
    FailEngineCheck(std::string(what) + " " + std::to_string(index) + " out of range (span holds " +
                    std::to_string(size) + " elements)");
}

}  // namespace zk46::script
