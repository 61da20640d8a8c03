// The movie list and the movie detail through their controllers, against the simulated receiver in
// both firmwares: the rows of each firmware, a fresh fetch on every showing, what bad answers leave
// on screen, and the detail that plays and deletes exactly the recording the receiver listed.
#include "connectionstatus.h"
#include "currentmovieviewcontroller.h"
#include "kelvarotest.h"
#include "movielistviewcontroller.h"
#include "simulatedreceiver.h"
#include "testdata.h"
#include "testlog.h"
#include "testreceiver.h"

#include <QLocale>
#include <QtTest>

using sim::FaultKind;
using sim::Firmware;

// QTest::addColumn and QFETCH carry a FaultKind inside a QVariant, which needs this declaration.
// It has to stand at global scope, before the first test that uses the type as a column.
Q_DECLARE_METATYPE(sim::FaultKind)

namespace {

const QString User = QStringLiteral("root");
// The play and delete tests search the captured log lines for this text, so it must not be
// something that could also occur in a host, a path or a recording's name.
const QString Password = QStringLiteral("s3cret");
const QString ErrorTitle = QStringLiteral("Error retrieving Data");

// The list request with its query, as the command log records it. Tests compare it for equality,
// so a changed or missing parameter fails them.
QString listRequest(bool isEnigma2)
{
    return isEnigma2 ? QStringLiteral("/web/movielist") : QStringLiteral("/xml/services?mode=3&submode=4");
}

// The same request without its query, which is the form setFault() is given. For Enigma1 that is
// "/xml/services", while listRequest() goes on with "?mode=3&submode=4".
QString listPath(bool isEnigma2)
{
    return isEnigma2 ? QStringLiteral("/web/movielist") : QStringLiteral("/xml/services");
}

// Ends right at the "=", so a request with an empty reference equals the prefix itself;
// errorRowOpensADetailWithoutReference() counts on that. Cut at the "?", it also gives the path
// for setFault().
QString zapPrefix(bool isEnigma2)
{
    return isEnigma2 ? QStringLiteral("/web/zap?sRef=") : QStringLiteral("/cgi-bin/zapTo?mode=zap&path=");
}

// Built like zapPrefix(): up to and including the "=", with the escaped reference following it in
// the log.
QString deletePrefix(bool isEnigma2)
{
    return isEnigma2 ? QStringLiteral("/web/moviedelete?sRef=") : QStringLiteral("/cgi-bin/deleteMovie?ref=");
}

// The Recordings tab's stack, on screen, with the movie list as its root.
struct RecordingsStack
{
    std::unique_ptr<NavigationController> nav;
    // Plain pointer to the controller handed to nav in the constructor. Nothing here deletes it,
    // and it is not to be used once nav is gone.
    MovieListViewController *list = nullptr;

    // Building the stack already shows the list and waits for its fetch to end. Faults and the
    // active receiver must therefore be set before a RecordingsStack is declared, and the request
    // log holds that first fetch until a test clears it.
    RecordingsStack()
    {
        list = new MovieListViewController;
        nav = std::make_unique<NavigationController>(list);
        KelvaroTest::appear(nav.get());
        KelvaroTest::waitForIdle();
    }

    TableView *table() const { return list->tableView(); }
    // Gives -1 for a title that is not listed and the first match for one listed twice. Tests that
    // index movies() with the result rely on the title being there.
    int rowOf(const QString &title) const { return int(table()->rowTexts().indexOf(title)); }

    // Taps the row of that title and returns the detail that the tap put on top, without waiting
    // for the event loop. A missing title gives nullptr, so callers verify the result before using
    // it.
    CurrentMovieViewController *open(const QString &title)
    {
        const int row = rowOf(title);
        if (row < 0)
            return nullptr;
        // tapRow() counts rows through the whole table, hence the conversion from section 0 and
        // row.
        table()->tapRow(table()->flatIndexOf(0, row));
        return KelvaroTest::top<CurrentMovieViewController>(nav.get());
    }
};

} // namespace

// Qt Test calls the private slots one after the other, and init() and cleanup() around each data
// row. One simulated receiver serves nearly all of them, so a test may delete recordings or set
// faults freely, but must not rely on what an earlier one left behind.
class TestRecordings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsTheRecordingsAfterTheFetchHasReturned_data() { KelvaroTest::addFirmwareRows(); }
    void listsTheRecordingsAfterTheFetchHasReturned();
    void rowsOfEachFirmware_data() { KelvaroTest::addFirmwareRows(); }
    void rowsOfEachFirmware();
    void enigma2RowWithoutShortDescription();
    void everyShowingFetchesAFreshList_data() { KelvaroTest::addFirmwareRows(); }
    void everyShowingFetchesAFreshList();
    void aNewerReadingReplacesOneUnderWay_data() { KelvaroTest::addFirmwareRows(); }
    void aNewerReadingReplacesOneUnderWay();
    void badAnswersEndInTheErrorRow_data();
    void badAnswersEndInTheErrorRow();
    void misEncodedNameCostsOneLetter_data();
    void misEncodedNameCostsOneLetter();
    void unansweredListShowsTheErrorRow_data() { KelvaroTest::addFirmwareRows(); }
    void unansweredListShowsTheErrorRow();
    void baseThatFormsNoUrlListsNothing();

    void detailShowsTheRecording_data();
    void detailShowsTheRecording();
    void detailFollowsALaterMovie();
    void playSwitchesTheReceiverToThatRecording_data();
    void playSwitchesTheReceiverToThatRecording();
    void deleteAsksAndCancelSendsNothing_data() { KelvaroTest::addFirmwareRows(); }
    void deleteAsksAndCancelSendsNothing();
    void deleteRemovesThatRecordingAndListsAnew_data();
    void deleteRemovesThatRecordingAndListsAnew();
    void failedDeleteStillClosesAndTheMovieStays_data();
    void failedDeleteStillClosesAndTheMovieStays();
    void firmwareReadWhenTheSheetIsAnswered();
    void backFromTheDetailFetchesAgain_data() { KelvaroTest::addFirmwareRows(); }
    void backFromTheDetailFetchesAgain();
    void errorRowOpensADetailWithoutReference_data() { KelvaroTest::addFirmwareRows(); }
    void errorRowOpensADetailWithoutReference();

