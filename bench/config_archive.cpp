// Saving and opening the maximal configuration's archive (see maximal_site.h)
// with its 200 messages of 10 s recordings (64 MB of audio), stored and
// deflated, beside libzip alone storing the same bytes, and libzip and
// RapidJSON alone opening them, in the same run (the anchors).
#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "maximal_site.h"
#include "platform/files.h"
#include "silent_ui.h"
#include "table/gendb.h"
#include "table/json.h"
#include "util/app_flags.h"
#include "xorshift.h"
#include "zk46db/audio_store.h"
#include "zk46db/wave_format.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {
namespace {

using bench::silent_ui;
using M = Tzk46_messages_table;

constexpr int message_count = 200;
constexpr std::size_t recording_ms = 10000;

// A spoken-like recording: a tone that drifts in pitch and loudness with a
// little noise, so that deflate finds what it finds in real audio.
std::string recording(int index)
{
    const std::size_t samples = recording_ms * panel_sample_rate / 1000;
    std::string wave = wave_header(static_cast<std::uint32_t>(samples * 2));
    wave.reserve(wave.size() + samples * 2);
    xorshift32 noise(static_cast<std::uint32_t>(index) * 2654435761u + 1);
    for (std::size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / panel_sample_rate;
        const double pitch = 180.0 + 20.0 * (index % 15) + 40.0 * std::sin(t * 3.0);
        const double loud = 6000.0 * (0.6 + 0.4 * std::sin(t * 5.0 + index));
        const auto sample = static_cast<std::int16_t>(loud * std::sin(2 * M_PI * pitch * t) +
                                                      static_cast<int>(noise() % 512) - 256);
        wave += static_cast<char>(sample & 0xff);
        wave += static_cast<char>((sample >> 8) & 0xff);
    }
    return wave;
}

// The document: the maximal configuration, every message named and carrying
// a recording of its own (the one the site shares is then named by none, so
// it is not saved).
struct archive_inputs {
    std::unique_ptr<Tzk46db> doc;
    std::string json;
    std::vector<std::pair<std::string, audio_bytes>> members;
    std::uint64_t bytes = 0;
};

const archive_inputs& inputs()
{
    static const archive_inputs made = [] {
        silent_ui ui;
        archive_inputs in;
        in.doc = std::make_unique<Tzk46db>();
        bench::fill_maximal_configuration(*in.doc);
        for (int row = 0; row < message_count; ++row) {
            auto wave = std::make_shared<const audio_data>(recording(row));
            const std::string name = audio_file_name(*wave) + ".wav";
            store_audio(in.doc->audio, name, wave);
            in.doc->messages.cell(M::name, row).text = "Message " + std::to_string(row + 1);
            in.doc->messages.cell(M::filename, row).text = name;
            in.doc->messages.cell(M::duration, row).value = static_cast<std::int32_t>(recording_ms);
            in.members.emplace_back(name, wave);
            in.bytes += wave->size();
        }
        memory_stream json;
        in.doc->write_config_json(json, "/data/panel.zk46");
        in.json = json.view();
        in.bytes += in.json.size();
        return in;
    }();
    return made;
}

std::string archive_path()
{
    return temp_folder() + "/zk46_bench_archive_" + std::to_string(::getpid()) + ".zk46";
}

// The document saved once, with the run's compression, for the runs that
// open it; removed afterwards.
struct saved_archive {
    explicit saved_archive(benchmark::State& state)
    {
        Tzk46db& doc = *inputs().doc;
        doc.file_name = path;
        compress_files = state.range(0) != 0;
        if (!doc.save_to_file())
            state.SkipWithError("save failed");
    }
    // ZK46_BENCH_KEEP_ARCHIVE keeps the last one saved, to open it with
    // the program itself (its own figure beside these).
    ~saved_archive()
    {
        if (const char* keep = std::getenv("ZK46_BENCH_KEEP_ARCHIVE"))
            ::rename(path.c_str(), keep);
        ::unlink(path.c_str());
    }
    saved_archive(const saved_archive&) = delete;
    saved_archive& operator=(const saved_archive&) = delete;

