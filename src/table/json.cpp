#include "table/json.h"

#include "table/rtl_streambuf.h"

#include <cstring>
#include <iterator>
#include <string>

namespace zk46 {

namespace {

// In the order of rapidjson::ParseErrorCode.
constexpr const char* parse_error_names[] = {
    "kParseErrorNone",
    "kParseErrorDocumentEmpty",
    "kParseErrorDocumentRootNotSingular",
    "kParseErrorValueInvalid",
    "kParseErrorObjectMissName",
    "kParseErrorObjectMissColon",
    "kParseErrorObjectMissCommaOrCurlyBracket",
    "kParseErrorArrayMissCommaOrSquareBracket",
    "kParseErrorStringUnicodeEscapeInvalidHex",
    "kParseErrorStringUnicodeSurrogateInvalid",
    "kParseErrorStringEscapeInvalid",
    "kParseErrorStringMissQuotationMark",
    "kParseErrorStringInvalidEncoding",
    "kParseErrorNumberTooBig",
    "kParseErrorNumberMissFraction",
    "kParseErrorNumberMissExponent",
    "kParseErrorTermination",
    "kParseErrorUnspecificSyntaxError",
};
static_assert(std::size(parse_error_names) == rapidjson::kParseErrorUnspecificSyntaxError + 1);

// What each code means, for the user.
constexpr const char* parse_error_words[] = {
    "no error",
    "the text is empty",
    "more text follows the end of the document",
    "a value was expected",
    "a name in double quotes was expected",
    "a ':' was expected",
    "a comma or '}' was expected",
    "a comma or ']' was expected",
    "four hexadecimal digits were expected after \\u",
    "a \\u escape gives half a character",
    "an unknown escape follows '\\'",
    "a text has no closing double quote",
    "a text is not UTF-8",
    "a number is too big",
    "digits were expected after the decimal point",
    "digits were expected in the exponent",
    "reading stopped",
    "the text is not JSON",
};
static_assert(std::size(parse_error_words) == std::size(parse_error_names));

}  // namespace

void throw_json_assert(const char* condition)
{
    throw JsonAssertException(condition);
}

std::string expected_in_words(std::string_view condition)
{
    // The library states a value's kind as a test ("IsBool()") or as the
    // flag it reads ("data_.f.flags & kIntFlag").
    struct kind {
        std::string_view marks[4];
        std::string_view words;
    };
    static constexpr kind kinds[] = {
        {{"IsBool", "kTrueFlag", "kFalseFlag"}, "expected true or false"},
        {{"kIntFlag", "kUintFlag", "kInt64Flag", "kUint64Flag"}, "expected a whole number"},
        {{"IsInt", "IsUint"}, "expected a whole number"},
        {{"IsNumber", "kDoubleFlag", "kNumberFlag"}, "expected a number"},
        {{"IsString", "kStringFlag"}, "expected a text"},
        {{"IsArray", "kArrayFlag"}, "expected a list"},
        {{"IsObject", "kObjectFlag"}, "expected an object"},
    };
    // A reader's own rule is already stated in words.
    if (condition.starts_with("expected "))
        return std::string(condition);
    for (const kind& k : kinds)
        for (const std::string_view mark : k.marks)
            if (!mark.empty() && condition.find(mark) != std::string_view::npos)
                return std::string(k.words);
    return "not a value of the kind expected";
}

std::string value_kind_in_words(const json_value& value)
{
    if (value.IsObject())
        return "an object";
    if (value.IsArray())
        return "a list";
    if (value.IsString())
        return "a text";
    if (value.IsNumber())
        return "a number";
    if (value.IsBool())
        return "true or false";
    return "null";
}

const char* parse_error_name(rapidjson::ParseErrorCode code)
{
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(parse_error_names) ? parse_error_names[index] : "kParseErrorUnknown";
}

const char* parse_error_text(rapidjson::ParseErrorCode code)
{
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(parse_error_words) ? parse_error_words[index] : "the text is not JSON";
}

void throw_json_parse_error(rapidjson::ParseErrorCode code, std::size_t offset)
{
    throw JsonParseException(code, parse_error_name(code), offset);
}

}  // namespace zk46

namespace zk46 {

namespace {

// The library's input stream concept over a stream buffer, a block at a
// time, so that a character costs a compare and a load. (The library's copy
// optimisation of streams is left off: it copies the stream in and out of
// every parsing function and costs more than it saves.)
class json_read_stream {
public:
    using Ch = char;

    explicit json_read_stream(Trtl_streambuf& buffer) : buffer(&buffer) {}

    Ch Peek()
    {
        if (current == end && !next_block())
            return '\0';
        return *current;
    }
    Ch Take()
    {
        if (current == end && !next_block())
            return '\0';
        return *current++;
    }
    [[nodiscard]] std::size_t Tell() const { return before_block + static_cast<std::size_t>(current - block); }

    // Hands the characters taken back to the buffer as read.
    void consume_taken()
    {
        // Lines are counted as the text goes, for the place of an error.
        for (const char* p = block; p != current &&
             (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(current - p)))); ++p) {
            ++line_breaks;
            line_start = before_block + static_cast<std::size_t>(p - block) + 1;
        }
        buffer->consume(static_cast<std::size_t>(current - block));
        before_block += static_cast<std::size_t>(current - block);
        block = current;
    }

