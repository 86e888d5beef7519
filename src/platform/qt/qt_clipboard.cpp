/*
 * Copies table data to the desktop clipboard as a private binary block and as plain text in one
 * step, and reads either form back. Both readers return nullopt when their form is absent.
 */
#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace zk46 {

void qt_clipboard::put(const std::vector<char>& block, const std::string& text)
{
    auto* data = new QMimeData;
    // Without a block the format is left out altogether, so block() then reports nothing rather
    // than an empty block.
    if (!block.empty())
        data->setData(QString::fromLatin1(table_block_mime_type),
                      QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    data->setData(QStringLiteral("text/plain;charset=utf-8"),
                  QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    data->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // The clipboard takes ownership of data, so it must not be deleted or used after this.
    QGuiApplication::clipboard()->setMimeData(data);
}

std::optional<std::vector<char>> qt_clipboard::block(std::size_t max_bytes) const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString type = QString::fromLatin1(table_block_mime_type);
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    const QByteArray bytes = data->data(type);
    // A block of exactly max_bytes is still accepted; a larger one is refused whole, not cut
    // short.
    if (static_cast<std::size_t>(bytes.size()) > max_bytes)
        return std::nullopt;
    return std::vector<char>(bytes.begin(), bytes.end());
}

std::optional<std::string> qt_clipboard::text() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    const QByteArray bytes = data->text().toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace zk46
