#pragma once

#include "util/text_case.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// Blind to case: texts equal but for the case of their letters share it (as
// do a few texts alike but in that bit of other bytes, which an equality then
// tells apart). Eight bytes at a time, the last eight overlapping the ones
// before; in line, as a check finds thousands of cells' names through it.
[[nodiscard]] inline std::size_t folded_hash(std::string_view text)
{
    constexpr std::uint64_t case_bits = 0x2020202020202020ull;
    constexpr std::uint64_t mix = 0x9E3779B97F4A7C15ull;
    const std::size_t size = text.size();
    std::uint64_t hash = size;
    std::uint64_t word = 0;
    if (size >= 8) {
        for (std::size_t i = 0; i + 8 < size; i += 8) {
            std::memcpy(&word, text.data() + i, 8);
            hash = (hash ^ (word & ~case_bits)) * mix;
            hash ^= hash >> 29;
        }
        std::memcpy(&word, text.data() + size - 8, 8);
    } else {
        for (std::size_t i = 0; i < size; ++i)
            word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    hash = (hash ^ (word & ~case_bits)) * mix;
    // A product carries each bit only upwards: the high half, folded down
    // and multiplied again, gives the bits every byte reaches (a slot is
    // taken from the low ones).
    hash ^= hash >> 32;
    hash *= mix;
    return static_cast<std::size_t>(hash >> 32);
}

// Names matched without regard to ASCII case, as keys and choices are, each
// with the number it was added with (its row). One vector of slots, probed
// in turn from the name's hash: a check reads a table's names once and finds
// each cell's among them without an allocation per name.
class Tfolded_index {
public:
    // Room for `most` names; the slots stay at most half full.
    explicit Tfolded_index(std::size_t most);

    // The number of the name equal to this one; -1 for none.
    [[nodiscard]] int find(std::string_view name) const
    {
        return name.empty() ? -1 : slots[slot_of(name)].number;
    }
    // Adds the name unless an equal one is there: -1 when added, the number
    // of the one there otherwise. The name's characters must outlive the
    // index. An empty name is neither added nor found.
    int add(std::string_view name, int number);
    // The same for a name the index keeps itself (moved from when added).
    int add_kept(std::string& name, int number);

private:
    struct Tslot {
        std::string_view name;
        int number = -1;
    };
    // The slot of the name equal to this one, or the free one where it belongs.
    [[nodiscard]] std::size_t slot_of(std::string_view name) const
    {
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = folded_hash(name) & mask;
        // A name is nearly always spelt as the one it matches.
        for (std::string_view there; !(there = slots[slot].name).empty(); slot = (slot + 1) & mask)
            if (there.size() == name.size() && (there == name || equal_ignoring_case(there, name)))
                break;
        return slot;
    }
    // The same once there is room for one more name: the slots are made
    // twice as many when it would fill more than half of them.
    Tslot& place(std::string_view name);
    // Adds the name as keep() gives it when no equal one is there.
    template <class Keep>
    int insert(std::string_view name, int number, Keep&& keep);

    std::vector<Tslot> slots;
    // The names kept by the index; a deque, so that adding never moves one.
    std::deque<std::string> kept;
    std::size_t count = 0;
};

}  // namespace zk46
