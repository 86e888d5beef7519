#pragma once

#include "zk46db/zk46db.h"

#include <cstdint>

namespace zk46::bench {

// Every cell of the 600 x 600 phasing matrix set, stages growing with the
// distance between the zones.
inline void fill_phasing_matrix(Tzk46db& doc)
{
    for (int a = 1; a <= Tzk46_phasing_matrix_table::zone_total; ++a) {
        Tzk46_phasing_matrix_table::Tblock& block = doc.phasing_matrix.zone_cells(a - 1);
        for (int z = 1; z <= Tzk46_phasing_matrix_table::zone_total; ++z) {
            const int distance = a > z ? a - z : z - a;
            block[static_cast<std::size_t>(z - 1)] = {static_cast<std::uint16_t>(distance + 1),
                                                      static_cast<std::uint16_t>(distance + 2)};
        }
    }
}

}  // namespace zk46::bench
