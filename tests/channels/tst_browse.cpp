// The bouquet browser through its controllers, against the simulated receiver in both firmwares:
// the main screen's bouquet button, the bouquet rows and their search field, the channel screen a
// choice pushes (at once on a cache miss, with its list on a hit) and what it hands on.
#include "boquetviewcontroller.h"
#include "channelviewcontroller.h"
#include "connectionstatus.h"
#include "epgnowandnextviewcontroller.h"
#include "eventviewcontroller.h"
#include "searchepgviewcontroller.h"
#include "kelvarotest.h"
#include "credentialstore.h"
#include "navigationitem.h"
#include "profilestore.h"
#include "progresshud.h"
#include "rootviewcontroller.h"
#include "simulatedreceiver.h"
#include "testdata.h"
#include "testlog.h"
#include "testreceiver.h"

#include <QtTest>

using sim::FaultKind;
using sim::Firmware;

namespace {

const QString User = QStringLiteral("root");
const QString Password = QStringLiteral("s3cret");

// A stack with the bouquet screen as root, on screen. For every channel screen pushed it notes
// how many rows the screen had when it came on screen.
struct BrowseStack
{
    // Declared first, so it is destroyed last, after the list and the hooks that its signals lead
    // to.
    std::unique_ptr<NavigationController> nav;
    BoquetViewController *bouquets = nullptr;
    QList<int> rowsOnArrival;
    // Context object of both connections below. As the last member it is destroyed first, which
    // cuts those connections before rowsOnArrival goes, so a stack signalling during its own
    // teardown cannot append to a dead list.
    QObject hooks;

    BrowseStack()
    {
        bouquets = new BoquetViewController;
        nav = std::make_unique<NavigationController>(bouquets);
        // Connected before appear() below, and dependent on the stack announcing a change before
        // the new screen reports itself on screen. In the other order the first arrival would be
        // missed.
        QObject::connect(nav.get(), &NavigationController::viewControllersChanged, &hooks, [this] {
            auto *channels = KelvaroTest::top<ChannelViewController>(nav.get());
            // The stack also changes when a guide above a channel screen is popped and the same
            // screen is on top again. The property keeps it from being hooked twice, which would
            // note each later arrival twice.
            if (!channels || channels->property("hooked").toBool())
                return;
            channels->setProperty("hooked", true);
            QObject::connect(channels, &ViewController::onScreenChanged, &hooks, [this, channels] {
                if (channels->isOnScreen())
                    rowsOnArrival << channels->tableView()->numberOfRowsInSection(0);
            });
        });
        KelvaroTest::appear(nav.get());
    }

    TableView *table() const { return bouquets->tableView(); }

    // Taps the given bouquet row of section 0 and hands back the channel screen on top. Callers
    // check the pointer before using it, since a row that opened no channel screen gives them
    // nothing to test.
    ChannelViewController *open(int row)
    {
        return KelvaroTest::openRow<ChannelViewController>(nav.get(), table(), 0, row);
    }

    void back() { KelvaroTest::goBack(nav.get()); }
};

} // namespace

// All tests share one simulated receiver. init() puts it and ConnectionStatus back to a known
// state before each test function and each data row, so a test may set faults, fill caches or
// switch firmware without the next one seeing it.
class TestBrowse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs the slot once per row added here. The rows supply the isEnigma2 column, and
    // their tags also tell init() which firmware to set up. A slot with no _data function runs
    // once, on Enigma2.
    void bouquetButtonKeepsOneScreenOnEnigma2Only_data() { KelvaroTest::addFirmwareRows(); }
    void bouquetButtonKeepsOneScreenOnEnigma2Only();
    void searchButtonOnEnigma2Only_data() { KelvaroTest::addFirmwareRows(); }
    void searchButtonOnEnigma2Only();
    void switchingToEnigma1LeavesNoSearchBehind();
    void searchFieldStaysUntilCancel();
    void bouquetRowsAndTheirCache_data() { KelvaroTest::addFirmwareRows(); }
    void bouquetRowsAndTheirCache();
    void cacheMissPushesBeforeTheList_data() { KelvaroTest::addFirmwareRows(); }
    void cacheMissPushesBeforeTheList();
    void channelScreenGetsTheBouquetReference_data() { KelvaroTest::addFirmwareRows(); }
    void channelScreenGetsTheBouquetReference();
    void emptyListsShowEmptyTables_data() { KelvaroTest::addFirmwareRows(); }
    void emptyListsShowEmptyTables();
    void failedChannelListTriesAgain();
    void filteredTapOpensThatChannelsGuide();
    void emptyGuideSaysSo_data();
    void emptyGuideSaysSo();
    void channelTapOpensItsGuide_data() { KelvaroTest::addFirmwareRows(); }
    void channelTapOpensItsGuide();
    void headingsOpenNothingAndHiddenEntriesStayHidden_data() { KelvaroTest::addFirmwareRows(); }
    void headingsOpenNothingAndHiddenEntriesStayHidden();
    void epgNowPassesTheBouquetReference_data();
    void epgNowPassesTheBouquetReference();
    void searchKeyOpensResultsUnderTheOverlay();
    void searchFieldStaysAfterResultsUntilCancel();
    void presentSheetAndKillHUD();
    void tabBarChangeIsLogged();

