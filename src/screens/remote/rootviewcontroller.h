#pragma once

#include "alerts.h"
#include "profilestore.h"
#include "viewcontroller.h"

#include <QMutex>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class BoquetViewController;
class MoreFunctionsViewController;
class ScreenShotWebViewController;
class SettingsViewController;

// The main remote screen: loads the active receiver each time it is about to appear, asks the
// receiver for its current channel (also the test of whether it can be reached) when it has
// appeared, sends the remote-control keys on background threads and the media keys on the GUI
// thread, and opens the settings, tools and screenshot screens.
class RootViewController : public ViewController, public AlertViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool isEnigma2 READ isEnigma2 NOTIFY receiverChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool isMenu READ isMenu NOTIFY menuChanged)
    // The host of the active receiver as stored (empty when none is stored), for the status line.
    Q_PROPERTY(QString receiverHost READ receiverHost NOTIFY receiverChanged)
    // The active receiver's profile name ("Demo receiver" in the demo), else its host.
    Q_PROPERTY(QString receiverName READ receiverName NOTIFY receiverChanged)
    // True while the current-channel query that follows the screen's appearance runs.
    Q_PROPERTY(bool connecting READ isConnecting NOTIFY connectedChanged)
    // The six media outlets are hidden together for an Enigma2 receiver and shown for Enigma1.
    Q_PROPERTY(bool mediaButtonsHidden READ mediaButtonsHidden NOTIFY receiverChanged)
    // True while the app runs on its built-in demo receiver; the screen says so and offers to add
    // the user's own receiver (addOwnReceiver).
    Q_PROPERTY(bool isDemo READ isDemo NOTIFY receiverChanged)
public:
    explicit RootViewController(QObject *parent = nullptr);
    ~RootViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    // The keyboard as the remote: the key's operation, as a tap on it would run it.
    bool keyPressed(int key, const QString &text) override;

    // Remote-control keys: the log line and the menu state on this thread, the key on a new one.
    Q_INVOKABLE void btn103up();
    Q_INVOKABLE void btn108down();
    Q_INVOKABLE void btn105left();
    Q_INVOKABLE void btn106right();
    Q_INVOKABLE void btn352ok();
    Q_INVOKABLE void btn141menu();
    Q_INVOKABLE void btn1exit();
    Q_INVOKABLE void btnInfo();
    Q_INVOKABLE void btn398red();
    Q_INVOKABLE void btn399green();
    Q_INVOKABLE void btn400yellow();
    Q_INVOKABLE void btn401blue();
    Q_INVOKABLE void btn113mute();
    Q_INVOKABLE void btn114volDown();
    Q_INVOKABLE void btn115volUp();

    // Media keys (Enigma1), sent on the GUI thread.
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void record();
    Q_INVOKABLE void backward();
    Q_INVOKABLE void forward();

    // The screens this one opens.
    Q_INVOKABLE void showSettings();
    // From the demo: a new settings screen for the user's own receiver, whose save leaves the
    // demo (SettingsViewController::setLeavesDemo).
    Q_INVOKABLE void addOwnReceiver();
    Q_INVOKABLE void moreFunctions();
    Q_INVOKABLE void loadScreenShot();
    // The bouquet browser: on Enigma2 one bouquet screen, made on first use and pushed again each
    // time; on Enigma1 a new one each time, which lives while it is on the stack.
    Q_INVOKABLE void testButton();
    // The channel the receiver shows, in a player on this device (Watching::watchCurrent).
    Q_INVOKABLE void watch();

    // The screen's own copies of the base URL and firmware flag, its connected flag and its menu
    // state (declared below); the key and query workers hold it themselves.
    struct SharedState;

    // executeRCCommand: — sends key code `keyCode` (when connected) and, outside a menu, reads the
    // channel again after left, right and OK. Runs on the calling thread (the keys call it on a
    // worker) with the screen's shared state; `screen` may be gone meanwhile.
    static void executeRCCommand(const std::shared_ptr<SharedState> &state,
                                 const QPointer<RootViewController> &screen, const QString &keyCode);
    // executeVideoCommand: — the Enigma1 video-control command, on the calling (GUI) thread.
    void executeVideoCommand(const QString &command);
    // getCurrentChannel: — the current-channel query on the calling thread; `path` is the last
    // part of the Enigma1 request ("getcurrent"). The title and the alert follow on the GUI thread.
    static void getCurrentChannel(const std::shared_ptr<SharedState> &state,
                                  const QPointer<RootViewController> &screen,
                                  const QString &path = QStringLiteral("getcurrent"));
    // presentSheet — the reconnect alert.
    void presentSheet();
    // The reconnect alert's answer: "Reconnect" (1) starts a new query on a new thread.
    void clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;
    // applicationWillTerminate: — writes the profile list.
    void applicationWillTerminate();

    bool isEnigma2() const;
    bool isConnected() const;
    bool isMenu() const;
    QString hostNameDNS() const;
    std::optional<QString> userName() const { return m_userName; }
    std::optional<QString> password() const { return m_password; }
    std::optional<QString> ipAddress() const { return m_ipAddress; }
    QString receiverHost() const { return m_ipAddress.value_or(QString()); }
    QString receiverName() const;
    bool isConnecting() const { return m_state->connecting.load(); }
    bool mediaButtonsHidden() const { return m_mediaButtonsHidden; }
    bool isDemo() const;

    // The screens made on first use and reused (nullptr before that).
    SettingsViewController *settingsViewController() const { return m_settingsViewController; }
    MoreFunctionsViewController *moreFunctionsViewController() const { return m_moreFunctionsViewController; }
    ScreenShotWebViewController *screenShotViewController() const { return m_screenShotViewController; }
    BoquetViewController *boquetViewController() const { return m_boquetViewController; }

    // Rebuilt from the active profile each time the screen is about to appear (a receiver change
    // made elsewhere reaches its keys only then); read and written by the key and query workers,
    // which hold it themselves, so one still running when the screen is gone (at exit) never
    // reaches into a deleted screen.
    struct SharedState
    {
        std::atomic<bool> isConnected{false};
        std::atomic<bool> isMenu{false};
        std::atomic<bool> isEnigma2{false};
        std::atomic<bool> connecting{false};
        mutable QMutex mutex; // for hostNameDNS, read and written whole
        QString hostNameDNS;
        QString base() const;
        void setBase(const QString &base);
    };

signals:
    void receiverChanged();
    void connectedChanged();
    void menuChanged();

private:
    // Base URL and connection status from the active profile (with m_password already read).
    void applyActiveProfile(const ProfileStore::ActiveProfile &active);
    enum class Menu { Set, Unchanged, Cleared };
    void press(const QString &keyCode, Menu menu, const char *logLine = nullptr);
    void setConnected(bool connected);

    std::shared_ptr<SharedState> m_state;
    std::optional<QString> m_userName;
    std::optional<QString> m_password;
    std::optional<QString> m_ipAddress;
    bool m_mediaButtonsHidden = false;

    SettingsViewController *m_settingsViewController = nullptr;           // child of this screen
    MoreFunctionsViewController *m_moreFunctionsViewController = nullptr; // child of this screen
    ScreenShotWebViewController *m_screenShotViewController = nullptr;    // child of this screen
    BoquetViewController *m_boquetViewController = nullptr;              // child of this screen
};
