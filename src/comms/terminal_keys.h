#pragma once

#include <string>
#include <string_view>

namespace zk46 {

struct Tterminal_options;

// The keys that send more than the character they type.
enum class Tterminal_key {
    up,
    down,
    right,
    left,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    page_up,
    page_down,
    other,
};

// The bytes a key sends to the port; empty for keys that send nothing. An
// F-key string is taken in code page 1252, ¶ becomes CR and § with two
// hexadecimal digits becomes the byte they name.
[[nodiscard]] std::string key_string(Tterminal_key key, const Tterminal_options& options);

// UTF-8 text in code page 1252; what the code page cannot hold becomes '?'.
[[nodiscard]] std::string to_code_page_1252(std::string_view utf8);
// The marks of a function-key string (in code page 1252) turned into bytes.
[[nodiscard]] std::string expand_key_marks(std::string text);

}  // namespace zk46
