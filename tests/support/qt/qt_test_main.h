#pragma once

#include "app/qt/startup.h"
#include "platform/memory_settings.h"
#include "platform/qt/guarded.h"

#include <QTemporaryDir>
#include <QTest>

// main() of a form test: the program's own application object and start-up
// settings (fonts, numbers), so that forms see what they see in the program,
// and settings in memory with a private data folder, so that the user's own
// are never touched.
#define ZK46_QT_TEST_MAIN(TestClass)                      \
    int main(int argc, char** argv)                       \
    {                                                     \
        zk46::zk46_application app(argc, argv);           \
        zk46::init_application(app);                      \
        zk46::memory_settings settings;                   \
        zk46::settings.install(&settings);                \
        QTemporaryDir data_folder;                        \
        settings.write_string("DefaultDir",               \
            data_folder.path().toStdString());            \
        TestClass test;                                   \
        return QTest::qExec(&test, argc, argv);           \
    }
