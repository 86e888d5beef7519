#pragma once

#include <string_view>

namespace zk46 {

// True when the pattern is empty or matches the whole text (PCRE2, case
// sensitive, byte-wise). The pattern is anchored as a whole, so "a|b"
// accepts only "a" or "b". A pattern that does not compile, or that runs
// past the match limits on this text, raises zk46::Exception
// "Error in match pattern " + pattern.
bool anchored_match(std::string_view text, std::string_view pattern);

}  // namespace zk46
