// Channel logos in the real QML window (offscreen), Enigma2 against the simulated receiver: the
// Zap tab's channel list shows each channel's logo once it has arrived and the name's initials
// where the receiver has none. Saves a screenshot under the build folder.
#include "appwindow.h"
#include "boquetzapviewcontroller.h"
#include "channellogos.h"
#include "channelzapviewcontroller.h"
#include "connectionstatus.h"
#include "epgnowandnextviewcontroller.h"
#include "eventviewcontroller.h"
#include "simulatedreceiver.h"
#include "windowtestmain.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

KELVARO_IMPORT_QML_PLUGINS

namespace {

QString shot(const QString &name)
{
    // KELVARO_BUILD_DIR has to be a string literal, as the compiler joins it with the text after
    // it.
    return QStringLiteral(KELVARO_BUILD_DIR "/screenshots/") + name + QStringLiteral(".png");
}

// Looks in section 0 only. Returns null while the row or its logo item is not drawn, so a caller
// that is waiting has to test the pointer before reading a property.
QQuickItem *logoImage(AppWindow &w, int row)
{
    QQuickItem *logo = w.findItem(QStringLiteral("logo_0_%1").arg(row));
    return logo ? logo->findChild<QQuickItem *>(QStringLiteral("logoImage")) : nullptr;
}

// The placeholder's text of a row's logo ("" when the row has none drawn).
QString shownInitials(AppWindow &w, int row)
{
    QQuickItem *logo = w.findItem(QStringLiteral("logo_0_%1").arg(row));
    // An item that exists but is hidden counts as none, which is the case for headings.
    return logo && logo->isVisible() ? logo->property("initials").toString() : QString();
}

// The class belongs to Qt's private headers, so the status is read through property() and compared
// as a number.
constexpr int ImageReady = 1; // QQuickImageBase::Ready

} // namespace

// The receiver, the cache folder and the ChannelLogos singleton are set up once for the whole
// class. Logos fetched by one test are therefore already there for the next, and the checks must
// hold whether a picture is fetched now or comes from the disk.
class TestLogosWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void logosInTheZapList();
    void guideTitleAndNowNext_data();
    void guideTitleAndNowNext();

private:
    sim::SimulatedReceiver m_receiver;
    QTemporaryDir m_cache;
};

void TestLogosWindow::initTestCase()
{
    QVERIFY(m_receiver.start());
    QVERIFY(m_cache.isValid());
    QDir().mkpath(QStringLiteral(KELVARO_BUILD_DIR "/screenshots"));
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setActiveReceiver(m_receiver.hostAndPort(), QStringLiteral("root"), QStringLiteral("pw"), true);
    ConnectionStatus::clearCache();
    // The channel list puts its checkmark on this channel; logosInTheZapList() expects it in the
    // first row.
    status->setCurrentChannel(m_receiver.currentServiceName());
    ChannelLogos::instance()->setCacheFolder(m_cache.path());
    ChannelLogos::instance()->setEnabled(true);
}

void TestLogosWindow::cleanupTestCase()
{
    // Background work must be over before the logos are switched off and the temporary folder goes
    // away with the test object.
    KelvaroTest::waitForIdle();
    ChannelLogos::instance()->setEnabled(false);
}

void TestLogosWindow::logosInTheZapList()
{
    auto *tabs = new TabBarController;
    auto *bouquets = new BoquetZapViewController;
    auto *zapStack = new NavigationController(bouquets);
    zapStack->tabBarItem()->setTitle(QStringLiteral("Zap"));
    zapStack->tabBarItem()->setGlyph(QStringLiteral("zap"));
    auto *remoteStack = new NavigationController(new ViewController(QStringLiteral("MissingInterface"), QUrl(QStringLiteral("qrc:/Kelvaro/MissingInterface.qml"))));
    remoteStack->tabBarItem()->setTitle(QStringLiteral("Remote"));
    remoteStack->tabBarItem()->setGlyph(QStringLiteral("remote"));
    tabs->setViewControllers({remoteStack, zapStack});
    // The list above puts the remote first, so index 1 is the Zap tab.
    tabs->setSelectedIndex(1);

    AppWindow w(tabs);
    // Without animations a pushed page is in its final place at once, for the clicks as well as
    // for the screenshot.
    w.setAnimated(false);
    QVERIFY(w.show());
    QVERIFY(KelvaroTest::settle(w));
    // Opens the first bouquet, which pushes the channel list onto the Zap stack; it is picked up
    // from there below.
    QVERIFY(KelvaroTest::click(w, "row_0_0"));
    QVERIFY(KelvaroTest::settle(w));
    auto *channels = KelvaroTest::top<ChannelZapViewController>(zapStack);
    QVERIFY(channels);
    TableView *table = channels->tableView();

    struct Expect { QString name; bool logo; QString initials; };
    // Channels with a logo have initials too, since the placeholder stands in until the picture is
    // loaded. "WDR HD Köln" skips the HD in the middle and gives WK; "ORF2 Österreich" keeps its
    // umlaut.
    const QList<Expect> expected = {
        {QStringLiteral("Das Erste HD"), true, QStringLiteral("DE")},
        {QStringLiteral("ZDF HD"), true, QStringLiteral("Z")},
        {QStringLiteral("SAT.1"), true, QStringLiteral("S1")},
        {QStringLiteral("BR Fernsehen Süd HD"), false, QStringLiteral("BF")},
        {QStringLiteral("WDR HD Köln"), false, QStringLiteral("WK")},
        {QStringLiteral("ORF2 Österreich"), false, QStringLiteral("OÖ")},
    };
    for (const Expect &e : expected) {
        // Looked up by name, because headings take up rows as well and shift the channels below
        // them. A name not listed gives -1.
        const int row = int(table->rowTexts().indexOf(e.name));
        QVERIFY2(row >= 0, qPrintable(e.name));
        // The row is there at once with its initials; the picture follows when it has arrived.
        QCOMPARE(shownInitials(w, row), e.initials);
        if (e.logo) {
            // The macro runs the event loop and tries again until its timeout. The item is looked
            // up anew on each try, since it may not be drawn yet or may have been replaced.
            QTRY_VERIFY2(logoImage(w, row) && logoImage(w, row)->property("status").toInt() == ImageReady,
                         qPrintable(e.name));
            // The table's own value has to be a local file too: the QML side is handed a stored
            // picture and never the receiver's address.
            QVERIFY(table->cellAt({0, row}).value("values").toMap().value("logo").toUrl().isLocalFile());
        } else {
            // A miss sends no picture to wait for, so the window is left to settle before the
            // final state is read.
            QVERIFY(KelvaroTest::settle(w));
            QCOMPARE(ChannelLogos::instance()->state(channels->resultArray().reference(row).value()),
                     ChannelLogos::State::Missing);
            QCOMPARE(logoImage(w, row)->property("status").toInt() == ImageReady, false);
            QCOMPARE(table->cellAt({0, row}).value("values").toMap().value("logo").toString(), QString());
        }
    }
    // A heading shows no logo box; the mark of the receiver's channel stays where it was.
    const int heading = int(table->rowTexts().indexOf(QStringLiteral("Regional")));
    // Rejects both -1, when the heading is not listed, and 0, the row of the first channel.
    QVERIFY(heading > 0);
    QCOMPARE(table->cellAt({0, heading}).value("values").toMap().value("logoShown").toBool(), false);
    QCOMPARE(shownInitials(w, heading), QString());
    QCOMPARE(table->accessoryAt({0, 0}), TableViewCell::Checkmark);
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(w.saveScreenshot(shot("zap-logos")));
}

