// The Recordings tab in the app's own window (offscreen), against two simulated receivers: on the
// Enigma2 one open the list, open "Tom & Jerry", play it, delete it after confirming and see it
// gone at the receiver and in the list; then make the Enigma1 receiver the active one in the
// Receivers tab (the open detail goes, the tab is back on its list) and do the same there.
// Screenshots of both lists, the detail and the confirmation under the build folder.
#include "appwindow.h"
#include "connectionstatus.h"
#include "credentialstore.h"
#include "currentmovieviewcontroller.h"
#include "kelvaroappdelegate.h"
#include "movielistviewcontroller.h"
#include "profilestore.h"
#include "simulatedreceiver.h"
#include "testreceiver.h"
#include "windowtestmain.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

KELVARO_IMPORT_QML_PLUGINS

namespace {

const QString TomAndJerry = QStringLiteral("Tom & Jerry");

QString referenceOf(const sim::SimulatedReceiver &receiver, const QString &title)
{
    for (const auto &m : receiver.movies())
        if (m.title == title)
            return m.reference;
    return {};
}

} // namespace

class TestRecordingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listPlayAndDeleteInBothFirmwares();

private:
    // Plays and deletes `title` from its open detail screen; the list is on top afterwards.
    void playAndDelete(AppWindow &w, NavigationController *stack, sim::SimulatedReceiver &receiver,
                       const QString &title, const QString &shotPrefix);

    QTemporaryDir m_prefs;
    sim::SimulatedReceiver m_enigma2;
    sim::SimulatedReceiver m_enigma1{sim::Options{.firmware = sim::Firmware::Enigma1}};
};

void TestRecordingsWindow::initTestCase()
{
    QVERIFY(m_prefs.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_prefs.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_prefs.path());
    QVERIFY(m_enigma2.start());
    QVERIFY(m_enigma1.start());
}

void TestRecordingsWindow::cleanupTestCase()
{
    KelvaroTest::waitForIdle();
}

