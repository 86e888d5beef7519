#include "util/helpers.h"

#include "util/text_case.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zk46 {

namespace {

class accelerator_set {
public:
    [[nodiscard]] bool is_free(char c) const { return is_ascii_alnum(c) && !used[index(c)]; }
    void mark(char c)
    {
        if (is_ascii_alnum(c))
            used[index(c)] = true;
    }

private:
    static std::size_t index(char c) { return static_cast<unsigned char>(ascii_upper(c)); }
    std::array<bool, 128> used{};
};

}  // namespace

std::string strip_accelerator(std::string_view caption)
{
    std::string result(caption);
    if (const std::size_t amp = result.find('&'); amp != std::string::npos)
        result.erase(amp, 1);
    return result;
}

void assign_unique_accelerators(std::vector<std::string>& captions)
{
    accelerator_set used;
    for (const std::string& caption : captions) {
        const std::size_t amp = caption.find('&');
        if (amp != std::string::npos && amp + 1 < caption.size())
            used.mark(caption[amp + 1]);
    }
    std::vector<bool> done(captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i) {
        std::string& caption = captions[i];
        done[i] = caption.find('&') != std::string::npos;
        if (!done[i] && !caption.empty() && used.is_free(caption[0])) {
            used.mark(caption[0]);
            caption.insert(0, 1, '&');
            done[i] = true;
        }
    }
    for (std::size_t i = 0; i < captions.size(); ++i) {
        std::string& caption = captions[i];
        if (done[i] || caption.empty())
            continue;
        // ASCII bytes are whole characters in UTF-8, so any one of them is a
        // safe place for the '&'.
        for (std::size_t at = utf8_char_length(caption[0]); at < caption.size(); ++at) {
            if (used.is_free(caption[at])) {
                used.mark(caption[at]);
                caption.insert(at, 1, '&');
                break;
            }
        }
    }
}

vec<std::string> make_string_list(const char* const* entries)
{
    vec<std::string> list;
    append_string_list(list, entries);
    return list;
}

void append_string_list(vec<std::string>& list, const char* const* entries)
{
    if (!entries)
        return;
    for (; *entries; ++entries)
        list.emplace_back(*entries);
}

combo_refill update_combo_items(std::span<const std::string> current_items, std::string_view current_text,
                                std::span<const std::string> items)
{
    combo_refill refill;
    refill.changed = !std::equal(current_items.begin(), current_items.end(), items.begin(), items.end());
    if (!refill.changed)
        return refill;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == current_text)
            refill.selected = static_cast<int>(i);
    }
    return refill;
}

std::uint32_t blend_colours(std::uint32_t colour1, std::uint32_t colour2, float weight)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const auto a = static_cast<float>((colour1 >> shift) & 0xFF);
        const auto b = static_cast<float>((colour2 >> shift) & 0xFF);
        // A weight outside 0..1 would leave the channel's range.
        const float mixed = std::clamp(std::trunc(a * (1.0f - weight) + b * weight), 0.0f, 255.0f);
        result |= static_cast<std::uint32_t>(mixed) << shift;
    }
    return result;
}

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<help_reference> help_reference_of(std::string_view keyword)
{
    if (keyword.empty())
        return std::nullopt;
    const std::size_t bar = keyword.find('|');
    if (bar == std::string_view::npos)
        return help_reference{std::string(keyword), ""};
    return help_reference{std::string(keyword.substr(0, bar)), std::string(keyword.substr(bar + 1))};
}

}  // namespace zk46
