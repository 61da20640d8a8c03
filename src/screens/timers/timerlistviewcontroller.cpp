/*
 * Shows the receiver's timers as scheduled and finished, and lets the user delete them or, on
 * Enigma2, switch pending ones off and on. fetchTimersThen empties both lists, reads on a worker
 * and rebuilds the table on the GUI thread; a reading number discards what an overtaken reading
 * still delivers. A tap leads through an action sheet to toggleTimer, or through a further alert
 * to deleteTimer. m_chosen carries the timer between those steps, and the handlers tell sheets and
 * alerts apart by pointer. After a request the list is read again, not edited in place.
 */
#include "timerlistviewcontroller.h"

#include "barbuttonitem.h"
#include "connectionstatus.h"
#include "fuzzydateformatter.h"
#include "navigationitem.h"
#include "threads.h"
#include "timeractions.h"
#include "timercellview.h"

#include <QLocale>

namespace {

const QString ErrorIdentifier = QStringLiteral("Cell");
// Badge colours that keep white text at 4.5:1 or better.
const QColor WaitingColor(0x0b, 0x62, 0xc4);
const QColor PreparingColor(0x9a, 0x67, 0x00);
const QColor RecordingColor(0xc6, 0x2a, 0x2f);
const QColor DoneColor(0x5f, 0x6b, 0x76);
const QColor DisabledColor(0x6a, 0x73, 0x7d);
const QColor DetailColor(0x5c, 0x64, 0x6d);

QString base()
{
    return ConnectionStatus::connectionStatus()->hostNameDNS().value_or(QString());
}

bool isEnigma2()
{
    return ConnectionStatus::connectionStatus()->isEnigma2();
}

} // namespace

TimerListViewController::TimerListViewController(QObject *parent)
    : TableViewController(QStringLiteral("TimerListViewController"),
                          QUrl(QStringLiteral("qrc:/Kelvaro/Timers/TimerListView.qml")), parent)
{
    setTitle(QStringLiteral("Timers"));
    // There are two formatters because a row names the day once: this one gives date and time for
    // the start, the other is set up with a time style only, for the end.
    m_dayFormatter = std::make_unique<FuzzyDateFormatter>();
    m_dayFormatter->setDateStyle(FuzzyDateFormatter::MediumStyle);
    m_dayFormatter->setTimeStyle(FuzzyDateFormatter::ShortStyle);
    m_timeFormatter = std::make_unique<FuzzyDateFormatter>();
    m_timeFormatter->setTimeStyle(FuzzyDateFormatter::ShortStyle);
}

TimerListViewController::~TimerListViewController() = default;

void TimerListViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    auto *refresh = new BarButtonItem(BarButtonItem::Refresh, this, &TimerListViewController::fetchTimers);
    refresh->setObjectName(QStringLiteral("fetchTimers"));
    navigationItem()->setRightBarButtonItem(refresh);
}

void TimerListViewController::viewDidAppear(bool animated)
{
    TableViewController::viewDidAppear(animated);
    fetchTimers();
}

void TimerListViewController::fetchTimers()
{
    fetchTimersThen({});
}

void TimerListViewController::fetchTimersThen(std::function<void()> done)
{
    // The lists are emptied and the table reloaded before the worker starts, so no row of the old
    // reading can be tapped while the new one runs.
    m_pending.clear();
    m_finished.clear();
    // Keeps updateFooter from reporting that no timers are set before the receiver has answered.
    m_fetched = false;
    // If reading 4 starts while reading 3 is still running, the callbacks of 3 find m_reading at 4
    // and drop their timers, and the done function of 3 is not called either.
    const int reading = ++m_reading;
    // "Today" is taken afresh with every reading of the list.
    m_dayFormatter->resetReferenceDate();
    tableView()->reloadData();
    updateFooter();
    // On a worker, so the tap that asked returns at once. The timers come back through the GUI
    // thread's queue in the receiver's order and are only collected; the table is built once,
    // behind the last of them. A newer reading makes the older one's timers moot.
    const QString url = base();
    // The URL and this flag are taken on the GUI thread and captured, so one reading uses the same
    // pair throughout, even if the active receiver changes meanwhile.
    const bool enigma2 = isEnigma2();
    const QPointer<TimerListViewController> screen(this);
    Background::start(Background::Work::TimerList, [screen, reading, url, enigma2, done = std::move(done)] {
        TimerActions::fetchTimerlist(url, enigma2, screen.data(), [screen, reading](const std::shared_ptr<ListedTimer> &timer) {
            if (screen && screen->m_reading == reading)
                screen->collect(timer);
        });
        MainQueue::post([screen, reading, done] {
            if (!screen || screen->m_reading != reading)
                return;
            // Set before updateFooter, which reads it. done comes last so that it finds complete
            // lists; the check that deleteTimer makes through isListed relies on this.
            screen->m_fetched = true;
            screen->tableView()->reloadData();
            screen->updateFooter();
            if (done)
                done();
        });
    });
}

