// Writing a 20 MB configuration archive to the emulated panel through the
// whole protocol (framing, CRC of every member, progress), beside the anchor:
// the same bytes through the emulated transport alone, in the link's blocks.

#include "comms/transfer_thread.h"
#include "comms/usb_device.h"
#include "platform/files.h"
#include "platform/zip_file.h"
#include "support/panel_emulator.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/transfer_fakes.h"
#include "support/usb_emulator.h"
#include "util/checksum.h"
#include "xorshift.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace zk46;

constexpr std::size_t archive_bytes = 20U << 20;
constexpr std::size_t member_bytes = 1U << 20;

std::string member(std::size_t index)
{
    std::string bytes(member_bytes, '\0');
    xorshift32 next(static_cast<std::uint32_t>(index) * 2654435761U + 1);
    for (char& c : bytes)
        c = static_cast<char>(next());
    return bytes;
}

// Stored members of random bytes: the archive is as large as its data.
struct archive_fixture {
    archive_fixture()
    {
        zip_writer archive(path);
        archive.add("config,1.json", member(0), zip_stored);
        for (std::size_t i = 1; i < archive_bytes / member_bytes; ++i) {
            const std::string name = "msg" + std::to_string(i) + ".wav";
            archive.add(name, member(i), zip_stored);
            needed.push_back(name);
        }
        archive.set_comment("ZK46");
        archive.commit();
    }

    test::temp_folder folder;
    std::string path = folder.file("big.zk46");
    std::vector<std::string> needed;
};

void BM_WriteArchiveToPanel(benchmark::State& state)
{
    static archive_fixture archive;
    test::scripted_ui ui;
    test::recording_progress progress;
    test::usb_emulator emulator;
    emulator.keep_transcript = false;
    test::usb_emulated_device& device = emulator.add_device();
    test::panel_emulator panel(device);
    panel.needed = archive.needed;
    panel.logged_in = true;
    panel.keep_bodies = false;
    Tusb_device link(&emulator);
    for (auto _ : state) {
        Ttransfer_thread run(Ttransfer_thread::write_database, &link);
        run.device_path = device.setup().path;
        run.file_name = archive.path;
        run.Execute();
        panel.bodies.clear();
        panel.files.clear();
        progress.positions.clear();
        progress.statuses.clear();
    }
    if (!ui.messages.empty() && ui.messages.back().text != "Wrote database OK")
        state.SkipWithError(ui.messages.back().text.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive_bytes));
}
BENCHMARK(BM_WriteArchiveToPanel)->Unit(benchmark::kMillisecond);

// The anchor: the same bytes as 32 KiB writes straight to the emulated
// transport, with a panel that checks their CRC-32 as the emulated panel does.
class sink_panel final : public test::usb_panel_side {
public:
    void on_out(test::usb_emulated_device&, std::string_view bytes) override
    {
        crc = crc32_update(bytes.data(), bytes.size(), crc);
    }
    std::uint32_t crc = 0;
};

void BM_TransportAlone(benchmark::State& state)
{
    static archive_fixture archive;
    test::usb_emulator emulator;
    emulator.keep_transcript = false;
    test::usb_emulated_device& device = emulator.add_device();
    sink_panel panel;
    device.set_panel(&panel);
    usb_endpoints endpoints;
    if (!emulator.open(device.setup().path, endpoints).ok())
        state.SkipWithError("open failed");
    std::string block(Tusb_device::block_bytes, '\0');
    for (auto _ : state) {
        // Opened in the loop, as every write opens its archive.
        const zip_reader reader(archive.path);
        for (const std::string& name : reader.member_names()) {
            const auto data = reader.open_member(name);
            for (;;) {
                const std::size_t got = data->read(block.data(), block.size());
                if (got == 0)
                    break;
                (void)emulator.write(block.data(), got, 15000);
            }
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive_bytes));
}
BENCHMARK(BM_TransportAlone)->Unit(benchmark::kMillisecond);

}  // namespace
