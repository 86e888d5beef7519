/*
 * Gives tests the far end of a port, either a pseudo-terminal pair or a loopback TCP server.
 * read_exactly repeats read_some, which asks readable before it reads, so a silent peer yields few
 * or no bytes. A loopback_server listens as soon as it is constructed, so a client may connect
 * before accept is called.
 */
#include "port_peers.h"

#include "platform/exception.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace zk46::test {

bool readable(int fd, int wait_ms)
{
    pollfd waiting{fd, POLLIN, 0};
    // A time-out, a poll error and a hang-up without pending input all count as not readable.
    return ::poll(&waiting, 1, wait_ms) > 0 && (waiting.revents & POLLIN) != 0;
}

std::vector<std::uint8_t> read_some(int fd, std::size_t max_bytes, int wait_ms)
{
    std::vector<std::uint8_t> bytes(max_bytes);
    if (!readable(fd, wait_ms))
        return {};
    const ssize_t got = ::read(fd, bytes.data(), bytes.size());
    // End of stream and a read error both give an empty result, the same as a time-out.
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

std::vector<std::uint8_t> read_exactly(int fd, std::size_t count, int wait_ms)
{
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
        const std::vector<std::uint8_t> more = read_some(fd, count - bytes.size(), wait_ms);
        // The wait starts afresh for each piece, so slow data may take longer than wait_ms in
        // total. A short result means that the bytes stopped coming.
        if (more.empty())
            break;
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    return bytes;
}

void write_all(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        // After EINTR or EAGAIN nothing was written, and the same bytes are offered again.
        if (wrote < 0 && errno != EINTR && errno != EAGAIN)
            throw Exception("write to the port's peer failed");
        if (wrote > 0)
            done += static_cast<std::size_t>(wrote);
    }
}

pty_pair::pty_pair()
{
    int master_end = -1;
    int slave_end = -1;
    std::array<char, 256> slave_path{};
    if (::openpty(&master_end, &slave_end, slave_path.data(), nullptr, nullptr) != 0)
        throw Exception("openpty failed");
    master_fd.reset(master_end);
    slave_fd.reset(slave_end);
    name = slave_path.data();
}

void pty_pair::remove_device()
{
    master_fd.reset();
    slave_fd.reset();
}

loopback_server::loopback_server() : listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is still 0, which lets bind pick a free one; getsockname then reads back which it
    // was.
    if (!listener.valid() || ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener.get(), 4) != 0 ||
        ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw Exception("loopback server could not listen");
    listen_port = ntohs(address.sin_port);
}

int loopback_server::accept()
{
    if (!readable(listener.get(), peer_wait_ms))
        throw Exception("no connection came to the loopback server");
    connection.reset(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    // The descriptor stays owned by connection, so callers must not close it.
    return connection.get();
}

}  // namespace zk46::test