void TestRecordingsWindow::playAndDelete(AppWindow &w, NavigationController *stack, sim::SimulatedReceiver &receiver,
                                         const QString &title, const QString &shotPrefix)
{
    const QString reference = referenceOf(receiver, title);
    QVERIFY(!reference.isEmpty());
    QStringList remaining = KelvaroTest::titlesOf(receiver.movies());
    remaining.removeOne(title);

    // Play: the receiver now shows the recording; the screen stays.
    QVERIFY(KelvaroTest::click(w, "playButtonAction"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(receiver.currentServiceReference(), reference);
    QCOMPARE(receiver.currentServiceName(), title);
    QVERIFY(KelvaroTest::top<CurrentMovieViewController>(stack));

    // Delete asks first.
    QVERIFY(KelvaroTest::click(w, "deleteButtonAction"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(w.findItem("actionSheet"));
    QCOMPARE(KelvaroTest::textOf(w, "popupButton0"), QStringLiteral("Delete"));
    QCOMPARE(KelvaroTest::textOf(w, "popupButton1"), QStringLiteral("Cancel"));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot(shotPrefix + "-delete")));
    QVERIFY(KelvaroTest::click(w, "popupButton0"));
    QVERIFY(KelvaroTest::settle(w));

    // Gone at the receiver, and from the list fetched on the way back.
    QCOMPARE(KelvaroTest::titlesOf(receiver.movies()), remaining);
    auto *list = KelvaroTest::top<MovieListViewController>(stack);
    QVERIFY(list);
    QTRY_COMPARE(list->tableView()->rowTexts(), remaining);
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Recordings"));
    QQuickItem *movieList = w.findItem("movieList");
    QVERIFY(movieList);
    QCOMPARE(movieList->property("count").toInt(), remaining.size());
}

void TestRecordingsWindow::listPlayAndDeleteInBothFirmwares()
{
    ProfileStore store(QStringLiteral("KelvaroRecordingsWindow"), std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(&store);
    store.loadList();
    store.appendProfile(makeProfile(m_enigma2.hostAndPort(), "root", "pw", "Living room", true));
    store.appendProfile(makeProfile(m_enigma1.hostAndPort(), "root", "pw", "Cabin", false));
    store.writeActiveProfile(m_enigma2.hostAndPort(), "root", "pw", true);

    KelvaroAppDelegate delegate;
    AppWindow &w = *delegate.window();
    w.setAnimated(false);
    QVERIFY(delegate.applicationDidFinishLaunching());
    QVERIFY(KelvaroTest::settle(w));

    // Recordings sits between Zap and Keypad.
    QStringList tabTitles;
    for (ViewController *tab : delegate.tabBarController()->viewControllers())
        tabTitles << tab->tabBarItem()->title();
    QCOMPARE(tabTitles, (QStringList{"Remote", "Zap", "Recordings", "Keypad", "Receivers"}));
    NavigationController *stack = delegate.tabBarController()->navigationControllerAt(2);
    QVERIFY(stack);

    // The Enigma2 list: title, "REC:" and the short description on every row.
    QVERIFY(KelvaroTest::click(w, "tabRecordings"));
    QVERIFY(KelvaroTest::settle(w));
    auto *list = KelvaroTest::top<MovieListViewController>(stack);
    QVERIFY(list);
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Recordings"));
    QTRY_COMPARE(list->tableView()->rowTexts(), KelvaroTest::titlesOf(m_enigma2.movies()));
    QVERIFY(KelvaroTest::settle(w));
    QQuickItem *movieList = w.findItem("movieList");
    QVERIFY(movieList);
    QCOMPARE(movieList->property("count").toInt(), m_enigma2.movies().size());
    const int row = int(list->tableView()->rowTexts().indexOf(TomAndJerry));
    QVERIFY(row >= 0);
    const QString rowName = QStringLiteral("row_0_%1").arg(row);
    QQuickItem *rowItem = w.findItem(rowName);
    QVERIFY(rowItem);
    QCOMPARE(rowItem->height(), 48.0);
    QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(rowItem);
    QVERIFY(a11y);
    QCOMPARE(a11y->text(QAccessible::Name), TomAndJerry);
    QCOMPARE(a11y->text(QAccessible::Description), QStringLiteral("REC: Cartoon classics"));
    QStringList shownInRow;
    for (QQuickItem *label : rowItem->findChildren<QQuickItem *>()) {
        if (label->objectName().endsWith("Label") && label->isVisible())
            shownInRow << label->objectName() + "=" + label->property("text").toString();
    }
    shownInRow.sort();
    QCOMPARE(shownInRow, (QStringList{"endLabel=Cartoon classics", "startLabel=REC:", "titleLabel=Tom & Jerry"}));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("recordings-enigma2")));

    // The detail of "Tom & Jerry".
    QVERIFY(KelvaroTest::click(w, rowName));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::top<CurrentMovieViewController>(stack));
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Recording"));
    QCOMPARE(KelvaroTest::textOf(w, "eventTitle"), TomAndJerry);
    QCOMPARE(KelvaroTest::textOf(w, "eventStartEnd"), QStringLiteral("Cartoon classics"));
    QCOMPARE(KelvaroTest::textOf(w, "textView"), QStringLiteral("Cartoon classics"));
    QVERIFY(w.findItem("detail_Size"));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("recording-detail-enigma2")));
    playAndDelete(w, stack, m_enigma2, TomAndJerry, QStringLiteral("recording-enigma2"));

    // Another detail left open, then the Enigma1 receiver chosen in the Receivers tab: the
    // Recordings tab is back on its list.
    QVERIFY(KelvaroTest::click(w, "row_0_0"));
    QVERIFY(KelvaroTest::settle(w));
    QCOMPARE(stack->depth(), 2);
    QVERIFY(KelvaroTest::click(w, "tabReceivers"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::click(w, "row_0_1"));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(!ConnectionStatus::connectionStatus()->isEnigma2());
    QCOMPARE(stack->depth(), 1);

    // The Enigma1 list: names with the detail button.
    QVERIFY(KelvaroTest::click(w, "tabRecordings"));
    QVERIFY(KelvaroTest::settle(w));
    QTRY_COMPARE(list->tableView()->rowTexts(), KelvaroTest::titlesOf(m_enigma1.movies()));
    QVERIFY(KelvaroTest::settle(w));
    const int e1Row = int(list->tableView()->rowTexts().indexOf(TomAndJerry));
    QVERIFY(e1Row >= 0);
    QCOMPARE(KelvaroTest::textOf(w, "title"), QStringLiteral("Recordings"));
    QVERIFY(w.findItem(QStringLiteral("accessory_0_%1").arg(e1Row)));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("recordings-enigma1")));

    // The detail button opens the name alone.
    QVERIFY(KelvaroTest::click(w, QStringLiteral("accessory_0_%1").arg(e1Row)));
    QVERIFY(KelvaroTest::settle(w));
    QVERIFY(KelvaroTest::top<CurrentMovieViewController>(stack));
    QCOMPARE(KelvaroTest::textOf(w, "eventTitle"), TomAndJerry);
    QCOMPARE(KelvaroTest::textOf(w, "eventStartEnd"), QStringLiteral("N/A"));
    QCOMPARE(KelvaroTest::textOf(w, "textView"), QStringLiteral("N/A"));
    QVERIFY(w.saveScreenshot(KelvaroTest::shot("recording-detail-enigma1")));
    playAndDelete(w, stack, m_enigma1, TomAndJerry, QStringLiteral("recording-enigma1"));

    KelvaroTest::waitForIdle();
    ProfileStore::setShared(nullptr);
}

KELVARO_WINDOW_TEST_MAIN(TestRecordingsWindow)

#include "tst_recordingswindow.moc"
