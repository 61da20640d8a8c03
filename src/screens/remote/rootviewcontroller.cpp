/*
 * Loads the active receiver, tests it with a current-channel query and turns key taps into
 * requests to it. Appearing sets off a chain: the profile's fields, then the password and base
 * URL, then the query, whose result decides whether keys are let through. Workers get a shared_ptr
 * to the state and a QPointer to the screen, and post whatever touches the GUI to the main queue.
 * The connected flag exists here and in ConnectionStatus, and a query's result goes to both. A
 * failed query, or a key pressed while unconnected, leads to the reconnect alert, which can start
 * the query again.
 */
#include "rootviewcontroller.h"

#include "application.h"
#include "boquetviewcontroller.h"
#include "connectionstatus.h"
#include "currentchannel.h"
#include "http.h"
#include "log.h"
#include "morefunctionsviewcontroller.h"
#include "navigationcontroller.h"
#include "profilestore.h"
#include "receiverlabel.h"
#include "remotekeys.h"
#include "requests.h"
#include "screenshotwebviewcontroller.h"
#include "settingsviewcontroller.h"
#include "threads.h"
#include "url.h"
#include "watching.h"

#include <QPointer>

namespace {

const QString DefaultTitle = QStringLiteral("Kelvaro");

// The title and the alert are the GUI's; a worker only hands them over, and the screen may be gone
// by the time they run.
void reportChannel(const QPointer<RootViewController> &screen, bool connected, const std::optional<QString> &name)
{
    MainQueue::post([screen, connected, name] {
        // Tested inside the posted job, on the GUI thread: a test made earlier by the worker could
        // pass and the screen still be deleted before the job runs.
        if (!screen)
            return;
        // A receiver that answers without a channel name gives an empty title; the default title
        // stands for no connection.
        screen->setTitle(connected ? name.value_or(QString()) : DefaultTitle);
        emit screen->connectedChanged();
        if (!connected)
            screen->presentSheet();
    });
}

} // namespace

QString RootViewController::SharedState::base() const
{
    // The returned string is built before the lock is released, so a caller gets one whole URL
    // even while setBase runs on another thread.
    QMutexLocker lock(&mutex);
    return hostNameDNS;
}

void RootViewController::SharedState::setBase(const QString &base)
{
    QMutexLocker lock(&mutex);
    hostNameDNS = base;
}

RootViewController::RootViewController(QObject *parent)
    : ViewController(QStringLiteral("RootViewController"),
                     QUrl(QStringLiteral("qrc:/Kelvaro/Remote/RootView.qml")), parent)
    , m_state(std::make_shared<SharedState>())
{
    setTitle(DefaultTitle);
}

RootViewController::~RootViewController() = default;

bool RootViewController::isEnigma2() const { return m_state->isEnigma2.load(); }
bool RootViewController::isConnected() const { return m_state->isConnected.load(); }
bool RootViewController::isMenu() const { return m_state->isMenu.load(); }
// This is the base URL that applyActiveProfile builds from user, password and host, not a bare
// host name. It is empty until that method has run for the first time.
QString RootViewController::hostNameDNS() const { return m_state->base(); }

void RootViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The list's passwords come from the credential store: after the window has drawn.
    Application::instance()->afterFirstFrame(this, [] {
        if (ProfileStore *store = ProfileStore::shared())
            store->loadList();
    });
    connect(Application::instance(), &Application::willTerminate, this,
            &RootViewController::applicationWillTerminate);
}

void RootViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    ProfileStore *store = ProfileStore::shared();
    const ProfileStore::ActiveProfile active = store ? store->readActiveReceiver() : ProfileStore::ActiveProfile{};
    m_userName = active.user;
    m_ipAddress = active.host;
    m_state->isEnigma2.store(active.isEnigma2);
    // The six media outlets hide for Enigma2, which has no video-control request; they come back
    // when an Enigma1 receiver becomes the active one.
    m_mediaButtonsHidden = active.isEnigma2;
    // The first frame shows the receiver; its password is read after it, before the first query.
    emit receiverChanged();
    // The profile is captured by value because this function may have returned before the job
    // runs. The password must be in m_password before applyActiveProfile is called, which builds
    // the URL from it.
    Application::instance()->afterFirstFrame(this, [this, active] {
        ProfileStore *store = ProfileStore::shared();
        m_password = store ? store->readActivePassword() : std::nullopt;
        applyActiveProfile(active);
    });
}