void TestLogosWindow::guideTitleAndNowNext_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("logo");
    QTest::newRow("a channel with a logo") << QStringLiteral("ZDF HD") << true;
    QTest::newRow("a channel without") << QStringLiteral("WDR HD Köln") << false;
}

// The guide of one channel carries its logo beside the name above the list; the now/next rows
// of its bouquet carry each channel's logo.
void TestLogosWindow::guideTitleAndNowNext()
{
    QFETCH(QString, channel);
    QFETCH(bool, logo);
    const auto bouquet = m_receiver.bouquets().constFirst();
    sim::SimulatedReceiver::Channel shown;
    // Takes the channel from the bouquet, so that the guide is opened with exactly the reference
    // the receiver lists. A name that is not found leaves the reference empty and stops the test
    // just below.
    for (const auto &c : bouquet.channels)
        if (c.name == channel)
            shown = c;
    QVERIFY(!shown.reference.isEmpty());

    auto *tabs = new TabBarController;
    auto *stack = new NavigationController(new ViewController(QStringLiteral("MissingInterface"), QUrl(QStringLiteral("qrc:/Kelvaro/MissingInterface.qml"))));
    stack->tabBarItem()->setTitle(QStringLiteral("Remote"));
    stack->tabBarItem()->setGlyph(QStringLiteral("remote"));
    tabs->setViewControllers({stack});
    AppWindow w(tabs);
    w.setAnimated(false);
    QVERIFY(w.show());
    QVERIFY(KelvaroTest::settle(w));

    auto *guide = new EventViewController;
    // Reference and name are set before the push, so that the page has its channel when it is
    // first drawn.
    guide->setServiceReference(shown.reference);
    guide->setServiceName(shown.name);
    stack->pushViewController(guide, false);
    QVERIFY(KelvaroTest::settle(w));
    QQuickItem *title = w.findItem("channelTitle");
    QVERIFY(title);
    // The letters drawn in the title must be the controller's own; the next check rules out that
    // both are merely empty.
    QCOMPARE(w.findItem("titleLogo")->property("initials").toString(), guide->logoInitials());
    QVERIFY(!guide->logoInitials().isEmpty());
    if (logo) {
        // logo() is an empty string until the picture has arrived, and an empty URL is not a local
        // file, so this waits for the arrival. The status below then waits for the image to be
        // loaded from that file.
        QTRY_VERIFY(QUrl(guide->logo()).isLocalFile());
        QQuickItem *image = w.findItem("titleLogo")->findChild<QQuickItem *>(QStringLiteral("logoImage"));
        QTRY_COMPARE(image->property("status").toInt(), ImageReady);
    } else {
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(guide->logo(), QString());
    }
    QVERIFY(w.saveScreenshot(shot(logo ? "guide-title-logo" : "guide-title-initials")));

    auto *nowNext = new EpgNowAndNextViewController;
    nowNext->set_currentBoquet(bouquet.reference);
    stack->pushViewController(nowNext, false);
    QVERIFY(KelvaroTest::settle(w));
    TableView *table = nowNext->tableView();
    // Makes sure there are rows to look at, or the loop below would pass without checking
    // anything.
    QVERIFY(table->numberOfRowsInSection(0) > 5);
    int withLogo = 0;
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
        const QVariantMap values = table->cellAt({0, row}).value("values").toMap();
        // Every row here is a channel, so each has a logo box, with or without a picture in it.
        QVERIFY(values.value("logoShown").toBool());
        if (values.value("logo").toUrl().isLocalFile())
            ++withLogo;
    }
    // A lower bound only: some channels of the bouquet have no logo, and the values are read once,
    // without waiting for late arrivals.
    QVERIFY(withLogo >= 3);
    QVERIFY(w.saveScreenshot(shot("nownext-logos")));
}

KELVARO_WINDOW_TEST_MAIN(TestLogosWindow)

#include "tst_logoswindow.moc"
