#pragma once

#include "platform/byte_stream.h"
#include "table/json.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zk46::bench {

// Reads the text into a fresh document per iteration; making and freeing the
// document is not timed.
template <class Document, class... Args>
void read_config_json_loop(benchmark::State& state, const std::string& text, Args... args)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<Document>(args...);
        memory_stream in(text);
        state.ResumeTiming();
        if (!doc->read_config_json(in, static_cast<std::int64_t>(text.size())))
            state.SkipWithError("not read");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The anchor: RapidJSON's bare parse of the same text into a Document.
inline void rapidjson_parse_loop(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        json_document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.MemberCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace zk46::bench
