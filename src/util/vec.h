#pragma once

#include "util/range_errors.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace zk46 {

// A std::vector whose element access by index is always checked, in every
// build: an index outside the vector raises VecRangeErrorException instead of
// touching memory. Everything else is the plain vector.
template <class T>
class vec : public std::vector<T> {
    using base = std::vector<T>;

public:
    using base::base;
    using typename base::reference;
    using typename base::const_reference;

    reference operator[](long long index)
    {
        check(index);
        return base::operator[](static_cast<std::size_t>(index));
    }

    const_reference operator[](long long index) const
    {
        check(index);
        return base::operator[](static_cast<std::size_t>(index));
    }

    // Signed count, for loops that compare with int indexes.
    [[nodiscard]] int count() const { return static_cast<int>(base::size()); }

private:
    void check(long long index) const
    {
        if (index < 0 || static_cast<unsigned long long>(index) >= base::size())
            throw_vec_range_error(static_cast<long long>(base::size()), element_size(), index);
    }

    static constexpr long long element_size()
    {
        // A bit of vector<bool> is reported as one byte.
        if constexpr (std::is_same_v<T, bool>)
            return 1;
        else
            return static_cast<long long>(sizeof(T));
    }
};

}  // namespace zk46