private:
    void useReceiver(sim::SimulatedReceiver &receiver, bool isEnigma2);
    sim::SimulatedReceiver::Movie movieTitled(const QString &title) const;

    // Made and started once in initTestCase(). The tests share it, and init() brings it back to
    // its starting state before each row.
    std::unique_ptr<sim::SimulatedReceiver> m_receiver;
    std::optional<KelvaroTest::LogCapture> m_log; // made in initTestCase
};

void TestRecordings::initTestCase()
{
    m_log.emplace(); // these tests read the diagnostic lines
    QLocale::setDefault(QLocale::c()); // sizes and dates in one known form
    m_receiver = std::make_unique<sim::SimulatedReceiver>();
    QVERIFY(m_receiver->start());
}

void TestRecordings::init()
{
    // The firmware is taken from the data tag, not from the isEnigma2 column, so the two must
    // agree in every row. "enigma1 question mark" selects Enigma1, "enigma2 empty tags" Enigma2,
    // and a test without data rows has no tag and runs as Enigma2.
    const bool isEnigma2 = !QTest::currentDataTag() || QByteArray(QTest::currentDataTag()).startsWith("enigma2");
    m_receiver->clearFaults();
    // Several tests expect 13 recordings, so a deletion made by an earlier row has to be undone
    // here. The fault goes for the same reason: it would spoil the next list.
    m_receiver->resetState();
    useReceiver(*m_receiver, isEnigma2);
}

// Also runs after a failed check, which leaves the test function at once. An unanswered sheet or a
// fetch still running would otherwise reach into the next row.
void TestRecordings::cleanup()
{
    KelvaroTest::dismissAllPopups();
    KelvaroTest::waitForIdle();
}

// Sets both ends together: what the simulated receiver speaks and what the app believes it speaks.
// A test that wants them to differ changes ConnectionStatus afterwards. The capture in m_log must
// exist, so this cannot be called before initTestCase() has made it.
void TestRecordings::useReceiver(sim::SimulatedReceiver &receiver, bool isEnigma2)
{
    receiver.setFirmware(isEnigma2 ? Firmware::Enigma2 : Firmware::Enigma1);
    receiver.clearRequestLog();
    ConnectionStatus::connectionStatus()->setActiveReceiver(receiver.hostAndPort(), User, Password, isEnigma2);
    // Cleared last, so that lines written while the receiver is being switched are not counted by
    // the test.
    m_log->clear();
}

// Returns a copy, so a reference read before a deletion can still be compared after it. An unknown
// title gives a default record, which is why the play test first checks that the reference is not
// empty.
sim::SimulatedReceiver::Movie TestRecordings::movieTitled(const QString &title) const
{
    for (const auto &m : m_receiver->movies())
        if (m.title == title)
            return m;
    return {};
}

void TestRecordings::aNewerReadingReplacesOneUnderWay()
{
    auto *list = new MovieListViewController;
    NavigationController nav(list);
    // Shown, then shown again before the first reading has come back: one list, each movie once.
    KelvaroTest::appear(&nav);
    // There is no wait between the two showings, so the second one can overtake the first reading.
    // If both readings added their movies, the row count below would come out too high.
    KelvaroTest::disappear(&nav);
    KelvaroTest::appear(&nav);
    KelvaroTest::waitForIdle();
    QCOMPARE(list->tableView()->rowTexts(), KelvaroTest::titlesOf(m_receiver->movies()));
    QCOMPARE(list->movies().size(), m_receiver->movies().size());
}

