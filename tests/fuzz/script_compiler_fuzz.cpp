// The script compiler over any text, against the 12-zone test configuration.
// The first byte chooses the kind of script and whether it is an expression;
// what compiles is also walked by the usage analyser.

#include "script/script_context.h"
#include "script/script_error.h"
#include "script/script_usage_analyser.h"
#include "script/variable_dictionary.h"
#include "support/script_binding.h"
#include "support/script_compile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    if (size < 1)
        return 0;
    const test::script_binding binding;
    script::NamedVariableIdDictionary globals;
    const test::compile_options options{static_cast<script::ScriptContext>(1 + data[0] % 5), (data[0] >> 3) & 3,
                                        (data[0] & 0x20) != 0};
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        const script::CodeBuffer code = test::compile_text(text, binding, globals, options);
        script::ScriptUsageAnalyser analyser;
        analyser.Analyse(code.span());
    } catch (const script::ScriptError&) {
    }
    return 0;
}
