#pragma once

#include "platform/settings.h"

#include <QSettings>

namespace zk46 {

// Settings in QSettings("Ostervan", "ZK46Config"). Strings are stored as UTF-8
// byte arrays and numbers as numbers, so that each kind reads back as itself
// and a value of the other kind reads as the default.
class qt_settings final : public settings_store {
public:
    qt_settings();
    explicit qt_settings(const QString& ini_file);

    [[nodiscard]] int read_int(std::string_view key, int default_value) const override;
    [[nodiscard]] std::string read_string(std::string_view key, std::string_view default_value) const override;
    void write_int(std::string_view key, int value) override;
    void write_string(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;

    void sync() { store.sync(); }

private:
    mutable QSettings store;
};

}  // namespace zk46
