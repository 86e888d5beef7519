#pragma once

#include <QTest>

#include "app/qt/startup.h"
#include "platform/qt/guarded.h"

// main() of a form test: the program's own application object and start-up
// settings (fonts, numbers), so that forms see what they see in the program.
#define ZK46_QT_TEST_MAIN(TestClass)                      \
    int main(int argc, char** argv)                       \
    {                                                     \
        zk46::zk46_application app(argc, argv);           \
        zk46::init_application(app);                      \
        TestClass test;                                   \
        return QTest::qExec(&test, argc, argv);           \
    }
