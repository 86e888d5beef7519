#pragma once

#include "platform/byte_stream.h"
#include "platform/exception.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace zk46 {

// Compression methods of archive members.
inline constexpr int zip_stored = 0;
inline constexpr int zip_deflated = 8;

// A member's size and CRC-32 as the archive's directory gives them.
struct zip_member_info {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

// An archive that could not be opened; damaged() when the file is there but
// is no whole zip archive (cut short, or not one at all).
class zip_open_error : public Exception {
public:
    zip_open_error(const std::string& text, bool damaged) : Exception(text), is_damaged(damaged) {}
    [[nodiscard]] bool damaged() const { return is_damaged; }

private:
    bool is_damaged;
};

// A zip archive opened for reading. Member data is inflated while it is read
// and checked against the member's CRC-32 at its end.
class zip_reader {
public:
    // Raises zip_open_error naming the file when it is no readable archive.
    explicit zip_reader(const std::string& path);
    // An archive held in memory (bytes must outlive the reader); name stands
    // for it in messages.
    zip_reader(std::string_view bytes, std::string name);
    ~zip_reader();
    zip_reader(const zip_reader&) = delete;
    zip_reader& operator=(const zip_reader&) = delete;

    [[nodiscard]] std::string comment() const;
    [[nodiscard]] std::vector<std::string> member_names() const;
    [[nodiscard]] bool has_member(const std::string& name) const;
    // Raises zk46::Exception when the archive has no member of that name.
    [[nodiscard]] zip_member_info member_info(const std::string& name) const;
    // The member's data as a stream that reads forward only. A read that finds
    // the data shorter than the directory says, or failing its CRC-32, raises
    // zk46::Exception.
    [[nodiscard]] std::unique_ptr<byte_stream> open_member(const std::string& name) const;

private:
    [[nodiscard]] std::int64_t index_of(const std::string& name) const;

    std::string path;
    zip* archive = nullptr;
};

// A new zip archive. It is written into the sibling of a file_replacement
// (files.h), which takes the target's place on commit(); an archive destroyed
// without commit leaves nothing behind.
class zip_writer {
public:
    // Raises zk46::Exception naming the file when it cannot be created (an
    // existing file the user may not write included). An existing file at
    // path is replaced on commit.
    explicit zip_writer(const std::string& path);
    ~zip_writer();
    zip_writer(const zip_writer&) = delete;
    zip_writer& operator=(const zip_writer&) = delete;

    // Adds a member holding bytes (kept by the writer until commit).
    void add(const std::string& name, std::string bytes, int compression);
    // Adds a member read from bytes that the caller keeps alive until commit.
    void add_view(const std::string& name, std::string_view bytes, int compression);
    // Members added from now on carry no external file attributes, as
    // archives that panels read have them.
    void set_no_attributes() { plain_attributes = false; }
    void set_comment(std::string_view comment);
    // Writes the archive; raises zk46::Exception naming the file on failure,
    // leaving the file as it was.
    void commit();

    // Where the archive library writes (the replacement, and the error of
    // the last failed write).
    struct sink_state;

private:
    std::string path;
    // Outlives the archive, whose closing still writes through it.
    std::unique_ptr<sink_state> sink;
    zip* archive = nullptr;
    std::vector<std::unique_ptr<std::string>> members;
    bool plain_attributes = true;
};

}  // namespace zk46
