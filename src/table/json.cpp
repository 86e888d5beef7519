#include "table/json.h"

#include <iterator>
#include <string>

#include "table/rtl_streambuf.h"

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

}  // namespace

void throw_json_assert(const char* condition)
{
    throw JsonAssertException(condition);
}

const char* parse_error_name(rapidjson::ParseErrorCode code)
{
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(parse_error_names) ? parse_error_names[index] : "kParseErrorUnknown";
}

void throw_json_parse_error(rapidjson::ParseErrorCode code, std::size_t offset)
{
    throw JsonParseException(code, parse_error_name(code), offset);
}

}  // namespace zk46

namespace zk46 {

namespace {

// The library's input stream concept over a stream buffer. The buffer's
// inline sgetc and sbumpc keep reading a character cheap.
class json_read_stream {
public:
    using Ch = char;

    explicit json_read_stream(std::streambuf& buffer) : buffer(&buffer) {}

    Ch Peek() const
    {
        const int c = buffer->sgetc();
        return c == std::streambuf::traits_type::eof() ? '\0' : static_cast<Ch>(c);
    }
    Ch Take()
    {
        const int c = buffer->sbumpc();
        if (c == std::streambuf::traits_type::eof())
            return '\0';
        ++taken;
        return static_cast<Ch>(c);
    }
    [[nodiscard]] std::size_t Tell() const { return taken; }

    // Writing is never asked of an input stream.
    Ch* PutBegin() { throw_json_assert("false"); }
    void Put(Ch) { throw_json_assert("false"); }
    void Flush() { throw_json_assert("false"); }
    std::size_t PutEnd(Ch*) { throw_json_assert("false"); }

private:
    std::streambuf* buffer;
    std::size_t taken = 0;
};

class json_write_stream {
public:
    using Ch = char;

    explicit json_write_stream(std::streambuf& buffer) : buffer(&buffer) {}

    void Put(Ch c) { buffer->sputc(c); }
    void Flush() {}

    Ch Peek() const { throw_json_assert("false"); }
    Ch Take() { throw_json_assert("false"); }
    std::size_t Tell() const { throw_json_assert("false"); }
    Ch* PutBegin() { throw_json_assert("false"); }
    std::size_t PutEnd(Ch*) { throw_json_assert("false"); }

private:
    std::streambuf* buffer;
};

[[noreturn]] void throw_limit(const char* what, std::size_t offset)
{
    throw JsonParseException(rapidjson::kParseErrorTermination,
                             std::string(parse_error_name(rapidjson::kParseErrorTermination)) + " (" + what + ")",
                             offset);
}

// Passes the parser's events on to the document, refusing nesting and
// strings beyond the limits before they can exhaust the stack or memory.
class limited_handler {
public:
    limited_handler(json_document& document, const json_read_stream& input) : document(document), input(input) {}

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
        check_length(length);
        return document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy)
    {
        check_length(length);
        return document.Key(text, length, copy);
    }
    bool StartObject()
    {
        enter();
        return document.StartObject();
    }
    bool EndObject(rapidjson::SizeType count)
    {
        --depth;
        return document.EndObject(count);
    }
    bool StartArray()
    {
        enter();
        return document.StartArray();
    }
    bool EndArray(rapidjson::SizeType count)
    {
        --depth;
        return document.EndArray(count);
    }

private:
    void enter()
    {
        if (++depth > max_json_depth)
            throw_limit(("nesting deeper than " + std::to_string(max_json_depth) + " levels").c_str(), input.Tell());
    }
    void check_length(rapidjson::SizeType length) const
    {
        if (length > max_json_string_bytes)
            throw_limit(("text longer than " + std::to_string(max_json_string_bytes) + " bytes").c_str(),
                        input.Tell());
    }

    json_document& document;
    const json_read_stream& input;
    int depth = 0;
};

}  // namespace

void parse_json(byte_stream& stream, std::int64_t length, json_document& document)
{
    Trtl_streambuf buffer(stream, length);
    json_read_stream input(buffer);
    auto generator = [&input](json_document& target) {
        limited_handler handler(target, input);
        rapidjson::Reader reader;
        reader.Parse<rapidjson::kParseDefaultFlags>(input, handler);
        return true;
    };
    document.Populate(generator);
}

void write_json_pretty(const json_document& document, byte_stream& stream)
{
    Trtl_streambuf buffer(stream, Trtl_streambuf::no_limit);
    json_write_stream output(buffer);
    rapidjson::PrettyWriter<json_write_stream> writer(output);
    writer.SetIndent('\t', 1);
    writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    document.Accept(writer);
    buffer.pubsync();
}

}  // namespace zk46
