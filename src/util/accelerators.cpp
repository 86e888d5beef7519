#include "util/accelerators.h"

#include "util/text_case.h"

#include <algorithm>
#include <array>

namespace zk46 {

namespace {

// Which caption holds each accelerator character, and where in its caption.
// Captions given an accelerator here may move to another of their
// characters, so that a caption left without one can take theirs: the
// fewest captions go without (a matching by augmenting paths).
class accelerator_matching {
public:
    explicit accelerator_matching(std::vector<std::string>& captions)
        : captions(captions), at(captions.size(), std::string::npos)
    {
        owner.fill(free_key);
    }

    // A mark the caption has: kept, unless an earlier caption has the same.
    void keep_mark(std::size_t i)
    {
        std::string& caption = captions[i];
        const std::size_t amp = accelerator_mark(caption);
        const char c = caption[amp + 1];
        if (!is_ascii_alnum(c)) {
            kept.push_back(i);
            return;
        }
        if (owner[index(c)] != free_key) {
            caption.erase(amp, 1);
            return;
        }
        owner[index(c)] = fixed_key;
        kept.push_back(i);
    }

    [[nodiscard]] bool is_kept(std::size_t i) const { return std::find(kept.begin(), kept.end(), i) != kept.end(); }

    // Its first character when free.
    void take_first(std::size_t i)
    {
        const std::string& caption = captions[i];
        if (caption.empty() || !is_ascii_alnum(caption[0]) || owner[index(caption[0])] != free_key)
            return;
        owner[index(caption[0])] = static_cast<int>(i);
        at[i] = 0;
    }

    // Any of its characters, moving others to make room.
    void take_any(std::size_t i)
    {
        if (at[i] != std::string::npos || captions[i].empty())
            return;
        std::array<bool, 128> seen{};
        augment(i, seen);
    }

    void insert_marks()
    {
        for (std::size_t i = 0; i < captions.size(); ++i)
            if (at[i] != std::string::npos)
                captions[i].insert(at[i], 1, '&');
    }

private:
    static constexpr int free_key = -1;
    static constexpr int fixed_key = -2;
    static std::size_t index(char c) { return static_cast<unsigned char>(ascii_upper(c)); }

    // A free character of the caption, else one whose holder can move to
    // another; ASCII bytes are whole characters in UTF-8, so any one of them
    // is a safe place for the '&'.
    bool augment(std::size_t i, std::array<bool, 128>& seen)
    {
        const std::string& caption = captions[i];
        const auto each = [&](auto take) {
            for (std::size_t p = 0; p < caption.size(); p = p == 0 ? utf8_char_length(caption[0]) : p + 1)
                if (is_ascii_alnum(caption[p]) && take(p))
                    return true;
            return false;
        };
        const auto move_to = [&](std::size_t p) {
            if (at[i] != std::string::npos)
                owner[index(caption[at[i]])] = free_key;
            owner[index(caption[p])] = static_cast<int>(i);
            at[i] = p;
            return true;
        };
        if (each([&](std::size_t p) { return owner[index(caption[p])] == free_key && move_to(p); }))
            return true;
        return each([&](std::size_t p) {
            const std::size_t key = index(caption[p]);
            if (seen[key] || owner[key] < 0)
                return false;
            seen[key] = true;
            return augment(static_cast<std::size_t>(owner[key]), seen) && move_to(p);
        });
    }

    std::vector<std::string>& captions;
    std::vector<std::size_t> at;
    std::vector<std::size_t> kept;
    std::array<int, 128> owner{};
};

}  // namespace

std::string strip_accelerator(std::string_view caption)
{
    std::string result(caption);
    if (const std::size_t amp = result.find('&'); amp != std::string::npos)
        result.erase(amp, 1);
    return result;
}

std::size_t accelerator_mark(std::string_view caption)
{
    for (std::size_t at = caption.find('&'); at != std::string_view::npos; at = caption.find('&', at + 2)) {
        if (at + 1 < caption.size() && caption[at + 1] != '&')
            return at;
    }
    return std::string_view::npos;
}

void assign_unique_accelerators(std::vector<std::string>& captions)
{
    accelerator_matching matching(captions);
    for (std::size_t i = 0; i < captions.size(); ++i)
        if (accelerator_mark(captions[i]) != std::string::npos)
            matching.keep_mark(i);
    for (std::size_t i = 0; i < captions.size(); ++i)
        if (!matching.is_kept(i))
            matching.take_first(i);
    for (std::size_t i = 0; i < captions.size(); ++i)
        if (!matching.is_kept(i))
            matching.take_any(i);
    matching.insert_marks();
}

}  // namespace zk46