bool TimerListViewController::collect(const std::shared_ptr<ListedTimer> &timer)
{
    // Keeps null out of both lists, which isListed relies on when it dereferences their entries.
    // The return value tells addTimer whether a reload is needed.
    if (!timer)
        return false;
    // The receiver lists pending timers first; an error record goes with them, where it is seen.
    if (timer->valid() && !timer->isPending())
        m_finished.append(timer);
    else
        m_pending.append(timer);
    return true;
}

void TimerListViewController::addTimer(const std::shared_ptr<ListedTimer> &timer)
{
    if (collect(timer))
        tableView()->reloadData();
}

std::shared_ptr<ListedTimer> TimerListViewController::timerAt(const IndexPath &indexPath) const
{
    // Any section but 0 picks the finished list here, and the next line then rejects 2 and above.
    // QList::value returns a null pointer for a row out of range, so row 5 of a three-timer list
    // gives null, which the callers test for.
    const QList<std::shared_ptr<ListedTimer>> &list = indexPath.section == 0 ? m_pending : m_finished;
    return indexPath.section < 2 ? list.value(indexPath.row) : nullptr;
}

void TimerListViewController::updateFooter()
{
    // An empty list says so where the rows would be; the hint under the rows needs some.
    if (m_fetched)
        showEmptyList(tr("No timers are set on this receiver."));
    else
        clearListState();
    QString text;
    if (m_fetched && (!m_pending.isEmpty() || !m_finished.isEmpty()))
        text = isEnigma2() ? tr("Tap a timer to delete it or to switch it off or on.")
                           : tr("Tap a timer to delete it. This receiver cannot switch timers off.");
    if (text != m_footerText) {
        m_footerText = text;
        emit footerTextChanged();
    }
}

QString TimerListViewController::statusText(ListedTimer::Status status)
{
    switch (status) {
    case ListedTimer::Status::Waiting: return tr("Waiting");
    case ListedTimer::Status::Preparing: return tr("Preparing");
    case ListedTimer::Status::Recording: return tr("Recording");
    case ListedTimer::Status::Done: return tr("Done");
    case ListedTimer::Status::Disabled: return tr("Disabled");
    }
    return QString();
}

QString TimerListViewController::repeatText(const ListedTimer &timer)
{
    const QList<int> days = timer.repeatDays();
    if (days.isEmpty()) {
        // Enigma1 may name its days in words of its own: shown as they are.
        const QString listed = timer.days().value_or(QString()).trimmed();
        bool numeric = false;
        // The conversion is only a test. A text such as "0" is a number and gives no label, while
        // "Mo Tu" fails to convert and is shown as it is; an empty text fails too and comes back
        // empty.
        listed.toInt(&numeric);
        return numeric ? QString() : listed;
    }
    if (days.size() == 7)
        return tr("Daily");
    QStringList names;
    const QLocale locale = QLocale::system();
    // QLocale counts Monday as 1 and Sunday as 7, so the days 1 and 3 give "Mon Wed" in an English
    // locale.
    for (int day : days)
        names << locale.dayName(day, QLocale::ShortFormat);
    return names.join(QLatin1Char(' '));
}

QString TimerListViewController::timeSpanText(const ListedTimer &timer)
{
    const QString from = m_dayFormatter->stringFromDate(timer.begin()).value_or(QString());
    const QString to = m_timeFormatter->stringFromDate(timer.end()).value_or(QString());
    return QStringLiteral("%1 – %2").arg(from, to);
}

QString TimerListViewController::accessibleDescriptionOf(const ListedTimer &timer)
{
    QStringList parts;
    const QString channel = timer.serviceName().value_or(QString());
    // Empty parts are left out, or they would leave stray commas. The title is not among the parts
    // because the cell's textLabel already carries it as the row's name.
    if (!channel.isEmpty())
        parts << channel;
    parts << timeSpanText(timer);
    const QString repeat = repeatText(timer);
    if (!repeat.isEmpty())
        parts << tr("repeats %1").arg(repeat);
    if (timer.justplay())
        parts << tr("switches channel");
    parts << statusText(timer.status());
    return parts.join(QStringLiteral(", "));
}

int TimerListViewController::numberOfSectionsInTableView()
{
    return 2;
}

int TimerListViewController::numberOfRowsInSection(int section)
{
    return int(section == 0 ? m_pending.size() : m_finished.size());
}