void TestRecordings::listsTheRecordingsAfterTheFetchHasReturned()
{
    QFETCH(bool, isEnigma2);
    auto *list = new MovieListViewController;
    NavigationController nav(list);
    KelvaroTest::appear(&nav);
    // The fetch runs on a worker: nothing has reached the screen when the appearance returns.
    QVERIFY(list->movies().isEmpty());
    // Checked before the event loop runs again, so a fetch that blocked the appearance and filled
    // the table at once would fail here.
    QCOMPARE(list->tableView()->numberOfRowsInSection(0), 0);

    KelvaroTest::waitForIdle();
    // Comparing the whole log proves that one showing sends one request and nothing else.
    QCOMPARE(m_receiver->commandLog(), QStringList{listRequest(isEnigma2)});
    QCOMPARE(list->title(), QStringLiteral("Recordings"));
    QCOMPARE(list->tableView()->numberOfSections(), 1);
    // In the receiver's order; Enigma1 names with their "&" restored.
    QCOMPARE(list->tableView()->rowTexts(), KelvaroTest::titlesOf(m_receiver->movies()));
    QVERIFY(list->tableView()->rowTexts().contains(QStringLiteral("Tom & Jerry")));
    QCOMPARE(list->movies().size(), m_receiver->movies().size());
}

void TestRecordings::rowsOfEachFirmware()
{
    QFETCH(bool, isEnigma2);
    RecordingsStack stack;
    // The receiver's own list is the expectation: row r is held against movies[r], so the loop
    // checks the order as well as the content.
    const auto movies = m_receiver->movies();
    QCOMPARE(stack.table()->numberOfRowsInSection(0), movies.size());
    for (int r = 0; r < movies.size(); ++r) {
        const QVariantMap cell = stack.table()->cellAt({0, r});
        QCOMPARE(stack.list->heightForRowAtIndexPath({0, r}), 48.0);
        QCOMPARE(cell.value("height").toDouble(), 48.0);
        if (isEnigma2) {
            QCOMPARE(cell.value("reuseIdentifier").toString(), QStringLiteral("MyEventCellView"));
            // The reuse identifier and the QML file have different names, so each is checked by
            // itself. Only the end of the path counts, not the folder or resource prefix.
            QVERIFY(cell.value("interfaceFile").toUrl().path().endsWith("EventsCellView.qml"));
            const QVariantMap labels = cell.value("labels").toMap();
            const QVariantMap title = labels.value("titleLabel").toMap();
            const QVariantMap start = labels.value("startLabel").toMap();
            const QVariantMap end = labels.value("endLabel").toMap();
            QCOMPARE(title.value("text").toString(), movies[r].title);
            QCOMPARE(title.value("bold").toBool(), true);
            QCOMPARE(title.value("size").toDouble(), 13.0);
            QCOMPARE(start.value("text").toString(), QStringLiteral("REC:"));
            QCOMPARE(start.value("bold").toBool(), true);
            QCOMPARE(start.value("size").toDouble(), 11.0);
            QCOMPARE(end.value("text").toString(), movies[r].description);
            QCOMPARE(end.value("bold").toBool(), false);
            QCOMPARE(end.value("size").toDouble(), 11.0);
            for (const QVariantMap &grey : {start, end}) {
                // QColor compares its stored components exactly, so the expected grey is built
                // from fractions instead of rounded 0 to 255 values.
                QCOMPARE(grey.value("color").value<QColor>(), QColor::fromRgbF(0.416f, 0.451f, 0.49f));
                QCOMPARE(grey.value("highlightedColor").value<QColor>(), QColor(Qt::white));
            }
            QCOMPARE(stack.table()->accessoryAt({0, r}), TableViewCell::None);
            // A screen reader hears the title, then what the other two labels show.
            QCOMPARE(stack.table()->textAt({0, r}), movies[r].title);
            // The two smaller labels joined by a blank. For "Tom & Jerry" this is "REC: Cartoon
            // classics".
            QCOMPARE(cell.value("values").toMap().value("accessibleDescription").toString(),
                     QStringLiteral("REC: ") + movies[r].description);
        } else {
            QCOMPARE(cell.value("reuseIdentifier").toString(), QStringLiteral("Cell"));
            QCOMPARE(stack.table()->textAt({0, r}), movies[r].title);
            QCOMPARE(stack.table()->accessoryAt({0, r}), TableViewCell::DetailDisclosureButton);
        }
    }
}

void TestRecordings::enigma2RowWithoutShortDescription()
{
    RecordingsStack stack;
    // Only the title is set; the descriptions, the reference and the other fields keep what a new
    // Movie has. This record exists in the list alone, not at the receiver.
    auto bare = std::make_shared<Movie>();
    bare->setTitle(QStringLiteral("Bare"));
    stack.list->addMovie(bare);
    stack.list->addMovie(nullptr); // none is ignored
    // With 13 recordings from the receiver and the bare one there are 14 rows, so the last index
    // is 13, equal to the receiver's count. Had the null movie made a row, it would be 14.
    const int last = stack.table()->numberOfRowsInSection(0) - 1;
    QCOMPARE(last, m_receiver->movies().size());
    const QVariantMap labels = stack.table()->cellAt({0, last}).value("labels").toMap();
    QCOMPARE(labels.value("titleLabel").toMap().value("text").toString(), QStringLiteral("Bare"));
    QCOMPARE(labels.value("endLabel").toMap().value("text").toString(), QStringLiteral("N/A"));

    // Its detail: no extended description either, so the not-available text of a new record.
    stack.table()->tapRow(stack.table()->flatIndexOf(0, last));
    CurrentMovieViewController *detail = KelvaroTest::top<CurrentMovieViewController>(stack.nav.get());
    QVERIFY(detail);
    QCOMPARE(detail->eventTitleLabel().text, QStringLiteral("Bare"));
    QCOMPARE(detail->eventStartEnd(), QStringLiteral("N/A"));
    QCOMPARE(detail->textView(), QStringLiteral("N/A"));
    QVERIFY(detail->details().isEmpty());
}

