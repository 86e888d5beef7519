#pragma once

#include "util/range_errors.h"

#include "script/script_error.h"

#include <string>

namespace zk46::test {

// What a token check gave: "" when it passed, "range" for a table's range
// error, else its script error's message.
template <class Check>
std::string check_outcome(Check check)
{
    try {
        check();
        return "";
    } catch (const script::ScriptError& e) {
        return e.Message();
    } catch (const RangeErrorException&) {
        return "range";
    }
}

}  // namespace zk46::test
