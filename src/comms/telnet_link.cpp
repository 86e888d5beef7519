#include "comms/telnet_link.h"

#include "comms/byte_queue.h"
#include "platform/fd_owner.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/ui.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace zk46 {

namespace {

constexpr std::string_view host_prompt_caption = "TCP/IP Host";
constexpr std::string_view host_prompt_text =
    "Enter Host name or address\noptionally followed by : or / then port-number";
constexpr std::string_view host_closed_text = "The host closed the connection.";

fd_owner telnet_socket;
std::string telnet_host;
byte_queue telnet_send_queue;
byte_queue telnet_receive_queue;
comms_event_function comms_event_handler;

// What failed, with the host, over why: the box's title is the program's.
void show_socket_error(const std::string& text, std::string_view caption)
{
    show_error(std::string(caption) + "\n\n" + text);
}

// A failed step: the socket goes and the reason is shown under the step's caption.
int comms_socket_error(const std::string& text, std::string_view caption)
{
    telnet_socket.reset();
    show_socket_error(text, caption);
    return -1;
}

int comms_socket_error(int error_number, std::string_view caption)
{
    return comms_socket_error(system_error_text(error_number), caption);
}

// The link broke: said once, since the socket is gone afterwards and every
// later call finds no connection.
void link_broken(const std::string& reason)
{
    comms_socket_error(reason, "Telnet disconnected from " + telnet_host);
    if (comms_event_handler)
        comms_event_handler(false);
}

bool would_block(int error_number)
{
    return error_number == EAGAIN || error_number == EWOULDBLOCK || error_number == EINTR;
}

// Sends what the socket takes now; -1 when the link broke.
ssize_t send_some(const std::uint8_t* bytes, std::size_t count)
{
    // MSG_NOSIGNAL: a peer that has gone must not end the program by SIGPIPE.
    const ssize_t sent = ::send(telnet_socket.get(), bytes, count, MSG_NOSIGNAL);
    if (sent >= 0)
        return sent;
    if (would_block(errno))
        return 0;
    link_broken(system_error_text(errno));
    return -1;
}

void telnet_flush_send()
{
    while (!telnet_send_queue.empty() && telnet_socket.valid()) {
        const ssize_t sent = send_some(telnet_send_queue.front(), telnet_send_queue.size());
        if (sent <= 0)
            return;
        telnet_send_queue.pop_front(static_cast<std::size_t>(sent));
    }
}

void telnet_receive()
{
    std::array<std::uint8_t, telnet_receive_block_bytes> block{};
    const ssize_t got = ::recv(telnet_socket.get(), block.data(), block.size(), 0);
    if (got > 0) {
        telnet_receive_queue.push_back(block.data(), static_cast<std::size_t>(got));
        return;
    }
    if (got == 0)
        link_broken(std::string(host_closed_text));
    else if (!would_block(errno))
        link_broken(system_error_text(errno));
}

// Asks for the address; false when cancelled or left empty.
bool ask_address(std::string& answer)
{
    std::vector<std::string> texts{settings().read_string(telnet_host_key, "")};
    if (!ui().multi_input(std::string(host_prompt_caption), {std::string(host_prompt_text)}, texts, {""}) ||
        texts.empty() || texts.front().empty())
        return false;
    answer = texts.front();
    settings().write_string(telnet_host_key, answer);
    return true;
}

struct addrinfo_deleter {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

// Waits, within the time-out, for a connect started on a non-blocking socket; 0 or the error.
int finish_connect()
{
    pollfd waiting{telnet_socket.get(), POLLOUT, 0};
    int ready = 0;
    do
        ready = ::poll(&waiting, 1, telnet_connect_timeout_ms);
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return errno;
    if (ready == 0)
        return ETIMEDOUT;
    int error_number = 0;
    socklen_t size = sizeof error_number;
    if (::getsockopt(telnet_socket.get(), SOL_SOCKET, SO_ERROR, &error_number, &size) != 0)
        return errno;
    return error_number;
}

}  // namespace

telnet_address split_telnet_address(std::string_view answer)
{
    std::size_t separator = answer.find('/');
    if (separator == std::string_view::npos)
        separator = answer.find(':');
    if (separator == std::string_view::npos)
        return {std::string(answer), std::string(telnet_default_port)};
    return {std::string(answer.substr(0, separator)),
            std::string(answer.substr(separator + 1, telnet_port_max_chars))};
}

int telnet_connect()
{
    telnet_send_queue.clear();
    telnet_receive_queue.clear();
    telnet_socket.reset();

    std::string answer;
    if (!ask_address(answer))
        return -1;

    telnet_socket.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!telnet_socket.valid())
        return comms_socket_error(errno, "Could not open TCP socket");

    const telnet_address address = split_telnet_address(answer);
    telnet_host = address.host;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int resolved = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
    const std::unique_ptr<addrinfo, addrinfo_deleter> addresses(found);
    if (resolved != 0)
        return comms_socket_error(resolved == EAI_SYSTEM ? system_error_text(errno) : ::gai_strerror(resolved),
                                  "Could not resolve the address of " + address.host);

    // Non-blocking from the start, so that an unanswering host costs at most
    // the time-out rather than the system's minutes.
    int error_number = 0;
    if (::connect(telnet_socket.get(), addresses->ai_addr, addresses->ai_addrlen) != 0)
        error_number = errno == EINPROGRESS ? finish_connect() : errno;
    if (error_number != 0)
        return comms_socket_error(error_number, "Could not connect to " + address.host);
    return telnet_port_id;
}

void telnet_close()
{
    telnet_socket.reset();
}

void telnet_write(const std::uint8_t* bytes, int count)
{
    // After a break the user has been told; there is nowhere to send to until
    // the next connect, which starts with empty queues.
    if (!telnet_socket.valid() || count <= 0)
        return;
    if (!telnet_send_queue.empty()) {
        telnet_send_queue.push_back(bytes, static_cast<std::size_t>(count));
        return;
    }
    const ssize_t sent = send_some(bytes, static_cast<std::size_t>(count));
    if (sent < 0)
        return;
    telnet_send_queue.push_back(bytes + sent, static_cast<std::size_t>(count - sent));
}

int telnet_poll()
{
    if (!telnet_socket.valid())
        return 0;
    telnet_flush_send();
    if (telnet_socket.valid())
        telnet_receive();
    return static_cast<int>(telnet_receive_queue.size());
}

int telnet_read(std::uint8_t* buffer, int max_count)
{
    telnet_poll();
    if (max_count <= 0)
        return 0;
    return static_cast<int>(telnet_receive_queue.take(buffer, static_cast<std::size_t>(max_count)));
}

int telnet_tx_pending()
{
    return static_cast<int>(telnet_send_queue.size());
}

bool telnet_is_open()
{
    return telnet_socket.valid();
}

std::string telnet_status_text()
{
    return telnet_host + (telnet_socket.valid() ? " Connected" : " NOT Connected");
}

void telnet_set_event_handler(comms_event_function handler)
{
    comms_event_handler = std::move(handler);
}

}  // namespace zk46