    // "line 3, column 17" of a byte offset at or after the text taken.
    [[nodiscard]] std::string place_of(std::size_t offset) const
    {
        return "line " + std::to_string(line_breaks + 1) + ", column " +
               std::to_string(offset >= line_start ? offset - line_start + 1 : 1);
    }

    // Found by argument-dependent lookup in place of the library's blank
    // skipper, which asks Peek and Take for every blank of the indentation.
    friend void SkipWhitespace(json_read_stream& input)
    {
        do {
            const char* p = input.current;
            while (p != input.end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
                ++p;
            input.current = p;
            if (p != input.end)
                return;
        } while (input.next_block());
    }

    // Writing is never asked of an input stream.
    Ch* PutBegin() { throw_json_assert("false"); }
    void Put(Ch) { throw_json_assert("false"); }
    void Flush() { throw_json_assert("false"); }
    std::size_t PutEnd(Ch*) { throw_json_assert("false"); }

private:
    // Out of line: taken once a block, and kept out of the parser's inner loops.
    [[gnu::noinline, gnu::cold]] bool next_block()
    {
        consume_taken();
        const std::string_view next = buffer->available();
        block = current = next.data();
        end = next.data() + next.size();
        return current != end;
    }

    Trtl_streambuf* buffer;
    const char* block = nullptr;
    const char* current = nullptr;
    const char* end = nullptr;
    std::size_t before_block = 0;
    std::size_t line_breaks = 0;
    std::size_t line_start = 0;
};

// Passes the parser's events on to the document, refusing nesting and
// strings beyond the limits before they can exhaust the stack or memory. A
// refusal stops the parser, which raises kParseErrorTermination at the place;
// exceeded then says which limit it was.
class limited_handler {
public:
    limited_handler(json_document& document, std::string& exceeded) : exceeded(exceeded), document(document) {}

    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned u) { return document.Uint(u); }
    bool Int64(std::int64_t i) { return document.Int64(i); }
    bool Uint64(std::uint64_t u) { return document.Uint64(u); }
    bool Double(double d) { return document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return document.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return length_allowed(length) && document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy)
    {
        return length_allowed(length) && document.Key(text, length, copy);
    }
    bool StartObject() { return enter() && document.StartObject(); }
    bool EndObject(rapidjson::SizeType count)
    {
        --depth;
        return document.EndObject(count);
    }
    bool StartArray() { return enter() && document.StartArray(); }
    bool EndArray(rapidjson::SizeType count)
    {
        --depth;
        return document.EndArray(count);
    }

    std::string& exceeded;

private:
    bool enter()
    {
        if (++depth <= max_json_depth)
            return true;
        exceeded = "nesting deeper than " + std::to_string(max_json_depth) + " levels";
        return false;
    }
    bool length_allowed(rapidjson::SizeType length)
    {
        if (length <= max_json_string_bytes)
            return true;
        exceeded = "text longer than " + std::to_string(max_json_string_bytes) + " bytes";
        return false;
    }

    json_document& document;
    int depth = 0;
};

}  // namespace

namespace {

// Parses what the input holds; the input stays right after what was parsed,
// also after an error.
void parse_input(json_read_stream& input, json_document& document)
{
    std::string exceeded;
    auto generator = [&input, &exceeded](json_document& target) {
        limited_handler handler(target, exceeded);
        rapidjson::Reader reader;
        reader.Parse<rapidjson::kParseDefaultFlags>(input, handler);
        return true;
    };
    try {
        document.Populate(generator);
    } catch (const JsonParseException& e) {
        input.consume_taken();
        std::string text = "JSON error at " + input.place_of(e.Offset()) + ": " + parse_error_text(e.Code());
        if (!exceeded.empty())
            text += " (" + exceeded + ")";
        throw JsonParseException(e.Code(), text, e.Offset());
    } catch (...) {
        input.consume_taken();
        throw;
    }
    input.consume_taken();
}

}  // namespace

void parse_json(byte_stream& stream, std::int64_t length, json_document& document)
{
    Trtl_streambuf buffer(stream, length);
    json_read_stream input(buffer);
    parse_input(input, document);
}

void json_write_stream::refill(std::size_t count)
{
    commit();
    const std::span<char> room = buffer->put_room(count);
    start = current = room.data();
    end = room.data() + room.size();
}

void json_write_stream::commit() noexcept
{
    buffer->put_advance(static_cast<std::size_t>(current - start));
    start = current;
}

Tjson_pretty_output::Tjson_pretty_output(byte_stream& stream)
    : buffer(std::make_unique<Trtl_streambuf>(stream, Trtl_streambuf::no_limit)),
      output(*buffer),
      pretty(output)
{
    pretty.SetIndent('\t', 1);
    pretty.SetFormatOptions(rapidjson::kFormatSingleLineArray);
}

Tjson_pretty_output::~Tjson_pretty_output() = default;

void Tjson_pretty_output::finish()
{
    output.Flush();
    buffer->pubsync();
}

void write_json_pretty(const json_document& document, byte_stream& stream)
{
    Tjson_pretty_output output(stream);
    document.Accept(output.writer());
    output.finish();
}

}  // namespace zk46
