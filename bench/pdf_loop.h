#pragma once

#include "platform/files.h"
#include "print/print_job.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

namespace zk46::bench {

// Prints the body into a PDF file once per iteration, then reports the pages
// of the last run, pages per second and the process's peak memory.
template <class Body>
void pdf_loop(benchmark::State& state, Body body)
{
    const private_temp_file file;
    Tprint_job job;
    job.document_path = "/data/sites/north-quay.zk46";
    int pages = 0;
    for (auto _ : state) {
        open_print_job(job, make_pdf_sink(file.path(), {"north-quay.zk46", "bench", "ZK46Config"}), true,
                       Tpaper_area{});
        body();
        pages = job.page_number - 1;
        if (job.page_open)
            end_page(job);
        job.sink->end_document();
        job.sink.reset();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace zk46::bench
