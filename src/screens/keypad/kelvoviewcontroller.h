#pragma once

#include "viewcontroller.h"

#include <QString>
#include <optional>

// The full keypad: every key of the receiver's remote control, digits included, sent to the
// keypad endpoint setting (not the receiver profiles) in the Enigma1 form, one background thread
// per press, without any reachability check. The endpoint (host, user, password) is edited on
// this screen: the "Endpoint" bar button opens a small form above the keys.
class KelvoViewController : public ViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString endpointHost READ endpointHost WRITE setEndpointHost NOTIFY endpointChanged)
    Q_PROPERTY(QString endpointUser READ endpointUser WRITE setEndpointUser NOTIFY endpointChanged)
    Q_PROPERTY(QString endpointPassword READ endpointPassword WRITE setEndpointPassword NOTIFY endpointChanged)
    // The host the keys go to now (what was last saved), for the line above the keys.
    Q_PROPERTY(QString sendingTo READ sendingTo NOTIFY sendingToChanged)
    Q_PROPERTY(bool editingEndpoint READ editingEndpoint NOTIFY editingEndpointChanged)
public:
    explicit KelvoViewController(QObject *parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The button operations; each starts executeCommand with its key code on a new thread.
    Q_INVOKABLE void btn103up();
    Q_INVOKABLE void btn108down();
    Q_INVOKABLE void btn105left();
    Q_INVOKABLE void btn106right();
    Q_INVOKABLE void btn352ok();
    Q_INVOKABLE void btn141menu();
    Q_INVOKABLE void btn1exit();
    Q_INVOKABLE void btn358info();
    Q_INVOKABLE void btn392audi();
    Q_INVOKABLE void btn393video();
    Q_INVOKABLE void btn398red();
    Q_INVOKABLE void btn399green();
    Q_INVOKABLE void btn400yellow();
    Q_INVOKABLE void btn401blue();
    Q_INVOKABLE void btn402boqUp();
    Q_INVOKABLE void btn403boqDown();
    Q_INVOKABLE void btn407goForward();
    Q_INVOKABLE void btn412goBack();
    Q_INVOKABLE void btn113mute();
    Q_INVOKABLE void btn114volDown();
    Q_INVOKABLE void btn115volUp();
    Q_INVOKABLE void btn2one();
    Q_INVOKABLE void btn3two();
    Q_INVOKABLE void btn4three();
    Q_INVOKABLE void btn5four();
    Q_INVOKABLE void btn6five();
    Q_INVOKABLE void btn7six();
    Q_INVOKABLE void btn8seven();
    Q_INVOKABLE void btn9eight();
    Q_INVOKABLE void btn10nine();
    Q_INVOKABLE void btn11zero();

    // executeCommand: — sends key code `keyCode` to the endpoint (form A, answer ignored), then
    // logs the code, on the calling thread (the button operations do the same on a worker).
    void executeCommand(const QString &keyCode);
    // The keyboard as the keypad; while the endpoint form is open only Escape, which closes it.
    bool keyPressed(int key, const QString &text) override;
    // closeModal: does nothing.
    Q_INVOKABLE void closeModal() {}

    // The endpoint form: the bar button ("Endpoint", then "Cancel") opens and closes it; save
    // stores the setting, cancel drops the edits.
    Q_INVOKABLE void editEndpoint();
    Q_INVOKABLE void saveEndpoint();
    Q_INVOKABLE void cancelEndpoint();

    QString endpointHost() const { return m_host; }
    void setEndpointHost(const QString &text);
    QString endpointUser() const { return m_user; }
    void setEndpointUser(const QString &text);
    QString endpointPassword() const { return m_password; }
    void setEndpointPassword(const QString &text);
    QString sendingTo() const { return m_sendingTo; }
    bool editingEndpoint() const { return m_editing; }

signals:
    void endpointChanged();
    void sendingToChanged();
    void editingEndpointChanged();

private:
    QString endpointBaseUrl();
    void press(const QString &keyCode, const char *logLine = nullptr);
    void loadEndpointFields();
    void setEditing(bool editing);

    QString m_host, m_user, m_password;
    QString m_sendingTo;
    // The endpoint's base URL as last read: the password comes from the credential store, which
    // is not asked again on every key press.
    std::optional<QString> m_endpointBase;
    bool m_editing = false;
};