private:
    void useReceiver(bool isEnigma2);
    int bouquetRow(const QString &name) const;

    // A member, so that the directory outlasts every test; it is deleted with the test object.
    QTemporaryDir m_prefs;
    std::unique_ptr<sim::SimulatedReceiver> m_receiver;
    std::optional<KelvaroTest::LogCapture> m_log; // made in initTestCase
};

// Runs once before the first init(), which needs both the log capture and the started receiver
// made here.
void TestBrowse::initTestCase()
{
    QVERIFY(m_prefs.isValid());
    // Sends settings in either format to the temporary directory instead of the user's own.
    // setPath() has no effect on QSettings objects that already exist, so it comes before anything
    // here that could create one.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_prefs.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_prefs.path());
    m_log.emplace(); // these tests read the diagnostic lines
    m_receiver = std::make_unique<sim::SimulatedReceiver>();
    QVERIFY(m_receiver->start());
}

void TestBrowse::init()
{
    // The firmware follows from the row's tag, not from its columns. No tag means Enigma2,
    // "enigma2 cached" means Enigma2, and any tag that does not begin with "enigma2", such as "a
    // channel with its guide", means Enigma1. Renaming a row can therefore change its firmware.
    const bool isEnigma2 = !QTest::currentDataTag() || QByteArray(QTest::currentDataTag()).startsWith("enigma2");
    m_receiver->clearFaults();
    m_receiver->resetState();
    useReceiver(isEnigma2);
}

// Also runs after a failed test. It waits first, so that a popup raised by work still under way is
// there to be dismissed and does not turn up in the next test.
void TestBrowse::cleanup()
{
    KelvaroTest::waitForIdle();
    KelvaroTest::dismissAllPopups();
}

// Makes the simulated receiver the active one with the given firmware and forgets what was learned
// from it before. Besides init(), tests call it halfway to change firmware or to start again with
// empty caches; a screen already open takes notice when it next appears.
void TestBrowse::useReceiver(bool isEnigma2)
{
    m_receiver->setFirmware(isEnigma2 ? Firmware::Enigma2 : Firmware::Enigma1);
    m_receiver->clearRequestLog();
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setActiveReceiver(m_receiver->hostAndPort(), User, Password, isEnigma2);
    status->setCurrentChannel(std::nullopt);
    status->setIsConnected(false);
    // The general cache and the Enigma1 channel store are both emptied. The tests count requests
    // exactly, so a list left over from an earlier test would make the first showing ask for
    // nothing and the counts would be off by one.
    ConnectionStatus::clearCache();
    status->setEnigma1Channels(std::nullopt);
    m_log->clear();
}

// The index in the receiver's list serves as the table row, because the table shows the bouquets
// in that same order, as bouquetRowsAndTheirCache() checks. The first match wins, and -1 means no
// such bouquet, so check before opening the row.
int TestBrowse::bouquetRow(const QString &name) const
{
    const auto bouquets = m_receiver->bouquets();
    for (int i = 0; i < bouquets.size(); ++i)
        if (bouquets[i].name == name)
            return i;
    return -1;
}

