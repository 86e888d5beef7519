/*
 * Puts data on the system clipboard and reads it back, once as a block together with its text and
 * once as plain text set through Qt itself. Both tests share one clipboard, so each sets the
 * content before reading.
 */
#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "support/qt/qt_test_main.h"

namespace zk46 {

class QtClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void blockAndTextTravelTogether()
    {
        qt_clipboard board;
        // The zero bytes would cut the block short if it were handled as a terminated string.
        const std::vector<char> block{'\0', '\x0c', '\0', '\0', '\0', 'x', '\xff'};
        board.put(block, "Zone 1\tÄlarm\r\n");
        QCOMPARE(board.block(1000), std::optional<std::vector<char>>(block));
        QCOMPARE(board.text(), std::optional<std::string>("Zone 1\tÄlarm\r\n"));
        QVERIFY2(!board.block(6), "a block over the limit is not read");
    }

    void textFromOtherProgramsHasNoBlock()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\nc\td"));
        qt_clipboard board;
        QVERIFY(!board.block(1 << 20));
        QCOMPARE(board.text(), std::optional<std::string>("a\tb\nc\td"));
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::QtClipboardTest)
#include "qt_clipboard_test.moc"
