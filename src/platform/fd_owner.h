#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zk46 {

// Owns a file descriptor (a file, a serial device, a socket) and closes it.
class fd_owner {
public:
    fd_owner() = default;
    explicit fd_owner(int fd) : fd(fd) {}
    ~fd_owner() { reset(); }
    fd_owner(const fd_owner&) = delete;
    fd_owner& operator=(const fd_owner&) = delete;
    fd_owner(fd_owner&& other) noexcept : fd(other.release()) {}
    fd_owner& operator=(fd_owner&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    [[nodiscard]] int get() const { return fd; }
    [[nodiscard]] bool valid() const { return fd >= 0; }
    [[nodiscard]] int release() { return std::exchange(fd, -1); }
    void reset(int new_fd = -1)
    {
        const int old = std::exchange(fd, new_fd);
        if (old >= 0)
            ::close(old);
    }
    // Closes now and tells whether the close went well (a deferred write
    // error can show up only here).
    bool close()
    {
        const int closing = std::exchange(fd, -1);
        return ::close(closing) == 0 || errno == EINTR;
    }

private:
    int fd = -1;
};

}  // namespace zk46
