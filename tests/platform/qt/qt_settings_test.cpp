/*
 * Checks the settings store kept in an ini file, first against the shared contract and then by
 * reading one store's file through a second store. Each test works in a temporary folder of its
 * own, which goes away with it.
 */
#include "platform/qt/qt_settings.h"

#include <QTemporaryDir>
#include <QTest>

#include "support/settings_contract.h"

namespace zk46 {

class QtSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void keepsTheSettingsContract()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        qt_settings store(dir.filePath(QStringLiteral("settings.ini")));
        const auto failures = test::check_settings_contract(store);
        // The failures are printed first, since QVERIFY alone would not tell which rule was
        // broken.
        for (const auto& f : failures)
            qWarning("%s", f.c_str());
        QVERIFY(failures.empty());
    }

    void kindsSurviveARestart()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.ini"));
        {
            qt_settings store(file);
            store.write_int("Placement/Left", 120);
            store.write_string("Recent/File1", "/data/12345.zk46");
            store.write_string("Recent/Digits", "77");
            // The first store is synced and destroyed before the second opens the file.
            store.sync();
        }
        qt_settings reopened(file);
        QCOMPARE(reopened.read_int("Placement/Left", 0), 120);
        QCOMPARE(reopened.read_string("Recent/File1", ""), std::string("/data/12345.zk46"));
        // A value keeps its kind: 77 was written as a string, so reading it as an int gives the
        // default.
        QCOMPARE(reopened.read_int("Recent/Digits", -1), -1);
        QCOMPARE(reopened.read_string("Placement/Left", "none"), std::string("none"));
    }
};

}  // namespace zk46

QTEST_GUILESS_MAIN(zk46::QtSettingsTest)
#include "qt_settings_test.moc"
