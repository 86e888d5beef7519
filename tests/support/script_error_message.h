#pragma once

#include <optional>
#include <string>
#include <utility>

#include "script/script_error.h"

namespace zk46::test {

// Runs f: the ScriptError it raises, or nothing when it returns. Any other
// exception passes through and fails the test.
template <typename F>
std::optional<script::ScriptError> raised_script_error(F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const script::ScriptError& e) {
        return e;
    }
    return std::nullopt;
}

// Runs f: "" when it returns, the message of the ScriptError it raises otherwise.
template <typename F>
std::string script_error_message(F&& f)
{
    const std::optional<script::ScriptError> error = raised_script_error(std::forward<F>(f));
    return error ? error->Message() : std::string();
}

// Runs f: the ScriptError it raises; one with the message "(no error)" when
// it returns, so that a test comparing messages fails naming it.
template <typename F>
script::ScriptError script_error_of(F&& f)
{
    std::optional<script::ScriptError> error = raised_script_error(std::forward<F>(f));
    return error ? std::move(*error) : script::ScriptError("(no error)");
}

}  // namespace zk46::test