void TestRecordings::everyShowingFetchesAFreshList()
{
    QFETCH(bool, isEnigma2);
    RecordingsStack stack;
    const QStringList titles = KelvaroTest::titlesOf(m_receiver->movies());
    // The state after the first showing. The second showing must give the same rows, not each
    // title twice.
    QCOMPARE(stack.table()->rowTexts(), titles);

    // Shown again: fetched again, the old list replaced rather than added to.
    KelvaroTest::disappear(stack.nav.get());
    KelvaroTest::appear(stack.nav.get());
    KelvaroTest::waitForIdle();
    QCOMPARE(stack.table()->rowTexts(), titles);
    // One request from building the stack and one from the second showing.
    QCOMPARE(m_receiver->commandLog(), (QStringList{listRequest(isEnigma2), listRequest(isEnigma2)}));

    // And what the receiver lists now is what is shown.
    m_receiver->setFault(listPath(isEnigma2), FaultKind::Oversized);
    KelvaroTest::disappear(stack.nav.get());
    KelvaroTest::appear(stack.nav.get());
    KelvaroTest::waitForIdle();
    // The oversized answer is cut off: 99 recordings and the error row make 100. Were they added
    // to the 13 already listed, there would be 113.
    QCOMPARE(stack.table()->numberOfRowsInSection(0), 100);
    QCOMPARE(stack.table()->textAt({0, 0}), QStringLiteral("Recording 00001"));
}

void TestRecordings::badAnswersEndInTheErrorRow_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<FaultKind>("fault");
    QTest::addColumn<int>("moviesBefore"); // -1: some prefix of the list, none known in advance
    const QList<QPair<const char *, FaultKind>> kinds = {
        {"http500", FaultKind::Http500},       {"truncated", FaultKind::Truncated},
        {"malformed", FaultKind::Malformed},   {"oversized", FaultKind::Oversized},
        {"entity-bomb", FaultKind::EntityBomb}};
    for (bool e2 : {true, false}) {
        for (const auto &kind : kinds) {
            // An error page yields no movie at all, the oversized list stops after 99, and for the
            // other faults -1 leaves the number open, so only the order is checked.
            const int before = kind.second == FaultKind::Http500 ? 0 : kind.second == FaultKind::Oversized ? 99 : -1;
            // The tag has to begin with the firmware's name, because init() reads it from there.
            QTest::addRow("%s %s", e2 ? "enigma2" : "enigma1", kind.first) << e2 << kind.second << before;
        }
    }
}

void TestRecordings::badAnswersEndInTheErrorRow()
{
    QFETCH(bool, isEnigma2);
    QFETCH(FaultKind, fault);
    QFETCH(int, moviesBefore);
    // Set before the stack is built, since its constructor does the fetch.
    m_receiver->setFault(listPath(isEnigma2), fault);
    RecordingsStack stack;
    const QStringList rows = stack.table()->rowTexts();
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.last(), ErrorTitle);
    // The error row comes last and is taken off, leaving the movies that were read before the
    // fault.
    const QStringList movies = rows.mid(0, rows.size() - 1);
    if (moviesBefore >= 0)
        QCOMPARE(movies.size(), moviesBefore);
    if (fault == FaultKind::Oversized) {
        // The number is padded to five digits: i = 0 expects "Recording 00001" and i = 98 expects
        // "Recording 00099".
        for (int i = 0; i < movies.size(); ++i)
            QCOMPARE(movies[i], QStringLiteral("Recording %1").arg(i + 1, 5, 10, QLatin1Char('0')));
    } else {
        // What was read before the fault, in order, and nothing made up.
        QVERIFY(movies.size() < m_receiver->movies().size());
        // An empty list passes too, since mid(0, 0) is empty. The strict "less than" above
        // excludes a full list followed by an error row.
        QCOMPARE(movies, KelvaroTest::titlesOf(m_receiver->movies()).mid(0, movies.size()));
    }
    const int last = int(rows.size()) - 1;
    // The error row is drawn like any other row of its firmware: on Enigma2 with "REC:" and the
    // not-available text, on Enigma1 with the detail button.
    if (isEnigma2) {
        const QVariantMap labels = stack.table()->cellAt({0, last}).value("labels").toMap();
        QCOMPARE(labels.value("startLabel").toMap().value("text").toString(), QStringLiteral("REC:"));
        QCOMPARE(labels.value("endLabel").toMap().value("text").toString(), QStringLiteral("N/A"));
    } else {
        QCOMPARE(stack.table()->accessoryAt({0, last}), TableViewCell::DetailDisclosureButton);
    }
}

void TestRecordings::misEncodedNameCostsOneLetter_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("enigma2") << true;
    QTest::newRow("enigma1") << false;
}

