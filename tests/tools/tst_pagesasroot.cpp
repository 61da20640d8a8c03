// The screenshot and satfinder pages as root, in the real window: WebEngine would end the process
// when it starts sandboxed as root, so the page is replaced by a sentence and the app goes on.
// As root this runs the real case (this program never switches the sandbox off); as a user it
// pretends to be root.
#include "appwindow.h"
#include "connectionstatus.h"
#include "kelvarotest.h"
#include "navigationcontroller.h"
#include "satfinderviewcontroller.h"
#include "screenshotwebviewcontroller.h"
#include "simulatedreceiver.h"
#include "tabbarcontroller.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <unistd.h>

KELVARO_IMPORT_QML_PLUGINS

class TestPagesAsRoot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QAccessible::setActive(true);
        if (::geteuid() != 0)
            WebView::setRunsAsRootForTesting(true);
        QVERIFY(!WebView::pagesUnavailableReason().isEmpty());
        QVERIFY(m_sim.start());
        ConnectionStatus::connectionStatus()->setActiveReceiver(m_sim.hostAndPort(), QString(), QString(), true);
    }

    void pageIsReplacedBySentence_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("satfinder") << QStringLiteral("satFinderPage");
        QTest::newRow("screenshot") << QStringLiteral("screenshotPage");
    }
    void pageIsReplacedBySentence()
    {
        QFETCH(QString, page);
        ViewController *screen;
        WebView *web;
        if (page == QLatin1String("satFinderPage")) {
            auto *finder = new SatFinderViewController;
            finder->setHostName(*ConnectionStatus::connectionStatus()->hostNameDNS());
            screen = finder;
            web = finder->myWebView();
        } else {
            auto *shot = new ScreenShotWebViewController;
            shot->setHostName(*ConnectionStatus::connectionStatus()->hostNameDNS());
            shot->setIsEngima2(true);
            screen = shot;
            web = shot->myWebView();
        }
        KelvaroTest::OneScreenWindow window(screen);
        AppWindow &w = window.w;
        QVERIFY(w.show());
        QVERIFY(KelvaroTest::settle(w));

        QTRY_VERIFY(!web->url().isEmpty());
        QQuickItem *sentence = w.findItem(QStringLiteral("pageUnavailable"));
        QVERIFY(sentence);
        QVERIFY(sentence->isVisible());
        QCOMPARE(sentence->property("text").toString(), WebView::pagesUnavailableReason());
        QVERIFY(w.findItem(page));
        // No page engine was started, so nothing asked the receiver for the page.
        QTest::qWait(200);
        QVERIFY2(m_sim.commandLog().isEmpty(), qPrintable(m_sim.commandLog().join(u' ')));
        QVERIFY(!web->isLoading());
    }

private:
    sim::SimulatedReceiver m_sim;
};

// Like the other window tests, but the sandbox stays as the environment leaves it: on.
int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    TestPagesAsRoot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pagesasroot.moc"