void RootViewController::applyActiveProfile(const ProfileStore::ActiveProfile &active)
{
    ProfileStore *store = ProfileStore::shared();
    const QString base = Url::baseUrl(m_userName.value_or(QString()), m_password.value_or(QString()),
                                      m_ipAddress.value_or(QString()));
    // Key and query jobs read the base URL when they run, so it must be in place before the query
    // from viewDidAppear starts.
    m_state->setBase(base);

    // One write of the five values, as the settings screen's save; keys not stored stay absent
    // (the receiver list checks no profile while no host is stored).
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setActiveReceiver(m_ipAddress, m_userName, m_password, active.isEnigma2);
    status->setIsConnected(false);
    emit receiverChanged();

    if (store)
        store->seedListIfEmpty();
}

void RootViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // The result from an earlier appearance no longer counts. Until the new query answers, a key
    // tap is not sent but brings up the reconnect alert.
    setConnected(false);
    // Without a stored host there is nothing to query, so the settings open instead and connecting
    // is not raised on this path.
    if (!m_ipAddress) {
        showSettings();
        return;
    }
    // Raised before the signal, since connecting and isConnected share connectedChanged and are
    // read again on it. getCurrentChannel lowers it whatever the answer is.
    m_state->connecting.store(true);
    emit connectedChanged();
    Application::instance()->afterFirstFrame(this, [this] {
        // The job captures no bare this: the shared_ptr keeps the state alive, and the QPointer
        // turns null if the screen is deleted while the query runs.
        Background::start(Background::Work::CurrentChannel,
                          [state = m_state, screen = QPointer<RootViewController>(this)] { getCurrentChannel(state, screen); });
    });
}

QString RootViewController::receiverName() const
{
    return ReceiverLabel::nameForHost(receiverHost());
}

void RootViewController::didReceiveMemoryWarning()
{
    ViewController::didReceiveMemoryWarning();
    ConnectionStatus::clearCache();
}

bool RootViewController::keyPressed(int key, const QString &text)
{
    using RemoteKeys::Key;
    switch (RemoteKeys::fromKeyboard(key, text)) {
    case Key::Up: btn103up(); return true;
    case Key::Down: btn108down(); return true;
    case Key::Left: btn105left(); return true;
    case Key::Right: btn106right(); return true;
    case Key::Ok: btn352ok(); return true;
    case Key::Exit: btn1exit(); return true;
    case Key::Menu: btn141menu(); return true;
    case Key::Info: btnInfo(); return true;
    case Key::Red: btn398red(); return true;
    case Key::Green: btn399green(); return true;
    case Key::Yellow: btn400yellow(); return true;
    case Key::Blue: btn401blue(); return true;
    case Key::VolumeUp: btn115volUp(); return true;
    case Key::VolumeDown: btn114volDown(); return true;
    case Key::Mute: btn113mute(); return true;
    default: return false; // this remote has no digit or bouquet keys
    }
}

void RootViewController::applicationWillTerminate()
{
    if (ProfileStore *store = ProfileStore::shared())
        store->writeList();
}

void RootViewController::setConnected(bool connected)
{
    // Both copies change before the signal goes out, so whoever reacts to it finds them in
    // agreement. getCurrentChannel, on a worker, stores the flags itself and leaves the signal to
    // reportChannel.
    m_state->isConnected.store(connected);
    ConnectionStatus::connectionStatus()->setIsConnected(connected);
    emit connectedChanged();
}

// --- keys -----------------------------------------------------------------------------------

