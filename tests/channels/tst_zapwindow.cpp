// The Zap tab in the real QML window (offscreen), Enigma2 against the simulated receiver: open a
// bouquet, find the receiver's channel checked, tap another and see the receiver switch; far down
// a 1,000-channel list the tap keeps the list where it was. Saves screenshots under the build folder.
#include "appwindow.h"
#include "boquetviewcontroller.h"
#include "boquetzapviewcontroller.h"
#include "channelzapviewcontroller.h"
#include "connectionstatus.h"
#include "windowtestmain.h"
#include "simulatedreceiver.h"
#include "http.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

KELVARO_IMPORT_QML_PLUGINS

Q_DECLARE_METATYPE(sim::FaultKind)

namespace {

QString shot(const QString &name)
{
    return QStringLiteral(KELVARO_BUILD_DIR "/screenshots/") + name + QStringLiteral(".png");
}

QString textOf(AppWindow &w, const QString &objectName)
{
    QQuickItem *item = w.findItem(objectName);
    return item ? item->property("text").toString() : QString();
}

} // namespace

class TestZapWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void openABouquetAndZap();
    void noteUnderTheBouquetsInTheZapBrowserOnly_data();
    void noteUnderTheBouquetsInTheZapBrowserOnly();
    void failedBouquetListTriesAgain_data();
    void failedBouquetListTriesAgain();
    void hangingBouquetListIsCancelled_data();
    void hangingBouquetListIsCancelled();

private:
    sim::SimulatedReceiver m_receiver;
};

void TestZapWindow::initTestCase()
{
    QVERIFY(m_receiver.start());
    QAccessible::setActive(true);
    QDir().mkpath(QStringLiteral(KELVARO_BUILD_DIR "/screenshots"));
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setActiveReceiver(m_receiver.hostAndPort(), QStringLiteral("root"), QStringLiteral("pw"), true);
    ConnectionStatus::clearCache();
    // As the main screen's query leaves it at start-up: the receiver's channel by name.
    status->setCurrentChannel(m_receiver.currentServiceName());
}

void TestZapWindow::cleanupTestCase()
{
    KelvaroTest::waitForIdle();
}

