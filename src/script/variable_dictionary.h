#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk46::script {

// Names of script variables to their 16-bit ids. A name added gets as its id
// the number of names held just before, so after Reset the ids run 0, 1, 2 in
// the order names first appear, and a name keeps its id until the next Reset.
// Names compare byte for byte (case-sensitive).
//
// The configuration document owns one global dictionary for all scripts that
// run together: its ids index the panel's named variables, so those scripts
// must be compiled against it without a Reset in between.
class NamedVariableIdDictionary {
public:
    // Ids are signed 16-bit: one more name than this is refused rather than
    // given an id that wraps to a negative number.
    static constexpr std::size_t kMaxNames = 32768;

    NamedVariableIdDictionary() = default;
    NamedVariableIdDictionary(const NamedVariableIdDictionary&) = default;
    NamedVariableIdDictionary& operator=(const NamedVariableIdDictionary&) = default;
    NamedVariableIdDictionary(NamedVariableIdDictionary&&) = default;
    NamedVariableIdDictionary& operator=(NamedVariableIdDictionary&&) = default;
    virtual ~NamedVariableIdDictionary() = default;

    // With add false: the name's id, or nothing when it is not held. With add
    // true: the id of the name, adding it first when needed; never nothing.
    std::optional<std::int16_t> GetOrAdd(std::string_view name, bool add);
    // The same with the name's NameHash, for a caller that asks two dictionaries.
    std::optional<std::int16_t> GetOrAdd(std::string_view name, bool add, std::uint32_t hash);

    // Forgets every name it was given (a dictionary's fixed names stay).
    virtual void Reset();

    [[nodiscard]] std::size_t size() const noexcept { return fixed.size() + starts.size(); }

protected:
    // A dictionary that holds these names from the start, with ids 0 upwards.
    // They are kept apart from the added names, so that building one (a
    // compiler per script run window line) costs no allocation.
    explicit NamedVariableIdDictionary(std::span<const std::string_view> fixedNames) noexcept : fixed(fixedNames) {}

private:
    [[nodiscard]] std::string_view AddedName(std::size_t added) const noexcept;
    void Index(std::size_t added, std::size_t hash) noexcept;

    std::span<const std::string_view> fixed;
    // The added names one after another, where each starts (by its id less
    // the fixed names), and their ids by hash (open addressing, -1 empty,
    // kept at most half full): a Reset keeps all three's storage, so the
    // document's check, which resets the global names and adds them again
    // for every pass, allocates nothing once they have grown.
    std::string texts;
    std::vector<std::uint32_t> starts;
    std::vector<std::int16_t> slots;
};

// The LOCAL variables a script may use without declaring them; the scheduler
// fills the first three before it runs a script.
enum class FixedLocal : std::int16_t {
    AlarmZone = 0,    // main script: 0 for the general run, else the newly alarmed zone
    PhasingZone = 1,  // phasing script: the zone being phased
    Stage = 2,        // phasing script: the stage, from 1
    Zone = 3,         // reserved; nothing sets it
};
inline constexpr std::array<std::string_view, 4> kFixedLocalNames = {"AlarmZone", "PhasingZone", "Stage", "Zone"};
static_assert(kFixedLocalNames.size() == static_cast<std::size_t>(FixedLocal::Zone) + 1, "one name per fixed local");

// The LOCAL names of one compiled script. It always holds the fixed locals
// first, so the first LOCAL a script declares gets id 4.
class LocalNamedVariableIdDictionary : public NamedVariableIdDictionary {
public:
    LocalNamedVariableIdDictionary() noexcept : NamedVariableIdDictionary(kFixedLocalNames) {}
};

}  // namespace zk46::script
