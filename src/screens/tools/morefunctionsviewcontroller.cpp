#include "morefunctionsviewcontroller.h"

#include "http.h"
#include "log.h"
#include "navigationcontroller.h"
#include "receiverlabel.h"
#include "requests.h"
#include "satfinderviewcontroller.h"
#include "settingsviewcontroller.h"
#include "timerlistviewcontroller.h"
#include "toast.h"

MoreFunctionsViewController::MoreFunctionsViewController(QObject *parent)
    : ViewController(QStringLiteral("MoreFunctionsViewController"),
                     QUrl(QStringLiteral("qrc:/Kelvaro/Tools/MoreFunctionsView.qml")), parent)
{
    setTitle(QStringLiteral("Tools"));
}

void MoreFunctionsViewController::setHostName(const QString &hostName)
{
    m_hostName = hostName;
}

void MoreFunctionsViewController::setIsEnigma2(bool isEnigma2)
{
    if (m_isEnigma2 == isEnigma2)
        return;
    m_isEnigma2 = isEnigma2;
    emit stateChanged();
}

void MoreFunctionsViewController::setIsConnected(bool isConnected)
{
    if (m_isConnected == isConnected)
        return;
    m_isConnected = isConnected;
    emit stateChanged();
}

void MoreFunctionsViewController::reboot()
{
    // A mis-tap must not restart the receiver in the middle of a recording. Without a connection
    // the alert says so at once; there is nothing to confirm.
    if (!m_isConnected) {
        presentSheet();
        return;
    }
    auto *sheet = new ActionSheet(QStringLiteral("Are you sure?"), this, QStringLiteral("Cancel"),
                                  QStringLiteral("Reboot"), {});
    sheet->setObjectName(QStringLiteral("confirmReboot"));
    sheet->showInView(this);
}

void MoreFunctionsViewController::didDismissWithButtonIndex(ActionSheet *actionSheet, int buttonIndex)
{
    if (buttonIndex != actionSheet->destructiveButtonIndex())
        return;
    if (m_isEnigma2)
        executeAdminCommandEnigma2(QStringLiteral("2"));
    else
        executeAdminCommand(QStringLiteral("reboot"));
}

void MoreFunctionsViewController::shutdown()
{
    if (m_isEnigma2)
        executeAdminCommandEnigma2(QStringLiteral("0"));
    else
        executeAdminCommand(QStringLiteral("standby"));
}

void MoreFunctionsViewController::wakeup()
{
    if (m_isEnigma2)
        // Sent whatever the connection flag says: waking a receiver that did not answer is the
        // point. The power key (116) would toggle an awake receiver into standby; this only wakes.
        sendPowerCommand(Requests::wakeup(m_hostName, true), tr("Wake up"));
    else
        executeAdminCommand(QStringLiteral("wakeup"));
}

void MoreFunctionsViewController::satfinder()
{
    if (!m_isConnected) {
        presentSheet();
        return;
    }
    if (!m_satFinderViewController)
        m_satFinderViewController = new SatFinderViewController(this);
    m_satFinderViewController->setHostName(m_hostName);
    if (NavigationController *nav = navigationController())
        nav->pushViewController(m_satFinderViewController, true);
}

void MoreFunctionsViewController::settings()
{
    // No profile index is handed over: the settings screen keeps the one it was made with.
    if (!m_settingsViewController)
        m_settingsViewController = new SettingsViewController(this);
    if (NavigationController *nav = navigationController())
        nav->pushViewController(m_settingsViewController, true);
}

void MoreFunctionsViewController::timers()
{
    if (!m_timerListViewController)
        m_timerListViewController = new TimerListViewController(this);
    if (NavigationController *nav = navigationController())
        nav->pushViewController(m_timerListViewController, true);
}

void MoreFunctionsViewController::executeAdminCommand(const QString &command)
{
    if (!m_isConnected) {
        presentSheet();
        return;
    }
    // The admin words the receiver knows, each a request of its own in the catalogue.
    QString url;
    if (command == QLatin1String("standby"))
        url = Requests::standby(m_hostName, false);
    else if (command == QLatin1String("reboot"))
        url = Requests::reboot(m_hostName, false);
    else if (command == QLatin1String("wakeup"))
        url = Requests::wakeup(m_hostName, false);
    else
        return;
    sendPowerCommand(url, command == QLatin1String("standby") ? tr("Standby")
                          : command == QLatin1String("reboot") ? tr("Reboot") : tr("Wake up"));
    Log::line(command);
}

void MoreFunctionsViewController::executeAdminCommandEnigma2(const QString &state)
{
    if (!m_isConnected) {
        presentSheet();
        return;
    }
    QString url;
    if (state == QLatin1String("0"))
        url = Requests::standby(m_hostName, true);
    else if (state == QLatin1String("2"))
        url = Requests::reboot(m_hostName, true);
    else
        return;
    sendPowerCommand(url, state == QLatin1String("0") ? tr("Standby") : tr("Reboot"));
    Log::line(state);
}

void MoreFunctionsViewController::sendPowerCommand(const QString &url, const QString &what)
{
    const QString name = ReceiverLabel::nameForHost(ReceiverLabel::hostOfBaseUrl(m_hostName));
    // What the receiver makes of it is not reported; only whether it took the request, refused
    // it (an error status: a wrong login, a command it takes only as a form), or did not answer.
    const Http::StatusAndBody answer = Http::sendAWithStatus(url);
    if (answer.status >= 200 && answer.status < 300)
        Toast::show(tr("%1 sent to %2.").arg(what, name));
    else if (answer.status != 0)
        Toast::show(tr("%1 was not taken: %2 refused it (HTTP %3).").arg(what, name).arg(answer.status));
    else
        Toast::show(tr("%1 sent to %2, but it did not answer.").arg(what, name));
}

void MoreFunctionsViewController::executeRCCommand(const QString &code)
{
    // Sent whatever the connection flag says: waking a receiver that did not answer is the point.
    Http::sendA(Requests::remoteControl(m_hostName, m_isEnigma2, code));
}

void MoreFunctionsViewController::presentSheet()
{
    auto *alert = new AlertView(QStringLiteral("Can't connect to Dreambox"),
                                ReceiverLabel::unreachableMessage(ReceiverLabel::hostOfBaseUrl(m_hostName)),
                                this, std::nullopt, {QStringLiteral("Ok")});
    alert->show();
}

void MoreFunctionsViewController::clickedButtonAtIndex(AlertView *alertView, int buttonIndex)
{
    // "Ok" only closes the alert.
    Q_UNUSED(alertView);
    Q_UNUSED(buttonIndex);
}