void TestRecordings::misEncodedNameCostsOneLetter()
{
    // One invalid byte in one name: every recording is listed, that letter read as U+FFFD.
    QFETCH(bool, isEnigma2);
    m_receiver->setFault(listPath(isEnigma2), FaultKind::BadUtf8);
    RecordingsStack stack;
    const QStringList rows = stack.table()->rowTexts();
    QCOMPARE(rows.size(), m_receiver->movies().size());
    QVERIFY(!rows.contains(ErrorTitle));
    int replaced = 0;
    // Counts the replacement character over titles and short descriptions of the whole list,
    // taking an absent text as empty. A total of 1 shows that the bad byte neither swallowed its
    // neighbours nor damaged another recording.
    for (const auto &movie : stack.list->movies())
        replaced += int((movie->title().value_or(QString()) + movie->sdescription().value_or(QString()))
                            .count(QChar(QChar::ReplacementCharacter)));
    QCOMPARE(replaced, 1);
}

void TestRecordings::unansweredListShowsTheErrorRow()
{
    QFETCH(bool, isEnigma2);
    // A receiver of its own that holds every request, stopped after a short pause: the held
    // list request then fails.
    sim::SimulatedReceiver silent;
    QVERIFY(silent.start());
    useReceiver(silent, isEnigma2);
    silent.setFault(QStringLiteral("/"), FaultKind::NoAnswer);
    // Must be started before the stack is declared: the constructor waits for the fetch, and the
    // timer fires while it waits. Started afterwards, it could not end the held request.
    QTimer::singleShot(300, [&silent] { silent.stop(); });
    RecordingsStack stack;
    // Shows that the constructor really waited until the timer had stopped the receiver, so the
    // row below comes from the failed request.
    QVERIFY(!silent.isRunning());
    QCOMPARE(stack.table()->rowTexts(), QStringList{ErrorTitle});
}

// Replaces the receiver that init() made active. The log of m_receiver was cleared there, so an
// empty one at the end means that no request reached it.
void TestRecordings::baseThatFormsNoUrlListsNothing()
{
    // A host with a blank: no URL, nothing sent, and no error row either.
    ConnectionStatus::connectionStatus()->setActiveReceiver(QStringLiteral("living room"), User, Password, true);
    RecordingsStack stack;
    QVERIFY(stack.table()->rowTexts().isEmpty());
    QVERIFY(m_receiver->commandLog().isEmpty());
}

void TestRecordings::detailShowsTheRecording_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("title");
    // The line under the title. For a recording it holds the short description, or the
    // not-available text if there is none.
    QTest::addColumn<QString>("startEnd");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("details"); // "name: value"
    const QString kunst = QStringLiteral("Ein Toter am Rheinufer führt die Kommissare in die Welt der Kunsthändler.");
    // A size of 4.49 GB does not fit into 32 bits, so a narrower number anywhere on the way would
    // show a wrong size here. The "Recorded" line is left out of the expected details because the
    // test checks it separately.
    QTest::newRow("enigma2 both descriptions, past 4 GB")
        << true << "Tatort" << "Krimi, Deutschland 2023" << kunst
        << QStringList{"Channel: Das Erste HD", "Length: 89 min", "Size: 4.49 GB", "Tags: crime, sunday"};
    // An empty extended description: the short one in the text area; no tags, none shown.
    QTest::newRow("enigma2 empty extended description")
        << true << "Tom & Jerry" << "Cartoon classics" << "Cartoon classics"
        << QStringList{"Channel: Travel & Living HD", "Length: 22 min", "Size: 700.00 MB", "Tags: kids"};
    // Without tags the detail has no "Tags" line at all, rather than one with an empty value.
    QTest::newRow("enigma2 empty tags")
        << true << "heute journal" << "Nachrichten" << "Nachrichten"
        << QStringList{"Channel: ZDF HD", "Length: 29 min", "Size: 1.12 GB"};
    // The receiver's "?:??" length is no length.
    QTest::newRow("enigma2 unknown length")
        << true << "Champions League Live" << "Group stage, matchday 4"
        << "Live coverage with analysis before and after the match."
        << QStringList{"Channel: Eurosport 1 HD", "Size: 3.00 GB", "Tags: sport, football"};
    // Enigma1 lists a name only: the not-available text stands in both places.
    QTest::newRow("enigma1 name only") << false << "Tom & Jerry" << "N/A" << "N/A" << QStringList{};
    QTest::newRow("enigma1 question mark") << false << "Wer wird Millionär?" << "N/A" << "N/A" << QStringList{};
}

