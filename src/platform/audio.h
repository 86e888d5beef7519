#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zk46 {

// What a sound output pulls its samples from: 16-bit mono PCM at the rate the
// output was opened with.
class audio_pcm_source {
public:
    virtual ~audio_pcm_source() = default;
    // Up to size bytes of samples (an even count); 0 once nothing more will
    // come.
    virtual std::size_t read_pcm(char* buffer, std::size_t size) = 0;
    // The device has played the last sample read.
    virtual void played_out() {}
};

// The PC's sound output. It pulls samples from a source as the device needs
// them, on the thread that started it.
class audio_output {
public:
    virtual ~audio_output() = default;
    // Opens the default device for 16-bit mono PCM at the rate; false when
    // there is no device or it refuses the format.
    [[nodiscard]] virtual bool open(int sample_rate) = 0;
    // Starts pulling from the source, which must outlive stop().
    virtual void start(audio_pcm_source& source) = 0;
    // Stops at once and lets go of the source and the device.
    virtual void stop() = 0;
};

// Whether a pull-mode output whose source ran dry dry_ms ago has played its
// last sample (16-bit mono at sample_rate): the device has played all it was
// given, or more time has passed than its buffer holds, plus a grace second,
// so that a device that stops counting still ends.
[[nodiscard]] bool output_drained(std::int64_t pulled_bytes, std::int64_t played_us, std::int64_t buffer_bytes,
                                  std::int64_t dry_ms, int sample_rate);

// An output with no device behind it, for tests: it pulls only when asked.
class null_audio_output final : public audio_output {
public:
    // False makes open() report that there is no device.
    explicit null_audio_output(bool has_device = true) : device(has_device) {}

    bool open(int sample_rate) override
    {
        rate = sample_rate;
        opened = device;
        return device;
    }
    void start(audio_pcm_source& pcm) override { source = &pcm; }
    void stop() override
    {
        source = nullptr;
        opened = false;
    }

    // Pulls in blocks of block_bytes until the source ends or max_bytes have
    // come; the samples are kept in played.
    std::size_t pull(std::size_t block_bytes, std::size_t max_bytes);

    bool device;
    bool opened = false;
    int rate = 0;
    audio_pcm_source* source = nullptr;
    std::string played;
};

}  // namespace zk46
