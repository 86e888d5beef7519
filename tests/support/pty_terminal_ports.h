/*
 * Lets a test exchange bytes with a terminal session without serial hardware, by opening a
 * connected pair of descriptors. What write() puts into the master comes out of device_received(),
 * and what device_send() puts into the slave comes out of read(). Both calls need a successful
 * open() first, since it creates the pair; close() drops both ends.
 */
#pragma once

#include "comms/terminal_session.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace zk46::test {

// The terminal's port over a pseudo-terminal: the terminal holds the master
// side, the test plays the device on the slave side (raw, so bytes pass unchanged).
class pty_terminal_ports final : public Tterminal_ports {
public:
    static constexpr int port_id = 0;

    pty_terminal_ports() = default;
    ~pty_terminal_ports() override { close(port_id); }
    pty_terminal_ports(const pty_terminal_ports&) = delete;
    pty_terminal_ports& operator=(const pty_terminal_ports&) = delete;

    int open(const std::string& name, int baud) override
    {
        // Reopening first drops the old pair, so its descriptors do not leak; a refused name
        // therefore also leaves the port closed.
        close(port_id);
        opened_baud = baud;
        if (name != device_name || ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            return -1;
        // Without raw mode the line discipline would echo input, translate line ends and hold
        // bytes back until a newline. Non-blocking ends make a read with nothing waiting return at
        // once instead of hanging the test.
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        ::fcntl(slave, F_SETFL, ::fcntl(slave, F_GETFL) | O_NONBLOCK);
        return port_id;
    }
    void close(int id) override
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        // With -1 in both, a second close, such as the destructor's after an explicit one, does
        // nothing.
        master = slave = -1;
    }
    void write(int id, std::span<const std::uint8_t> bytes) override
    {
        if (master >= 0 && ::write(master, bytes.data(), bytes.size()) < 0)
            write_failed = true;
    }
    int read(int id, std::uint8_t* buffer, int max_count) override
    {
        if (master < 0)
            return 0;
        const ssize_t n = ::read(master, buffer, static_cast<std::size_t>(max_count));
        // An empty port gives -1 with EAGAIN, which is reported as 0 bytes, as is any other read
        // error.
        return n > 0 ? static_cast<int>(n) : 0;
    }
    int tx_pending(int id) override { return 0; }
    void set_xonxoff(int id, bool on) override {}
    void set_event_handler(std::function<void(bool)> handler) override {}
    std::string status_text(int id) override { return master >= 0 ? device_name : "Port Closed"; }
    int telnet_id() const override { return 12345; }
    std::vector<std::string> list_ports() override { return {device_name}; }
    std::string find_panel_port() override { return {}; }

    // The device's side.
    void device_send(std::string_view bytes) { (void)::write(slave, bytes.data(), bytes.size()); }
    [[nodiscard]] std::string device_received()
    {
        std::string out;
        char buffer[256];
        // Drains the slave in pieces of up to 256 bytes until a read finds nothing more.
        for (;;) {
            const ssize_t n = ::read(slave, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

    std::string device_name = "/dev/pts/test";
    int opened_baud = 0;
    bool write_failed = false;

private:
    int master = -1;
    int slave = -1;
};

}  // namespace zk46::test
