/*
 * Keeps WAVE recordings in buffers of exactly their own size and names them by content. A name is
 * a shortened SHA-256 in a file-name alphabet, so equal bytes arrive at the same store key, where
 * the first recording stored stays. The name test accepts just that form with its extension.
 */
#include "zk46db/audio_store.h"

#include "platform/exception.h"
#include "util/password.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

namespace zk46 {

audio_data::audio_data(std::string_view bytes) : audio_data(bytes.size())
{
    std::copy(bytes.begin(), bytes.end(), data());
}

audio_data::audio_data(std::size_t size) : bytes(std::make_unique_for_overwrite<char[]>(size)), length(size) {}

std::shared_ptr<audio_data> audio_data::for_overwrite(std::size_t size)
{
    // The size constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<audio_data>(new audio_data(size));
}

std::string audio_file_name(std::string_view wave)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(wave.data(), wave.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != 32)
        throw Exception("The recording's SHA-256 could not be computed");
    // 20 bytes make 28 Base64 characters, the last a '=' pad; without it 27 remain, as
    // audio_name_body_chars says.
    std::string name = base64_encode(std::span(reinterpret_cast<const char*>(digest.data()), 20));
    std::replace(name.begin(), name.end(), '/', '-');
    std::replace(name.begin(), name.end(), '+', '_');
    name.erase(std::remove(name.begin(), name.end(), '='), name.end());
    return name;
}

bool is_audio_entry_name(std::string_view name)
{
    if (name.size() != audio_name_body_chars + 4 || !name.ends_with(".wav"))
        return false;
    return std::all_of(name.begin(), name.end() - 4, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

void store_audio(audio_store& store, const std::string& name, audio_bytes wave)
{
    store.try_emplace(name, std::move(wave));
}

audio_bytes find_audio(const audio_store& store, const std::string& name)
{
    const auto found = store.find(name);
    return found == store.end() ? nullptr : found->second;
}

}  // namespace zk46