std::optional<QString> TimerListViewController::titleForHeaderInSection(int section)
{
    if (numberOfRowsInSection(section) == 0)
        return std::nullopt;
    return section == 0 ? tr("Scheduled") : tr("Finished");
}

TableViewCell *TimerListViewController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    const std::shared_ptr<ListedTimer> timer = timerAt(indexPath);
    // A row that no longer exists and an error record both get a plain cell, and the record's
    // title is the text shown. heightForRowAtIndexPath and didSelectRowAtIndexPath make the same
    // test, so the three must change together.
    if (!timer || !timer->valid()) {
        TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(ErrorIdentifier);
        if (!cell)
            cell = new TableViewCell(ErrorIdentifier);
        cell->textLabel().text = timer ? timer->title().value_or(QString()) : QString();
        cell->setSelectionStyle(TableViewCell::SelectionNone);
        return cell;
    }
    // A dequeued cell still holds the values of the row it last showed, so the labels are filled
    // on every call, and repeat.hidden is set both ways.
    TimerCellView *cell = TimerCellView::dequeueOrLoad(tableView());
    const ListedTimer::Status status = timer->status();
    const bool dim = status == ListedTimer::Status::Done || status == ListedTimer::Status::Disabled;
    const QString name = timer->title().value_or(QString());
    cell->textLabel().text = name; // the row's accessible name

    Label &nameLabel = cell->nameLabel();
    nameLabel.text = name;
    nameLabel.font = Font::boldSystemFontOfSize(15);
    // QColor() is an invalid colour and leaves the name without one of its own. It has to be
    // assigned, or a cell last used for a finished timer would keep DetailColor.
    nameLabel.textColor = dim ? DetailColor : QColor();
    nameLabel.highlightedTextColor = Qt::white;

    Label &channel = cell->channelLabel();
    channel.text = timer->justplay() ? tr("%1 · switch only").arg(timer->serviceName().value_or(QString()))
                                     : timer->serviceName().value_or(QString());
    channel.font = Font::systemFontOfSize(13);
    channel.textColor = DetailColor;
    channel.highlightedTextColor = Qt::white;

    Label &time = cell->timeLabel();
    time.text = timeSpanText(*timer);
    time.font = Font::systemFontOfSize(13);
    time.textColor = QColor();
    time.highlightedTextColor = Qt::white;

    Label &repeat = cell->repeatLabel();
    repeat.text = repeatText(*timer);
    repeat.hidden = repeat.text.isEmpty();
    repeat.font = Font::boldSystemFontOfSize(12);
    repeat.textColor = WaitingColor;
    repeat.highlightedTextColor = Qt::white;

    Label &state = cell->stateLabel();
    state.text = statusText(status);
    state.font = Font::boldSystemFontOfSize(11);
    switch (status) {
    case ListedTimer::Status::Waiting: state.textColor = WaitingColor; break;
    case ListedTimer::Status::Preparing: state.textColor = PreparingColor; break;
    case ListedTimer::Status::Recording: state.textColor = RecordingColor; break;
    case ListedTimer::Status::Done: state.textColor = DoneColor; break;
    case ListedTimer::Status::Disabled: state.textColor = DisabledColor; break;
    }
    state.highlightedTextColor = Qt::white;
    // A switched-off timer's badge is only outlined: it will not run.
    cell->setValue(QStringLiteral("badgeOutlined"), status == ListedTimer::Status::Disabled);
    cell->setValue(QStringLiteral("accessibleDescription"), accessibleDescriptionOf(*timer));
    cell->setSelectionStyle(TableViewCell::SelectionGray);
    return cell;
}

double TimerListViewController::heightForRowAtIndexPath(const IndexPath &indexPath)
{
    const std::shared_ptr<ListedTimer> timer = timerAt(indexPath);
    return timer && timer->valid() ? 76 : 44;
}

void TimerListViewController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    tableView()->deselectRowAtIndexPath(indexPath, true);
    const std::shared_ptr<ListedTimer> timer = timerAt(indexPath);
    if (!timer || !timer->valid())
        return;
    // Holds the timer itself, not its row: a reading that ends while the sheet is open refills the
    // lists, and the shared_ptr keeps this timer alive.
    m_chosen = timer;
    // Stays empty or gets a single entry, which is why clickedButtonAtIndex can take any button
    // that is neither delete nor cancel as the switch.
    QStringList others;
    // Switching a timer off or on is an Enigma2 request; an ended one has nothing left to switch.
    if (isEnigma2() && timer->isPending())
        others << (timer->disabled() ? tr("Enable Timer") : tr("Disable Timer"));
    m_menu = new ActionSheet(timer->title().value_or(QString()), this, tr("Cancel"), tr("Delete Timer"), others);
    m_menu->showInView(this);
}

