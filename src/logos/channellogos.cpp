/*
 * Finds a channel's logo in three steps: what this session already knows, then the receiver's
 * cache folder on disk, then a background download. The row being drawn calls logoFor, which
 * answers at once or queues a job; a single worker runs work, which passes jobs one by one to
 * fetch, and finish records the outcome on the GUI thread and signals a new logo. Worker and GUI
 * thread share the maps, the queue and the flags under m_mutex. A session number in each job and
 * result lets finish drop what was fetched for an earlier receiver or cache folder.
 */
#include "channellogos.h"

#include "activereceiver.h"
#include "http.h"
#include "logonames.h"
#include "requests.h"
#include "threads.h"
#include "url.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

const QString PiconFolder = QStringLiteral("/picon/");

// A PNG that arrived whole: the signature in front and the IEND chunk at the end. A cut-off
// answer is not stored, so it cannot stand in for the logo in later sessions.
bool isCompletePng(const QByteArray &body)
{
    // The length is given because these are raw bytes, not text. A body must exceed 16 bytes, so
    // the two markers cannot overlap.
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    static const QByteArray end("IEND\xae\x42\x60\x82", 8);
    return body.size() > signature.size() + end.size() && body.startsWith(signature) && body.endsWith(end);
}

// The picon path of each service in a /api/getservices answer; none when the answer is not that
// list or names no picons (an interface that ignores picon=1). A service the receiver has no picon
// for is listed with the interface's default image, which is not under /picon/.
std::optional<QHash<QString, QString>> piconPaths(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue services = document.object().value(QStringLiteral("services"));
    if (!services.isArray())
        return std::nullopt;
    QHash<QString, QString> paths;
    // An empty list counts as a valid answer. Otherwise one empty bouquet would look like an
    // interface without picons and switch the list requests off for the whole session.
    bool namesPicons = services.toArray().isEmpty();
    for (const QJsonValue &entry : services.toArray()) {
        const QJsonObject service = entry.toObject();
        const QString reference = service.value(QStringLiteral("servicereference")).toString();
        const QJsonValue picon = service.value(QStringLiteral("picon"));
        if (picon.isString())
            namesPicons = true;
        // An entry without a picon text is stored with an empty path. fetch then finds the
        // reference listed, but not under /picon/, and settles on Missing without trying file
        // names.
        if (!reference.isEmpty())
            paths.insert(reference, picon.toString());
    }
    if (!namesPicons)
        return std::nullopt;
    return paths;
}

// The second colon-separated field decides: "1:64:0:..." is a heading, "1:0:19:..." is a channel.
// An empty reference gives an empty field and so is no heading.
bool isHeading(const QString &reference)
{
    return reference.section(QLatin1Char(':'), 1, 1) == QLatin1String("64");
}

} // namespace

ChannelLogos *ChannelLogos::instance()
{
    // Never destroyed: its worker may still be finishing a request while the process exits.
    static ChannelLogos *const logos = new ChannelLogos;
    return logos;
}

ChannelLogos::ChannelLogos()
    : m_cacheFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/logos"))
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // The first call to instance may come from another thread. Living on the application's
        // thread makes the quit handler run there.
        moveToThread(app->thread());
        // On the way out nothing more is fetched; the request in flight ends within its time-out.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            QMutexLocker lock(&m_mutex);
            m_stopping = true;
            m_queue.clear();
        });
    }
}

void ChannelLogos::setEnabled(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_enabled = enabled;
}

bool ChannelLogos::isEnabled() const
{
    QMutexLocker lock(&m_mutex);
    return m_enabled;
}

void ChannelLogos::setCacheFolder(const QString &folder)
{
    QMutexLocker lock(&m_mutex);
    m_cacheFolder = folder;
    // Must follow the assignment, because the new session's LogoCache takes its folder from
    // m_cacheFolder.
    beginSessionLocked(m_base);
}

QString ChannelLogos::cacheFolder() const
{
    QMutexLocker lock(&m_mutex);
    return m_cacheFolder;
}

void ChannelLogos::setCacheLimit(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_cacheLimit = bytes;
    // The session goes on, with its found logos kept. Files already over a lowered limit stay
    // until the next store trims the folder.
    m_cache = LogoCache(m_cache.folder(), bytes);
}

qint64 ChannelLogos::cacheLimit() const
{
    QMutexLocker lock(&m_mutex);
    return m_cacheLimit;
}

QString ChannelLogos::receiverFolder() const
{
    const QString base = ActiveReceiver::instance()->hostNameDNS().value_or(QString());
    QMutexLocker lock(&m_mutex);
    return folderForLocked(base);
}