void TestBrowse::bouquetButtonKeepsOneScreenOnEnigma2Only()
{
    QFETCH(bool, isEnigma2);
    // The main screen takes its receiver from the preferences each time it is about to appear.
    ProfileStore store(QStringLiteral("browse-test-%1").arg(isEnigma2), std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(&store);
    // Written before the main screen appears below, since that is when it reads the profile.
    store.writeActiveProfile(m_receiver->hostAndPort(), User, Password, isEnigma2);
    auto *root = new RootViewController;
    NavigationController nav(root);
    KelvaroTest::appear(&nav);
    // Whatever the first showing started is allowed to finish, and its popups are closed, before
    // the button is pressed.
    KelvaroTest::waitForIdle();
    KelvaroTest::dismissAllPopups();

    root->testButton();
    auto *first = KelvaroTest::top<BoquetViewController>(&nav);
    QVERIFY(first);
    QCOMPARE(first->title(), QStringLiteral("Bouquets"));
    QVERIFY(first->tableView()->numberOfRowsInSection(0) > 0);
    // On Enigma1 the popped screen is deleted, after which the plain pointer must not be followed.
    // The guard turns null by itself and can still be asked.
    const QPointer<BoquetViewController> firstGuard(first);
    KelvaroTest::goBack(&nav);
    QCOMPARE(nav.topViewController(), root);

    root->testButton();
    auto *second = KelvaroTest::top<BoquetViewController>(&nav);
    QVERIFY(second);
    if (isEnigma2) {
        // Here the main screen keeps the bouquet screen between visits, so the second press must
        // push the very same object.
        QCOMPARE(second, first);
        QCOMPARE(root->boquetViewController(), first);
    } else {
        // The one popped before has gone with the stack's hold on it.
        QTRY_VERIFY(!firstGuard);
        // Nothing is kept on Enigma1, even while a bouquet screen is on top, which is why the next
        // press has to make a new one. The two addresses are not compared, because a new object
        // may be given the memory of the deleted one.
        QVERIFY(!root->boquetViewController());
    }
    KelvaroTest::goBack(&nav);
    // The store is a local of this function, so the shared pointer to it has to be taken back
    // before it goes out of scope.
    ProfileStore::setShared(nullptr);
}

void TestBrowse::searchButtonOnEnigma2Only()
{
    QFETCH(bool, isEnigma2);
    BrowseStack browse;
    BarButtonItem *search = browse.bouquets->navigationItem()->rightBarButtonItem();
    // One comparison covers both firmwares: a button missing on Enigma2 fails, and so does one
    // present on Enigma1.
    QCOMPARE(search != nullptr, isEnigma2);
    if (search) {
        QCOMPARE(search->title(), QStringLiteral("Search EPG"));
        QCOMPARE(search->systemItem(), BarButtonItem::Search);
    }
    QVERIFY(!browse.bouquets->navigationItem()->titleView());

    ChannelViewController *channels = browse.open(0);
    QVERIFY(channels);
    QCOMPARE(channels->title(), QStringLiteral("Channels"));
    BarButtonItem *now = channels->navigationItem()->rightBarButtonItem();
    QCOMPARE(now != nullptr, isEnigma2);
    if (now) {
        QCOMPARE(now->title(), QStringLiteral("EPG Now"));
        QCOMPARE(now->style(), BarButtonItem::Plain);
    }
}

// Has no data rows, so init() starts it on Enigma2, where the search button used below exists.
void TestBrowse::switchingToEnigma1LeavesNoSearchBehind()
{
    BrowseStack browse;
    browse.bouquets->navigationItem()->rightBarButtonItem()->trigger();
    QCOMPARE(browse.bouquets->navigationItem()->titleView(), browse.bouquets->searchBar());

    // The firmware changes while the screen is off screen, because it is the next appearing that
    // must drop the field and the button and load the other firmware's bouquets. useReceiver() has
    // emptied the caches, so the old list cannot be shown again.
    KelvaroTest::disappear(browse.nav.get());
    useReceiver(false);
    KelvaroTest::appear(browse.nav.get());
    QVERIFY(!browse.bouquets->navigationItem()->titleView());
    QVERIFY(!browse.bouquets->navigationItem()->rightBarButtonItem());
    QCOMPARE(browse.table()->rowTexts().size(), m_receiver->bouquets().size());
}

void TestBrowse::searchFieldStaysUntilCancel()
{
    BrowseStack browse;
    NavigationItem *item = browse.bouquets->navigationItem();
    SearchBar *field = browse.bouquets->searchBar();
    item->rightBarButtonItem()->trigger();
    QCOMPARE(item->titleView(), field);
    QVERIFY(!field->autocorrection());
    QVERIFY(field->isFirstResponder());

    // Away to a bouquet and back: the field is still there, with its text.
    field->setText(QStringLiteral("Tatort"));
    QVERIFY(browse.open(0));
    browse.back();
    QCOMPARE(item->titleView(), field);
    QCOMPARE(field->text(), QStringLiteral("Tatort"));

    field->cancelButtonClicked();
    QVERIFY(!item->titleView());
    QVERIFY(!field->isFirstResponder());
    // Hides and shows the screen once more: a cancelled field must not be put back by the code
    // that keeps an open one across visits.
    KelvaroTest::disappear(browse.nav.get());
    KelvaroTest::appear(browse.nav.get());
    QVERIFY(!item->titleView());
    QCOMPARE(browse.bouquets->title(), QStringLiteral("Bouquets"));
}

void TestBrowse::bouquetRowsAndTheirCache()
{
    QFETCH(bool, isEnigma2);
    BrowseStack browse;
    QStringList expected;
    for (const auto &bouquet : m_receiver->bouquets())
        expected << bouquet.name; // Enigma1 names arrive decoded too
    QCOMPARE(browse.table()->rowTexts(), expected);
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(browse.table()->accessoryAt({0, r}), TableViewCell::DisclosureIndicator);
    QVERIFY(!browse.bouquets->canEditRowAtIndexPath({0, 0}));
    QVERIFY(!browse.bouquets->canMoveRowAtIndexPath({0, 0}));
    // On Enigma1 this one request brings the channels along with the bouquets, so opening a
    // bouquet there sends nothing more. Enigma2 asks again for each bouquet that is not cached.
    const QString listRequest = isEnigma2 ? "/web/getservices" : "/xml/services?mode=0&submode=4";
    // The whole log is compared, so a second request for the same list would fail here too.
    QCOMPARE(m_receiver->commandLog(), QStringList{listRequest});

    // The same bouquet twice: the second time no request, the list there before the push.
    const auto favourites = m_receiver->bouquets().at(0);
    ChannelViewController *first = browse.open(0);
    QVERIFY(first);
    // The names without the hidden entries but with the headings, which is what the table is
    // expected to show.
    const QStringList shown = KelvaroTest::shownNamesOf(favourites);
    QCOMPARE(first->tableView()->rowTexts(), shown);
    // Channels lead to their guide; the bouquet's headings lead nowhere.
    for (int r = 0; r < shown.size(); ++r)
        QCOMPARE(first->tableView()->accessoryAt({0, r}),
                 first->resultArray().isSeparator(r) ? TableViewCell::None : TableViewCell::DisclosureIndicator);
    QVERIFY(!first->zapMode());
    browse.back();
    // Cleared after the first visit, so any request found further down was caused by the second
    // visit or a later showing.
    m_receiver->clearRequestLog();
    ChannelViewController *second = browse.open(0);
    QVERIFY(second);
    QVERIFY(second != first);
    QCOMPARE(browse.bouquets->channelViewController(), second);
    QCOMPARE(second->tableView()->rowTexts(), KelvaroTest::shownNamesOf(favourites));
    // The count noted on arrival is the full list, so on a cache hit the rows were in place before
    // the screen came up. On a miss it is 0, as in cacheMissPushesBeforeTheList().
    QCOMPARE(browse.rowsOnArrival.last(), int(shown.size()));
    QVERIFY(m_receiver->commandLog().isEmpty());

    // The bouquet list is shared with the zap browser's cache and emptied with it.
    browse.back();
    KelvaroTest::disappear(browse.nav.get());
    KelvaroTest::appear(browse.nav.get());
    QVERIFY(m_receiver->commandLog().isEmpty());
    ConnectionStatus::clearCache();
    // Same hiding and showing as before, but with the cache emptied: now exactly one list request
    // must appear in the log, which was empty until here.
    KelvaroTest::disappear(browse.nav.get());
    KelvaroTest::appear(browse.nav.get());
    QCOMPARE(m_receiver->commandLog(), QStringList{listRequest});
}

void TestBrowse::cacheMissPushesBeforeTheList()
{
    QFETCH(bool, isEnigma2);
    // Built before the delay is set, so the bouquet list itself arrives without waiting and the
    // delay falls on the bouquet choice.
    BrowseStack browse;
    const auto favourites = m_receiver->bouquets().at(0);
    // A slow receiver: the channel screen is on screen, empty, while its list is on its way.
    m_receiver->setDelayMs(300);
    // Tapped directly instead of through open(), because the test has to look at the screen
    // between the push and the arrival of the list.
    browse.table()->tapRow(browse.table()->flatIndexOf(0, 0));
    QVERIFY(QTest::qWaitFor([&] { return KelvaroTest::top<ChannelViewController>(browse.nav.get()) != nullptr; }, 5000));
    auto *channels = KelvaroTest::top<ChannelViewController>(browse.nav.get());
    QVERIFY(channels->isOnScreen());
    // Exactly one arrival, with no rows. A screen pushed late, with its list, would have noted the
    // list's size instead.
    QCOMPARE(browse.rowsOnArrival, QList<int>{0});
    KelvaroTest::waitForIdle();
    m_receiver->setDelayMs(0);
    // The list handed over after the push reaches the table that is already shown.
    QCOMPARE(channels->tableView()->rowTexts(), KelvaroTest::shownNamesOf(favourites));
    // The question mark matters: the bouquet list is asked for as plain "/web/getservices", a
    // bouquet's channels with a query behind it. Enigma1 gives 0 because its channels came with
    // the bouquet list.
    QCOMPARE(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), "/web/getservices?").size(), isEnigma2 ? 1 : 0);
}

