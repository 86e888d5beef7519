/*
 * Converts bytes to Base64 and back, derives keys with PBKDF2, draws random bytes, judges password
 * strength and clears buffers that held secrets. The functions share no state except
 * installed_random_source, which random_bytes consults before it asks OpenSSL. OpenSSL takes its
 * lengths as int, so sizes are checked before they are cast, and refused input or a failed
 * primitive raises the one pbkdf2_error.
 */
#include "util/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <climits>
#include <utility>

namespace zk46 {

namespace {

constexpr int sha1_digest_bytes = 20;
// EVP_EncodeBlock counts in int; four output characters per three bytes.
constexpr std::size_t max_base64_input_bytes = INT_MAX / 4 * 3;

// The 6-bit value of a Base64 character, or -1 for one outside the alphabet. '=' gives -1 too,
// which is how is_strict_base64 refuses padding in the middle of a text.
int base64_value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// True for canonical padded Base64.
bool is_strict_base64(std::string_view text)
{
    if (text.size() % 4 != 0 || text.size() > INT_MAX)
        return false;
    std::size_t padding = 0;
    // At most two '=' count as padding; a third stays in the data part and is refused there.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    const std::size_t data = text.size() - padding;
    for (std::size_t i = 0; i < data; ++i) {
        if (base64_value(text[i]) < 0)
            return false;
    }
    if (padding == 0)
        return true;
    // The last character before the padding carries 4 (one '=': 2) unused
    // low bits, which a canonical encoder leaves 0.
    const int last = base64_value(text[data - 1]);
    // Before two '=' the last character gives only 2 of its 6 bits to the data, before one it
    // gives 4. QQ== passes because Q is 16 and 16 & 0x0F is 0; QR== fails because 17 & 0x0F is 1.
    const int unused_mask = padding == 2 ? 0x0F : 0x03;
    return (last & unused_mask) == 0;
}

// is_strong_password indexes seen with these values and sums entries 1 to 4, so none must stay 0,
// and a new class needs a larger array and a longer sum.
enum class char_class { none, lower, upper, digit, punctuation };

char_class class_of(UChar32 c)
{
    switch (u_charType(c)) {
    case U_LOWERCASE_LETTER:
        return char_class::lower;
    case U_UPPERCASE_LETTER:
        return char_class::upper;
    case U_DECIMAL_DIGIT_NUMBER:
        return char_class::digit;
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
        return char_class::punctuation;
    // Letters without case, symbols, blanks and control characters end here and add no class.
    default:
        return char_class::none;
    }
}

}  // namespace

std::string base64_encode(std::span<const char> bytes)
{
    if (bytes.size() > max_base64_input_bytes)
        throw pbkdf2_error();
    // EVP_EncodeBlock writes a terminating NUL after the text.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    if (length < 0)
        throw pbkdf2_error();
    // length leaves out the NUL, so this drops the spare byte: 4 input bytes need a buffer of 9
    // and give 8 characters.
    text.resize(static_cast<std::size_t>(length));
    return text;
}

vec<char> base64_decode(std::string_view text)
{
    if (!is_strict_base64(text))
        throw pbkdf2_error();
    if (text.empty())
        return {};
    vec<char> bytes(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0 || static_cast<std::size_t>(length) != bytes.size())
        throw pbkdf2_error();
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=')
        ++padding;
    // QQ== decodes to 3 bytes here and loses 2, which leaves the single byte 'A'.
    bytes.resize(bytes.size() - padding);
    return bytes;
}

constinit Tinstalled<const random_source, none_installed::null> installed_random_source;

vec<char> random_bytes(int n)
{
    if (n < 0)
        throw pbkdf2_error();
    vec<char> bytes(static_cast<std::size_t>(n));
    // A null pointer and an empty std::function both mean that no source is installed.
    if (const random_source* source = installed_random_source(); source && *source) {
        (*source)(bytes);
        return bytes;
    }
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), n) != 1)
        throw pbkdf2_error();
    return bytes;
}

vec<char> pbkdf2_sha1(std::string_view password, std::span<const char> salt, int iterations)
{
    // Checked before the casts below, which would turn a larger size into a wrong length.
    if (iterations < 1 || password.size() > INT_MAX || salt.size() > INT_MAX)
        throw pbkdf2_error();
    vec<char> key(sha1_digest_bytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha1(), sha1_digest_bytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw pbkdf2_error();
    return key;
}

bool is_strong_password(std::string_view text)
{
    constexpr std::size_t always_strong_bytes = 20;
    constexpr std::size_t min_bytes = 8;
    constexpr int min_classes = 3;
    // Lengths are in bytes, so a character outside ASCII counts two to four times.
    if (text.size() >= always_strong_bytes)
        return true;
    if (text.size() < min_bytes)
        return false;
    bool seen[5] = {};
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // A malformed sequence gives a negative c, which has no class.
        U8_NEXT(text.data(), i, length, c);
        if (c >= 0)
            seen[static_cast<int>(class_of(c))] = true;
    }
    // Slot 0 is char_class::none and stays out of the sum. "Abcdef12" sets slots 1, 2 and 3 and
    // passes; "abcdef12" sets only two and fails.
    const int classes = seen[1] + seen[2] + seen[3] + seen[4];
    return classes >= min_classes;
}

void wipe(std::span<char> secret)
{
    if (!secret.empty())
        OPENSSL_cleanse(secret.data(), secret.size());
}

// The whole buffer, not just the text: a shortened or moved-from string keeps
// the earlier bytes past its end. Growing to the capacity never allocates.
void wipe(std::string& secret)
{
    secret.resize(secret.capacity());
    wipe(std::span<char>(secret.data(), secret.size()));
    // Must come last: the overwrite covers size() bytes, and after clear() that would be none.
    secret.clear();
}

}  // namespace zk46