void RootViewController::press(const QString &keyCode, Menu menu, const char *logLine)
{
    if (logLine)
        Log::line(QString::fromLatin1(logLine));
    // The flag changes before the job starts, because executeRCCommand consults it after sending.
    // Up (103) sets it, so a Left (105) after it reads no channel. OK (352) clears it, so its own
    // job does read the channel, unless a later key has set the flag again by then.
    if (menu != Menu::Unchanged) {
        m_state->isMenu.store(menu == Menu::Set);
        emit menuChanged();
    }
    // Presses to one receiver go out one at a time, in the order pressed.
    Background::start(Background::Work::KeyPress, m_state->base(),
                      [state = m_state, screen = QPointer<RootViewController>(this), keyCode] {
                          executeRCCommand(state, screen, keyCode);
                      });
}

// The second argument is what the key does to the menu flag: up, menu, info and the four colours
// set it, OK and exit clear it, and down, left, right, mute and the volume keys leave it alone.
void RootViewController::btn103up() { press(QStringLiteral("103"), Menu::Set, "UP"); }
void RootViewController::btn108down() { press(QStringLiteral("108"), Menu::Unchanged, "DOWN"); }
void RootViewController::btn105left() { press(QStringLiteral("105"), Menu::Unchanged); }
void RootViewController::btn106right() { press(QStringLiteral("106"), Menu::Unchanged); }
void RootViewController::btn352ok() { press(QStringLiteral("352"), Menu::Cleared, "OK"); }
// KEY_MENU on Enigma2, KEY_SETUP on Enigma1.
void RootViewController::btn141menu()
{
    press(isEnigma2() ? QStringLiteral("139") : QStringLiteral("141"), Menu::Set);
}
// KEY_EXIT on Enigma2, KEY_ESC on Enigma1.
void RootViewController::btn1exit()
{
    press(isEnigma2() ? QStringLiteral("174") : QStringLiteral("1"), Menu::Cleared);
}
void RootViewController::btnInfo() { press(QStringLiteral("358"), Menu::Set); }
void RootViewController::btn398red() { press(QStringLiteral("398"), Menu::Set); }
void RootViewController::btn399green() { press(QStringLiteral("399"), Menu::Set); }
void RootViewController::btn400yellow() { press(QStringLiteral("400"), Menu::Set); }
void RootViewController::btn401blue() { press(QStringLiteral("401"), Menu::Set); }
void RootViewController::btn113mute() { press(QStringLiteral("113"), Menu::Unchanged); }
void RootViewController::btn114volDown() { press(QStringLiteral("114"), Menu::Unchanged); }
void RootViewController::btn115volUp() { press(QStringLiteral("115"), Menu::Unchanged); }

void RootViewController::executeRCCommand(const std::shared_ptr<SharedState> &state,
                                          const QPointer<RootViewController> &screen, const QString &keyCode)
{
    // Checked when the job runs, not when the key was pressed, so a key that waited behind a
    // failed query is dropped and not sent.
    if (!state->isConnected.load()) {
        MainQueue::post([screen] {
            if (screen)
                screen->presentSheet();
        });
        return;
    }
    Http::sendA(Requests::remoteControl(state->base(), state->isEnigma2.load(), keyCode));
    // Left, right and OK may have changed the channel, unless a menu is taken to be open.
    static const QStringList channelKeys{QStringLiteral("105"), QStringLiteral("106"), QStringLiteral("352")};
    // The query runs inside the same job, so the next key for this receiver waits until the
    // channel has been read. With no menu open, Left (105) leads to a query and Down (108) does
    // not.
    if (!state->isMenu.load() && channelKeys.contains(keyCode))
        getCurrentChannel(state, screen);
}

void RootViewController::play() { executeVideoCommand(QStringLiteral("play")); }
void RootViewController::pause() { executeVideoCommand(QStringLiteral("pause")); }
void RootViewController::stop() { executeVideoCommand(QStringLiteral("stop")); }
void RootViewController::record() { executeVideoCommand(QStringLiteral("record")); }
void RootViewController::backward() { executeVideoCommand(QStringLiteral("rewind")); }
void RootViewController::forward() { executeVideoCommand(QStringLiteral("forward")); }

void RootViewController::executeVideoCommand(const QString &command)
{
    if (!isConnected()) {
        presentSheet();
        return;
    }
    Http::sendA(Requests::videoControl(hostNameDNS(), command));
    Log::line(command);
}

// --- current channel and the reconnect alert ------------------------------------------------