QString ChannelLogos::folderForLocked(const QString &base) const
{
    // Readable for whoever looks into the folder, unique by the address without the login.
    const QString address = Url::withoutUserInfo(base);
    QString readable = address;
    readable.remove(QStringLiteral("http://")).remove(QStringLiteral("https://"));
    for (QChar &c : readable) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    const QByteArray hash = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return m_cacheFolder + QLatin1Char('/') + readable.left(64) + QLatin1Char('-') + QString::fromLatin1(hash);
}

// The caller holds m_mutex, which is not recursive, so nothing here may lock it again. Raising
// m_session makes a job in flight stale. m_workerRunning is left alone on purpose: a worker still
// busy with an old request goes on to the new session's queue, and resetting the flag would let a
// second one start beside it.
void ChannelLogos::beginSessionLocked(const QString &base)
{
    ++m_session;
    m_base = base;
    m_cache = LogoCache(folderForLocked(base), m_cacheLimit);
    m_found.clear();
    m_missing.clear();
    m_fetching.clear();
    m_askedBouquets.clear();
    m_apiAnswers.reset();
    m_apiPicons.clear();
    m_queue.clear();
}

void ChannelLogos::forgetSession()
{
    QMutexLocker lock(&m_mutex);
    beginSessionLocked(m_base);
}

QUrl ChannelLogos::logoFor(const Channel &channel)
{
    // The receiver is read before locking, so m_mutex is not held during calls into
    // ActiveReceiver.
    ActiveReceiver *receiver = ActiveReceiver::instance();
    const QString base = receiver->hostNameDNS().value_or(QString());
    const bool isEnigma2 = receiver->isEnigma2();
    QMutexLocker lock(&m_mutex);
    if (!m_enabled || base.isEmpty() || channel.reference.isEmpty() || isHeading(channel.reference))
        return {};
    // A change of receiver is noticed here, at the first logo asked for afterwards, not when the
    // change happens.
    if (base != m_base)
        beginSessionLocked(base);
    if (const auto it = m_found.constFind(channel.reference); it != m_found.constEnd())
        return QUrl::fromLocalFile(it.value());
    // A miss stays a miss for the session, and a channel already queued is not queued again
    // however often its row is redrawn.
    if (m_missing.contains(channel.reference) || m_fetching.contains(channel.reference))
        return {};
    // A stat of one file: cheap enough for the GUI thread, and a logo kept from an earlier session
    // is drawn with the row's first frame.
    const QString stored = m_cache.find(LogoNames::cacheKey(channel.reference));
    if (!stored.isEmpty()) {
        m_cache.touch(stored);
        m_found.insert(channel.reference, stored);
        return QUrl::fromLocalFile(stored);
    }
    // Tested after the disk lookup, so a file already in the folder is still shown. Marking the
    // channel Missing spares the lookup next time.
    if (!isEnigma2) {
        m_missing.insert(channel.reference);
        return {};
    }
    m_fetching.insert(channel.reference);
    m_queue.append(Job {m_session, base, channel});
    // The flag is set under the same lock that guards the queue, so two calls cannot both start a
    // worker.
    if (!m_workerRunning && !m_stopping) {
        m_workerRunning = true;
        Background::start(Background::Work::ChannelLogos, [this] { work(); });
    }
    return {};
}

QVariantMap ChannelLogos::cellValues(const Channel &channel)
{
    // isEnabled releases the lock before logoFor takes it again below; holding it across that call
    // would deadlock.
    if (!isEnabled())
        return {};
    // Every key every time: a reused cell keeps what it showed for its last row.
    const bool shown = !isHeading(channel.reference);
    return {{QStringLiteral("logoShown"), shown},
            {QStringLiteral("logo"), shown ? logoFor(channel).toString() : QString()},
            {QStringLiteral("logoInitials"), shown ? LogoNames::initials(channel.name) : QString()}};
}

// Unknown also covers a channel whose fetch ended without an answer, since finish then leaves it
// in none of the three sets.
ChannelLogos::State ChannelLogos::state(const QString &reference) const
{
    QMutexLocker lock(&m_mutex);
    if (m_found.contains(reference))
        return State::Found;
    if (m_missing.contains(reference))
        return State::Missing;
    if (m_fetching.contains(reference))
        return State::Fetching;
    return State::Unknown;
}

void ChannelLogos::work()
{
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            // Testing the queue and clearing the flag under one lock leaves no gap: a job appended
            // earlier is seen here, and one appended later finds the flag false and starts a new
            // worker.
            if (m_queue.isEmpty() || m_stopping) {
                m_workerRunning = false;
                return;
            }
            job = m_queue.takeFirst();
        }
        const Result result = fetch(job);
        MainQueue::post([this, result] { finish(result); });
    }
}

