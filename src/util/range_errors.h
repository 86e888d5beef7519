#pragma once

#include "platform/exception.h"

namespace zk46 {

// Index errors of tables and of the checked vector. They derive from
// zk46::Exception alone: a second std::exception base (std::out_of_range)
// would make catch (const std::exception&) ambiguous and miss them.
class RangeErrorException : public Exception {
public:
    using Exception::Exception;
};

class VecRangeErrorException : public RangeErrorException {
public:
    using RangeErrorException::RangeErrorException;
};

class TableRangeErrorException : public RangeErrorException {
public:
    using RangeErrorException::RangeErrorException;
};

// "Array Range Error : Index= <index>; Elements = <elements>; Element Size = <element_size>"
[[noreturn]] void throw_vec_range_error(long long elements, long long element_size, long long index);

}  // namespace zk46
