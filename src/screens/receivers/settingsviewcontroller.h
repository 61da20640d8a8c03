#pragma once

#include "alerts.h"
#include "viewcontroller.h"

#include <QString>

// Edits one receiver profile: host, user name, password, name and the Enigma2 switch. Saving makes
// the shown profile the active one; deleting asks first with an action sheet. The screen is opened
// on a list position (0 by the main and tools screens, the tapped row or -1 for a new profile by
// the receiver list); the fields are filled from that profile each time the screen has appeared.
class SettingsViewController : public ViewController, public ActionSheetDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    // The text fields and the switch, as the window shows and edits them.
    Q_PROPERTY(QString hostnameOutet READ hostnameOutet WRITE setHostnameOutet NOTIFY fieldsChanged)
    Q_PROPERTY(QString passwordOutlet READ passwordOutlet WRITE setPasswordOutlet NOTIFY fieldsChanged)
    Q_PROPERTY(QString usernameOutlet READ usernameOutlet WRITE setUsernameOutlet NOTIFY fieldsChanged)
    Q_PROPERTY(QString nameOutlet READ nameOutlet WRITE setNameOutlet NOTIFY fieldsChanged)
    Q_PROPERTY(bool enigma2Outlet READ enigma2Outlet WRITE setEnigma2Outlet NOTIFY fieldsChanged)
    Q_PROPERTY(int DreamboxListIndexInt READ DreamboxListIndexInt WRITE setDreamboxListIndexInt
                   NOTIFY dreamboxListIndexIntChanged)
    // The delete control is offered for an existing profile, not for a new one (-1).
    Q_PROPERTY(bool deleteEnabled READ deleteEnabled NOTIFY dreamboxListIndexIntChanged)
    // Empty unless the last save was refused for the host; the sentence shown under the host field.
    Q_PROPERTY(QString hostMessage READ hostMessage NOTIFY hostMessageChanged)
    // Empty while the credential store works; otherwise what the user must know about passwords.
    Q_PROPERTY(QString credentialMessage READ credentialMessage NOTIFY credentialMessageChanged)
    // Opened from the demo to add the user's own receiver: saving leaves the demo.
    Q_PROPERTY(bool leavesDemo READ leavesDemo NOTIFY dreamboxListIndexIntChanged)
public:
    // Named "SettingsViewController", shown by SettingsView.qml; the title is "Settings".
    explicit SettingsViewController(QObject *parent = nullptr);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The save action: writes the active profile and the list entry, then returns. A host field
    // that is not only a host (Url::isValidHost) refuses the save: nothing is written, the screen
    // stays and hostMessage says why.
    Q_INVOKABLE void saveSettings();
    // The delete action: asks "Are you sure?" for an existing profile.
    Q_INVOKABLE void deleteAction();
    // The delete question's answer, once its sheet has closed.
    void didDismissWithButtonIndex(ActionSheet *actionSheet, int buttonIndex) override;

    int DreamboxListIndexInt() const { return m_index; }
    // setDreamboxListIndexInt: — set by the opener before the screen comes on screen.
    void setDreamboxListIndexInt(int index);

    QString hostnameOutet() const { return m_host; }
    void setHostnameOutet(const QString &text);
    QString passwordOutlet() const { return m_password; }
    void setPasswordOutlet(const QString &text);
    QString usernameOutlet() const { return m_user; }
    void setUsernameOutlet(const QString &text);
    QString nameOutlet() const { return m_name; }
    void setNameOutlet(const QString &text);
    bool enigma2Outlet() const { return m_enigma2; }
    void setEnigma2Outlet(bool on);

    bool deleteEnabled() const { return m_index >= 0; }
    // Set by the opener with a new profile (-1): the save goes to the user's own preferences
    // (ProfileStore::leaveDemo first), so the next start is on that receiver, without the demo.
    bool leavesDemo() const { return m_leavesDemo; }
    void setLeavesDemo(bool leaves);
    QString credentialMessage() const;
    QString hostMessage() const { return m_hostMessage; }

signals:
    void fieldsChanged();
    void dreamboxListIndexIntChanged();
    // The host, user and password fields give up the keyboard (the window drops their focus).
    void resignFirstResponder();
    void credentialMessageChanged();
    void hostMessageChanged();

private:
    // Fills the fields from the profile at the position (in viewDidAppear).
    void showProfile();
    void setHostMessage(const QString &message);

    QString m_host, m_password, m_user, m_name;
    QString m_hostMessage;
    bool m_enigma2 = false;
    bool m_leavesDemo = false;
    int m_index = 0;
};