void TestBrowse::channelScreenGetsTheBouquetReference()
{
    QFETCH(bool, isEnigma2);
    BrowseStack browse;
    const auto favourites = m_receiver->bouquets().at(0);
    // On Enigma1 the channel screen must be given no reference at all, which differs from an empty
    // string.
    const std::optional<QString> expected = isEnigma2 ? std::optional<QString>(favourites.reference) : std::nullopt;
    ChannelViewController *fetched = browse.open(0);
    QVERIFY(fetched);
    QCOMPARE(fetched->_currentBoquet(), expected);
    browse.back();
    // The second choice comes from the cache and takes another way to the screen, so the reference
    // is checked there as well.
    ChannelViewController *cached = browse.open(0);
    QVERIFY(cached && cached != fetched);
    QCOMPARE(cached->_currentBoquet(), expected);
}

void TestBrowse::emptyListsShowEmptyTables()
{
    QFETCH(bool, isEnigma2);
    // A bouquet without channels: an empty channel screen, cached as empty.
    {
        // In a scope of its own, so this stack is gone before useReceiver() empties the caches
        // under the second half.
        BrowseStack browse;
        const int row = bouquetRow("New bouquet");
        QVERIFY(row >= 0);
        ChannelViewController *channels = browse.open(row);
        QVERIFY(channels);
        QCOMPARE(channels->tableView()->numberOfRowsInSection(0), 0);
        QCOMPARE(channels->tableView()->placeholderText(), QStringLiteral("This bouquet has no channels."));
        // An empty bouquet is a valid answer, so no "Try again" is offered, unlike the failed list
        // further down.
        QCOMPARE(channels->tableView()->placeholderActionTitle(), QString());
        browse.back();
        m_receiver->clearRequestLog();
        channels = browse.open(row);
        QVERIFY(channels);
        QCOMPARE(channels->tableView()->numberOfRowsInSection(0), 0);
        // An empty list counts as a cache hit. Code that took "no channels" for "not cached" would
        // send a request here.
        QVERIFY(m_receiver->commandLog().isEmpty());
    }
    // A bouquet list that failed: an empty table, and the screen still answers.
    useReceiver(isEnigma2);
    // Set before the stack is built, because BrowseStack's constructor already shows the screen
    // and loads the list.
    m_receiver->setFault(isEnigma2 ? "/web/getservices" : "/xml/services", FaultKind::Http500);
    BrowseStack browse;
    QCOMPARE(browse.table()->numberOfRowsInSection(0), 0);
    QCOMPARE(browse.bouquets->title(), QStringLiteral("Bouquets"));
    // A list that could not be read is not kept: both firmwares ask again at the next showing.
    m_receiver->clearRequestLog();
    KelvaroTest::disappear(browse.nav.get());
    KelvaroTest::appear(browse.nav.get());
    QCOMPARE(m_receiver->commandLog().size(), 1);
    QCOMPARE(browse.table()->numberOfRowsInSection(0), 0);
    QCOMPARE(browse.table()->placeholderText(), QStringLiteral("The bouquet list could not be read."));
    QCOMPARE(browse.table()->placeholderActionTitle(), QStringLiteral("Try again"));
    // Once the receiver answers, "Try again" brings the bouquets.
    m_receiver->clearFaults();
    browse.table()->triggerPlaceholderAction();
    // Read without waiting, so the bouquets have to be in the table by the time the action
    // returns. The channel list in failedChannelListTriesAgain() is waited for instead.
    QCOMPARE(browse.table()->numberOfRowsInSection(0), int(m_receiver->bouquets().size()));
    QCOMPARE(browse.table()->placeholderActionTitle(), QString());
    ChannelViewController *channels = browse.open(0);
    QVERIFY(channels);
    QCOMPARE(channels->tableView()->rowTexts(), KelvaroTest::shownNamesOf(m_receiver->bouquets().at(0)));
}

