#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zk46 {

// A recording's bytes: a WAVE image in the panel's format. A buffer of its
// own size, not a string, so that a recording read from an archive is read
// straight into it (a string cannot take a size without writing every byte).
class audio_data {
public:
    explicit audio_data(std::string_view bytes);
    // size bytes that the caller writes in full through data() before the
    // recording is shared.
    [[nodiscard]] static std::shared_ptr<audio_data> for_overwrite(std::size_t size);

    [[nodiscard]] const char* data() const { return bytes.get(); }
    [[nodiscard]] char* data() { return bytes.get(); }
    [[nodiscard]] std::size_t size() const { return length; }
    [[nodiscard]] std::string_view view() const { return {bytes.get(), length}; }
    operator std::string_view() const { return view(); }
    bool operator==(const audio_data& other) const { return view() == other.view(); }
    bool operator==(std::string_view other) const { return view() == other; }

private:
    explicit audio_data(std::size_t size);

    std::unique_ptr<char[]> bytes;
    std::size_t length;
};

// A recording as the document keeps it, shared with whatever plays it.
using audio_bytes = std::shared_ptr<const audio_data>;

// The document's recordings by audio entry name. Only grows while the
// document lives; what no message names is left out of the next save.
using audio_store = std::unordered_map<std::string, audio_bytes>;

// Length of an audio entry name: a 27-character body and ".wav".
inline constexpr std::size_t audio_name_body_chars = 27;

// The 27-character name body of a recording: the first 20 bytes of its
// SHA-256 in Base64 with '/' as '-', '+' as '_' and no '='. Equal bytes,
// equal names.
[[nodiscard]] std::string audio_file_name(std::string_view wave);

// Whether a name has the store's own form (27 characters of A-Z, a-z, 0-9,
// '-' and '_', then ".wav"); names from files and cells are used as member
// names only when they do.
[[nodiscard]] bool is_audio_entry_name(std::string_view name);

// Puts the recording into the store under the name; a name already present
// keeps its recording.
void store_audio(audio_store& store, const std::string& name, audio_bytes wave);
// The recording under the name, or null.
[[nodiscard]] audio_bytes find_audio(const audio_store& store, const std::string& name);

}  // namespace zk46
