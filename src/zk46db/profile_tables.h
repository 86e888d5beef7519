#pragma once

#include "zk46db/zk46_table.h"

namespace zk46 {

// Named sets of settings that cards refer to by name, with the columns of the
// table model's profile machinery: name, "Default for", "Lock", "Applies to", "Notes".
class Tzk46_profile_table : public Tzk46_cell_table {
public:
    enum : int { profile_name, default_for, lock, applies_to };

    int get_key_column() override { return profile_name; }
    int hook_116() override { return default_for; }
    int get_lock_column() override { return lock; }
    int get_applies_to_column() override { return applies_to; }
    int get_notes_column() override { return notes_column; }
    bool is_shown_in_basic_mode() override { return false; }
    bool is_column_checked_as_stored(int col) override { return true; }

protected:
    Tzk46_profile_table(const char* title, std::span<const column_def> definitions);

private:
    int notes_column;
};

class Tzk46_equaliser_table : public Tzk46_profile_table {
public:
    enum : int { band_115 = 4, band_330, band_990, band_3000, band_9900, notes, column_total };
    static constexpr int row_total = 30;

    Tzk46_equaliser_table();
};

class Tzk46_relay_output_profiles_table : public Tzk46_profile_table {
public:
    enum : int { synchronised = 4, supervised, deactivate_on_silence_warning, deactivate_during_test, notes,
                 column_total };
    static constexpr int row_total = 30;

    Tzk46_relay_output_profiles_table();

    int get_cell_lock(int col, int row) override;
};

}  // namespace zk46
