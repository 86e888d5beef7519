#pragma once

#include "support/usb_emulator.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46::test {

// A panel behind an emulated USB device: it speaks the panel's side of every
// command the program sends, keeps two configuration slots, files, volumes,
// firmware and the lost-password exchange, and fails on demand.
class panel_emulator final : public usb_panel_side {
public:
    struct slot {
        bool valid = false;
        std::vector<std::string> info;
        std::string config;
        std::optional<std::string> volumes;
    };

    // What to do to the answer of the next command that equals the given one,
    // or starts with it when it ends with ':'.
    enum class fault {
        error_reply,     // "Error: " + text instead of the answer
        raw_reply,       // text + "\n" instead of the answer
        wrong_crc,       // a body whose Content-CRC32 is off by one
        no_header,       // a body without its Content-Length line
        short_body,      // a body whose length says 10 more bytes than follow
        stall,           // no answer at all
        disconnect,      // the device goes away after half the body; a command
                         // without one is carried out and its answer lost
        disconnect_after,  // the device goes away once its answer has been read
    };

    explicit panel_emulator(usb_emulated_device& device);

    void fail_next(std::string command, fault kind, std::string text = {});

    // The panel's state.
    std::string user = "engineer";
    std::string password = "secret";
    bool logged_in = false;
    std::array<slot, 2> slots;
    std::optional<int> active;
    std::map<std::string, std::string> files;  // files the panel holds (GET FILE)
    std::vector<std::string> needed;           // files it asks for on a write (PUT FILE:NEEDED?)
    std::string lost_request = "lost-request-bytes";

    // Whether bodies from the PC are kept (benchmarks only count them).
    bool keep_bodies = true;

    // What reached it.
    std::vector<std::string> commands;                  // every command line, without its line feed
    std::vector<std::pair<std::string, std::string>> bodies;  // the command a body came with, and the body
    bool retained_volumes = false;
    int activations = 0;
    std::string pending_config;

    // usb_panel_side
    void on_out(usb_emulated_device& device, std::string_view bytes) override;

private:
    struct planned_fault {
        std::string prefix;
        fault kind;
        std::string text;
    };

    void on_line(const std::string& line);
    void on_body_header(const std::string& line);
    void on_body_bytes(std::string_view bytes);
    void body_complete();
    void reply(std::string_view text);
    void send_body_reply(const std::string& body, bool ok_first);
    std::optional<planned_fault> take_fault(const std::string& line);
    bool needs_login(const std::string& line) const;

    usb_emulated_device& device;
    std::string line_buffer;
    // A command that carries a body from the PC: its header, then its bytes.
    std::string body_command;
    bool reading_header = false;
    std::size_t body_length = 0;
    std::uint32_t body_crc = 0;
    bool reading_body = false;
    std::string body;
    std::size_t body_received = 0;
    std::uint32_t body_running_crc = 0;
    std::vector<planned_fault> faults;
    std::optional<planned_fault> current_fault;
};

}  // namespace zk46::test
