#pragma once

#include "util/vec.h"

#include <string>
#include <vector>

namespace zk46 {

// The first field whose text its pattern refuses (an empty pattern takes
// anything), or -1 when every field is accepted. A bad pattern raises
// "Error in match pattern " + pattern.
[[nodiscard]] int first_refused_field(const std::vector<std::string>& texts, const vec<std::string>& patterns);

// Asks for several values at once: one labelled field per label, each
// matched whole against its pattern. values are the fields' first texts and,
// only when every field is accepted, receive what was typed. False on Cancel.
bool multi_input_query(const std::string& title, const vec<std::string>& labels, vec<std::string>& values,
                       const vec<std::string>& patterns);

}  // namespace zk46
