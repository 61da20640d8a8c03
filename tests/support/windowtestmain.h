#pragma once

// For tests that show the real window (they link kelvaro_qml).
#include "kelvarotest.h"

#include <QGuiApplication>
#include <unistd.h>

// main() of a test that shows the real window: software rendering, so the pictures are the same
// with and without a GPU, and GL contexts shared for the web view's WebEngine, as the app does.
// WebEngine refuses its sandbox as root, which test containers often are; the app never does this.
#define KELVARO_WINDOW_TEST_MAIN(TestClass)                                                      \
    int main(int argc, char **argv)                                                             \
    {                                                                                           \
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);                           \
        if (::geteuid() == 0)                                                                   \
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                                        \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                             \
        QGuiApplication app(argc, argv);                                                        \
        TestClass test;                                                                         \
        return QTest::qExec(&test, argc, argv);                                                 \
    }
