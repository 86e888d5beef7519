/*
 * Checks key derivation, Base64, random bytes, the password strength rule and the wiping of
 * secrets. Keys and encodings are compared with published vectors, through bytes_of on the way in
 * and hex on the way out. Bad input to the first three is expected to raise pbkdf2_error. The
 * random source is a shared setting that one test replaces, so it has to be put back before that
 * test ends.
 */
#include "util/password.h"

#include <gtest/gtest.h>

#include <string>

namespace zk46 {
namespace {

// Returns a view, not a copy, so the text must outlive its use. Zero bytes survive only if the
// argument carries its length; a bare literal ends at its first zero.
std::span<const char> bytes_of(std::string_view text)
{
    return {text.data(), text.size()};
}

// Writes the high half of each byte first, so 0xA3 becomes "a3". The unsigned cast keeps bytes
// from 0x80 up from turning into negative values.
std::string hex(const vec<char>& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const char b : bytes) {
        text += digits[(static_cast<unsigned char>(b) >> 4) & 0xF];
        text += digits[static_cast<unsigned char>(b) & 0xF];
    }
    return text;
}

TEST(Pbkdf2Sha1, MatchesTheRfc6070Vectors)
{
    struct Case {
        const char* name;
        std::string password;
        std::string salt;
        int iterations;
        const char* key_start;  // the vector's key, up to our 20 bytes
    };
    const Case cases[] = {
        {"one iteration", "password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"two iterations", "password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"4096 iterations", "password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"long password and salt", "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a96"},
        {"zero bytes inside", std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
         "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vec<char> key = pbkdf2_sha1(c.password, bytes_of(c.salt), c.iterations);
        ASSERT_EQ(key.size(), 20u);
        // Only the common start is compared, because the last vector has 16 bytes and the key has
        // 20. A PBKDF2 block does not depend on the total length asked for, so the start is the
        // same.
        EXPECT_EQ(hex(key).substr(0, std::string_view(c.key_start).size()), c.key_start);
    }
}

TEST(Pbkdf2Sha1, PanelPasswordRecipeIsDeterministic)
{
    // The passwords table hashes with 4 salt bytes and 10000 iterations.
    const std::string salt("\x01\x02\x03\x04", 4);
    // The other password and the other salt each differ in the last byte only, and one such change
    // must give a different key.
    const vec<char> first = pbkdf2_sha1("Panel-Pass1", bytes_of(salt), 10000);
    EXPECT_EQ(first, pbkdf2_sha1("Panel-Pass1", bytes_of(salt), 10000));
    EXPECT_NE(first, pbkdf2_sha1("Panel-Pass2", bytes_of(salt), 10000));
    EXPECT_NE(first, pbkdf2_sha1("Panel-Pass1", bytes_of("\x01\x02\x03\x05"), 10000));
}

TEST(Pbkdf2Sha1, RefusesAnIterationCountBelowOne)
{
    for (const int iterations : {0, -1}) {
        SCOPED_TRACE(iterations);
        try {
            (void)pbkdf2_sha1("password", bytes_of("salt"), iterations);
            ADD_FAILURE() << "no exception";
        } catch (const pbkdf2_error& e) {
            EXPECT_STREQ(e.what(), "PBKDF2 error");
        }
    }
}

TEST(Base64, EncodesTheRfc4648Vectors)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The first cases walk through the padding: one byte left over gives two characters and "==",
    // two give three and "=". The bytes fb ff bf split into 62, 63, 62, 63, the two symbols
    // outside letters and digits.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64_encode(bytes_of(c.bytes)), c.text);
        const vec<char> decoded = base64_decode(c.text);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.bytes);
    }
}

TEST(Base64, RoundTripsEveryByteValueOnOneLine)
{
    std::string all(600, '\0');
    // The index wraps at 256, so each byte value occurs at least twice. 600 bytes are 200 groups
    // of three, hence 800 characters without padding.
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<char>(i);
    const std::string text = base64_encode(bytes_of(all));
    EXPECT_EQ(text.size(), 800u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    const vec<char> decoded = base64_decode(text);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), all);
}