void TestRecordings::detailShowsTheRecording()
{
    QFETCH(QString, title);
    QFETCH(QString, startEnd);
    QFETCH(QString, text);
    QFETCH(QStringList, details);
    RecordingsStack stack;
    CurrentMovieViewController *detail = stack.open(title);
    QVERIFY(detail);
    QCOMPARE(stack.nav->depth(), 2);
    QCOMPARE(detail->eventTitleLabel().text, title);
    QCOMPARE(detail->eventTitleLabel().font, Font::boldSystemFontOfSize(15));
    QCOMPARE(detail->eventStartEnd(), startEnd);
    QCOMPARE(detail->textView(), text);
    QStringList shown;
    for (const QVariant &d : detail->details()) {
        const QVariantMap m = d.toMap();
        shown << m.value("name").toString() + ": " + m.value("value").toString();
    }
    // The recording time is expected second, after the channel. value() gives an empty string if
    // the list is shorter, and the line has to be picked out before removeIf() drops it from the
    // comparison.
    const QString recorded = shown.isEmpty() ? QString() : shown.value(1);
    shown.removeIf([](const QString &line) { return line.startsWith("Recorded: "); });
    QCOMPARE(shown, details);
    // "Recorded: " has 10 characters, so a bare "20:15" would give 15 and fail. More than 16 needs
    // at least seven characters after the label, which leaves room for a date.
    if (!details.isEmpty()) // the recording's time, with its date
        QVERIFY2(recorded.startsWith("Recorded: ") && recorded.size() > 16, qPrintable(recorded));
    QVERIFY(detail->deleteButtonTint().red() > 150 && detail->deleteButtonTint().green() < 80);
    // Compares the pointers: the detail holds the very object from the list, not a copy of it.
    QCOMPARE(detail->myMovie(), stack.list->movies().at(stack.rowOf(title)));
}

void TestRecordings::detailFollowsALaterMovie()
{
    // Handed a movie once its view exists, the text area shows that one's long description at once.
    RecordingsStack stack;
    CurrentMovieViewController *detail = stack.open(QStringLiteral("Tatort"));
    QVERIFY(detail && detail->isViewLoaded());
    // Created once the detail is open, so it counts only what showResult() emits.
    QSignalSpy changed(detail, &CurrentMovieViewController::textsChanged);
    const std::shared_ptr<Movie> other = stack.list->movies().at(stack.rowOf(QStringLiteral("Amélie")));
    detail->showResult(other);
    // The optional is read without a check, so "Amélie" must have a long description in the
    // simulated receiver's list.
    QCOMPARE(detail->textView(), *other->edescription());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(detail->myMovie(), other);
}

void TestRecordings::playSwitchesTheReceiverToThatRecording_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("escapedPart"); // how the file name's awkward part goes out
    for (bool e2 : {true, false}) {
        const char *fw = e2 ? "enigma2" : "enigma1";
        // A bare "&" would end the query value after "Tom ", so it has to go out as %26, with the
        // blanks as %20.
        QTest::addRow("%s ampersand", fw) << e2 << "Tom & Jerry" << "Tom%20%26%20Jerry.ts";
        // A bare "+" can be read as a blank, "#" would start the fragment and "%" an escape. They
        // go out as %2B, %23 and %25.
        QTest::addRow("%s plus, hash, percent", fw) << e2 << "Sport+ Highlights #12 (100% Tore)"
                                                    << "Sport%2B%20Highlights%20%2312%20%28100%25%20Tore%29.ts";
        // The "ä" goes out as its two UTF-8 bytes, C3 and A4, and the question mark as %3F.
        QTest::addRow("%s question mark", fw) << e2 << "Wer wird Millionär?" << "Million%C3%A4r%3F.ts";
    }
}

void TestRecordings::playSwitchesTheReceiverToThatRecording()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, title);
    QFETCH(QString, escapedPart);
    RecordingsStack stack;
    CurrentMovieViewController *detail = stack.open(title);
    QVERIFY(detail);
    const QString reference = movieTitled(title).reference;
    QVERIFY(!reference.isEmpty());
    // Drops the list request made while the stack was built, so that the counts below speak of the
    // play button alone.
    m_receiver->clearRequestLog();
    m_log->clear();

    // The checks follow without a wait, so the request has to be finished when the action returns.
    // Moving it to a worker would need a wait here.
    detail->playButtonAction();
    QCOMPARE(m_receiver->currentServiceReference(), reference);
    QCOMPARE(m_receiver->currentServiceName(), title);
    const QStringList zaps = KelvaroTest::requestsStartingWith(m_receiver->commandLog(), zapPrefix(isEnigma2));
    // One zap, and below one command in total: playing must neither repeat the request nor fetch
    // the list again.
    QCOMPARE(zaps.size(), 1);
    QCOMPARE(m_receiver->commandLog().size(), 1);
    QVERIFY2(zaps[0].endsWith(escapedPart), qPrintable(zaps[0]));
    // Nothing shown, the screen stays.
    QCOMPARE(stack.nav->topViewController(), detail);
    QVERIFY(KelvaroTest::alerts().isEmpty());
    // The Enigma1 zap URL is logged, without the credentials.
    QCOMPARE(m_log->lines().size(), isEnigma2 ? 0 : 1);
    if (!isEnigma2) {
        QCOMPARE(m_log->lines().at(0), QStringLiteral("http://") + m_receiver->hostAndPort() + zaps[0]);
        QVERIFY(!m_log->lines().at(0).contains(Password));
    }
    // Judged by the status alone: 200 (Enigma2) or 204 (Enigma1), an error page is a failure.
    QVERIFY(detail->zapTo(reference));
    // section() cuts off the query: "/web/zap?sRef=" becomes "/web/zap". The fault is set only
    // after the successful call, so the same reference is tried both ways.
    m_receiver->setFault(zapPrefix(isEnigma2).section('?', 0, 0), FaultKind::Http500);
    QVERIFY(!detail->zapTo(reference));
}

