// Every screen names its page when it is made, and that page is a file of its feature's module
// that takes the screen as its `controller`; containers have no page of their own.
#include "boquetviewcontroller.h"
#include "boquetzapviewcontroller.h"
#include "channelviewcontroller.h"
#include "channelzapviewcontroller.h"
#include "currenteventviewcontroller.h"
#include "currentmovieviewcontroller.h"
#include "dreamboxlistviewcontroller.h"
#include "epgnowandnextviewcontroller.h"
#include "eventviewcontroller.h"
#include "kelvarotest.h"
#include "kelvoviewcontroller.h"
#include "morefunctionsviewcontroller.h"
#include "movielistviewcontroller.h"
#include "rootviewcontroller.h"
#include "satfinderviewcontroller.h"
#include "screenshotwebviewcontroller.h"
#include "searchepgviewcontroller.h"
#include "settingsviewcontroller.h"
#include "timerlistviewcontroller.h"
#include "webview.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

// Builds every screen in a table from a factory, checks the address of its page and then loads
// that page in a fresh QML engine with the screen as its controller. The row's name doubles as the
// page name the screen must report, so a new screen needs one row with its class name and feature
// module. A separate test covers the containers, which have to report an empty address.
KELVARO_IMPORT_QML_PLUGINS

using MakeScreen = std::function<ViewController *()>;
// Makes the factory type known to Qt's meta-type system, which carries the values of a test's data
// columns.
Q_DECLARE_METATYPE(MakeScreen)

class TestScreenPages : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first row, so the setting is in place when the screens with web content
    // are made.
    void initTestCase()
    {
        // The web pages show their sentence instead of starting a page engine.
        WebView::setRunsAsRootForTesting(true);
    }

    void pageTakesItsScreen_data()
    {
        QTest::addColumn<MakeScreen>("make");
        QTest::addColumn<QString>("feature");
        // The table holds factories and not screens, so each screen is made inside its own test
        // and freed there. The lambdas return different classes, which the function type converts
        // to the common base.
        auto row = [](const char *name, const char *feature, MakeScreen make) {
            QTest::newRow(name) << make << QString::fromLatin1(feature);
        };
        row("RootViewController", "Remote", [] { return new RootViewController; });
        row("KelvoViewController", "Keypad", [] { return new KelvoViewController; });
        row("DreamboxListViewController", "Receivers", [] { return new DreamboxListViewController; });
        row("SettingsViewController", "Receivers", [] { return new SettingsViewController; });
        row("MoreFunctionsViewController", "Tools", [] { return new MoreFunctionsViewController; });
        row("SatFinderViewController", "Tools", [] { return new SatFinderViewController; });
        row("ScreenShotWebViewController", "Tools", [] { return new ScreenShotWebViewController; });
        row("TimerListViewController", "Timers", [] { return new TimerListViewController; });
        row("BoquetViewController", "Channels", [] { return new BoquetViewController; });
        row("BoquetZapViewController", "Channels", [] { return new BoquetZapViewController; });
        row("ChannelViewController", "Channels", [] { return new ChannelViewController; });
        row("ChannelZapViewController", "Channels", [] { return new ChannelZapViewController; });
        row("EventViewController", "Guide", [] { return new EventViewController; });
        row("CurrentEventViewController", "Guide", [] { return new CurrentEventViewController; });
        row("EpgNowAndNextViewController", "Guide", [] { return new EpgNowAndNextViewController; });
        row("SearchEPGViewController", "Guide", [] { return new SearchEPGViewController; });
        row("MovieListViewController", "Recordings", [] { return new MovieListViewController; });
        row("CurrentMovieViewController", "Recordings", [] { return new CurrentMovieViewController; });
    }
    // Runs once per row. The screen is declared before the engine, component and page and is
    // therefore destroyed after them, so the page does not outlive its controller.
    void pageTakesItsScreen()
    {
        QFETCH(MakeScreen, make);
        QFETCH(QString, feature);
        std::unique_ptr<ViewController> screen(make());
        QCOMPARE(screen->nibName(), QString::fromLatin1(QTest::currentDataTag()));

        const QUrl url = screen->interfaceUrl();
        QCOMPARE(url.scheme(), QStringLiteral("qrc"));
        QVERIFY2(url.path().startsWith(QStringLiteral("/Kelvaro/%1/").arg(feature)), qPrintable(url.toString()));
        // Puts a colon before the path to turn the qrc address into the resource name that QFile
        // understands: qrc:/Kelvaro/Remote/... becomes :/Kelvaro/Remote/...
        QVERIFY2(QFile::exists(u':' + url.path()), qPrintable(url.toString()));

        // The page is made as the window's page host makes it, and keeps the screen it was given.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, url);
        // Reports errors in the page's source or its imports with their text, before an object is
        // made from it.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // From here to the end of the row, any warning fails the test. Broken bindings in QML only
        // print a warning and would otherwise go unnoticed.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // The controller is given as an initial property, so it is set before the page's bindings
        // are first evaluated; setting it after creation would let them run without one.
        std::unique_ptr<QObject> page(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(static_cast<QObject *>(screen.get()))}}));
        QVERIFY2(page, qPrintable(component.errorString()));
        QCOMPARE(page->property("controller").value<QObject *>(), screen.get());
    }

    void containersHaveNoPage()
    {
        auto *root = new KelvoViewController;
        TabBarController tabs;
        auto *stack = new NavigationController(root);
        tabs.addViewController(stack);
        QVERIFY(stack->interfaceUrl().isEmpty());
        QVERIFY(tabs.interfaceUrl().isEmpty());
        // The screen inside the stack does have a page, so the two empty results above come from
        // the containers themselves.
        QVERIFY(!root->interfaceUrl().isEmpty());
    }
};

// Loading pages needs a QGuiApplication, but this test opens no application window and so has a
// plain main function.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestScreenPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenpages.moc"
