#pragma once

#include "platform/byte_stream.h"
#include "table/json.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zk46::bench {

// The loops' timed parts go through these, so that callgrind can count one
// iteration alone (--toggle-collect='*timed_read*', '*timed_parse*').
template <class Document>
[[gnu::noinline]] bool timed_read(Document& doc, memory_stream& in, std::int64_t size)
{
    return doc.read_config_json(in, size);
}

[[gnu::noinline]] inline std::size_t timed_parse(const std::string& text)
{
    json_document document;
    document.Parse(text.data(), text.size());
    return document.MemberCount();
}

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
        if (!timed_read(*doc, in, static_cast<std::int64_t>(text.size())))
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
    for (auto _ : state)
        benchmark::DoNotOptimize(timed_parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace zk46::bench