void TestRecordings::deleteAsksAndCancelSendsNothing()
{
    QFETCH(bool, isEnigma2);
    RecordingsStack stack;
    CurrentMovieViewController *detail = stack.open(QStringLiteral("Tatort"));
    QVERIFY(detail);
    m_receiver->clearRequestLog();
    m_log->clear();

    detail->deleteButtonAction();
    // The line is compared word for word and must appear on Enigma2 only, written when the button
    // is pressed and not when the sheet is answered.
    QCOMPARE(m_log->lines(), isEnigma2 ? QStringList{"Dette er en enigma2"} : QStringList{});
    ActionSheet *sheet = KelvaroTest::lastSheet();
    QVERIFY(sheet);
    QCOMPARE(KelvaroTest::sheets().size(), 1);
    QCOMPARE(sheet->title(), QStringLiteral("Are you sure?"));
    QCOMPARE(sheet->buttonTitles(), (QStringList{"Delete", "Cancel"}));
    // Other tests confirm with answerSheet(0), so they depend on Delete staying at index 0.
    QCOMPARE(sheet->destructiveButtonIndex(), 0);
    QCOMPARE(sheet->cancelButtonIndex(), 1);
    QVERIFY(m_receiver->commandLog().isEmpty());

    // Cancelling must leave everything as it was: no request, the detail still on top and all 13
    // recordings at the receiver.
    QVERIFY(KelvaroTest::answerSheet(sheet->cancelButtonIndex()));
    KelvaroTest::waitForIdle();
    QVERIFY(m_receiver->commandLog().isEmpty());
    QCOMPARE(stack.nav->topViewController(), detail);
    QCOMPARE(m_receiver->movies().size(), 13);
}

void TestRecordings::deleteRemovesThatRecordingAndListsAnew_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<QString>("title");
    for (bool e2 : {true, false}) {
        const char *fw = e2 ? "enigma2" : "enigma1";
        // These titles put reserved characters into the reference: an ampersand, a plus, a hash, a
        // percent sign, a question mark and a colon. A badly escaped one would delete nothing, or
        // the wrong recording.
        for (const char *title : {"Tom & Jerry", "Sport+ Highlights #12 (100% Tore)", "Wer wird Millionär?", "CSI: Miami"})
            QTest::addRow("%s %s", fw, title) << e2 << QString::fromUtf8(title);
    }
}

void TestRecordings::deleteRemovesThatRecordingAndListsAnew()
{
    QFETCH(bool, isEnigma2);
    QFETCH(QString, title);
    RecordingsStack stack;
    // Confirming closes the detail. A QPointer becomes null if the controller is destroyed then,
    // where a plain pointer would dangle.
    QPointer<CurrentMovieViewController> detail = stack.open(title);
    QVERIFY(detail);
    // Read before the deletion, because afterwards movieTitled() would find no such recording and
    // return an empty reference.
    const QString reference = movieTitled(title).reference;
    QStringList expected = KelvaroTest::titlesOf(m_receiver->movies());
    expected.removeOne(title);
    m_receiver->clearRequestLog();
    m_log->clear();

    detail->deleteButtonAction();
    QVERIFY(KelvaroTest::answerSheet(KelvaroTest::lastSheet()->destructiveButtonIndex()));
    KelvaroTest::waitForIdle();

    // Exactly that recording is gone at the receiver; the reference's blanks went out as %20.
    QCOMPARE(KelvaroTest::titlesOf(m_receiver->movies()), expected);
    const QStringList log = m_receiver->commandLog();
    // The deletion comes first and the list second. The other way round, the fresh list could
    // still contain the deleted recording.
    QCOMPARE(log.size(), 2);
    QVERIFY(log[0].startsWith(deletePrefix(isEnigma2)));
    QVERIFY(log[0].contains("%20"));
    QVERIFY(!log[0].contains(' '));
    // On Enigma2 the log also has the line written when the button was pressed, so only the lines
    // with a URL are compared. There must be just one, matching the request as sent.
    QCOMPARE(m_log->lines().filter(QStringLiteral("http://")), QStringList{QStringLiteral("http://") + m_receiver->hostAndPort() + log[0]});
    QVERIFY(!m_log->lines().join('\n').contains(Password));
    // The detail closed, the list came into view and fetched again.
    QCOMPARE(stack.nav->depth(), 1);
    QCOMPARE(log[1], listRequest(isEnigma2));
    QCOMPARE(stack.table()->rowTexts(), expected);
    QVERIFY(!m_receiver->movies().isEmpty());
    // Goes by reference, not title, as that is what identifies a recording at the receiver.
    for (const auto &m : m_receiver->movies())
        QVERIFY(m.reference != reference);
}

void TestRecordings::failedDeleteStillClosesAndTheMovieStays_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::addColumn<FaultKind>("fault");
    QTest::newRow("enigma2 refused") << true << FaultKind::Http500;
    QTest::newRow("enigma1 refused") << false << FaultKind::Http500;
    // Waits out the short time-out.
    QTest::newRow("enigma2 no answer") << true << FaultKind::NoAnswer;
}

