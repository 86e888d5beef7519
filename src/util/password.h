#pragma once

#include "platform/exception.h"
#include "platform/installed.h"
#include "util/vec.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zk46 {

// Any failure of the primitives below, whatever the step.
class pbkdf2_error : public Exception {
public:
    pbkdf2_error() : Exception("PBKDF2 error") {}
};

// Standard Base64 (RFC 4648 alphabet, padded) in one line.
std::string base64_encode(std::span<const char> bytes);
// Strict inverse: anything but canonical padded Base64 (a stray character,
// a blank or line break, a wrong length, bits set in the padding) raises
// pbkdf2_error.
vec<char> base64_decode(std::string_view text);

// n bytes from the system's generator (or the installed source).
vec<char> random_bytes(int n);

// Fills a buffer with random bytes. Tests install one to make salts
// reproducible; none installed means the system's generator.
using random_source = std::function<void(std::span<char>)>;
extern constinit Tinstalled<const random_source, none_installed::null> installed_random_source;

// PBKDF2 with HMAC-SHA1 over the password's UTF-8 bytes; 20 bytes.
vec<char> pbkdf2_sha1(std::string_view password, std::span<const char> salt, int iterations);

// At least 20 bytes long, or at least 8 bytes with three of: a lower-case
// letter, an upper-case letter, a decimal digit, a punctuation mark (by
// Unicode general category; symbols such as $ + < = > ^ ` | ~ count for none).
bool is_strong_password(std::string_view text);

// Overwrites a buffer that held a password, in a way the compiler keeps.
void wipe(std::span<char> secret);
void wipe(std::string& secret);

}  // namespace zk46
