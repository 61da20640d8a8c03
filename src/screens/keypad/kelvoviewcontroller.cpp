/*
 * Sends remote-control key codes to the stored keypad endpoint and lets the user edit that
 * endpoint in place. A tapped button or a mapped keyboard key ends in press(), which takes the
 * cached base URL on the GUI thread and leaves the sending to a worker. The form's fields are
 * working copies: typing changes them alone, while loadEndpointFields() refills them from the
 * profile store and rebuilds the base URL with them. Opening, saving and cancelling all go through
 * that reload, so a key press uses the stored endpoint and not a half-typed one.
 */
#include "kelvoviewcontroller.h"

#include "barbuttonitem.h"
#include "http.h"
#include "log.h"
#include "navigationitem.h"
#include "profilestore.h"
#include "remotekeys.h"
#include "requests.h"
#include "threads.h"
#include "url.h"

KelvoViewController::KelvoViewController(QObject *parent)
    : ViewController(QStringLiteral("KelvoViewController"),
                     QUrl(QStringLiteral("qrc:/Kelvaro/Keypad/KelvoView.qml")), parent)
{
    setTitle(QStringLiteral("Keypad"));
}

void KelvoViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto *endpointButton =
        new BarButtonItem(QStringLiteral("Endpoint"), BarButtonItem::Plain, this, &KelvoViewController::editEndpoint);
    endpointButton->setObjectName(QStringLiteral("editEndpoint"));
    navigationItem()->setRightBarButtonItem(endpointButton);
}

void KelvoViewController::viewWillAppear(bool animated)
{
    // The stored endpoint is read again on each appearance, but not while the form is open, since
    // the reload would overwrite what the user has typed so far.
    ViewController::viewWillAppear(animated);
    if (!m_editing)
        loadEndpointFields();
}

namespace {

// Form A to the endpoint's remote-control path; the answer is not looked at.
void sendKey(const QString &endpoint, const QString &keyCode)
{
    // The result is dropped, so the logged code shows that a key was tried, not that it arrived.
    Http::sendA(Requests::keypad(endpoint, keyCode));
    Log::line(keyCode);
}

} // namespace

QString KelvoViewController::endpointBaseUrl()
{
    // Normally the screen's appearance has filled the cache already; this covers a key sent before
    // that. loadEndpointFields() assigns the optional on every path, with or without a store, so
    // the dereference below is valid.
    if (!m_endpointBase)
        loadEndpointFields();
    return *m_endpointBase;
}

void KelvoViewController::press(const QString &keyCode, const char *logLine)
{
    if (logLine)
        Log::line(QString::fromLatin1(logLine));
    // The endpoint is read here, on the GUI thread where the preferences live; the worker takes
    // only texts, so it never touches the screen, which may be gone before the answer comes.
    const QString endpoint = endpointBaseUrl();
    // The lambda captures its own copies of both strings and no `this`. Anything added to the
    // worker's job has to be passed the same way, because the controller can be destroyed while
    // the request is running.
    Background::start(Background::Work::KeyPress, endpoint, [endpoint, keyCode] { sendKey(endpoint, keyCode); });
}

void KelvoViewController::executeCommand(const QString &keyCode)
{
    sendKey(endpointBaseUrl(), keyCode);
}

// UP, DOWN and OK pass a log text, so they leave two log lines: the word at the press and the code
// once the worker has sent it. The other keys log the code alone.
void KelvoViewController::btn103up() { press(QStringLiteral("103"), "UP"); }
void KelvoViewController::btn108down() { press(QStringLiteral("108"), "DOWN"); }
void KelvoViewController::btn105left() { press(QStringLiteral("105")); }
void KelvoViewController::btn106right() { press(QStringLiteral("106")); }
void KelvoViewController::btn352ok() { press(QStringLiteral("352"), "OK"); }
void KelvoViewController::btn141menu() { press(QStringLiteral("141")); }
void KelvoViewController::btn1exit() { press(QStringLiteral("1")); }
void KelvoViewController::btn358info() { press(QStringLiteral("358")); }
void KelvoViewController::btn392audi() { press(QStringLiteral("392")); }
void KelvoViewController::btn393video() { press(QStringLiteral("393")); }
void KelvoViewController::btn398red() { press(QStringLiteral("398")); }
void KelvoViewController::btn399green() { press(QStringLiteral("399")); }
void KelvoViewController::btn400yellow() { press(QStringLiteral("400")); }
void KelvoViewController::btn401blue() { press(QStringLiteral("401")); }
void KelvoViewController::btn402boqUp() { press(QStringLiteral("402")); }
void KelvoViewController::btn403boqDown() { press(QStringLiteral("403")); }
void KelvoViewController::btn407goForward() { press(QStringLiteral("407")); }
void KelvoViewController::btn412goBack() { press(QStringLiteral("412")); }
void KelvoViewController::btn113mute() { press(QStringLiteral("113")); }
void KelvoViewController::btn114volDown() { press(QStringLiteral("114")); }
void KelvoViewController::btn115volUp() { press(QStringLiteral("115")); }
void KelvoViewController::btn2one() { press(QStringLiteral("2")); }
void KelvoViewController::btn3two() { press(QStringLiteral("3")); }
void KelvoViewController::btn4three() { press(QStringLiteral("4")); }
void KelvoViewController::btn5four() { press(QStringLiteral("5")); }
void KelvoViewController::btn6five() { press(QStringLiteral("6")); }
void KelvoViewController::btn7six() { press(QStringLiteral("7")); }
void KelvoViewController::btn8seven() { press(QStringLiteral("8")); }
void KelvoViewController::btn9eight() { press(QStringLiteral("9")); }
void KelvoViewController::btn10nine() { press(QStringLiteral("10")); }
void KelvoViewController::btn11zero() { press(QStringLiteral("11")); }