void TestRecordings::failedDeleteStillClosesAndTheMovieStays()
{
    QFETCH(bool, isEnigma2);
    QFETCH(FaultKind, fault);
    RecordingsStack stack;
    CurrentMovieViewController *detail = stack.open(QStringLiteral("Tom & Jerry"));
    QVERIFY(detail);
    const QStringList before = stack.table()->rowTexts();
    // Only the deletion fails, as the fault is tied to its path. The list fetch that follows still
    // succeeds and can show that the movie stayed.
    m_receiver->setFault(deletePrefix(isEnigma2).section('?', 0, 0), fault);
    m_receiver->clearRequestLog();
    QElapsedTimer clock;
    clock.start();

    detail->deleteButtonAction();
    QVERIFY(KelvaroTest::answerSheet(0));
    KelvaroTest::waitForIdle();
    // Only an upper limit: the unanswered deletion has to give up by itself, and the list must be
    // back within 15 seconds.
    if (fault == FaultKind::NoAnswer)
        QVERIFY(clock.elapsed() < 15000);
    QCOMPARE(stack.nav->depth(), 1);
    QVERIFY(KelvaroTest::alerts().isEmpty());
    QCOMPARE(m_receiver->movies().size(), 13);
    QCOMPARE(stack.table()->rowTexts(), before);
    // Counts the list requests alone, whatever was logged for the failed deletion. The prefixes
    // cannot be confused: "/web/movielist" does not match "/web/moviedelete".
    QCOMPARE(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), listRequest(isEnigma2)).size(), 1);
}

void TestRecordings::firmwareReadWhenTheSheetIsAnswered()
{
    // The sheet was asked for on Enigma2; the answer comes after the receiver became Enigma1.
    useReceiver(*m_receiver, false);
    RecordingsStack stack;
    QVERIFY(stack.table()->rowTexts().isEmpty() == false);
    CurrentMovieViewController *detail = stack.open(QStringLiteral("Tatort"));
    QVERIFY(detail);
    m_log->clear();
    // Changes only what the app believes; the simulated receiver goes on speaking Enigma1. The log
    // line below proves that the sheet was asked for under the Enigma2 setting.
    ConnectionStatus::connectionStatus()->setIsEnigma2(true);
    detail->deleteButtonAction();
    QCOMPARE(m_log->lines(), QStringList{"Dette er en enigma2"});
    // Set back before the sheet is answered. If the firmware had been remembered from the button
    // press, the Enigma2 path would be requested and the count below would be 0.
    ConnectionStatus::connectionStatus()->setIsEnigma2(false);
    m_receiver->clearRequestLog();
    QVERIFY(KelvaroTest::answerSheet(0));
    KelvaroTest::waitForIdle();
    QCOMPARE(KelvaroTest::requestsStartingWith(m_receiver->commandLog(), deletePrefix(false)).size(), 1);
    QVERIFY(!KelvaroTest::titlesOf(m_receiver->movies()).contains(QStringLiteral("Tatort")));
}

void TestRecordings::backFromTheDetailFetchesAgain()
{
    QFETCH(bool, isEnigma2);
    RecordingsStack stack;
    QVERIFY(stack.open(QStringLiteral("Amélie")));
    // Cleared after the detail is open, so the single request found below can only come from going
    // back.
    m_receiver->clearRequestLog();
    stack.nav->goBack();
    KelvaroTest::waitForIdle();
    QCOMPARE(stack.nav->depth(), 1);
    QCOMPARE(m_receiver->commandLog(), QStringList{listRequest(isEnigma2)});
    QCOMPARE(stack.table()->rowTexts(), KelvaroTest::titlesOf(m_receiver->movies()));
}

void TestRecordings::errorRowOpensADetailWithoutReference()
{
    QFETCH(bool, isEnigma2);
    // With an error page as the answer, the error row is the only row, and it can be opened by its
    // title like a recording.
    m_receiver->setFault(listPath(isEnigma2), FaultKind::Http500);
    RecordingsStack stack;
    CurrentMovieViewController *detail = stack.open(ErrorTitle);
    QVERIFY(detail);
    QCOMPARE(detail->eventTitleLabel().text, ErrorTitle);
    QCOMPARE(detail->textView(), QStringLiteral("N/A"));
    QVERIFY(detail->details().isEmpty());
    m_receiver->clearRequestLog();

    // The absent reference goes out as empty text; the receiver changes nothing.
    const QString before = m_receiver->currentServiceReference();
    detail->playButtonAction();
    // The log entry equals the bare prefix, so nothing follows the "=", neither a placeholder nor
    // the not-available text.
    QCOMPARE(m_receiver->commandLog(), QStringList{zapPrefix(isEnigma2)});
    QCOMPARE(m_receiver->currentServiceReference(), before);
    detail->deleteButtonAction();
    QVERIFY(KelvaroTest::answerSheet(0));
    KelvaroTest::waitForIdle();
    // Entry 0 is the play request and entry 1 the deletion. value() returns an empty string if the
    // deletion was never sent, so the comparison fails instead of reading past the end.
    QCOMPARE(m_receiver->commandLog().value(1), deletePrefix(isEnigma2));
    QCOMPARE(m_receiver->movies().size(), 13);
    QCOMPARE(stack.nav->depth(), 1);
}

// The class is declared in a .cpp file, so its moc output has to be included at the end of the
// same file, or the test does not link.
QTEST_MAIN(TestRecordings)

#include "tst_recordings.moc"
