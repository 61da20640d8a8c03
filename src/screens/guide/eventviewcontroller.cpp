#include "eventviewcontroller.h"

#include "channellogos.h"
#include "connectionstatus.h"
#include "currenteventviewcontroller.h"
#include "fuzzydateformatter.h"
#include "myeventcellview.h"
#include "navigationcontroller.h"
#include "networkactivity.h"
#include "requests.h"
#include "threads.h"
#include "timerlistxmlreader.h"

#include <QDateTime>

namespace {

// The start and description labels' grey, and the row height of the guide.
const QColor LabelGrey = QColor::fromRgbF(0.416f, 0.451f, 0.49f, 1.0f);
constexpr double RowHeight = 48;

} // namespace

EventViewController::EventViewController(QObject *parent)
    : TableViewController(QStringLiteral("EventViewController"),
                          QUrl(QStringLiteral("qrc:/Kelvaro/Guide/EventView.qml")), parent)
{
}

EventViewController::~EventViewController() = default;

void EventViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    _formatter = std::make_unique<FuzzyDateFormatter>();
    _formatter->setTimeStyle(FuzzyDateFormatter::ShortStyle);
    if (m_clock)
        _formatter->setClock(m_clock);
    _events.clear();
    _eventsToday.clear();
    _eventsYesterday.clear();
    _eventsTomorrow.clear();
    m_timers.clear();
    setTitle(m_serviceName.value_or(QString()));
    // A member, not a lambda: a unique connection takes only those, and a lambda's was refused.
    connect(ChannelLogos::instance(), &ChannelLogos::logoArrived, this, &EventViewController::logoArrived,
            Qt::UniqueConnection);
    updateLogo();
    fetchEPG(this, [this](const std::shared_ptr<Event> &event) { addEvent(event); },
             m_serviceReference.value_or(QString()));
    // Queued behind the guide's own deliveries and reset, so the timers are read once the rows show.
    MainQueue::post([screen = QPointer<EventViewController>(this)] {
        if (screen)
            screen->fetchTimerMarks();
    });
}

void EventViewController::fetchTimerMarks()
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    const QString url = Requests::timerList(status->hostNameDNS().value_or(QString()), status->isEnigma2());
    const QString service = m_serviceReference.value_or(QString());
    m_timers.clear();
    // On a worker: the marks are extra, so a slow timer list must not hold the screen. The
    // timers reach this screen through the GUI thread's queue, the reload behind the last one.
    Background::start(Background::Work::TimerList, [screen = QPointer<EventViewController>(this), url, service] {
        {
            NetworkActivity::Scope activity;
            std::unique_ptr<TimerListXMLReader> reader = TimerListXMLReader::initWithTarget(
                screen.data(), [screen, service](const std::shared_ptr<ListedTimer> &timer) {
                    // The error record of a failed list is not valid, and a timer without a start
                    // or an end spans nothing: neither marks a row.
                    if (screen && timer && timer->valid() && timer->begin() && timer->end() && !service.isEmpty()
                        && timer->serviceReference() == service)
                        screen->m_timers.append(timer);
                });
            QString error;
            reader->parseXMLFileAtURL(url, &error);
        }
        // Behind the last delivered timer: only the rows that gain a mark are reloaded.
        MainQueue::post([screen] {
            if (!screen || screen->m_timers.isEmpty())
                return;
            QList<IndexPath> marked;
            for (int section = 0; section < 4; ++section) {
                const EventList &list = screen->eventsInSection(section);
                for (int row = 0; row < list.size(); ++row)
                    if (list.at(row) && screen->hasTimer(*list.at(row)))
                        marked.append({section, row});
            }
            if (!marked.isEmpty())
                screen->tableView()->reloadRowsAtIndexPaths(marked);
        });
    });
}

namespace {

// The receiver's event id, when there is one ("-1" is a timer made for no event).
std::optional<QString> eventId(const std::optional<QString> &eit)
{
    if (!eit)
        return std::nullopt;
    const QString id = eit->trimmed();
    if (id.isEmpty() || id == QLatin1String("-1"))
        return std::nullopt;
    return id;
}

} // namespace

bool EventViewController::hasTimer(const Event &event) const
{
    const std::optional<QString> id = eventId(event.eit());
    for (const auto &timer : m_timers) {
        // A timer starts early and ends late, so its span overlaps the programmes either side of
        // its own: where both carry an id, the id says which programme it is for.
        if (const std::optional<QString> timerId = eventId(timer->eit()); id && timerId) {
            if (*id == *timerId)
                return true;
            continue;
        }
        // Spans overlap when each starts before the other ends; touching ends do not count.
        if (event.begin() && event.end() && *timer->begin() < *event.end() && *event.begin() < *timer->end())
            return true;
    }
    return false;
}

