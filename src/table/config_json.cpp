// The configuration JSON document: every table of a document and an " Info"
// member saying which program wrote it, when and under what name.
#include "table/gendb.h"

#include "util/results.h"
#include "util/int_text.h"
#include "util/version_info.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/json.h"

namespace zk46 {

namespace {

void append_two_digits(std::string& text, int value)
{
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string short_date_text(const local_date_time& when)
{
    std::string text;
    append_int(text, when.day);
    text += '/';
    append_two_digits(text, when.month);
    text += '/';
    append_int(text, when.year);
    return text;
}

std::string save_date_time_text(const local_date_time& when)
{
    std::string text = short_date_text(when);
    text += ' ';
    const int hour = when.hour % 12;
    append_int(text, hour == 0 ? 12 : hour);
    text += ':';
    append_two_digits(text, when.minute);
    text += when.hour < 12 ? "am" : "pm";
    return text;
}

void Tgendb::write_config_json(byte_stream& stream, const std::string& save_name)
{
    // The document is one object written member by member: each table builds
    // its value in a document of its own, which is written and let go before
    // the next table, so that memory holds one table's values at a time.
    Tjson_pretty_output output(stream);
    output.writer().StartObject();
    const auto write_members = [&output](const json_document& part) {
        for (const auto& member : part.GetObject()) {
            output.writer().Key(member.name.GetString(), member.name.GetStringLength());
            member.value.Accept(output.writer());
        }
    };
    for (int i = 0; i < table_count; ++i) {
        if (tables[static_cast<std::size_t>(i)]->write_json_to(output))
            continue;
        json_document part;
        part.SetObject();
        tables[static_cast<std::size_t>(i)]->write_json(part);
        write_members(part);
    }

    // The leading blank keeps the member apart from every table key.
    json_document part;
    part.SetObject();
    json_allocator& allocator = part.GetAllocator();
    json_value info(rapidjson::kObjectType);
    info.AddMember("ProgVer", json_string_copy(program_version, allocator), allocator);
    info.AddMember("SaveDateTime", json_string_copy(save_date_time_text(program_clock().local_now()), allocator),
                   allocator);
    info.AddMember("SaveName", json_string_copy(save_name, allocator), allocator);
    part.AddMember(" Info", info, allocator);
    write_members(part);

    output.writer().EndObject();
    output.finish();
}

bool Tgendb::read_config_json(byte_stream& stream, std::int64_t length)
{
    begin_load();
    try {
        if (length < 0 || length > max_config_json_bytes) {
            std::string message = "The configuration holds ";
            append_int(message, length);
            message += " bytes; the most that is read is ";
            append_int(message, max_config_json_bytes);
            throw Exception(message);
        }
        // Parsed whole before any table is touched, so that text that is no
        // JSON leaves the document as it was.
        json_document document;
        parse_json(stream, length, document);
        if (!document.IsObject())
            throw JsonAssertException("The configuration JSON is " + value_kind_in_words(document) +
                                      " where an object of tables was expected");
        if (const auto info = document.FindMember(" Info"); info != document.MemberEnd() && info->value.IsObject())
            if (const auto version = info->value.FindMember("ProgVer");
                version != info->value.MemberEnd() && version->value.IsString())
                file_version = Tfile_version::of_text(version->value.GetString());
        for (Tbase_table* table : tables) {
            if (!table)
                continue;
            const std::string key = table->get_key();
            const auto member = document.FindMember(json_value(rapidjson::StringRef(key.data(), key.size())));
            if (member == document.MemberEnd())
                continue;
            // A table of the wrong shape is reported and the others are read.
            try {
                table->read_json(member->value);
            } catch (const JsonAssertException& e) {
                results_printf("Table %s not read (%s)", table->get_title().c_str(), expected_in_words(e.what()).c_str());
                note_left_out();
            }
        }
    } catch (const std::exception& e) {
        show_error(std::string("Error loading config JSON\n\n") + e.what());
        return false;
    }
    end_load();
    return true;
}

}  // namespace zk46