void TimerListViewController::clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex)
{
    // An answer from any sheet but the latest is ignored, since m_chosen would no longer belong to
    // it.
    if (actionSheet != m_menu || !m_chosen)
        return;
    const std::shared_ptr<ListedTimer> timer = m_chosen;
    if (buttonIndex == actionSheet->destructiveButtonIndex())
        confirmDeleteTimer(timer);
    else if (buttonIndex != actionSheet->cancelButtonIndex())
        toggleTimer(timer);
}

void TimerListViewController::confirmDeleteTimer(const std::shared_ptr<ListedTimer> &timer)
{
    m_chosen = timer;
    // One call fills in all three texts, so a title that contains "%2" stays as written; chained
    // calls would put the channel name into it.
    const QString what = QStringLiteral("%1\n%2, %3").arg(timer->title().value_or(QString()),
                                                          timer->serviceName().value_or(QString()),
                                                          timeSpanText(*timer));
    m_confirmDelete = new AlertView(tr("Delete this timer?"), what, this, tr("Cancel"), {tr("Delete")});
    m_confirmDelete->show();
}

void TimerListViewController::clickedButtonAtIndex(AlertView *alertView, int buttonIndex)
{
    if (buttonIndex == alertView->cancelButtonIndex() || !m_chosen)
        return;
    // The alert that was answered decides the force flag: the first question sends a plain
    // request, the receiver's follow-up question a forced one.
    if (alertView == m_confirmDelete)
        deleteTimer(m_chosen, false);
    else if (alertView == m_confirmForce)
        deleteTimer(m_chosen, true);
}

void TimerListViewController::deleteTimer(const std::shared_ptr<ListedTimer> &timer, bool force)
{
    if (!timer)
        return;
    const bool enigma2 = isEnigma2();
    const TimerActions::Result result = TimerActions::deleteTimer(base(), enigma2, *timer, force);
    if (result.outcome == TimerActions::Result::AsksToForce) {
        // A running timer: the receiver's own question, then the request again with force.
        m_chosen = timer;
        m_confirmForce = new AlertView(tr("Delete this timer?"), result.text, this, tr("Cancel"), {tr("Delete")});
        m_confirmForce->show();
        return;
    }
    if (!enigma2) {
        // Enigma1 answers in a sentence of its own: whether the timer went shows in the list.
        const QString said = refusalText(result);
        const ListedTimer gone = *timer;
        // A timer missing from the new list counts as deleted and nothing is said. If it is still
        // there, the receiver's sentence is shown as the reason. The lambda keeps copies because
        // it runs after this function has returned.
        refetchThen([this, gone, said] {
            if (isListed(gone))
                showRefusal(tr("Timer not deleted"), said);
        });
        return;
    }
    // The list is read again whatever the outcome, so it shows the receiver's state and not what
    // the request was meant to achieve. The call returns at once, and the alert does not wait for
    // the reading.
    fetchTimers();
    if (result.outcome != TimerActions::Result::Done)
        showRefusal(tr("Timer not deleted"), refusalText(result));
}

void TimerListViewController::toggleTimer(const std::shared_ptr<ListedTimer> &timer)
{
    // The sheet offers the switch for Enigma2 only; the test here keeps the request from an
    // Enigma1 receiver whoever the caller is.
    if (!timer || !isEnigma2())
        return;
    const TimerActions::Result result = TimerActions::toggleTimer(base(), *timer);
    fetchTimers();
    if (result.outcome != TimerActions::Result::Done)
        showRefusal(tr("Timer not changed"), refusalText(result));
}

QString TimerListViewController::refusalText(const TimerActions::Result &result)
{
    return result.outcome == TimerActions::Result::NoAnswer ? tr("The receiver did not answer.") : result.text;
}

void TimerListViewController::refetchThen(std::function<void()> check)
{
    // deleteTimer's check captures a bare this, so it runs only while the screen exists. If a
    // newer reading overtakes this one, the check is not run at all.
    fetchTimersThen([self = QPointer<TimerListViewController>(this), check] {
        if (self)
            check();
    });
}

bool TimerListViewController::isListed(const ListedTimer &timer) const
{
    // Both lists are searched, since a timer may have moved from scheduled to finished between two
    // readings.
    for (const QList<std::shared_ptr<ListedTimer>> *list : {&m_pending, &m_finished}) {
        for (const std::shared_ptr<ListedTimer> &t : *list) {
            if (t->valid() && TimerActions::sameTimer(*t, timer))
                return true;
        }
    }
    return false;
}

void TimerListViewController::showRefusal(const QString &title, const QString &text)
{
    auto *alert = new AlertView(title, text, nullptr, std::nullopt, {tr("OK")});
    alert->show();
}
