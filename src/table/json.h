#pragma once

// The one way into the JSON library: its assertion and parse-error hooks
// become exceptions here, before any of its headers is read, so that a
// malformed or unexpected configuration ends in a catch clause and never in
// abort(). Every file of the program that needs RapidJSON includes this
// header instead of RapidJSON's own.

#ifdef RAPIDJSON_RAPIDJSON_H_
#error "RapidJSON was included before table/json.h; include it only through table/json.h"
#endif

#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/exception.h"
#include "table/json_fwd.h"

namespace zk46 {

// A value of the wrong kind, or a required member that is missing; the text
// is the failed condition as the library states it ("IsBool()", "false").
class JsonAssertException : public Exception {
public:
    using Exception::Exception;
};

[[noreturn]] void throw_json_assert(const char* condition);

// What a failed condition expected, in the user's words ("expected a whole
// number"), for the Results lines that name the table, row and member.
[[nodiscard]] std::string expected_in_words(std::string_view condition);
// What kind of value it is, in the user's words ("a list", "a text").
[[nodiscard]] std::string value_kind_in_words(const json_value& value);

}  // namespace zk46

#define RAPIDJSON_ASSERT(condition) \
    (static_cast<bool>(condition) ? static_cast<void>(0) : ::zk46::throw_json_assert(#condition))

#include <rapidjson/error/error.h>

namespace zk46 {

// Text that is no JSON: the error code, the byte offset in the input where
// parsing stopped, and as the text its line and column and what was expected.
class JsonParseException : public Exception, public rapidjson::ParseResult {
public:
    JsonParseException(rapidjson::ParseErrorCode code, const std::string& text, std::size_t offset)
        : Exception(text), rapidjson::ParseResult(code, offset)
    {
    }
};

// The library's name of a parse error code ("kParseErrorObjectMissColon").
[[nodiscard]] const char* parse_error_name(rapidjson::ParseErrorCode code);
// What the code means in the user's words ("a ':' was expected").
[[nodiscard]] const char* parse_error_text(rapidjson::ParseErrorCode code);

[[noreturn]] void throw_json_parse_error(rapidjson::ParseErrorCode code, std::size_t offset);

}  // namespace zk46

#define RAPIDJSON_PARSE_ERROR_NORETURN(code, offset) ::zk46::throw_json_parse_error(code, offset)

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace zk46 {

class byte_stream;
class Trtl_streambuf;

// Limits on JSON that comes from outside: the real documents nest about
// eight levels and hold short texts (a cell, a line of a script).
inline constexpr int max_json_depth = 128;
inline constexpr std::size_t max_json_string_bytes = std::size_t{1} << 20;

// Parses the next length bytes of the stream into the document, with the
// library's default options. Raises JsonParseException with the offset where
// parsing stopped, also for nesting or a string beyond the limits above.
void parse_json(byte_stream& stream, std::int64_t length, json_document& document);

// The library's output stream concept over our stream buffer. Characters go
// straight into the buffer's block: the writer reserves room for each value
// and then stores character by character without a check (PutReserve and
// PutUnsafe below, found by argument-dependent lookup).
class json_write_stream {
public:
    using Ch = char;

    explicit json_write_stream(Trtl_streambuf& buffer) : buffer(&buffer) {}
    // What was placed is handed to the buffer, also when writing stopped early.
    ~json_write_stream() { commit(); }
    json_write_stream(const json_write_stream&) = delete;
    json_write_stream& operator=(const json_write_stream&) = delete;

    void Put(Ch c)
    {
        if (current == end)
            refill(1);
        *current++ = c;
    }
    void reserve(std::size_t count)
    {
        if (static_cast<std::size_t>(end - current) < count)
            refill(count);
    }
    void put_unchecked(Ch c) { *current++ = c; }
    // Hands what was placed to the buffer and lets go of its room, which the
    // buffer may then write out and reuse.
    void Flush()
    {
        commit();
        start = current = end = nullptr;
    }

    // Reading is never asked of an output stream.
    Ch Peek() const { throw_json_assert("false"); }
    Ch Take() { throw_json_assert("false"); }
    std::size_t Tell() const { throw_json_assert("false"); }
    Ch* PutBegin() { throw_json_assert("false"); }
    std::size_t PutEnd(Ch*) { throw_json_assert("false"); }

private:
    void refill(std::size_t count);
    void commit() noexcept;

    Trtl_streambuf* buffer;
    // The room lent by the buffer: placed from start, free from current to end.
    char* start = nullptr;
    char* current = nullptr;
    char* end = nullptr;
};

inline void PutReserve(json_write_stream& stream, std::size_t count)
{
    stream.reserve(count);
}

inline void PutUnsafe(json_write_stream& stream, char c)
{
    stream.put_unchecked(c);
}

// One JSON text written into a stream in the layout the panel reads: one TAB
// per level of indentation, arrays on one line. Values go in through the
// writer's events or a value's Accept; finish() writes out what is buffered
// and raises what the stream raises.
class Tjson_pretty_output {
public:
    explicit Tjson_pretty_output(byte_stream& stream);
    ~Tjson_pretty_output();
    Tjson_pretty_output(const Tjson_pretty_output&) = delete;
    Tjson_pretty_output& operator=(const Tjson_pretty_output&) = delete;

    rapidjson::PrettyWriter<json_write_stream>& writer() { return pretty; }
    void finish();

private:
    std::unique_ptr<Trtl_streambuf> buffer;
    json_write_stream output;
    rapidjson::PrettyWriter<json_write_stream> pretty;
};

// Writes the whole document in that layout.
void write_json_pretty(const json_document& document, byte_stream& stream);

// A string value that holds its own copy of the text.
[[nodiscard]] inline json_value json_string_copy(std::string_view text, json_allocator& allocator)
{
    return json_value(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

}  // namespace zk46