void TestZapWindow::openABouquetAndZap()
{
    auto *tabs = new TabBarController;
    auto *bouquets = new BoquetZapViewController;
    auto *zapStack = new NavigationController(bouquets);
    zapStack->tabBarItem()->setTitle(QStringLiteral("Zap"));
    zapStack->tabBarItem()->setGlyph(QStringLiteral("zap"));
    // A stand-in for the Remote tab, so the tab bar shows as in the app; it is never selected.
    auto *remoteStack = new NavigationController(new ViewController(QStringLiteral("MissingInterface"), QUrl(QStringLiteral("qrc:/Kelvaro/MissingInterface.qml"))));
    remoteStack->tabBarItem()->setTitle(QStringLiteral("Remote"));
    remoteStack->tabBarItem()->setGlyph(QStringLiteral("remote"));
    tabs->setViewControllers({remoteStack, zapStack});
    tabs->setSelectedIndex(1);

    AppWindow w(tabs);
    w.setAnimated(false);
    QVERIFY(w.show());
    QVERIFY(KelvaroTest::settle(w));

    // The bouquets.
    QCOMPARE(textOf(w, "title"), QStringLiteral("Bouquets"));
    QVERIFY(w.findItem("bouquetList"));
    const auto data = m_receiver.bouquets();
    for (int i = 0; i < data.size(); ++i)
        QVERIFY(w.findItem(QStringLiteral("row_0_%1").arg(i)));
    QCOMPARE(bouquets->tableView()->rowTexts().size(), data.size());
    QCOMPARE(bouquets->tableView()->textAt({0, 1}), data[1].name);
    QVERIFY(w.saveScreenshot(shot("zap-bouquets")));

    // A bouquet: the receiver's channel checked, its name the title.
    QVERIFY(KelvaroTest::click(w, "row_0_0"));
    QVERIFY(KelvaroTest::settle(w));
    auto *channels = KelvaroTest::top<ChannelZapViewController>(zapStack);
    QVERIFY(channels);
    QVERIFY(w.findItem("channelList"));
    QCOMPARE(textOf(w, "title"), m_receiver.currentServiceName());
    QCOMPARE(channels->tableView()->accessoryAt({0, 0}), TableViewCell::Checkmark);
    QCOMPARE(channels->tableView()->textAt({0, 0}), m_receiver.currentServiceName());

    // A heading inside the bouquet: read out as a heading, and a tap on it changes nothing.
    const int heading = int(channels->tableView()->rowTexts().indexOf("Documentary & Travel"));
    QVERIFY(heading > 0);
    QQuickItem *headingItem = w.findItem(QStringLiteral("row_0_%1").arg(heading));
    QVERIFY(headingItem);
    QAccessibleInterface *headingA11y = QAccessible::queryAccessibleInterface(headingItem);
    QVERIFY(headingA11y);
    QCOMPARE(headingA11y->role(), QAccessible::Heading);
    QCOMPARE(headingA11y->text(QAccessible::Name), QStringLiteral("Documentary & Travel"));
    QQuickItem *channelItem = w.findItem(QStringLiteral("row_0_%1").arg(heading + 1));
    QVERIFY(channelItem);
    QCOMPARE(QAccessible::queryAccessibleInterface(channelItem)->role(), QAccessible::ListItem);
    QVERIFY(KelvaroTest::click(w, QStringLiteral("row_0_%1").arg(heading)));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(m_receiver.currentServiceName(), QStringLiteral("Das Erste HD"));
    QCOMPARE(textOf(w, "title"), QStringLiteral("Das Erste HD"));
    QCOMPARE(channels->tableView()->accessoryAt({0, 0}), TableViewCell::Checkmark);
    QVERIFY(!channels->tableView()->indexPathForSelectedRow());
    QVERIFY(!channels->tableView()->rowTexts().contains(QStringLiteral("sixx (hidden)")));
    QVERIFY(w.saveScreenshot(shot("zap-channels-headings")));

    // Tap another: the receiver switches, the mark and the title follow.
    const int row = int(channels->tableView()->rowTexts().indexOf("Travel & Living HD"));
    QVERIFY(row > 0);
    QVERIFY(KelvaroTest::click(w, QStringLiteral("row_0_%1").arg(row)));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(m_receiver.currentServiceName(), QStringLiteral("Travel & Living HD"));
    QCOMPARE(textOf(w, "title"), QStringLiteral("Travel & Living HD"));
    QCOMPARE(channels->tableView()->accessoryAt({0, row}), TableViewCell::Checkmark);
    QCOMPARE(channels->tableView()->accessoryAt({0, 0}), TableViewCell::None);
    QVERIFY(w.saveScreenshot(shot("zap-channels")));

    // Back, then the big bouquet: a tap far down switches there and the list stays in place.
    QVERIFY(KelvaroTest::click(w, "goBack"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(textOf(w, "title"), QStringLiteral("Bouquets"));
    const int astra = int(bouquets->tableView()->rowTexts().indexOf(QStringLiteral("Astra 19.2°E (all channels)")));
    QVERIFY(astra >= 0);
    QVERIFY(KelvaroTest::click(w, QStringLiteral("row_0_%1").arg(astra)));
    QVERIFY(KelvaroTest::settle(w));
    channels = KelvaroTest::top<ChannelZapViewController>(zapStack);
    QVERIFY(channels);
    QVERIFY(channels->tableView()->numberOfRowsInSection(0) >= 1000);
    QQuickItem *list = w.findItem("channelList");
    QVERIFY(list);
    list->setProperty("contentY", 20000.0);
    QVERIFY(KelvaroTest::settle(w));
    const int far = int(20000 / channels->tableView()->rowHeight()) + 3;
    const QString farName = channels->tableView()->textAt({0, far});
    QVERIFY(KelvaroTest::click(w, QStringLiteral("row_0_%1").arg(far)));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(m_receiver.currentServiceName(), farName);
    QCOMPARE(channels->tableView()->accessoryAt({0, far}), TableViewCell::Checkmark);
    QCOMPARE(list->property("contentY").toDouble(), 20000.0);
    QVERIFY(w.findItem(QStringLiteral("row_0_%1").arg(far)));
    QVERIFY(w.saveScreenshot(shot("zap-channels-far")));

    // The long list has a filter field: typing narrows it, a tap zaps to the row tapped.
    QQuickItem *field = w.findItem("filterField");
    QVERIFY(field && field->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), QStringLiteral("Filter channels"));
    QVERIFY(KelvaroTest::click(w, "filterField"));
    for (const char c : {'a', 'r', 't', 'e'})
        QTest::keyClick(w.window(), c);
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(channels->filterText(), QStringLiteral("arte"));
    const QStringList narrowed = channels->tableView()->rowTexts();
    QVERIFY(!narrowed.isEmpty() && narrowed.size() < 20);
    QCOMPARE(list->property("contentY").toDouble(), 0.0);
    QVERIFY(w.saveScreenshot(shot("zap-channels-filtered")));
    const int pick = int(narrowed.indexOf(QStringLiteral("arte HD")));
    QVERIFY(pick >= 0);
    QVERIFY(KelvaroTest::click(w, QStringLiteral("row_0_%1").arg(pick)));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(m_receiver.currentServiceName(), QStringLiteral("arte HD"));
    QCOMPARE(channels->tableView()->accessoryAt({0, pick}), TableViewCell::Checkmark);
    QVERIFY(KelvaroTest::click(w, "clearFilter"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(channels->tableView()->numberOfRowsInSection(0) >= 1000);
}

void TestZapWindow::noteUnderTheBouquetsInTheZapBrowserOnly_data()
{
    QTest::addColumn<bool>("zap"); // else the bouquet browser of the main screen
    QTest::newRow("zap browser") << true;
    QTest::newRow("bouquet browser") << false;
}

void TestZapWindow::noteUnderTheBouquetsInTheZapBrowserOnly()
{
    QFETCH(bool, zap);
    auto *tabs = new TabBarController;
    BouquetListController *bouquets = zap ? static_cast<BouquetListController *>(new BoquetZapViewController)
                                          : new BoquetViewController;
    tabs->setViewControllers({new NavigationController(bouquets)});
    AppWindow w(tabs);
    w.setAnimated(false);
    QVERIFY(w.show());
    QVERIFY(KelvaroTest::settle(w));
    QQuickItem *list = w.findItem("bouquetList");
    QVERIFY(list);
    QVERIFY(w.findItem("row_0_0"));
    auto *note = list->property("footerItem").value<QQuickItem *>();
    if (!zap) {
        QVERIFY(!note); // the rows end the list
        return;
    }
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->property("text").toString(),
             QStringLiteral("Choose a bouquet, then tap a channel to switch the receiver to it."));
    // Under the last row.
    const int last = int(bouquets->tableView()->rowTexts().size()) - 1;
    QQuickItem *lastRow = w.findItem(QStringLiteral("row_0_%1").arg(last));
    QVERIFY(lastRow);
    QVERIFY(note->mapToItem(list, QPointF(0, 0)).y() >= lastRow->mapToItem(list, QPointF(0, lastRow->height())).y());
}

void TestZapWindow::failedBouquetListTriesAgain_data()
{
    QTest::addColumn<sim::FaultKind>("fault");
    QTest::addColumn<bool>("partial"); // some bouquets came before the failure
    QTest::newRow("http500") << sim::FaultKind::Http500 << false;
    QTest::newRow("cut off") << sim::FaultKind::Truncated << true;
}

void TestZapWindow::failedBouquetListTriesAgain()
{
    QFETCH(sim::FaultKind, fault);
    QFETCH(bool, partial);
    ConnectionStatus::clearCache();
    m_receiver.setFault(QStringLiteral("/web/getservices"), fault);
    auto *tabs = new TabBarController;
    auto *bouquets = new BoquetZapViewController;
    auto *zapStack = new NavigationController(bouquets);
    zapStack->tabBarItem()->setTitle(QStringLiteral("Zap"));
    zapStack->tabBarItem()->setGlyph(QStringLiteral("zap"));
    tabs->setViewControllers({zapStack});
    AppWindow w(tabs);
    w.setAnimated(false);
    QVERIFY(w.show());
    QVERIFY(KelvaroTest::settle(w));

    // Where the rows would be (under the rows read before the failure): the sentence and the
    // button, both in the accessibility tree.
    QCOMPARE(w.findItem("row_0_0") != nullptr, partial);
    QQuickItem *sentence = w.findItem("placeholderText");
    QVERIFY(sentence);
    QVERIFY(sentence->isVisible());
    QAccessibleInterface *sentenceA11y = QAccessible::queryAccessibleInterface(sentence);
    QVERIFY(sentenceA11y);
    QCOMPARE(sentenceA11y->text(QAccessible::Name), QStringLiteral("The bouquet list could not be read."));
    QQuickItem *button = w.findItem("tryAgain");
    QVERIFY(button && button->isVisible());
    QAccessibleInterface *buttonA11y = QAccessible::queryAccessibleInterface(button);
    QVERIFY(buttonA11y);
    QCOMPARE(buttonA11y->role(), QAccessible::Button);
    QCOMPARE(buttonA11y->text(QAccessible::Name), QStringLiteral("Try again"));
    if (partial) { // a band at the foot of the list, the rows above it
        QQuickItem *list = w.findItem("bouquetList");
        QVERIFY(list);
        const QPointF top = sentence->mapToItem(list, QPointF(0, 0));
        QVERIFY2(top.y() > list->height() / 2, qPrintable(QString::number(top.y())));
    }
    QVERIFY(w.saveScreenshot(shot(partial ? "zap-bouquets-cut-off" : "zap-bouquets-failed")));

    // The receiver is back: the button brings the bouquets and the sentence goes.
    m_receiver.clearFaults();
    QVERIFY(KelvaroTest::click(w, "tryAgain"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(w.findItem("row_0_0"));
    QCOMPARE(bouquets->tableView()->rowTexts().size(), m_receiver.bouquets().size());
    QVERIFY(!sentence->isVisible());
    QVERIFY(!button->isVisible());
}

void TestZapWindow::hangingBouquetListIsCancelled_data()
{
    QTest::addColumn<bool>("escape"); // else a tap on Cancel
    QTest::newRow("tap on Cancel") << false;
    QTest::newRow("Escape") << true;
}

void TestZapWindow::hangingBouquetListIsCancelled()
{
    QFETCH(bool, escape);
    ConnectionStatus::clearCache();
    m_receiver.setFault(QStringLiteral("/web/getservices"), sim::FaultKind::NoAnswer);
    auto *tabs = new TabBarController;
    auto *bouquets = new BoquetZapViewController;
    auto *zapStack = new NavigationController(bouquets);
    zapStack->tabBarItem()->setTitle(QStringLiteral("Zap"));
    auto *remoteStack = new NavigationController(new ViewController(QStringLiteral("MissingInterface"), QUrl(QStringLiteral("qrc:/Kelvaro/MissingInterface.qml"))));
    remoteStack->tabBarItem()->setTitle(QStringLiteral("Remote"));
    tabs->setViewControllers({remoteStack, zapStack});
    AppWindow w(tabs);
    w.setAnimated(false);
    QVERIFY(w.show());
    QVERIFY(KelvaroTest::settle(w));

    // Half a second into the wait: what is waited for, and Cancel, the one control input reaches.
    QString overlayName;
    QString cancelName;
    qint64 shownAfter = -1;
    QElapsedTimer clock;
    QTimer::singleShot(Http::GuiWaitPatienceMs + 300, [&] {
        QQuickItem *overlay = w.findItem(QStringLiteral("busyOverlay"));
        QQuickItem *cancel = w.findItem(QStringLiteral("cancelRequest"));
        if (!overlay || !cancel)
            return;
        shownAfter = clock.elapsed();
        overlayName = QAccessible::queryAccessibleInterface(overlay)->text(QAccessible::Name);
        cancelName = QAccessible::queryAccessibleInterface(cancel)->text(QAccessible::Name);
        QTest::keyClick(w.window(), Qt::Key_Down); // held: nothing behind the overlay moves
        w.saveScreenshot(shot(QStringLiteral("zap-waiting")));
        if (escape)
            QTest::keyClick(w.window(), Qt::Key_Escape);
        else
            KelvaroTest::click(w, QStringLiteral("cancelRequest"));
    });
    clock.start();
    tabs->setSelectedIndex(1); // the bouquet list is asked for on the GUI thread
    QTRY_VERIFY_WITH_TIMEOUT(!bouquets->tableView()->placeholderText().isEmpty()
                             && bouquets->tableView()->placeholderText() != QStringLiteral("Reading the channel list…"), 10000);
    const qint64 took = clock.elapsed();

    QVERIFY2(shownAfter >= Http::GuiWaitPatienceMs, QByteArray::number(shownAfter));
    QCOMPARE(overlayName, QStringLiteral("Waiting for the bouquet list from %1…").arg(m_receiver.hostAndPort()));
    QCOMPARE(cancelName, QStringLiteral("Cancel"));
    QVERIFY2(took < 3000, QByteArray::number(took)); // not the minute of the deadline
    // Ended as a time-out: a list that could not be read, with its way to try again.
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(bouquets->tableView()->placeholderText(), QStringLiteral("The bouquet list could not be read."));
    QVERIFY(!w.findItem(QStringLiteral("busyOverlay")));
    QCOMPARE(tabs->selectedIndex(), 1); // Escape gave the request its answer, it did not go back
    m_receiver.clearFaults();
    QVERIFY(KelvaroTest::click(w, QStringLiteral("tryAgain")));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(bouquets->tableView()->rowTexts().size(), m_receiver.bouquets().size());
}

KELVARO_WINDOW_TEST_MAIN(TestZapWindow)

#include "tst_zapwindow.moc"
