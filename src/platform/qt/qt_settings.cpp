/*
 * Keeps the program's settings in a QSettings store, telling strings from numbers by the stored
 * type. Strings go in as byte arrays, and each reader returns the caller's default for a missing
 * key or a value of the other kind.
 */
#include "platform/qt/qt_settings.h"

#include "platform/qt/convert.h"

namespace zk46 {

qt_settings::qt_settings() : store(QStringLiteral("Ostervan"), QStringLiteral("ZK46Config")) {}

qt_settings::qt_settings(const QString& ini_file) : store(ini_file, QSettings::IniFormat) {}

int qt_settings::read_int(std::string_view key, int default_value) const
{
    const QVariant value = store.value(to_qstring(key));
    // The byte array test is needed because toInt() would turn a stored string such as "12" into
    // 12. An INI file gives numbers back as QString, so the test cannot demand an int.
    if (!value.isValid() || value.typeId() == QMetaType::QByteArray)
        return default_value;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : default_value;
}

std::string qt_settings::read_string(std::string_view key, std::string_view default_value) const
{
    const QVariant value = store.value(to_qstring(key));
    if (value.typeId() != QMetaType::QByteArray)
        return std::string(default_value);
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void qt_settings::write_int(std::string_view key, int value)
{
    store.setValue(to_qstring(key), value);
}

void qt_settings::write_string(std::string_view key, std::string_view value)
{
    store.setValue(to_qstring(key), QByteArray(value.data(), static_cast<qsizetype>(value.size())));
}

void qt_settings::remove(std::string_view key)
{
    // QSettings also removes the keys nested below this one.
    store.remove(to_qstring(key));
}

}  // namespace zk46
