/*
 * Plays the panel's end of a text protocol over an emulated USB device. Bytes arrive through
 * on_out in pieces of any size, and the flags reading_header and reading_body sort them into
 * command lines, header lines or body bytes. on_line answers a command at once or, when a body is
 * to follow, leaves the answers to on_body_header and body_complete. current_fault is chosen per
 * command line and stays set until the next one unless a disconnect uses it up, so it also covers
 * the later replies of an upload.
 */
#include "support/panel_emulator.h"

#include "util/checksum.h"

#include <cstdio>

namespace zk46::test {

namespace {

// The empty line at the end closes the header. Five bytes give "Content-Length: 5", then the CRC
// as eight hex digits with leading zeros.
std::string header_text(std::size_t length, std::uint32_t crc, bool with_length)
{
    char crc_line[40];
    std::snprintf(crc_line, sizeof crc_line, "Content-CRC32: %08x\n", static_cast<unsigned>(crc));
    std::string text;
    if (with_length)
        text += "Content-Length: " + std::to_string(length) + "\n";
    return text + crc_line + "\n";
}

std::uint32_t crc_of(std::string_view bytes)
{
    return crc32_update(bytes.data(), bytes.size(), 0);
}

std::string list_reply(const std::vector<std::string>& lines)
{
    std::string text = "OK\n";
    for (const std::string& line : lines)
        text += line + "\n";
    return text + "\n";
}

}  // namespace

panel_emulator::panel_emulator(usb_emulated_device& device) : device(device)
{
    device.set_panel(this);
}

void panel_emulator::fail_next(std::string command, fault kind, std::string text)
{
    faults.push_back({std::move(command), kind, std::move(text)});
}

// A plan for "GET CONFIG:" matches "GET CONFIG:2", while a plan without the final colon needs the
// whole line to be equal. The earliest matching plan wins and is removed, so two plans for one
// command strike its next two uses in order.
std::optional<panel_emulator::planned_fault> panel_emulator::take_fault(const std::string& line)
{
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (line == it->prefix || (it->prefix.ends_with(':') && line.starts_with(it->prefix))) {
            planned_fault found = *it;
            faults.erase(it);
            return found;
        }
    }
    return std::nullopt;
}

void panel_emulator::reply(std::string_view text)
{
    // A plain command has done its work before it replies, so only its answer is lost. For an
    // upload the first reply is "Continue", so the device goes away there.
    if (current_fault && current_fault->kind == fault::disconnect) {
        current_fault.reset();
        device.disconnect();
        return;
    }
    device.send_in(text);
    if (current_fault && current_fault->kind == fault::disconnect_after) {
        current_fault.reset();
        device.disconnect_once_read();
    }
}