void EventViewController::fetchEPG(QObject *target, EnigmaEventXMLReader::Action action, const QString &service)
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    const QString url = Requests::serviceEPG(status->hostNameDNS().value_or(QString()), status->isEnigma2(), service);
    {
        NetworkActivity::Scope activity;
        std::unique_ptr<EnigmaEventXMLReader> reader = EnigmaEventXMLReader::initWithTarget(target, std::move(action));
        QString error;
        reader->parseXMLFileAtURL(url, &error);
    }
    // The table has already counted its rows (none) while the screen loaded, and the events come
    // only now, one queued call each. A reset queued behind the last of them shows them all at
    // once, without a reset per event.
    MainQueue::post([screen = QPointer<EventViewController>(this)] {
        if (!screen)
            return;
        screen->tableView()->reloadData();
        // A failed read brings its error row; no row at all is a guide the receiver sent empty.
        screen->showEmptyList(tr("The receiver has no programme guide for this channel."));
    });
}

void EventViewController::addEvent(const std::shared_ptr<Event> &event)
{
    if (!_formatter)
        return; // delivered to a screen that never loaded
    _formatter->setDateStyle(FuzzyDateFormatter::MediumStyle);
    if (!event)
        return;
    event->setTimeString(_formatter->stringFromDate(event->begin()));
    // The day words are compared as written, not as the string table renders them.
    const QString time = event->timeString().value_or(QString());
    if (time.startsWith(QLatin1String("Today")))
        _eventsToday.append(event);
    else if (time.startsWith(QLatin1String("Yesterday")))
        _eventsYesterday.append(event);
    else if (time.startsWith(QLatin1String("Tomorrow")))
        _eventsTomorrow.append(event);
    else
        _events.append(event);
}

const EventViewController::EventList &EventViewController::eventsInSection(int section) const
{
    switch (section) {
    case 0: return _eventsYesterday;
    case 1: return _eventsToday;
    case 2: return _eventsTomorrow;
    default: return _events;
    }
}

double EventViewController::now() const
{
    return m_clock ? m_clock() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

int EventViewController::numberOfSectionsInTableView()
{
    return 4;
}

std::optional<QString> EventViewController::titleForHeaderInSection(int section)
{
    switch (section) {
    case 0: return QStringLiteral("Yesterday");
    case 1: return QStringLiteral("Today");
    case 2: return QStringLiteral("Tomorrow");
    default: return QStringLiteral("Later");
    }
}

int EventViewController::numberOfRowsInSection(int section)
{
    return int(eventsInSection(section).size());
}

TableViewCell *EventViewController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    MyEventCellView *cell = MyEventCellView::dequeueOrLoad(tableView());
    const EventList &list = eventsInSection(indexPath.section);
    const std::shared_ptr<Event> event = indexPath.row >= 0 && indexPath.row < list.size()
        ? list.at(indexPath.row) : std::shared_ptr<Event>();

    cell->titleLabel().font = Font::boldSystemFontOfSize(13);
    cell->startLabel().textColor = LabelGrey;
    cell->startLabel().highlightedTextColor = Qt::white;
    cell->startLabel().font = Font::boldSystemFontOfSize(11);
    cell->endLabel().textColor = LabelGrey;
    cell->endLabel().highlightedTextColor = Qt::white;
    cell->endLabel().font = Font::systemFontOfSize(11);

    if (_formatter)
        _formatter->setDateStyle(FuzzyDateFormatter::NoStyle);
    std::optional<QString> description = event ? event->sdescription() : std::nullopt;
    if (!description || description->isEmpty())
        description = event ? event->edescription() : std::nullopt;
    cell->endLabel().text = description.value_or(QString());
    cell->startLabel().text = event && _formatter ? _formatter->stringFromDate(event->begin()).value_or(QString())
                                                  : QString();
    cell->titleLabel().text = event ? event->title().value_or(QString()) : QString();

    // What a screen reader says of the row: its title, its day section, and whether it runs now.
    cell->textLabel().text = cell->titleLabel().text;
    const bool runningNow = event && event->begin() && event->end() && *event->begin() <= now()
        && now() < *event->end();
    cell->setValue(QStringLiteral("runningNow"), runningNow);
    const bool timerSet = event && hasTimer(*event);
    cell->setValue(QStringLiteral("timerSet"), timerSet);
    const QString section = titleForHeaderInSection(indexPath.section).value_or(QString());
    QString spoken = runningNow ? tr("%1, running now").arg(section) : section;
    if (timerSet)
        spoken = tr("%1, timer set").arg(spoken);
    cell->setValue(QStringLiteral("accessibleDescription"), spoken);
    return cell;
}

double EventViewController::heightForRowAtIndexPath(const IndexPath &indexPath)
{
    Q_UNUSED(indexPath);
    return RowHeight;
}

void EventViewController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    const EventList &list = eventsInSection(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= list.size())
        return;
    auto *detail = new CurrentEventViewController; // parentless: the stack owns it once pushed
    m_currentEventViewController = detail;
    detail->showResult(list.at(indexPath.row));
    detail->setServiceReference(m_serviceReference);
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(detail, true);
    else
        detail->deleteLater(); // no stack to hold it
}

void EventViewController::logoArrived(const QString &reference)
{
    if (reference == m_serviceReference)
        updateLogo();
}

void EventViewController::updateLogo()
{
    const QVariantMap logo = ChannelLogos::instance()->cellValues(
        {m_serviceReference.value_or(QString()), m_serviceName, std::nullopt});
    if (logo == m_logo)
        return;
    m_logo = logo;
    emit logoChanged();
}