// Runs on Enigma2, where a bouquet's channels have a request of their own that can fail after the
// bouquet list has loaded. That is why the fault is set once the stack is up.
void TestBrowse::failedChannelListTriesAgain()
{
    BrowseStack browse;
    m_receiver->setFault(QStringLiteral("/web/getservices"), FaultKind::Http500);
    ChannelViewController *channels = browse.open(1);
    QVERIFY(channels);
    QVERIFY(channels->tableView()->rowTexts().isEmpty());
    QCOMPARE(channels->tableView()->placeholderText(), QStringLiteral("The channel list could not be read."));
    m_receiver->clearFaults();
    channels->tableView()->triggerPlaceholderAction();
    KelvaroTest::waitForIdle();
    // The retry fills the screen already shown and pushes no second one. The reference checked
    // below must survive it, too.
    QCOMPARE(KelvaroTest::top<ChannelViewController>(browse.nav.get()), channels);
    QCOMPARE(channels->tableView()->rowTexts(), KelvaroTest::shownNamesOf(m_receiver->bouquets().at(1)));
    QCOMPARE(channels->_currentBoquet(), std::optional<QString>(m_receiver->bouquets().at(1).reference));
}

void TestBrowse::filteredTapOpensThatChannelsGuide()
{
    int row = -1;
    const auto bouquets = m_receiver->bouquets();
    for (int b = 0; b < bouquets.size(); ++b)
        if (bouquets[b].channels.size() > 100)
            row = b;
    QVERIFY(row >= 0);
    BrowseStack browse;
    ChannelViewController *channels = browse.open(row);
    QVERIFY(channels);
    QVERIFY(channels->filterable());
    // Upper case on purpose, so that finding "arte HD" proves the filter ignores case.
    channels->setFilterText(QStringLiteral("ARTE"));
    const QStringList shown = channels->tableView()->rowTexts();
    QVERIFY(shown.contains(QStringLiteral("arte HD")));
    for (const QString &name : shown)
        QVERIFY2(name.contains(QStringLiteral("arte"), Qt::CaseInsensitive), qPrintable(name));
    // This is the position among the filtered rows, not in the whole bouquet. If the tap used it
    // on the unfiltered list, another channel's guide would open, which the name and reference
    // checks below would show.
    const int tapped = int(shown.indexOf(QStringLiteral("arte HD")));
    channels->tableView()->tapRow(channels->tableView()->flatIndexOf(0, tapped));
    KelvaroTest::waitForIdle();
    auto *guide = KelvaroTest::top<EventViewController>(browse.nav.get());
    QVERIFY(guide);
    QCOMPARE(guide->serviceName(), std::optional<QString>(QStringLiteral("arte HD")));
    QString reference;
    for (const auto &channel : bouquets[row].channels)
        if (channel.name == QLatin1String("arte HD"))
            reference = channel.reference;
    // The expected reference is looked up by name in the receiver's unfiltered data, so it does
    // not depend on how the screen maps its rows.
    QCOMPARE(guide->serviceReference(), std::optional<QString>(reference));
}