void panel_emulator::on_out(usb_emulated_device&, std::string_view bytes)
{
    while (!bytes.empty()) {
        if (reading_body) {
            // One transfer may hold the end of a body and the start of the next command. With 10
            // bytes still due and 14 at hand, 10 go to the body and 4 stay for the line reader.
            const std::size_t take = std::min(bytes.size(), body_length - body_received);
            if (keep_bodies)
                body.append(bytes.substr(0, take));
            // The sum is carried from piece to piece, so the check also works when keep_bodies is
            // off and the bytes are dropped.
            body_running_crc = crc32_update(bytes.data(), take, body_running_crc);
            body_received += take;
            bytes.remove_prefix(take);
            if (body_received == body_length)
                body_complete();
            continue;
        }
        const std::size_t end = bytes.find('\n');
        // A line cut off between two transfers waits in line_buffer until a later call brings its
        // line feed.
        if (end == std::string_view::npos) {
            line_buffer.append(bytes);
            return;
        }
        line_buffer.append(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
        std::string line = std::move(line_buffer);
        line_buffer.clear();
        if (reading_header)
            on_body_header(line);
        else
            on_line(line);
    }
}

void panel_emulator::on_body_header(const std::string& line)
{
    if (line.starts_with("Content-Length: ")) {
        body_length = std::stoul(line.substr(16));
    } else if (line.starts_with("Content-CRC32: ")) {
        body_crc = static_cast<std::uint32_t>(std::stoul(line.substr(15), nullptr, 16));
    } else if (line.empty()) {
        reading_header = false;
        body.clear();
        body_received = 0;
        body_running_crc = 0;
        reply("Continue\n");
        reading_body = true;
        // No bytes follow an empty body, so on_out would not finish it until something else
        // arrived.
        if (body_length == 0)
            body_complete();
    }
}

void panel_emulator::body_complete()
{
    reading_body = false;
    if (body_running_crc != body_crc) {
        reply("Error: CRC mismatch\n");
        return;
    }
    // The CRC has been checked, but the upload has no further effect here: pending_config and
    // files stay as they were, and a later ACTIVATE finds nothing new to write.
    if (!keep_bodies) {
        body.clear();
        reply("OK\n");
        return;
    }
    // A file can be fetched with GET FILE at once, whereas a configuration waits in pending_config
    // until ACTIVATE puts it into a slot.
    bodies.emplace_back(body_command, body);
    if (body_command == "PUT CONFIG")
        pending_config = body;
    else if (body_command.starts_with("PUT FILE:"))
        files[body_command.substr(9)] = body;
    reply("OK\n");
}

void panel_emulator::send_body_reply(const std::string& bytes, bool ok_first)
{
    std::size_t length = bytes.size();
    std::uint32_t crc = crc_of(bytes);
    bool with_length = true;
    std::string sent = bytes;
    // These faults change only what the header claims, while the bytes stay whole. With
    // short_body, 20 bytes are announced as 30, so a reader that trusts the length waits for 10
    // that never come.
    if (current_fault) {
        switch (current_fault->kind) {
        case fault::wrong_crc:
            ++crc;
            break;
        case fault::no_header:
            with_length = false;
            break;
        case fault::short_body:
            length += 10;
            break;
        default:
            break;
        }
    }
    const std::string head = (ok_first ? "OK\n" : "") + header_text(length, crc, with_length);
    // Handled before reply, which would drop the whole answer. Here the header promises 100 bytes,
    // for example, and 50 arrive before the device goes.
    if (current_fault && current_fault->kind == fault::disconnect) {
        current_fault.reset();
        device.send_in(head + sent.substr(0, sent.size() / 2));
        device.disconnect();
        return;
    }
    reply(head + sent);
}

bool panel_emulator::needs_login(const std::string& line) const
{
    // Logging in and the lost-password exchange must work without a login. Everything else, DEAUTH
    // included, is refused until then.
    return !(line.starts_with("USER ") || line.starts_with("PASS ") || line == "GET LOST" || line == "PUT LOSTSIG");
}

void panel_emulator::on_line(const std::string& line)
{
    // Recorded before the fault and login checks, so refused and stalled commands are listed too.
    commands.push_back(line);
    current_fault = take_fault(line);
    if (current_fault) {
        // The first three kinds replace the command, which is not carried out: a stalled ACTIVATE
        // changes no slot. The other kinds let it run and act when the reply is sent.
        switch (current_fault->kind) {
        case fault::error_reply:
            reply("Error: " + current_fault->text + "\n");
            return;
        case fault::raw_reply:
            reply(current_fault->text + "\n");
            return;
        case fault::stall:
            return;
        default:
            break;
        }
    }
    // "PUT FILE:NEEDED?" shares the prefix of an upload but is a question, answered further down.
    const auto starts_body_from_pc = line == "PUT CONFIG" || line == "PUT LOSTSIG" ||
                                     (line.starts_with("PUT FILE:") && line != "PUT FILE:NEEDED?") ||
                                     line.starts_with("PUT FIRMWARE:") || line.starts_with("PUT MUI:FIRMWARE:");
    if (needs_login(line) && !logged_in) {
        reply("Error: Not logged in\n");
        return;
    }
    if (starts_body_from_pc) {
        // Length and CRC are cleared so that values from an earlier upload cannot stand in for
        // missing header lines. The first answer comes when the header ends.
        body_command = line;
        body_length = 0;
        body_crc = 0;
        reading_header = true;
        return;
    }
    if (line.starts_with("USER ")) {
        // A USER line ends the current login even when the name is right; a matching PASS must
        // follow.
        logged_in = false;
        reply(line.substr(5) == user ? "OK\n" : "Error: Unknown user\n");
    } else if (line.starts_with("PASS ")) {
        logged_in = line.substr(5) == password;
        reply(logged_in ? "OK\n" : "Error: Login failed\n");
    } else if (line == "DEAUTH") {
        logged_in = false;
        reply("OK\n");
    } else if (line == "VAR CONFIG=?") {
        // Slots are numbered from 1 on the wire and from 0 in the array. If just the second is
        // valid, the reply is "OK", "2" and an empty line.
        std::vector<std::string> numbers;
        for (int i = 0; i < 2; ++i)
            if (slots[static_cast<std::size_t>(i)].valid)
                numbers.push_back(std::to_string(i + 1));
        reply(list_reply(numbers));
    } else if (line.starts_with("PRINT INFO:")) {
        const int n = std::stoi(line.substr(11));
        reply(list_reply(slots[static_cast<std::size_t>(n - 1)].info));
    } else if (line == "VAR CONFIG") {
        reply(active ? "OK\n" + std::to_string(*active) + "\n\n" : std::string("OK\n\n"));
    } else if (line.starts_with("GET VOLUMES:") && line.ends_with("?")) {
        // std::stoi stops at the first character that is not a digit, so "2?" gives 2.
        const int n = std::stoi(line.substr(12));
        reply(slots[static_cast<std::size_t>(n - 1)].volumes ? "OK\n" : "Error: no volumes\n");
    } else if (line.starts_with("GET VOLUMES:")) {
        const slot& s = slots[static_cast<std::size_t>(std::stoi(line.substr(12)) - 1)];
        if (s.volumes)
            send_body_reply(*s.volumes, true);
        else
            reply("Error: no volumes\n");
    } else if (line.starts_with("GET CONFIG:")) {
        send_body_reply(slots[static_cast<std::size_t>(std::stoi(line.substr(11)) - 1)].config, true);
    } else if (line == "GET FILE:LIST?") {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files)
            names.push_back(name);
        reply(list_reply(names));
    } else if (line.starts_with("GET FILE:")) {
        const auto found = files.find(line.substr(9));
        if (found == files.end())
            reply("Error: no such file\n");
        else
            send_body_reply(found->second, true);
    } else if (line == "RETAIN VOLUMES") {
        retained_volumes = true;
        reply("OK\n");
    } else if (line == "PUT FILE:NEEDED?") {
        reply(list_reply(needed));
    } else if (line == "ACTIVATE") {
        ++activations;
        if (!pending_config.empty()) {
            // The new configuration goes to the slot not in use: 2 when 1 is active, and 1 when 2
            // or none is.
            const int target = active == 1 ? 2 : 1;
            slot& s = slots[static_cast<std::size_t>(target - 1)];
            s.valid = true;
            s.config = pending_config;
            s.info = {"Written by the PC"};
            active = target;
            // Without this, a second ACTIVATE would write the same configuration into the other
            // slot.
            pending_config.clear();
        }
        reply("OK\n");
    } else if (line == "GET LOST") {
        send_body_reply(lost_request, true);
    } else if (line.starts_with("VAR CONFIG=")) {
        // The query "VAR CONFIG=?" has been answered above, which matters because std::stoi throws
        // when it finds no number.
        const int n = std::stoi(line.substr(11));
        if ((n == 1 || n == 2) && slots[static_cast<std::size_t>(n - 1)].valid) {
            active = n;
            reply("OK\n");
        } else {
            reply("Error: invalid slot\n");
        }
    } else if (line == "REMOVE ALL") {
        for (slot& s : slots)
            s = slot{};
        // An active number left behind would name an emptied slot. Files and the login are kept.
        active.reset();
        reply("OK\n");
    } else {
        reply("Error: Unknown command\n");
    }
}

}  // namespace zk46::test
