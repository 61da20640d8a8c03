#pragma once

#include "logocache.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

class ActiveReceiver;

// The channel logos of the active receiver, for the lists that show channels. A list asks for a
// row's logo as it draws the row (logoFor) and gets the file at once when it is on hand; otherwise
// the logo is fetched on a background worker (one at a time, so the receiver is not flooded while
// a list scrolls) and logoArrived is emitted through the GUI thread's queue when it is stored.
//
// Enigma2 receivers are asked for a bouquet's services with their picon paths
// (/api/getservices?...&picon=1) once per bouquet; where a receiver does not answer that, the
// picon folder is asked for each of the channel's file names (LogoNames::fileNames) in turn,
// stopping at the first that exists. Enigma1 receivers have no logos. Logos are kept in a folder
// per receiver under the user's cache folder, within a size limit; channels without a logo are
// remembered until the receiver changes or the program ends. Use it on the GUI thread.
class ChannelLogos : public QObject
{
    Q_OBJECT
public:
    struct Channel
    {
        QString reference;
        std::optional<QString> name;
        std::optional<QString> bouquet; // the bouquet reference the row was listed in, if any
    };
    enum class State { Unknown, Fetching, Found, Missing };

    static constexpr qint64 DefaultCacheLimit = 16 * 1024 * 1024;

    static ChannelLogos *instance();

    // Off until switched on (the app does): nothing is asked for and no logo is given while off.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    // The folder under which each receiver's logos get a folder of their own; by default
    // "logos" in QStandardPaths::CacheLocation. Starts a new session.
    void setCacheFolder(const QString &folder);
    QString cacheFolder() const;
    // The most bytes one receiver's folder keeps.
    void setCacheLimit(qint64 bytes);
    qint64 cacheLimit() const;
    // The folder of the active receiver's logos.
    QString receiverFolder() const;

    // The logo file of the channel when it is on hand (a file URL), else an empty URL; a channel
    // not yet asked about is queued for fetching.
    QUrl logoFor(const Channel &channel);
    // What the row of a channel shows, as a cell's values: "logoShown" (false for a heading entry),
    // "logo" (the file URL's text, empty while there is none) and "logoInitials" (the
    // placeholder's letters). Empty while switched off.
    QVariantMap cellValues(const Channel &channel);
    State state(const QString &reference) const;
    // Forgets what this session learnt (logos found, misses, the bouquets asked); the files stay.
    void forgetSession();

signals:
    // A logo has been stored for the active receiver. Emitted on the GUI thread.
    void logoArrived(const QString &reference, const QUrl &file);

private:
    ChannelLogos();

    struct Job
    {
        quint64 session = 0;
        QString base;
        Channel channel;
    };
    enum class Outcome { Found, Missing, Unreachable };
    struct Result
    {
        quint64 session = 0;
        QString reference;
        Outcome outcome = Outcome::Missing;
        QString path;
    };

    // Under m_mutex.
    void beginSessionLocked(const QString &base);
    QString folderForLocked(const QString &base) const;

    void work();
    Result fetch(const Job &job);
    void finish(const Result &result);

    mutable QMutex m_mutex;
    bool m_enabled = false;
    QString m_cacheFolder;
    qint64 m_cacheLimit = DefaultCacheLimit;
    bool m_stopping = false;

    // The session: what is known about the receiver at m_base since it became active.
    quint64 m_session = 0;
    QString m_base;
    LogoCache m_cache;
    QHash<QString, QString> m_found; // reference -> file
    QSet<QString> m_missing;
    QSet<QString> m_fetching;
    QSet<QString> m_askedBouquets;
    std::optional<bool> m_apiAnswers;      // none until a bouquet list has been answered or refused
    QHash<QString, QString> m_apiPicons;   // reference -> picon path the receiver listed

    QList<Job> m_queue;
    bool m_workerRunning = false;
};