// Neither tag begins with "enigma2", so init() sets up Enigma1 for both rows. The second row shows
// that guides do load, so the first cannot pass merely because every guide stays empty.
void TestBrowse::emptyGuideSaysSo_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("empty");
    QTest::newRow("a stream without a guide") << QStringLiteral("Live News (IPTV)") << true;
    QTest::newRow("a channel with its guide") << QStringLiteral("Das Erste HD") << false;
}

void TestBrowse::emptyGuideSaysSo()
{
    QFETCH(QString, channel);
    QFETCH(bool, empty);
    BrowseStack browse;
    ChannelViewController *channels = browse.open(0);
    QVERIFY(channels);
    const int row = int(channels->tableView()->rowTexts().indexOf(channel));
    QVERIFY(row >= 0);
    channels->tableView()->tapRow(channels->tableView()->flatIndexOf(0, row));
    KelvaroTest::waitForIdle();
    auto *guide = KelvaroTest::top<EventViewController>(browse.nav.get());
    QVERIFY(guide);
    QCOMPARE(guide->tableView()->hasRows(), !empty);
    // The sentence is there either way; the table shows it only while it has no rows.
    QCOMPARE(guide->tableView()->placeholderText(),
             QStringLiteral("The receiver has no programme guide for this channel."));
}

void TestBrowse::channelTapOpensItsGuide()
{
    QFETCH(bool, isEnigma2);
    BrowseStack browse;
    const auto favourites = m_receiver->bouquets().at(0);
    ChannelViewController *channels = browse.open(0);
    QVERIFY(channels);
    // A position among the shown names that is also used below as an index into
    // favourites.channels. The two agree only while no hidden entry stands before this channel in
    // the bouquet.
    const int row = int(KelvaroTest::shownNamesOf(favourites).indexOf("Das Erste HD"));
    QVERIFY(row >= 0);
    // Cleared after the channel screen is open, so the log checked below holds what the tap
    // caused.
    m_receiver->clearRequestLog();
    channels->tableView()->tapRow(channels->tableView()->flatIndexOf(0, row));
    KelvaroTest::waitForIdle();
    auto *guide = KelvaroTest::top<EventViewController>(browse.nav.get());
    QVERIFY(guide);
    QCOMPARE(channels->eventViewController(), guide);
    QCOMPARE(guide->serviceReference(), std::optional<QString>(favourites.channels[row].reference));
    QCOMPARE(guide->serviceName(), std::optional<QString>(QStringLiteral("Das Erste HD")));
    QCOMPARE(guide->title(), QStringLiteral("Das Erste HD"));
    // Its guide was asked for, with that channel's reference; the browser zapped nothing.
    const QStringList log = m_receiver->commandLog();
    QCOMPARE(KelvaroTest::requestsStartingWith(log, isEnigma2 ? "/web/epgservice?sRef=" : "/xml/serviceepg?ref=").size(), 1);
    QVERIFY(KelvaroTest::requestsStartingWith(log, isEnigma2 ? "/web/zap" : "/cgi-bin/zapTo").isEmpty());
    QVERIFY(guide->tableView()->rowTexts().contains(QStringLiteral("Tom & Jerry")));
}

