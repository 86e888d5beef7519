#include "platform/zip_file.h"

#include "platform/exception.h"

#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace zk46 {

namespace {

std::string open_error_text(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

class zip_member_stream final : public byte_stream {
public:
    zip_member_stream(zip_file_t* file, std::string name, zip_member_info info)
        : file(file), name(std::move(name)), info(info)
    {
    }
    ~zip_member_stream() override { zip_fclose(file); }
    zip_member_stream(const zip_member_stream&) = delete;
    zip_member_stream& operator=(const zip_member_stream&) = delete;

    std::size_t read(char* buffer, std::size_t size) override
    {
        std::size_t done = 0;
        while (done < size) {
            // libzip checks the member's CRC-32 as its last bytes are read.
            const zip_int64_t got = zip_fread(file, buffer + done, size - done);
            if (got < 0)
                throw Exception("Archive member " + name + " could not be read: " + zip_file_strerror(file));
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        pos += static_cast<std::int64_t>(done);
        crc = static_cast<std::uint32_t>(::crc32_z(crc, reinterpret_cast<const Bytef*>(buffer), done));
        if (done < size && static_cast<std::uint64_t>(pos) != info.size)
            throw Exception("Archive member " + name + " is damaged (" + std::to_string(pos) + " of " +
                            std::to_string(info.size) + " bytes)");
        if (static_cast<std::uint64_t>(pos) == info.size)
            check_crc();
        return done;
    }
    // libzip leaves out the check where it takes a shortcut (an empty member
    // is never read), so every member's recorded CRC-32 is checked here too.
    void check_crc() const
    {
        if (crc != info.crc)
            throw Exception("Archive member " + name + " could not be read: CRC error");
    }
    void write(const char*, std::size_t) override { throw Exception("Archive member " + name + " is read-only"); }
    [[nodiscard]] std::int64_t position() const override { return pos; }
    void seek(std::int64_t position) override
    {
        if (position != pos)
            throw Exception("Archive member " + name + " is read forward only");
    }

private:
    zip_file_t* file;
    std::string name;
    zip_member_info info;
    std::int64_t pos = 0;
    std::uint32_t crc = 0;
};

}  // namespace

zip_reader::zip_reader(const std::string& path) : path(path)
{
    int code = 0;
    archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        throw Exception("Could not open archive " + path + ": " + open_error_text(code));
}

zip_reader::zip_reader(std::string_view bytes, std::string name) : path(std::move(name))
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source)
        archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        if (source)
            zip_source_free(source);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Exception("Could not open archive " + path + ": " + text);
    }
    zip_error_fini(&error);
}

zip_reader::~zip_reader()
{
    zip_discard(archive);
}

std::string zip_reader::comment() const
{
    int length = 0;
    const char* text = zip_get_archive_comment(archive, &length, ZIP_FL_ENC_RAW);
    return text ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

std::vector<std::string> zip_reader::member_names() const
{
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW))
            names.emplace_back(name);
    return names;
}

std::int64_t zip_reader::index_of(const std::string& name) const
{
    return zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_RAW);
}

bool zip_reader::has_member(const std::string& name) const
{
    return index_of(name) >= 0;
}

zip_member_info zip_reader::member_info(const std::string& name) const
{
    const std::int64_t index = index_of(name);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw Exception("The archive " + path + " has no member " + name);
    return {stat.size, static_cast<std::uint32_t>(stat.crc)};
}

std::unique_ptr<byte_stream> zip_reader::open_member(const std::string& name) const
{
    const zip_member_info info = member_info(name);
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index_of(name)), 0);
    if (!file)
        throw Exception("Archive member " + name + " could not be read: " + zip_strerror(archive));
    auto stream = std::make_unique<zip_member_stream>(file, name, info);
    // An empty member may be sent whole without one read.
    if (info.size == 0)
        stream->check_crc();
    return stream;
}

zip_writer::zip_writer(const std::string& path) : path(path)
{
    int code = 0;
    archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw Exception("Could not create archive " + path + ": " + open_error_text(code));
}

zip_writer::~zip_writer()
{
    if (archive)
        zip_discard(archive);
}

void zip_writer::add(const std::string& name, std::string bytes, int compression)
{
    members.push_back(std::make_unique<std::string>(std::move(bytes)));
    add_view(name, *members.back(), compression);
}

void zip_writer::add_view(const std::string& name, std::string_view data, int compression)
{
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source)
        throw Exception("Could not add " + name + " to " + path + ": " + zip_strerror(archive));
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        throw Exception("Could not add " + name + " to " + path + ": " + zip_strerror(archive));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(archive, at, compression == zip_deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    // A regular file readable by everyone: unzip tools then make no odd modes.
    if (plain_attributes)
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, (0100644U) << 16);
    else
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_DOS, 0);
}

void zip_writer::set_comment(std::string_view comment)
{
    if (zip_set_archive_comment(archive, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
        throw Exception("Could not set the comment of " + path + ": " + zip_strerror(archive));
}

void zip_writer::commit()
{
    if (zip_close(archive) != 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        archive = nullptr;
        throw Exception("Could not write archive " + path + ": " + reason);
    }
    archive = nullptr;
}

}  // namespace zk46
