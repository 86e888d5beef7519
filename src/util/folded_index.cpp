/*
 * Fills an open-addressing table of names: both kinds of add go through insert, which asks place
 * for a slot, and place grows the table before it looks.
 */
#include "util/folded_index.h"

#include <algorithm>
#include <bit>

namespace zk46 {

// A power of two, as slot_of masks hashes with size - 1: 100 names get 256 slots.
Tfolded_index::Tfolded_index(std::size_t most)
    : slots(std::bit_ceil(std::max<std::size_t>(2 * most, 16)))
{
}

Tfolded_index::Tslot& Tfolded_index::place(std::string_view name)
{
    if (2 * (count + 1) > slots.size()) {
        std::vector<Tslot> old(slots.size() * 2);
        old.swap(slots);
        for (const Tslot& slot : old)
            if (!slot.name.empty())
                slots[slot_of(slot.name)] = slot;
    }
    return slots[slot_of(name)];
}

template <class Keep>
int Tfolded_index::insert(std::string_view name, int number, Keep&& keep)
{
    if (name.empty())
        return -1;
    Tslot& slot = place(name);
    if (!slot.name.empty())
        return slot.number;
    // keep() runs only for a new name, so a duplicate leaves add_kept's string unmoved.
    slot = {keep(), number};
    ++count;
    return -1;
}

int Tfolded_index::add(std::string_view name, int number)
{
    return insert(name, number, [name] { return name; });
}

int Tfolded_index::add_kept(std::string& name, int number)
{
    return insert(name, number, [&] { return std::string_view(kept.emplace_back(std::move(name))); });
}

}  // namespace zk46