// Does not fetch isEnigma2, but still runs for both firmwares, since init() goes by the row's tag.
void TestBrowse::headingsOpenNothingAndHiddenEntriesStayHidden()
{
    BrowseStack browse;
    for (int b : {0, 1}) { // "Favourites (TV)" and "News & Sport" both hold headings
        const auto bouquet = m_receiver->bouquets().at(b);
        ChannelViewController *channels = browse.open(b);
        QVERIFY(channels);
        TableView *table = channels->tableView();
        QStringList headings;
        for (const auto &entry : bouquet.channels) {
            // The second field of the reference, counted from 0 as field 1: "1:7:1:0" gives "7".
            // This test takes "64" as a heading and "512" as an entry that must not be shown.
            const QString flags = entry.reference.section(QLatin1Char(':'), 1, 1);
            if (flags == QLatin1String("64"))
                headings << entry.name;
            if (flags == QLatin1String("512"))
                QVERIFY2(!table->rowTexts().contains(entry.name), qPrintable(entry.name));
        }
        // Without this check a bouquet that lost its headings would pass the comparisons below
        // unnoticed, and headings.first() would be called on an empty list.
        QVERIFY(!headings.isEmpty());
        // Headings keep their place among the channels, drawn as headings without a disclosure.
        QCOMPARE(table->rowTexts(), KelvaroTest::shownNamesOf(bouquet));
        QStringList drawnAsHeadings;
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            const QVariantMap cell = table->cellAt({0, r});
            if (cell.value("style") != QLatin1String("heading"))
                continue;
            drawnAsHeadings << table->textAt({0, r});
            QCOMPARE(table->accessoryAt({0, r}), TableViewCell::None);
            QCOMPARE(cell.value("selectionStyle").toInt(), int(TableViewCell::SelectionNone));
        }
        // Compared as whole lists, so a channel drawn as a heading fails just as a heading drawn
        // as a channel does.
        QCOMPARE(drawnAsHeadings, headings);

        // Neither a tap nor the delegate call opens a guide for a heading, nor asks for one.
        const int heading = int(table->rowTexts().indexOf(headings.first()));
        m_receiver->clearRequestLog();
        table->tapRow(table->flatIndexOf(0, heading));
        // Called directly as well, because the table may already refuse the tap; the screen has to
        // turn the heading away by itself.
        channels->didSelectRowAtIndexPath({0, heading});
        KelvaroTest::waitForIdle();
        QCOMPARE(browse.nav->topViewController(), channels);
        QVERIFY(!table->indexPathForSelectedRow());
        QVERIFY(!channels->eventViewController());
        QVERIFY(m_receiver->commandLog().isEmpty());

        // The channel under it still opens its guide.
        table->tapRow(table->flatIndexOf(0, heading + 1));
        KelvaroTest::waitForIdle();
        auto *guide = KelvaroTest::top<EventViewController>(browse.nav.get());
        QVERIFY(guide);
        QCOMPARE(guide->serviceName(), std::optional<QString>(table->textAt({0, heading + 1})));
        // Twice, from the guide to the channel screen and on to the bouquets, where the next round
        // opens its row.
        browse.back();
        browse.back();
    }
}

// Both tags have to begin with "enigma2": init() reads them, and the "EPG Now" button exists on
// that firmware alone.
void TestBrowse::epgNowPassesTheBouquetReference_data()
{
    QTest::addColumn<bool>("cached");
    QTest::newRow("enigma2 fetched") << false;
    QTest::newRow("enigma2 cached") << true;
}

void TestBrowse::epgNowPassesTheBouquetReference()
{
    QFETCH(bool, cached);
    BrowseStack browse;
    const auto favourites = m_receiver->bouquets().at(0);
    // A first visit fills the cache, so the open() below is a hit and the reference has to come
    // through without a request.
    if (cached) {
        QVERIFY(browse.open(0));
        browse.back();
    }
    m_receiver->clearRequestLog();
    ChannelViewController *channels = browse.open(0);
    QVERIFY(channels);
    // Proves the row took the way its name says: one channel request when fetched, none when
    // cached.
    QCOMPARE(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), "/web/getservices?").size(), cached ? 0 : 1);

    channels->navigationItem()->rightBarButtonItem()->trigger();
    KelvaroTest::waitForIdle();
    auto *nowNext = KelvaroTest::top<EpgNowAndNextViewController>(browse.nav.get());
    QVERIFY(nowNext);
    QCOMPARE(nowNext->_currentBoquet(), std::optional<QString>(favourites.reference));
    // The reference goes out escaped, blanks and quotes included.
    const QStringList sent = KelvaroTest::requestsStartingWith(m_receiver->commandLog(), "/web/epgnow?");
    QCOMPARE(sent.size(), 1);
    // Blanks become %20 and quotes %22, while the colons stay as they are. endsWith() leaves the
    // rest of the address open but requires bRef to be the last parameter.
    QVERIFY2(sent[0].endsWith("bRef=1:7:1:0:0:0:0:0:0:0:FROM%20BOUQUET%20%22userbouquet.favourites.tv%22%20ORDER%20BY%20bouquet"),
             qPrintable(sent[0]));
    QVERIFY(nowNext->tableView()->numberOfRowsInSection(0) > 0);
}

