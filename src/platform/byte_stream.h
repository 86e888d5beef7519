#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zk46 {

// A stream of bytes with a position: what documents are read from and written
// to (a configuration member in memory, a file). Reads and writes move the
// position on.
class byte_stream {
public:
    virtual ~byte_stream() = default;

    // Up to size bytes from the position on; fewer only at the end of the
    // stream. Raises zk46::Exception (file_error for files) on a failed read.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    // Writes every byte or raises zk46::Exception.
    virtual void write(const char* bytes, std::size_t size) = 0;
    [[nodiscard]] virtual std::int64_t position() const = 0;
    // Raises zk46::Exception for a position outside 0 .. size.
    virtual void seek(std::int64_t position) = 0;
    // Up to size bytes from the position on as they lie in memory, for
    // readers that can scan them in place; empty when the stream keeps no
    // bytes in memory. The position does not move.
    [[nodiscard]] virtual std::string_view bytes_in_place(std::size_t size) const { return {}; }
};

// Bytes in memory; writing past the end extends them.
class memory_stream final : public byte_stream {
public:
    memory_stream() = default;
    explicit memory_stream(std::string_view bytes);
    ~memory_stream() override;
    memory_stream(const memory_stream&) = delete;
    memory_stream& operator=(const memory_stream&) = delete;

    std::size_t read(char* buffer, std::size_t size) override;
    void write(const char* bytes, std::size_t size) override;
    [[nodiscard]] std::int64_t position() const override { return static_cast<std::int64_t>(pos); }
    void seek(std::int64_t position) override;
    [[nodiscard]] std::string_view bytes_in_place(std::size_t size) const override
    {
        return {data + pos, std::min(size, used - pos)};
    }

    [[nodiscard]] std::string_view view() const { return {data, used}; }
    [[nodiscard]] std::size_t size() const { return used; }

private:
    void reserve(std::size_t wanted);

    // Grown with realloc, which can move a large block by remapping its
    // pages instead of copying them into fresh memory.
    char* data = nullptr;
    std::size_t used = 0;
    std::size_t capacity = 0;
    std::size_t pos = 0;
};

// A file opened for reading. Writing raises zk46::Exception: files are
// replaced through file_replacement (files.h), never written in place.
class file_stream final : public byte_stream {
public:
    // Raises file_error when the file cannot be opened.
    explicit file_stream(const std::string& path);
    ~file_stream() override;
    file_stream(const file_stream&) = delete;
    file_stream& operator=(const file_stream&) = delete;

    std::size_t read(char* buffer, std::size_t size) override;
    void write(const char* bytes, std::size_t size) override;
    [[nodiscard]] std::int64_t position() const override { return pos; }
    void seek(std::int64_t position) override;

private:
    std::string path;
    int fd = -1;
    std::int64_t pos = 0;
    std::int64_t file_size = 0;
};

}  // namespace zk46
