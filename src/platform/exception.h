#pragma once

#include <stdexcept>
#include <string>

namespace zk46 {

// Root of every exception the program raises; what() is the text shown to the user.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zk46
