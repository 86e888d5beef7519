/*
 * Compiles script texts for tests and turns the outcome, code or error, into something a test can
 * compare. Each compilation goes through compile_text, which makes a new parser; the fixture
 * passes the same binding and dictionary every time, so the texts of one test share their globals.
 */
#include "support/script_compile.h"

#include "script/script_parser.h"
#include "support/script_listing.h"

#include <string>

namespace zk46::test {

script::CodeBuffer compile_text(std::string_view text, const script::ConfigBinding& binding,
                                script::NamedVariableIdDictionary& globals, compile_options options)
{
    script::ScriptParser parser(binding, globals, text, options.context, options.index);
    parser.Compile(options.expression);
    return parser.Code();
}

script::ScriptError compile_error(std::string_view text, const script::ConfigBinding& binding,
                                  script::NamedVariableIdDictionary& globals, compile_options options)
{
    try {
        compile_text(text, binding, globals, options);
    } catch (const script::ScriptError& e) {
        return e;
    }
    return script::ScriptError("(compiled without error)");
}

std::string script_compile_test::listing(std::string_view text, compile_options options)
{
    return listing_text(compile_text(text, binding, globals, options));
}

std::string script_compile_test::one_line_body(std::string_view text, bool expression)
{
    constexpr std::string_view head = "SetScript 1 0, SetLine 1, ";
    constexpr std::string_view tail = ", SetLine 1, Stop";
    const std::string code = listing(text, {script::ScriptContext::Command, 0, expression});
    // The length test catches a head and tail that overlap. "SetScript 1 0, SetLine 1, Stop" has
    // 30 characters and matches both, yet they need 26 + 17 = 43, and the subtraction below would
    // wrap round.
    if (code.size() < head.size() + tail.size() || !code.starts_with(head) || !code.ends_with(tail))
        return "(frame missing) " + code;
    return code.substr(head.size(), code.size() - head.size() - tail.size());
}

script::ScriptError script_compile_test::error(std::string_view text, compile_options options)
{
    return compile_error(text, binding, globals, options);
}

void script_compile_test::expect_faults(std::span<const fault_case> cases, compile_options options)
{
    for (const fault_case& c : cases) {
        // Names the row in each failure message; the EXPECT checks do not stop the loop, so one
        // run reports every wrong row.
        SCOPED_TRACE(c.name);
        const script::ScriptError failure = error(c.text, options);
        EXPECT_EQ(failure.Message(), c.message) << c.text;
        EXPECT_EQ(failure.Line(), c.line) << c.text;
        EXPECT_EQ(failure.Context(), static_cast<std::int32_t>(options.context)) << c.text;
        // Compared as text, because the right side is a std::string. It pins the full layout, with
        // the line number ahead of the message and a newline at the end.
        EXPECT_EQ(failure.what(), "Script error at line " + std::to_string(c.line) + ":\n" + std::string(c.message) + "\n")
            << c.text;
    }
}

}  // namespace zk46::test
