#pragma once

#include <QString>

#include "alerts.h"
#include "viewcontroller.h"

class SettingsViewController;
class SatFinderViewController;
class TimerListViewController;

// The receiver tools: standby, wake-up and reboot of the active receiver, and the ways on to the
// satfinder page and the settings screen. The main screen hands over its base URL, firmware flag
// and connection flag before every push; the flag is the one known when the user opened the screen.
// A reboot is asked for first ("Are you sure?"); every power command sent says so briefly.
class MoreFunctionsViewController : public ViewController, public AlertViewDelegate, public ActionSheetDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool isEnigma2 READ isEnigma2 NOTIFY stateChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY stateChanged)
public:
    explicit MoreFunctionsViewController(QObject *parent = nullptr);

    QString hostName() const { return m_hostName; }
    void setHostName(const QString &hostName);
    bool isEnigma2() const { return m_isEnigma2; }
    void setIsEnigma2(bool isEnigma2);
    bool isConnected() const { return m_isConnected; }
    void setIsConnected(bool isConnected);

    // The screens this one opens, made on first use and reused (nullptr before that).
    SettingsViewController *settingsViewController() const { return m_settingsViewController; }
    SatFinderViewController *satFinderViewController() const { return m_satFinderViewController; }

    // The five actions of the screen's controls. reboot asks first: "Are you sure?" with Reboot
    // and Cancel; only Reboot sends it.
    Q_INVOKABLE void reboot();
    Q_INVOKABLE void shutdown();
    Q_INVOKABLE void wakeup();
    Q_INVOKABLE void satfinder();
    Q_INVOKABLE void settings();
    // Opens the receiver's timer list, made on first use and reused.
    Q_INVOKABLE void timers();

    // Enigma1 admin request with a command word ("standby", "reboot", "wakeup"); needs the flag.
    void executeAdminCommand(const QString &command);
    // Enigma2 power request with a new power state ("0" standby, "2" reboot); needs the flag.
    void executeAdminCommandEnigma2(const QString &state);
    // Remote-control key request of the active firmware; sent whatever the flag says.
    void executeRCCommand(const QString &code);
    // The "Can't connect to Dreambox" alert with its single "Ok" button.
    void presentSheet();

    void clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;
    // The answer to the reboot question.
    void didDismissWithButtonIndex(ActionSheet *actionSheet, int buttonIndex) override;

signals:
    void stateChanged();

private:
    // Sends a power request (answer not looked at beyond its status) and notes what became of it.
    void sendPowerCommand(const QString &url, const QString &what);

    QString m_hostName;
    bool m_isEnigma2 = false;
    bool m_isConnected = false;
    SettingsViewController *m_settingsViewController = nullptr;   // child of this screen
    SatFinderViewController *m_satFinderViewController = nullptr; // child of this screen
    TimerListViewController *m_timerListViewController = nullptr; // child of this screen
};
