// The operations with a panel: each builds its command lines and checks the
// replies through the protocol's framing.

#include "comms/transfer_thread.h"

#include "comms/usb_device.h"
#include "platform/byte_stream.h"
#include "platform/fd_owner.h"
#include "platform/files.h"
#include "platform/zip_file.h"
#include "table/gendb.h"
#include "util/checksum.h"
#include "util/file_names.h"
#include "util/folders.h"
#include "util/password.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>

namespace zk46 {

namespace {

constexpr std::string_view controller_firmware_comment = "ZK46 Controller Firmware";
constexpr std::string_view mui_firmware_comment = "ZK46 MUI Firmware";
constexpr std::array<const char*, 3> firmware_members{"manifest.json", "manifest.sig", "rootfs.ubifs"};
constexpr std::string_view config_member = "config,1.json";
constexpr std::string_view volumes_member = "volumes,1.bin";

// Closes the link when the worker ends, however it ends.
class close_link_at_end {
public:
    explicit close_link_at_end(Tusb_device& device) : device(device) {}
    ~close_link_at_end() { device.usb_close(); }
    close_link_at_end(const close_link_at_end&) = delete;
    close_link_at_end& operator=(const close_link_at_end&) = delete;

private:
    Tusb_device& device;
};

// A slot number as the panel lists it: leading blanks skipped, digits, the
// rest ignored. No number fails the operation.
unsigned long slot_number(const std::string& line)
{
    std::size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r' || line[at] == '\n' ||
                                line[at] == '\v' || line[at] == '\f'))
        ++at;
    unsigned long value = 0;
    const char* first = line.data() + at;
    const auto [end, error] = std::from_chars(first, line.data() + line.size(), value);
    if (error != std::errc() || end == first)
        throw transfer_error("Panel sent \"" + line + "\" where a slot number was expected");
    return value;
}

bool is_plain_panel_file_name(std::string_view name)
{
    return name.find_first_of(":/\\") == std::string_view::npos;
}

// The archive member that a panel file is sent from: looked up before its
// command goes out, so a missing member fails before the panel waits for it.
zip_member_info checked_member(const zip_reader& archive, const std::string& name)
{
    return archive.member_info(name);
}

// An incoming file's name: this prefix and mkstemp's six letters and digits.
std::string incoming_prefix()
{
    return "." + std::string(new_document_stem) + "-";
}
constexpr std::size_t incoming_suffix_length = 6;

// Whether a name in the data folder is an incoming file's, or its save
// sibling's.
bool is_incoming_name(std::string_view name)
{
    const std::string prefix = incoming_prefix();
    const std::size_t base_length = prefix.size() + incoming_suffix_length;
    if (name.size() < base_length || !name.starts_with(prefix) ||
        !is_random_name_part(name.substr(prefix.size(), incoming_suffix_length), incoming_suffix_length))
        return false;
    return name.size() == base_length || is_sibling_name(name, name.substr(0, base_length));
}

