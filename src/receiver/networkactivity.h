#pragma once

#include <QObject>
#include <atomic>

// The application-wide "network activity" flag: senders switch it on around a fetch and off after
// it. Calls may come from any thread and nest; the flag is on while at least one fetch runs. The
// toolkit shows it as the spinner in the top bar.
class NetworkActivity : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    static NetworkActivity *instance();

    bool active() const { return m_count.load() > 0; }
    void begin();
    void end();

    // Switches the flag on for the lifetime of the guard.
    class Scope
    {
    public:
        Scope() { NetworkActivity::instance()->begin(); }
        ~Scope() { NetworkActivity::instance()->end(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

signals:
    // Emitted from the thread that changed the flag; connect with a queued connection for GUI use.
    void activeChanged(bool active);

private:
    NetworkActivity() = default;
    std::atomic<int> m_count{0};
};
