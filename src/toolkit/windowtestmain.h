#pragma once

// For tests that link the window (kelvaro_qml, which brings Qt WebView).
#include "kelvarotest.h"

#include <QGuiApplication>
#include <QtWebView/QtWebView>
#include <unistd.h>

// main() of a test that shows the real window: software rendering, so the pictures are the same
// with and without a GPU, and the web view set up before the application object. WebEngine
// refuses its sandbox as root, which test containers often are; the shipped app never does this.
#define KELVARO_WINDOW_TEST_MAIN(TestClass)                                                      \
    int main(int argc, char **argv)                                                             \
    {                                                                                           \
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);                           \
        if (::geteuid() == 0)                                                                   \
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                                        \
        QtWebView::initialize();                                                                \
        QGuiApplication app(argc, argv);                                                        \
        TestClass test;                                                                         \
        return QTest::qExec(&test, argc, argv);                                                 \
    }
