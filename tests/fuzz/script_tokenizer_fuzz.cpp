// The script tokenizer over any text: every token lies inside the text, each
// line's tokens end with one EndOfLine, and line numbers only grow.

#include "script/script_error.h"
#include "script/script_tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46::script;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ScriptTokenizer tokenizer(text);
    std::vector<Token> tokens;
    std::uint32_t line = 0;
    try {
        while (tokenizer.TokenizeInto(tokens)) {
            if (tokens.empty() || tokens.back().type != TokenType::EndOfLine || tokenizer.LineNumber() <= line)
                std::abort();
            line = tokenizer.LineNumber();
            for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
                const std::string_view t = tokens[i].text;
                if (t.empty() || t.data() < text.data() || t.data() + t.size() > text.data() + text.size() ||
                    tokens[i].type == TokenType::EndOfLine)
                    std::abort();
            }
        }
    } catch (const ScriptError&) {
    }
    return 0;
}