ChannelLogos::Result ChannelLogos::fetch(const Job &job)
{
    // Missing is the starting outcome, so running out of paths needs no further step. The early
    // returns for a stale session also carry it, but finish discards those by their session
    // number.
    Result result {job.session, job.channel.reference, Outcome::Missing, QString()};
    const QString &reference = job.channel.reference;

    // The bouquet's picon paths, asked once per bouquet while the receiver answers such lists.
    const QString bouquet = job.channel.bouquet.value_or(QString());
    bool ask = false;
    {
        QMutexLocker lock(&m_mutex);
        if (job.session != m_session)
            return result;
        // m_apiAnswers has three states, and unset differs from false, so the list is asked for
        // while support is unknown or proven.
        ask = !bouquet.isEmpty() && m_apiAnswers != false && !m_askedBouquets.contains(bouquet);
        if (ask)
            m_askedBouquets.insert(bouquet);
    }
    if (ask) {
        const Http::StatusAndBody answer = Http::sendAWithStatus(Requests::logoServices(job.base, bouquet),
                                                                 Http::ShortTimeoutMs, Http::MaxBytesLogo);
        const std::optional<QHash<QString, QString>> paths =
            answer.status == 200 ? piconPaths(answer.body) : std::nullopt;
        QMutexLocker lock(&m_mutex);
        // The lock was released during the request, so the session may have changed; old paths
        // must not enter the new session's map.
        if (job.session != m_session)
            return result;
        if (answer.status == 0) {
            m_askedBouquets.remove(bouquet); // asked again once the receiver answers
        } else if (!paths) {
            // One refusal, such as a 404 or a list without picons, ends list requests for all
            // bouquets of this session. Later channels go by file names unless an earlier list
            // named them.
            m_apiAnswers = false;
        } else {
            m_apiAnswers = true;
            m_apiPicons.insert(*paths);
        }
    }

    std::optional<QString> listedPath;
    {
        QMutexLocker lock(&m_mutex);
        if (const auto it = m_apiPicons.constFind(reference); it != m_apiPicons.constEnd())
            listedPath = it.value();
    }
    QStringList paths;
    if (listedPath) {
        if (listedPath->startsWith(PiconFolder))
            paths << *listedPath;
    } else {
        for (const QString &name : LogoNames::fileNames(reference, job.channel.name))
            paths << PiconFolder + name + QStringLiteral(".png");
    }

    for (const QString &path : std::as_const(paths)) {
        const Http::StatusAndBody answer = Http::sendAWithStatus(Requests::logoFile(job.base, path),
                                                                 Http::ShortTimeoutMs, Http::MaxBytesLogo);
        // Status 0 means no answer at all, so other names are not tried. Any other failure, such
        // as a 404 or a cut-off PNG, moves on to the next path.
        if (answer.status == 0) {
            result.outcome = Outcome::Unreachable;
            break;
        }
        if (answer.status == 200 && isCompletePng(answer.body)) {
            LogoCache cache;
            {
                QMutexLocker lock(&m_mutex);
                // Copied so that the disk write happens without the lock and does not hold up a
                // row being drawn.
                cache = m_cache;
            }
            result.path = cache.store(LogoNames::cacheKey(reference), answer.body);
            // A logo that could not be stored counts as Missing, so it is not downloaded again in
            // this session.
            result.outcome = result.path.isEmpty() ? Outcome::Missing : Outcome::Found;
            break;
        }
    }

    if (result.outcome == Outcome::Unreachable) {
        // The rest would wait for the same silence: they are asked again when next shown.
        QMutexLocker lock(&m_mutex);
        for (const Job &queued : std::as_const(m_queue))
            if (queued.session == m_session)
                m_fetching.remove(queued.channel.reference);
        // The dropped channels left m_fetching just above; had they stayed there, logoFor would
        // take them for pending and not queue them again.
        m_queue.clear();
    }
    return result;
}

void ChannelLogos::finish(const Result &result)
{
    {
        QMutexLocker lock(&m_mutex);
        // The same reference can exist on two receivers, so an old result could otherwise show the
        // wrong receiver's logo.
        if (result.session != m_session)
            return;
        m_fetching.remove(result.reference);
        switch (result.outcome) {
        case Outcome::Found: m_found.insert(result.reference, result.path); break;
        case Outcome::Missing: m_missing.insert(result.reference); break;
        case Outcome::Unreachable: break;
        }
    }
    // Emitted after the lock is released, because a slot may call logoFor or state, which lock
    // m_mutex themselves.
    if (result.outcome == Outcome::Found)
        emit logoArrived(result.reference, QUrl::fromLocalFile(result.path));
}