    silent_ui ui;
    const std::string path = archive_path();
};

void report(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * inputs().bytes));
}

void SaveArchive(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db& doc = *inputs().doc;
    const std::string path = archive_path();
    doc.file_name = path;
    compress_files = state.range(0) != 0;
    for (auto _ : state)
        if (!doc.save_to_file())
            state.SkipWithError("save failed");
    ::unlink(path.c_str());
    report(state);
}

// Each loop's timed part goes through one function of its own, so that
// callgrind can count one iteration alone (--toggle-collect='*timed_open*',
// '*timed_extract_and_parse*').
[[gnu::noinline]] bool timed_open(Tzk46db& opened, const std::string& path)
{
    return opened.load_from_file(path, false) && opened.audio.size() == message_count;
}

void OpenArchive(benchmark::State& state)
{
    const saved_archive saved(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto opened = std::make_unique<Tzk46db>();
        state.ResumeTiming();
        if (!timed_open(*opened, saved.path))
            state.SkipWithError("open failed");
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
    report(state);
}

// libzip alone: the same members from memory into a new archive file.
// With fsync on, the archive is written beside the path, flushed to disk and
// renamed over it: the least that saving it safely adds to libzip's work.
void AnchorLibzipStore(benchmark::State& state)
{
    const archive_inputs& in = inputs();
    const std::string path = archive_path();
    const bool synced = state.range(1) != 0;
    const std::string written = synced ? path + ".anchor" : path;
    const zip_int32_t method = state.range(0) != 0 ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
    for (auto _ : state) {
        int code = 0;
        zip_t* archive = zip_open(written.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        const auto add = [&](const std::string& name, std::string_view bytes) {
            zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
            const zip_int64_t at = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(at), method, 0);
        };
        add("config,1.json", in.json);
        for (const auto& [name, wave] : in.members)
            add(name, *wave);
        zip_set_archive_comment(archive, "ZK46", 4);
        if (zip_close(archive) != 0)
            state.SkipWithError("zip_close failed");
        if (synced) {
            const int fd = ::open(written.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(written.c_str(), path.c_str()) != 0)
                state.SkipWithError("flush and rename failed");
        }
    }
    ::unlink(path.c_str());
    report(state);
}

// libzip and RapidJSON alone, the least an open can do: every member read
// into memory of its own size (not zero-filled first) and kept until the run
// ends, and the configuration JSON parsed into a Document. Opening is held to
// this in CPU time.
[[gnu::noinline]] bool timed_extract_and_parse(const std::string& path, std::vector<std::unique_ptr<char[]>>& members)
{
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    bool whole = count == message_count + 1;
    json_document config;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        char* bytes = members.emplace_back(new char[stat.size + 1]).get();
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        whole = whole && zip_fread(file, bytes, stat.size) == static_cast<zip_int64_t>(stat.size);
        zip_fclose(file);
        if (std::string_view(stat.name).ends_with(".json")) {
            config.Parse(bytes, stat.size);
            whole = whole && !config.HasParseError() && config.IsObject();
        }
    }
    zip_discard(archive);
    return whole;
}

void AnchorLibzipExtractAndParse(benchmark::State& state)
{
    const saved_archive saved(state);
    for (auto _ : state) {
        std::vector<std::unique_ptr<char[]>> members;
        if (!timed_extract_and_parse(saved.path, members))
            state.SkipWithError("extract or parse failed");
        state.PauseTiming();
        members.clear();
        members.shrink_to_fit();
        state.ResumeTiming();
    }
    report(state);
}

BENCHMARK(SaveArchive)->ArgName("deflate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AnchorLibzipStore)
    ->ArgNames({"deflate", "fsync"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OpenArchive)->ArgName("deflate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AnchorLibzipExtractAndParse)->ArgName("deflate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zk46
