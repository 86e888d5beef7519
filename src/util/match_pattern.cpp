#include "util/match_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/exception.h"

namespace zk46 {

namespace {

// Patterns come from definition files; these keep a pattern that backtracks
// without end from hanging the dialog. Sane patterns on a typed answer stay
// far below them.
constexpr std::uint32_t match_limit = 1'000'000;
constexpr std::uint32_t depth_limit = 10'000;
constexpr std::uint32_t heap_limit_kib = 16 * 1024;

struct code_deleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct match_data_deleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct match_context_deleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

[[noreturn]] void pattern_error(std::string_view pattern)
{
    throw Exception("Error in match pattern " + std::string(pattern));
}

}  // namespace

bool anchored_match(std::string_view text, std::string_view pattern)
{
    if (pattern.empty())
        return true;
    // Anchoring by options rather than by wrapping the pattern in ^(?: )$:
    // a pattern with a stray ')' or a comment cannot then escape the anchors.
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    const std::unique_ptr<pcre2_code, code_deleter> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_ANCHORED | PCRE2_ENDANCHORED,
                      &error_code, &error_offset, nullptr));
    if (!code)
        pattern_error(pattern);
    const std::unique_ptr<pcre2_match_data, match_data_deleter> match(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    const std::unique_ptr<pcre2_match_context, match_context_deleter> context(pcre2_match_context_create(nullptr));
    if (!match || !context)
        throw Exception("Out of memory matching pattern " + std::string(pattern));
    pcre2_set_match_limit(context.get(), match_limit);
    pcre2_set_depth_limit(context.get(), depth_limit);
    pcre2_set_heap_limit(context.get(), heap_limit_kib);

    const char* subject = text.empty() ? "" : text.data();
    const int result = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject), text.size(), 0, 0, match.get(),
                                   context.get());
    if (result >= 0)
        return true;
    if (result == PCRE2_ERROR_NOMATCH)
        return false;
    // Over a limit, or another failure of the matcher: the pattern is at fault.
    pattern_error(pattern);
}

}  // namespace zk46