// A private file in the data folder for a configuration on its way from the
// panel: it becomes a document only once it is whole, and goes otherwise.
// Locked while the read lives, so that another program's clean-up of killed
// reads leaves it alone (the archive written over it is locked by its writer
// until that goes).
class incoming_file {
public:
    incoming_file() : file_path(with_trailing_slash(data_dir()) + incoming_prefix() + "XXXXXX")
    {
        file.reset(::mkstemp(file_path.data()));
        if (!file.valid()) {
            const int error = errno;
            throw file_error("Error writing file " + file_path, system_error_text(error), error);
        }
        while (::flock(file.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~incoming_file()
    {
        if (!published)
            ::unlink(file_path.c_str());
    }
    incoming_file(const incoming_file&) = delete;
    incoming_file& operator=(const incoming_file&) = delete;

    [[nodiscard]] const std::string& path() const { return file_path; }

    // Gives the whole configuration a new NONAME name in the data folder,
    // never one that exists, and answers it.
    std::string publish()
    {
        for (;;) {
            std::string name = next_new_document_name();
            if (publish_as_new_file(file_path, name)) {
                published = true;
                return name;
            }
        }
    }

private:
    std::string file_path;
    fd_owner file;
    bool published = false;
};

// The panel takes what it was sent into use as soon as the ACTIVATE line has
// reached it: an answer lost after that must not read as nothing done.
void expect_activated(Tusb_device& device, std::string_view what)
{
    try {
        expect_reply(device, "OK");
    } catch (const transfer_error&) {
        // The panel answered: it refused.
        throw;
    } catch (const usb_cancel_error&) {
        throw;
    } catch (const Exception& e) {
        throw Exception(std::string(e.what()) +
                        "\n\nACTIVATE was sent but its answer was lost: the panel may already run the new " +
                        std::string(what) + ".");
    }
}

}  // namespace

void remove_abandoned_reads(const std::string& folder)
{
    const std::string prefix = with_trailing_slash(folder);
    std::vector<std::string> abandoned;
    if (DIR* const dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (is_incoming_name(entry->d_name))
                abandoned.push_back(prefix + entry->d_name);
        ::closedir(dir);
    }
    for (const std::string& path : abandoned)
        remove_abandoned_file(path);
}

void Ttransfer_thread::send_login()
{
    set_progress_status("Sending login...");
    send_command(device, "USER " + user_name);
    expect_reply(device, "OK");
    send_secret_command(device, "PASS ", password);
    wipe(password);
    expect_reply(device, "OK");
}

void Ttransfer_thread::send_logoff()
{
    set_progress_status("Logging off...");
    send_command(device, "DEAUTH");
    expect_reply(device, "OK");
    device.usb_close();
}

void Ttransfer_thread::send_zip_member(const zip_reader& archive, const std::string& name)
{
    const zip_member_info info = checked_member(archive, name);
    if (info.size > std::numeric_limits<std::uint32_t>::max())
        throw Exception("Archive member " + name + " is too large to send");
    const std::unique_ptr<byte_stream> data = archive.open_member(name);
    send_body(device, *data, static_cast<std::uint32_t>(info.size), info.crc, *this);
}

void Ttransfer_thread::send_file(const std::string& path)
{
    file_stream file(path);
    const stream_crc whole = stream_crc32(file);
    if (whole.size > std::numeric_limits<std::uint32_t>::max())
        throw Exception("The file " + path + " is too large to send");
    send_body(device, file, static_cast<std::uint32_t>(whole.size), whole.crc, *this);
}

void Ttransfer_thread::do_firmware_work()
{
    const close_link_at_end closing(device);
    set_progress_status("Transferring firmware...");
    const zip_reader archive(file_name);
    const std::string comment = archive.comment();
    const bool mui = comment == mui_firmware_comment;
    if (!mui && comment != controller_firmware_comment)
        throw Exception("Not valid firmware");
    for (const char* member : firmware_members)
        (void)checked_member(archive, member);
    for (const char* member : firmware_members) {
        send_command(device, std::string("PUT ") + (mui ? "MUI:" : "") + "FIRMWARE:" + member);
        send_zip_member(archive, member);
    }
    set_progress_status("Activating...");
    send_command(device, "ACTIVATE");
    expect_activated(device, "firmware");
    device.usb_close();
    show_result("Activated OK");
}

void Ttransfer_thread::do_read_config_info_work()
{
    set_progress_status("Retrieving valid configs...");
    send_command(device, "VAR CONFIG=?");
    expect_reply(device, "OK");
    valid = {false, false};
    for (const std::string& line : read_list_reply(device)) {
        const unsigned long slot = slot_number(line);
        if (slot != 1 && slot != 2)
            throw transfer_error("Panel listed slot " + std::to_string(slot) + ", expected 1 or 2");
        valid[slot - 1] = true;
    }

    set_progress_status("Retrieving config info...");
    info = {std::string(), std::string()};
    for (int slot = 1; slot <= 2; ++slot) {
        if (!valid[static_cast<std::size_t>(slot - 1)])
            continue;
        send_command(device, "PRINT INFO:" + std::to_string(slot));
        expect_reply(device, "OK");
        std::string& text = info[static_cast<std::size_t>(slot - 1)];
        for (const std::string& line : read_list_reply(device))
            text += line + "\r\n";
        // The empty line that closes the list belongs to the text too.
        text += "\r\n";
    }

    set_progress_status("Retrieving current config setting...");
    send_command(device, "VAR CONFIG");
    expect_reply(device, "OK");
    const std::string line = read_reply_line(device);
    active_config.reset();
    site_volumes = false;
    if (!line.empty()) {
        const unsigned long slot = slot_number(line);
        if (slot != 1 && slot != 2)
            throw transfer_error("Panel reports active slot " + std::to_string(slot) + ", expected 1 or 2");
        active_config = static_cast<int>(slot);
        device.usb_skip_until("\n");
        send_command(device, "GET VOLUMES:" + std::to_string(slot) + "?");
        // Any other answer only means the slot has no site volumes.
        site_volumes = read_reply_line(device) == "OK";
    }
    config_info_valid = true;
}

void Ttransfer_thread::do_read_database_work()
{
    set_progress_status("Getting config JSON...");
    remove_abandoned_reads(data_dir());
    // Written aside first: a read that fails leaves no file behind.
    incoming_file written;
    zip_writer archive(written.path());
    const int compression = get_zip_compression();
    const std::string slot = std::to_string(read_slot);

    send_command(device, "GET CONFIG:" + slot);
    memory_stream config;
    receive_body(device, config, true, *this);
    archive.add(std::string(config_member), std::string(config.view()), compression);

    set_progress_status("Getting volumes data...");
    send_command(device, "GET VOLUMES:" + slot);
    const std::string reply = read_reply_line(device);
    if (reply == "OK") {
        memory_stream volumes;
        receive_body(device, volumes, false, *this);
        archive.add(std::string(volumes_member), std::string(volumes.view()), compression);
    } else if (reply_message(reply).find("no volumes") == std::string::npos) {
        throw transfer_error(reply_message(reply));
    }

    set_progress_status("Getting files list...");
    send_command(device, "GET FILE:LIST?");
    expect_reply(device, "OK");
    std::vector<std::string> files;
    for (std::string& name : read_list_reply(device))
        if (is_plain_panel_file_name(name))
            files.push_back(std::move(name));
    for (const std::string& name : files) {
        set_progress_status("Getting file...");
        send_command(device, "GET FILE:" + name);
        memory_stream file;
        receive_body(device, file, true, *this);
        archive.add(name, std::string(file.view()), compression);
    }
    archive.set_comment("ZK46");
    archive.commit();
    read_file_name = written.publish();
    show_result("Read DB OK");
    succeeded = true;
}

void Ttransfer_thread::do_write_database_work()
{
    set_progress_status("Putting config JSON...");
    const zip_reader archive(file_name);
    (void)checked_member(archive, std::string(config_member));
    send_command(device, "PUT CONFIG");
    send_zip_member(archive, std::string(config_member));
    if (retain_volumes) {
        set_progress_status("Retaining volumes...");
        send_command(device, "RETAIN VOLUMES");
        expect_reply(device, "OK");
    }
    set_progress_status("Getting missing files list...");
    send_command(device, "PUT FILE:NEEDED?");
    expect_reply(device, "OK");
    for (const std::string& name : read_list_reply(device)) {
        set_progress_status("Sending file...");
        (void)checked_member(archive, name);
        send_command(device, "PUT FILE:" + name);
        send_zip_member(archive, name);
    }
    set_progress_status("Activating...");
    send_command(device, "ACTIVATE");
    expect_activated(device, "configuration");
    refresh_config_info_after("Wrote database OK");
}

void Ttransfer_thread::do_get_lost_request_work()
{
    const close_link_at_end closing(device);
    // The request reaches its name only once it has arrived whole.
    file_replacement request(file_name);
    set_progress_status("Getting lost password request...");
    send_command(device, "GET LOST");
    memory_stream body;
    receive_body(device, body, true, *this);
    request.write(body.view());
    request.commit();
    show_result("Got lost request OK.");
}

void Ttransfer_thread::do_put_lost_response_work()
{
    const close_link_at_end closing(device);
    set_progress_status("Putting lost password response...");
    send_command(device, "PUT LOSTSIG");
    send_file(file_name);
    show_result("ZK46 unlocked OK");
}

void Ttransfer_thread::do_set_active_config_work()
{
    set_progress_status("Setting active config...");
    send_command(device, "VAR CONFIG=" + std::to_string(new_active));
    expect_reply(device, "OK");
    refresh_config_info_after("Set active database OK");
}

void Ttransfer_thread::do_delete_all_work()
{
    set_progress_status("Deleting all config data...");
    send_command(device, "REMOVE ALL");
    expect_reply(device, "OK");
    refresh_config_info_after("Removed all config data OK");
}

void Ttransfer_thread::refresh_config_info_after(const char* done)
{
    try {
        do_read_config_info_work();
    } catch (const usb_cancel_error&) {
        show_result(done);
        throw;
    } catch (const std::exception& e) {
        // One message: the panel did what it was asked, only the dialog is behind.
        throw Exception(std::string(done) + ", but the slot information could not be read again: " + e.what());
    }
    show_result(done);
}

}  // namespace zk46