TEST(Base64, MalformedTextRaisesPbkdf2Error)
{
    // In "Zh==" the h stands for 33, binary 100001, but one byte uses only its top two bits, so
    // the rest must be zero as in "Zg==". "Zm9=" fails likewise: 9 is 61, binary 111101, and its
    // last two bits are unused.
    const char* const cases[] = {
        "Zg=",        // length not a multiple of 4
        "Zm9",        // padding missing
        "Zm9v\r\n",   // line break
        "Zm 9v",      // blank
        "Zm9v ",      // trailing blank
        "Zh==",       // bits set in the padding
        "Zm9=",       // bits set in the padding
        "Z===",       // too much padding
        "=Zm9",       // padding first
        "Zm=v",       // padding inside
        "Zm9v====",   // a block of padding
        "Zm9v!A==",   // character outside the alphabet
        "Zm9v-_==",   // the URL alphabet
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)base64_decode(text), pbkdf2_error);
    }
}

TEST(RandomBytes, GivesTheCountAskedFor)
{
    EXPECT_EQ(random_bytes(4).size(), 4u);
    EXPECT_TRUE(random_bytes(0).empty());
    // 128 random bits twice alike would mean no randomness at all.
    EXPECT_NE(random_bytes(16), random_bytes(16));
    EXPECT_THROW((void)random_bytes(-1), pbkdf2_error);
}

TEST(RandomBytes, InstalledSourceMakesSaltsReproducible)
{
    int calls = 0;
    const random_source counting = [&](std::span<char> out) {
        ++calls;
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<char>(0xA0 + i);
    };
    // The installed pointer refers to a local object, so the previous source is put back before
    // any check and before that object goes away.
    const random_source* previous = installed_random_source.install(&counting);
    const vec<char> salt = random_bytes(4);
    installed_random_source.install(previous);
    // One call has to fill the whole span; the source is not asked byte by byte.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(hex(salt), "a0a1a2a3");
    EXPECT_NE(hex(random_bytes(4)), "a0a1a2a3");
}

TEST(StrongPassword, NeedsThreeClassesOrTwentyBytes)
{
    struct Case {
        const char* name;
        std::string text;
        bool strong;
    };
    // Three classes count only from 8 bytes on: "Abcde1!" has four classes but 7 bytes. The length
    // case has six characters in 10 bytes. Literals are split after some hex escapes because a
    // following digit or letter a to f would be read as part of the escape.
    const Case cases[] = {
        {"upper, lower and digit", "Abcdefgh1", true},
        {"lower and digit only", "abcdefgh1", false},
        {"dollar is a symbol, not punctuation", "Abcdefg$", false},
        {"exclamation mark is punctuation", "Abcdefg!", true},
        {"three classes in seven bytes", "Abcde1!", false},
        {"twenty equal letters", std::string(20, 'a'), true},
        {"nineteen equal letters", std::string(19, 'a'), false},
        {"blanks count for nothing", "abc  DEF  ", false},
        {"symbols + < = > ^ ` | ~ count for nothing", "abcDEF+<=>^`|~", false},
        {"underscore is punctuation", "abcdEFG_", true},
        {"non-ASCII letters by category", "\xc3\x84rger-\xc3\xb1u", true},
        {"Arabic-Indic digit is a digit", "abcDEF\xd9\xa3", true},
        {"euro sign is a symbol", "abcDEF\xe2\x82\xac", false},
        {"length is counted in bytes", "\xc3\x84\xc3\xa4" "1\xc3\x84\xc3\xa4" "1", true},
        {"broken UTF-8 has no class", "\xff\xff\xff\xff\xff\xff" "ab", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_strong_password(c.text), c.strong);
    }
}

TEST(Wipe, OverwritesTheSecret)
{
    std::string secret = "a password long enough to live on the heap";
    // The pointer is taken before the wipe so that the old storage can be inspected afterwards.
    // The text is long enough to lie outside the string object, and the check relies on wipe
    // keeping that buffer allocated.
    const char* storage = secret.data();
    const std::size_t length = secret.size();
    wipe(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(std::string(storage, length), std::string(length, '\0'));

    // Bytes past the end of a shortened secret are still in its buffer.
    std::string shortened = "a password long enough to live on the heap";
    // Shrinking keeps the buffer, so 40 of the 42 characters now lie beyond size(), where a wipe
    // of the visible part alone would miss them.
    shortened.resize(2);
    const char* const shortened_storage = shortened.data();
    wipe(shortened);
    EXPECT_EQ(std::string(shortened_storage, length), std::string(length, '\0'));

    char buffer[] = {'p', 'w', 'd'};
    wipe(buffer);
    EXPECT_EQ(std::string(buffer, 3), std::string(3, '\0'));
}

}  // namespace
}  // namespace zk46
