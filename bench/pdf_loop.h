#pragma once

#include "platform/files.h"
#include "print/print_job.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace zk46::bench {

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when absent.
inline long status_kib(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    return 0;
}

// The resident memory a print adds at its peak: the high-water mark is reset
// before it (clear_refs 5) and read after, beside what was resident before.
// Freed memory the allocator keeps would let a print reuse what an earlier
// one freed and hide its own, so it goes back to the system first.
struct peak_added_meter {
    long before_kib = 0;
    void start()
    {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        before_kib = status_kib("VmRSS");
    }
    [[nodiscard]] long added_kib() const { return std::max(0L, status_kib("VmHWM") - before_kib); }
};

// One print into the file, through one function so that callgrind can count
// it alone (--toggle-collect='*timed_print*'); returns its pages.
template <class Body>
[[gnu::noinline]] int timed_print(Tprint_job& job, const std::string& path, Body& body)
{
    open_print_job(job, make_pdf_sink(path, {"north-quay.zk46", "bench", "ZK46Config"}), true, Tpaper_area{});
    body();
    const int pages = job.page_number - 1;
    if (job.page_open)
        end_page(job);
    job.sink->end_document();
    job.sink.reset();
    return pages;
}

// Prints the body into a PDF file once per iteration, then reports the pages
// of the last run, pages per second and the most resident memory a print
// added at its peak; returns that in MiB.
template <class Body>
double pdf_loop(benchmark::State& state, Body body)
{
    const private_temp_file file;
    Tprint_job job;
    job.document_path = "/data/sites/north-quay.zk46";
    int pages = 0;
    long added_kib = 0;
    peak_added_meter meter;
    for (auto _ : state) {
        state.PauseTiming();
        meter.start();
        state.ResumeTiming();
        pages = timed_print(job, file.path(), body);
        added_kib = std::max(added_kib, meter.added_kib());
    }
    const double added_mib = static_cast<double>(added_kib) / 1024.0;
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["peak_added_MiB"] = added_mib;
    return added_mib;
}

}  // namespace zk46::bench