void RootViewController::getCurrentChannel(const std::shared_ptr<SharedState> &state,
                                           const QPointer<RootViewController> &screen, const QString &path)
{
    // The request catalogue holds the Enigma1 path ("getcurrent"); the argument only names it.
    Q_UNUSED(path);
    // Waits for the answer on the calling thread, which is why the callers run it in background
    // jobs. One result gives both the channel name and whether the receiver can be reached.
    const CurrentChannel::Result result = CurrentChannel::query(state->base(), state->isEnigma2.load());
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    if (result.connected)
        status->setCurrentChannel(result.name);
    // The flags are stored before reportChannel posts, since connectedChanged makes the screen
    // read them again. connecting is lowered on success and failure alike, or the screen would go
    // on showing a query as running.
    state->isConnected.store(result.connected);
    state->connecting.store(false);
    status->setIsConnected(result.connected);
    reportChannel(screen, result.connected, result.name);
}

void RootViewController::presentSheet()
{
    auto *alert = new AlertView(QStringLiteral("Can't connect to Dreambox"),
                                ReceiverLabel::unreachableMessage(receiverHost()),
                                this, QStringLiteral("Cancel"), {QStringLiteral("Reconnect")});
    alert->show();
}

void RootViewController::clickedButtonAtIndex(AlertView *alertView, int buttonIndex)
{
    Q_UNUSED(alertView);
    if (buttonIndex != 1)
        return;
    // If this query fails too, reportChannel opens the alert again, so the user can retry as often
    // as needed.
    Background::start(Background::Work::CurrentChannel, [state = m_state, screen = QPointer<RootViewController>(this)] {
        getCurrentChannel(state, screen);
    });
}

// --- the screens it opens -------------------------------------------------------------------

void RootViewController::showSettings()
{
    if (!m_settingsViewController)
        m_settingsViewController = new SettingsViewController(this);
    m_settingsViewController->setDreamboxListIndexInt(0);
    if (NavigationController *nav = navigationController())
        nav->pushViewController(m_settingsViewController, true);
}

void RootViewController::addOwnReceiver()
{
    // Checked before the settings screen is made: with neither a parent nor a stack to take it,
    // nothing would delete it.
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    auto *settings = new SettingsViewController; // parentless: the stack owns it once pushed
    settings->setDreamboxListIndexInt(-1);
    settings->setLeavesDemo(true);
    nav->pushViewController(settings, true);
}

bool RootViewController::isDemo() const
{
    return ProfileStore::isDemo();
}

void RootViewController::moreFunctions()
{
    if (!m_moreFunctionsViewController)
        m_moreFunctionsViewController = new MoreFunctionsViewController(this);
    // The screen is reused, so it is given the receiver's current values at each opening. It also
    // opens without a connection and is only told so, while loadScreenShot refuses.
    m_moreFunctionsViewController->setHostName(hostNameDNS());
    m_moreFunctionsViewController->setIsEnigma2(isEnigma2());
    m_moreFunctionsViewController->setIsConnected(isConnected());
    if (NavigationController *nav = navigationController())
        nav->pushViewController(m_moreFunctionsViewController, true);
}

void RootViewController::loadScreenShot()
{
    if (!isConnected()) {
        presentSheet();
        return;
    }
    if (!m_screenShotViewController)
        m_screenShotViewController = new ScreenShotWebViewController(this);
    m_screenShotViewController->setHostName(hostNameDNS());
    m_screenShotViewController->setIsEngima2(isEnigma2());
    if (NavigationController *nav = navigationController())
        nav->pushViewController(m_screenShotViewController, true);
}

void RootViewController::watch()
{
    Watching::watchCurrent();
}

void RootViewController::testButton()
{
    NavigationController *nav = navigationController();
    if (isEnigma2()) {
        if (!m_boquetViewController)
            m_boquetViewController = new BoquetViewController(this);
        if (nav)
            nav->pushViewController(m_boquetViewController, true);
        return;
    }
    // Parentless: the stack adopts it on the push and lets it go once it is popped.
    auto *bouquets = new BoquetViewController;
    if (nav)
        nav->pushViewController(bouquets, true);
    else
        delete bouquets;
}
