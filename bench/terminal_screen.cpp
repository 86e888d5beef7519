// The terminal's screen model fed real output (captured once from programs
// run under an 80 x 24 pseudo-terminal by capture_terminal.py, see
// captures/) and a panel console's kind of stream, in the 1000-byte blocks
// the poll timer hands it, beside libvterm doing the same screen's work on
// the same bytes in the same run: an 80 x 24 screen whose changes are taken
// after every block and whose lines scrolled off are kept (1000 rows), as
// the terminal window keeps them. Goal: at least 10x less CPU than libvterm
// on every stream.

#include "comms/terminal_screen.h"
#include "xorshift.h"

#include <benchmark/benchmark.h>

#ifdef ZK46_BENCH_LIBVTERM
#include <vterm.h>
#endif

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t block_bytes = 1000;

// What a panel's console sends: status lines, some in colour, cursor moves,
// line and screen erasures, now and then a sequence the screen ignores.
std::string panel_console(std::size_t size)
{
    std::string out;
    out.reserve(size + 256);
    xorshift32 next;
    while (out.size() < size) {
        switch (next() % 8) {
        case 0:
            out += "\x1b[1;3" + std::to_string(next() % 8) + "mZone " + std::to_string(next() % 600) + " EVAC\x1b[0m";
            break;
        case 1:
            out += "\x1b[" + std::to_string(next() % 24 + 1) + ";" + std::to_string(next() % 80 + 1) + "H";
            break;
        case 2:
            out += "\x1b[K";
            break;
        case 3:
            out += "\x1b[?25h";
            break;
        default:
            break;
        }
        out += "12:34:56 Amplifier " + std::to_string(next() % 64) + " line fault cleared, volume " +
               std::to_string(next() % 100) + "%\r\n";
    }
    out.resize(size);
    return out;
}

std::string capture(const char* name)
{
    std::ifstream in(std::string(ZK46_BENCH_CAPTURES) + "/" + name + ".bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct stream {
    const char* name;
    std::string bytes;
};

const std::vector<stream>& streams()
{
    static const std::vector<stream> all = [] {
        std::vector<stream> s;
        for (const char* name : {"ls", "grep", "diff", "man", "top", "vim", "tput"})
            s.push_back({name, capture(name)});
        s.push_back({"panel", panel_console(1 << 20)});
        return s;
    }();
    return all;
}

template <typename Feed>
void run_blocks(benchmark::State& state, Feed&& feed)
{
    const std::string& bytes = streams()[static_cast<std::size_t>(state.range(0))].bytes;
    if (bytes.empty()) {
        state.SkipWithError("no capture: run bench/capture_terminal.py");
        return;
    }
    for (auto _ : state) {
        for (std::size_t at = 0; at < bytes.size(); at += block_bytes)
            feed(bytes.data() + at, std::min(block_bytes, bytes.size() - at));
        benchmark::ClobberMemory();
    }
    state.SetLabel(streams()[static_cast<std::size_t>(state.range(0))].name);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void ScreenReceive(benchmark::State& state)
{
    auto screen = std::make_unique<zk46::Tterminal_screen>();
    run_blocks(state, [&](const char* data, std::size_t size) {
        screen->receive({reinterpret_cast<const std::uint8_t*>(data), size});
        benchmark::DoNotOptimize(screen->take_changes());
    });
}

void each_stream(benchmark::internal::Benchmark* b)
{
    for (std::size_t i = 0; i < 8; ++i)
        b->Arg(static_cast<int>(i));
}
BENCHMARK(ScreenReceive)->Apply(each_stream)->Unit(benchmark::kMicrosecond);

#ifdef ZK46_BENCH_LIBVTERM
// libvterm's screen, given what the terminal window asks of its own: damage
// merged per block and flushed after it, lines scrolled off copied into a
// ring of 1000, replies to the program's queries dropped. The alternate
// screen is left off, which spares libvterm work the screen model does not
// do either.
class libvterm_screen {
public:
    libvterm_screen() : vt(vterm_new(zk46::term_screen_rows, zk46::term_columns))
    {
        vterm_set_utf8(vt, 1);
        vterm_output_set_callback(vt, [](const char*, std::size_t, void*) {}, nullptr);
        screen = vterm_obtain_screen(vt);
        callbacks.damage = [](VTermRect, void* user) {
            ++static_cast<libvterm_screen*>(user)->damages;
            return 1;
        };
        callbacks.sb_pushline = [](int cols, const VTermScreenCell* cells, void* user) {
            auto& self = *static_cast<libvterm_screen*>(user);
            VTermScreenCell* line = self.scrollback.data() + self.head * zk46::term_columns;
            std::memcpy(line, cells, sizeof(VTermScreenCell) * static_cast<std::size_t>(std::min(cols, zk46::term_columns)));
            self.head = (self.head + 1) % zk46::term_scrollback_rows;
            return 1;
        };
        vterm_screen_set_callbacks(screen, &callbacks, this);
        vterm_screen_set_damage_merge(screen, VTERM_DAMAGE_SCROLL);
        vterm_screen_reset(screen, 1);
    }
    ~libvterm_screen() { vterm_free(vt); }
    libvterm_screen(const libvterm_screen&) = delete;
    libvterm_screen& operator=(const libvterm_screen&) = delete;

    void receive(const char* data, std::size_t size)
    {
        vterm_input_write(vt, data, size);
        vterm_screen_flush_damage(screen);
    }

    long long damages = 0;

private:
    VTerm* vt;
    VTermScreen* screen = nullptr;
    VTermScreenCallbacks callbacks{};
    std::vector<VTermScreenCell> scrollback =
        std::vector<VTermScreenCell>(static_cast<std::size_t>(zk46::term_scrollback_rows * zk46::term_columns));
    int head = 0;
};

void AnchorLibvterm(benchmark::State& state)
{
    auto screen = std::make_unique<libvterm_screen>();
    run_blocks(state, [&](const char* data, std::size_t size) { screen->receive(data, size); });
    benchmark::DoNotOptimize(screen->damages);
}
BENCHMARK(AnchorLibvterm)->Apply(each_stream)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
