/*
 * Puts the three numbers of a failed index check into one message and throws it as
 * VecRangeErrorException, so control never returns to the caller.
 */
#include "util/range_errors.h"

#include <string>

namespace zk46 {

void throw_vec_range_error(long long elements, long long element_size, long long index)
{
    std::string message = "Array Range Error : Index= ";
    message += std::to_string(index);
    message += "; Elements = ";
    message += std::to_string(elements);
    message += "; Element Size = ";
    message += std::to_string(element_size);
    throw VecRangeErrorException(message);
}

}  // namespace zk46
