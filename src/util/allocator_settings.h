#pragma once

namespace zk46 {

// The program's allocator settings, the one place that decides them. The
// program applies them first thing at start-up, and the benchmarks run under
// exactly these (their own main applies them too, and nothing else).
//
// A configuration of a full panel is tens of megabytes (recordings of about
// 300 KB each, a JSON text of several megabytes, its DOM); saving, opening and
// checking it again and again would otherwise have each large block mapped
// afresh from the system and returned when freed, and on the virtual
// machines the program runs on every first touch of such a page costs tens
// of microseconds. Kept memory is reused instead: blocks below the mapping
// threshold come from the heap, and up to the trim threshold of free memory
// at the heap's top stays with the process.
inline constexpr int allocator_mmap_threshold = 32 << 20;
inline constexpr int allocator_trim_threshold = 256 << 20;

// False when the allocator refused one of them (a threshold past its limit).
bool apply_allocator_settings();

}  // namespace zk46
