#pragma once

#include "platform/fd_owner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk46::test {

// The far end of a port under test: a pseudo-terminal, whose slave the
// serial driver opens by name, or a TCP server on 127.0.0.1. Reads wait at
// most the time-out given, for bytes that the kernel passes on at once.

inline constexpr int peer_wait_ms = 2000;

// Reads what arrives within wait_ms, up to max_bytes.
std::vector<std::uint8_t> read_some(int fd, std::size_t max_bytes, int wait_ms = peer_wait_ms);
// Reads until count bytes have arrived or nothing came for wait_ms.
std::vector<std::uint8_t> read_exactly(int fd, std::size_t count, int wait_ms = peer_wait_ms);
void write_all(int fd, const std::vector<std::uint8_t>& bytes);
// True when fd becomes readable within wait_ms.
bool readable(int fd, int wait_ms);

class pty_pair {
public:
    pty_pair();
    [[nodiscard]] int master() const { return master_fd.get(); }
    [[nodiscard]] const std::string& slave_name() const { return name; }
    // True when bytes wait on the port's side within wait_ms (the kernel
    // passes them from master to slave on a work queue).
    [[nodiscard]] bool port_input_waiting(int wait_ms = peer_wait_ms) const
    {
        return slave_fd.valid() && readable(slave_fd.get(), wait_ms);
    }
    // The device goes away: the port's side sees a hang-up.
    void remove_device();

private:
    fd_owner master_fd;
    // Held open so that the master does not see a hang-up between the
    // driver's opens.
    fd_owner slave_fd;
    std::string name;
};

class loopback_server {
public:
    loopback_server();
    [[nodiscard]] int port() const { return listen_port; }
    // The connection the client made (waits for it within peer_wait_ms).
    int accept();
    [[nodiscard]] int peer() const { return connection.get(); }
    void close_peer() { connection.reset(); }
    // Stops listening: connects to this port are refused from now on.
    void stop_listening() { listener.reset(); }

private:
    fd_owner listener;
    fd_owner connection;
    int listen_port = 0;
};

}  // namespace zk46::test
