#include "settingsviewcontroller.h"

#include "application.h"
#include "connectionstatus.h"
#include "log.h"
#include "navigationcontroller.h"
#include "profilestore.h"
#include "url.h"

namespace {

QVariantList profileList()
{
    return ConnectionStatus::connectionStatus()->myDreamBoxList().value_or(QVariantList());
}

} // namespace

SettingsViewController::SettingsViewController(QObject *parent)
    : ViewController(QStringLiteral("SettingsViewController"),
                     QUrl(QStringLiteral("qrc:/Kelvaro/Receivers/SettingsView.qml")), parent)
{
    setTitle(QStringLiteral("Settings"));
    if (ProfileStore *store = ProfileStore::shared())
        connect(store, &ProfileStore::credentialStoreFailed, this, &SettingsViewController::credentialMessageChanged);
}

void SettingsViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The grouped background and the red delete control are drawn by the interface file.
}

void SettingsViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // On a first start the main screen opens this screen at once but loads and seeds the list only
    // after the window's first frame: the fields are filled from the list after that work.
    Application::instance()->afterFirstFrame(this, [this] { showProfile(); });
}

void SettingsViewController::showProfile()
{
    if (m_index < 0)
        return;
    const QVariantList list = profileList();
    if (m_index >= list.size())
        return;
    const QVariantMap profile = list.at(m_index).toMap();
    m_host = profile.value(ProfileKey::Hostname).toString();
    m_user = profile.value(ProfileKey::Username).toString();
    m_password = profile.value(ProfileKey::Password).toString();
    m_name = profile.value(ProfileKey::Name).toString();
    m_enigma2 = profile.value(ProfileKey::IsEnigma2).toString() == QLatin1String("Y");
    setHostMessage(QString());
    emit fieldsChanged();
    emit credentialMessageChanged();
}

void SettingsViewController::saveSettings()
{
    // The base URL puts the host in unescaped: a path, query, fragment or user part there would
    // send every request, login included, somewhere else. Such a host is not saved at all.
    if (!Url::isValidHost(m_host)) {
        setHostMessage(QStringLiteral("Nothing was saved: enter only a host name or IP address with an "
                                      "optional port, such as dreambox.local or 192.168.1.20:8080."));
        return;
    }
    setHostMessage(QString());
    // The user's own receiver goes to the user's own preferences, not the demo's.
    if (m_leavesDemo && ProfileStore::isDemo())
        ProfileStore::leaveDemo();
    ProfileStore *store = ProfileStore::shared();
    const bool storeWasReachable = store && store->credentialStoreReachable();

    Log::line(QStringLiteral("I Save Antall myDreamboxList er %1 ").arg(profileList().size()));
    const QVariantMap profile = makeProfile(m_host, m_user, m_password, m_name, m_enigma2);
    // A position that no longer names a profile (the list shrank in another tab while this
    // screen stayed open) is saved as a new profile, so the typed values are not lost.
    const bool exists = m_index >= 0 && m_index < profileList().size();
    // The active profile and the list entry go in one write: a run killed during the save keeps
    // the old profile or the new one, in both places.
    if (store)
        store->saveProfile(exists ? m_index : -1, profile);
    setTitle(QStringLiteral("Saved"));
    ConnectionStatus::connectionStatus()->setActiveReceiver(m_host, m_user, m_password, m_enigma2);
    ConnectionStatus::clearCache();
    emit resignFirstResponder();

    // The password could not go to the credential store during this save: say so once the
    // screen is gone, since the message on this screen would not be seen any more.
    if (storeWasReachable && !store->credentialStoreReachable()) {
        auto *alert = new AlertView(QStringLiteral("Password not stored"), credentialMessage(), nullptr,
                                    QStringLiteral("OK"), {});
        alert->show();
    }

    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void SettingsViewController::setLeavesDemo(bool leaves)
{
    if (leaves == m_leavesDemo)
        return;
    m_leavesDemo = leaves;
    emit dreamboxListIndexIntChanged();
}

void SettingsViewController::deleteAction()
{
    if (m_index < 0 || m_index >= profileList().size())
        return;
    auto *sheet = new ActionSheet(QStringLiteral("Are you sure?"), this, QStringLiteral("Cancel"),
                                  QStringLiteral("Delete"), {});
    sheet->showInView(this);
}

void SettingsViewController::didDismissWithButtonIndex(ActionSheet *actionSheet, int buttonIndex)
{
    if (buttonIndex != actionSheet->destructiveButtonIndex())
        return;
    if (ProfileStore *store = ProfileStore::shared())
        store->removeProfile(m_index);
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void SettingsViewController::setDreamboxListIndexInt(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    emit dreamboxListIndexIntChanged();
}

void SettingsViewController::setHostnameOutet(const QString &text)
{
    if (m_host == text)
        return;
    m_host = text;
    setHostMessage(QString()); // the refused text is being corrected
    emit fieldsChanged();
}

void SettingsViewController::setPasswordOutlet(const QString &text)
{
    if (m_password == text)
        return;
    m_password = text;
    emit fieldsChanged();
}

void SettingsViewController::setUsernameOutlet(const QString &text)
{
    if (m_user == text)
        return;
    m_user = text;
    emit fieldsChanged();
}

void SettingsViewController::setNameOutlet(const QString &text)
{
    if (m_name == text)
        return;
    m_name = text;
    emit fieldsChanged();
}

void SettingsViewController::setEnigma2Outlet(bool on)
{
    if (m_enigma2 == on)
        return;
    m_enigma2 = on;
    emit fieldsChanged();
}

void SettingsViewController::setHostMessage(const QString &message)
{
    if (m_hostMessage == message)
        return;
    m_hostMessage = message;
    emit hostMessageChanged();
}

QString SettingsViewController::credentialMessage() const
{
    ProfileStore *store = ProfileStore::shared();
    if (!store || store->credentialStoreReachable())
        return {};
    return QStringLiteral("The password store cannot be reached: passwords are kept for this run only "
                          "and must be entered again after a restart.\nReason: %1")
        .arg(store->credentialError());
}