bool KelvoViewController::keyPressed(int key, const QString &text)
{
    using RemoteKeys::Key;
    const Key k = RemoteKeys::fromKeyboard(key, text);
    // The form comes before the key mapping: typing 5 into the host field must not send a digit to
    // the receiver. Keys other than Escape are reported as not handled, and the test uses the raw
    // key, so it does not depend on how the mapping treats Escape.
    if (m_editing) {
        if (key != Qt::Key_Escape)
            return false;
        cancelEndpoint();
        return true;
    }
    switch (k) {
    case Key::Up: btn103up(); return true;
    case Key::Down: btn108down(); return true;
    case Key::Left: btn105left(); return true;
    case Key::Right: btn106right(); return true;
    case Key::Ok: btn352ok(); return true;
    case Key::Exit: btn1exit(); return true;
    case Key::Menu: btn141menu(); return true;
    case Key::Info: btn358info(); return true;
    case Key::Red: btn398red(); return true;
    case Key::Green: btn399green(); return true;
    case Key::Yellow: btn400yellow(); return true;
    case Key::Blue: btn401blue(); return true;
    case Key::VolumeUp: btn115volUp(); return true;
    case Key::VolumeDown: btn114volDown(); return true;
    case Key::Mute: btn113mute(); return true;
    case Key::BouquetUp: btn402boqUp(); return true;
    case Key::BouquetDown: btn403boqDown(); return true;
    default: break;
    }
    // Digit d is key code d + 1, and 0 is 11.
    static void (KelvoViewController::*const digits[10])() = {
        &KelvoViewController::btn11zero, &KelvoViewController::btn2one, &KelvoViewController::btn3two,
        &KelvoViewController::btn4three, &KelvoViewController::btn5four, &KelvoViewController::btn6five,
        &KelvoViewController::btn7six, &KelvoViewController::btn8seven, &KelvoViewController::btn9eight,
        &KelvoViewController::btn10nine};
    // A negative result means that the key is no digit either, and it must be caught before it is
    // used as an index. Keyboard 7 gives index 7, which is btn8seven and sends code 8; keyboard 0
    // gives index 0, btn11zero, and sends 11.
    const int d = RemoteKeys::digit(k);
    if (d < 0)
        return false;
    (this->*digits[d])();
    return true;
}

void KelvoViewController::editEndpoint()
{
    // The bar button is a toggle; closing the form with it counts as cancelling.
    if (m_editing) {
        cancelEndpoint();
        return;
    }
    loadEndpointFields();
    setEditing(true);
}

void KelvoViewController::saveEndpoint()
{
    if (ProfileStore *store = ProfileStore::shared())
        store->setKeypadEndpoint({m_host, m_user, m_password});
    // The reload after the write is what makes the new endpoint take effect: it rebuilds the
    // cached base URL and updates sendingTo. Without it the keys would still go to the previous
    // host.
    loadEndpointFields();
    setEditing(false);
}

void KelvoViewController::cancelEndpoint()
{
    loadEndpointFields();
    setEditing(false);
}

void KelvoViewController::setEndpointHost(const QString &text)
{
    // An unchanged text emits nothing, which keeps a QML field bound both ways from notifying
    // itself in a circle. The base URL is left alone here, as in the two setters below, so edits
    // reach the key presses only through saveEndpoint().
    if (m_host == text)
        return;
    m_host = text;
    emit endpointChanged();
}

void KelvoViewController::setEndpointUser(const QString &text)
{
    if (m_user == text)
        return;
    m_user = text;
    emit endpointChanged();
}

void KelvoViewController::setEndpointPassword(const QString &text)
{
    if (m_password == text)
        return;
    m_password = text;
    emit endpointChanged();
}

void KelvoViewController::loadEndpointFields()
{
    // Without a store the fields become empty and the base URL is an empty string, not an unset
    // optional. It therefore counts as read, and key presses do not look for the store again until
    // the next reload.
    ProfileStore *store = ProfileStore::shared();
    const ProfileStore::KeypadEndpoint e = store ? store->keypadEndpoint() : ProfileStore::KeypadEndpoint{};
    m_host = e.host;
    m_user = e.user;
    m_password = e.password;
    m_endpointBase = store ? Url::baseUrl(e.user, e.password, e.host) : QString();
    emit endpointChanged();
    // sendingTo changes nowhere else, so it lags behind the form on purpose: with "box1" stored
    // and "box2" typed, the line above the keys says "box1" until the save brings the reload here.
    if (m_sendingTo != e.host) {
        m_sendingTo = e.host;
        emit sendingToChanged();
    }
}

void KelvoViewController::setEditing(bool editing)
{
    // The title is set before the early return, so it is brought in line with the mode even when
    // the mode stays the same. The button is missing until viewDidLoad has installed it.
    if (BarButtonItem *item = navigationItem()->rightBarButtonItem()) {
        item->setTitle(editing ? QStringLiteral("Cancel") : QStringLiteral("Endpoint"));
    }
    if (m_editing == editing)
        return;
    m_editing = editing;
    emit editingEndpointChanged();
}
