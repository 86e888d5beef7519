#pragma once

#include <string>
#include <utility>

#include "script/script_error.h"

namespace zk46::test {

// Runs f: "" when it returns, the message of the ScriptError it raises
// otherwise. Any other exception passes through and fails the test.
template <typename F>
std::string script_error_message(F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const script::ScriptError& e) {
        return e.Message();
    }
    return "";
}

}  // namespace zk46::test
