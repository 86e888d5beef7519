#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace zk46 {

// The core speaks UTF-8; Qt speaks UTF-16. These are the only crossings.
inline QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string from_qstring(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace zk46