void TestBrowse::searchKeyOpensResultsUnderTheOverlay()
{
    BrowseStack browse;
    browse.bouquets->showSearch();
    SearchBar *field = browse.bouquets->searchBar();
    field->setText(QStringLiteral("Tom & Jerry"));
    // The receiver takes its time; while the GUI thread waits for it the overlay is up.
    m_receiver->setDelayMs(400);
    // Drops the bouquet list request, so the log compared below can hold the search alone.
    m_receiver->clearRequestLog();
    QStringList seenDuringTheWait;
    // Fires 150 ms into the 400 ms wait, which works only because the search keeps the event loop
    // running while it waits. If it blocked the thread, the timer would find no overlay in time
    // and the list would stay empty.
    QTimer::singleShot(150, [&] {
        if (ProgressHUD *hud = ProgressHUD::current())
            seenDuringTheWait << hud->text();
    });
    field->searchButtonClicked();
    m_receiver->setDelayMs(0);
    QCOMPARE(seenDuringTheWait, QStringList{QStringLiteral("Søker... \nVennligst vent.")});
    // Both views of the overlay must be clear once the call returns: the global one and the
    // screen's own pointer.
    QVERIFY(!ProgressHUD::current());
    QVERIFY(!browse.bouquets->HUD());
    QVERIFY(!field->isFirstResponder());

    auto *results = KelvaroTest::top<SearchEPGViewController>(browse.nav.get());
    QVERIFY(results);
    QCOMPARE(results->_currentSearchString(), QStringLiteral("Tom & Jerry"));
    // The ampersand must go out as %26, because a bare one would end the search parameter after
    // "Tom ".
    QCOMPARE(m_receiver->commandLog(), QStringList{QStringLiteral("/web/epgsearch?search=Tom%20%26%20Jerry")});
    KelvaroTest::waitForIdle();
    const QStringList rows = results->tableView()->rowTexts();
    QVERIFY(!rows.isEmpty());
    for (const QString &title : rows)
        QCOMPARE(title, QStringLiteral("Tom & Jerry"));
}

void TestBrowse::searchFieldStaysAfterResultsUntilCancel()
{
    BrowseStack browse;
    NavigationItem *item = browse.bouquets->navigationItem();
    SearchBar *field = browse.bouquets->searchBar();
    browse.bouquets->showSearch();
    field->setText(QStringLiteral("Tatort"));
    field->searchButtonClicked();
    KelvaroTest::waitForIdle();
    QVERIFY(KelvaroTest::top<SearchEPGViewController>(browse.nav.get()));
    browse.back();
    QCOMPARE(browse.nav->topViewController(), browse.bouquets);
    QCOMPARE(item->titleView(), field);
    QCOMPARE(field->text(), QStringLiteral("Tatort"));
    // A second search makes a new results screen.
    const int before = m_receiver->commandLog().size();
    field->searchButtonClicked();
    KelvaroTest::waitForIdle();
    QVERIFY(KelvaroTest::top<SearchEPGViewController>(browse.nav.get()));
    QCOMPARE(m_receiver->commandLog().size(), before + 1);
    browse.back();
    field->cancelButtonClicked();
    QVERIFY(!item->titleView());
}

void TestBrowse::presentSheetAndKillHUD()
{
    // Never put on a stack or shown, so the overlay has to work from the two calls alone.
    BoquetViewController screen;
    screen.presentSheet();
    ProgressHUD *hud = screen.HUD();
    QVERIFY(hud);
    QVERIFY(hud->isShown());
    QCOMPARE(ProgressHUD::current(), hud);
    QCOMPARE(hud->text(), QStringLiteral("Søker... \nVennligst vent."));
    // After killHUD() the plain pointer may dangle, so the guard is what gets asked. Deletion may
    // wait for the event loop, which QTRY_VERIFY keeps running until the guard is null.
    const QPointer<ProgressHUD> guard(hud);
    screen.killHUD(hud);
    QVERIFY(!screen.HUD());
    QVERIFY(!ProgressHUD::current());
    QTRY_VERIFY(!guard);
}

void TestBrowse::tabBarChangeIsLogged()
{
    auto *channels = new ChannelViewController;
    auto *nav = new NavigationController(channels);
    TabBarController tabs;
    tabs.setViewControllers({nav});
    KelvaroTest::appear(&tabs);
    // Cleared after the tabs have appeared, so that lines logged while they came up do not count.
    // The comparison below is with the whole log.
    m_log->clear();
    // The signal is emitted by hand in place of a tap, with the item of the one tab there is.
    emit tabs.didSelectItem(nav->tabBarItem());
    QCOMPARE(m_log->lines(), QStringList{QStringLiteral("Tabbar changed")});
}

QTEST_MAIN(TestBrowse)

#include "tst_browse.moc"
