/*
 * Lists the stored receiver profiles and, depending on one mode flag, either makes the tapped one
 * active or opens it for editing. The flag decides the number of sections, the accessories and the
 * meaning of a tap, so each change of it is followed by a table reload. Rows are not cached here:
 * counts, cells and taps read the list from ConnectionStatus, and a row number is the profile's
 * index in it. Choosing a receiver updates ConnectionStatus first, then the stored active profile,
 * then the table.
 */
#include "dreamboxlistviewcontroller.h"

#include "barbuttonitem.h"
#include "connectionstatus.h"
#include "log.h"
#include "navigationcontroller.h"
#include "navigationitem.h"
#include "profilestore.h"
#include "settingsviewcontroller.h"
#include "tabbarcontroller.h"

DreamboxListViewController::DreamboxListViewController(QObject *parent)
    : TableViewController(QStringLiteral("DreamboxListViewController"),
                          QUrl(QStringLiteral("qrc:/Kelvaro/Receivers/DreamboxListView.qml")), parent)
{
    setTitle(QStringLiteral("Receivers"));
}

QVariantList DreamboxListViewController::profiles() const
{
    // No list at all is treated as an empty one, so callers need no check of their own.
    return ConnectionStatus::connectionStatus()->myDreamBoxList().value_or(QVariantList());
}

void DreamboxListViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    m_editMode = false;
    if (!m_editButton)
        m_editButton = new BarButtonItem(QStringLiteral("Edit"), BarButtonItem::Plain, this,
                                         &DreamboxListViewController::editButtonClicked, this);
    m_editButton->setObjectName(QStringLiteral("editButtonClicked"));
    navigationItem()->setRightBarButtonItem(m_editButton);
}

void DreamboxListViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    // The profiles may have been changed on the settings screen pushed from here, so the rows are
    // rebuilt on each appearance.
    tableView()->reloadData();
    Log::line(QStringLiteral("DreamboxList Antall myDreamboxList er %1 ").arg(profiles().size()));
}

void DreamboxListViewController::editButtonClicked()
{
    // The button is dressed for the mode being entered, while m_editMode still holds the one being
    // left: a set flag here means that editing ends and "Edit" comes back.
    if (m_editButton) {
        if (m_editMode) {
            m_editButton->setStyle(BarButtonItem::Plain);
            m_editButton->setTitle(QStringLiteral("Edit"));
        } else {
            m_editButton->setStyle(BarButtonItem::Done);
            m_editButton->setTitle(QStringLiteral("Done"));
        }
    }
    m_editMode = !m_editMode;
    emit editModeChanged();
    tableView()->reloadData();
}

int DreamboxListViewController::numberOfSectionsInTableView()
{
    // Edit mode puts the one-row "New" section in front, which moves the profiles from section 0
    // to section 1. Code that looks at a section has to check the mode first.
    return m_editMode ? 2 : 1;
}

int DreamboxListViewController::numberOfRowsInSection(int section)
{
    if (m_editMode && section == 0)
        return 1;
    return int(profiles().size());
}

std::optional<QString> DreamboxListViewController::titleForHeaderInSection(int section)
{
    if (m_editMode && section == 0)
        return QStringLiteral("New");
    return QStringLiteral("Select Dreambox");
}

TableViewCell *DreamboxListViewController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
    if (!cell)
        cell = new TableViewCell(QStringLiteral("Cell"));

    if (m_editMode && indexPath.section == 0) {
        cell->textLabel().text = QStringLiteral("Add a new Dreambox");
        cell->setAccessoryType(TableViewCell::DetailDisclosureButton);
        return cell;
    }
    // Both value() calls tolerate a row past the end: the result is an empty map and a cell with
    // empty text.
    const QVariantMap profile = profiles().value(indexPath.row).toMap();
    cell->textLabel().text = profile.value(ProfileKey::Name).toString();
    if (m_editMode) {
        cell->setAccessoryType(TableViewCell::DetailDisclosureButton);
    } else {
        // The active receiver is recognised by its host name alone. With none active, no row gets
        // the checkmark.
        const std::optional<QString> active = ConnectionStatus::connectionStatus()->ipAddress();
        const bool isActive = active && profile.value(ProfileKey::Hostname).toString() == *active;
        // None is set explicitly because a reused cell may still carry the checkmark or disclosure
        // button of its former row.
        cell->setAccessoryType(isActive ? TableViewCell::Checkmark : TableViewCell::None);
    }
    return cell;
}

void DreamboxListViewController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    if (m_editMode) {
        // The index tells the settings screen what to edit: -1 for the "New" row, else the
        // profile's position, so section 1, row 2 gives 2.
        auto *settings = new SettingsViewController; // new per use; the stack deletes it after the pop
        settings->setDreamboxListIndexInt(indexPath.section == 0 ? -1 : indexPath.row);
        // Without a navigation controller nothing would take ownership of the new screen, so it is
        // deleted here.
        if (NavigationController *nav = navigationController())
            nav->pushViewController(settings, true);
        else
            delete settings;
    } else {
        const QVariantMap profile = profiles().value(indexPath.row).toMap();
        ConnectionStatus *status = ConnectionStatus::connectionStatus();
        status->setActiveReceiver(profile.value(ProfileKey::Hostname).toString(),
                                  profile.value(ProfileKey::Username).toString(),
                                  profile.value(ProfileKey::Password).toString(),
                                  profile.value(ProfileKey::IsEnigma2).toString() == QLatin1String("Y"));
        // The values are read back from ConnectionStatus, so this has to follow
        // setActiveReceiver(); earlier it would store the previous receiver again.
        if (ProfileStore *store = ProfileStore::shared())
            store->writeActiveProfile(status->ipAddress().value_or(QString()), status->userName().value_or(QString()),
                                      status->password().value_or(QString()), status->isEnigma2());
        ConnectionStatus::clearCache();
        // Moves the checkmark to the chosen row, as the cells compare against the new active host.
        tableView()->reloadData();
    }

    // Zap, Recordings and Keypad (tabs 1 to 3) go back to their first screens, in that order: what
    // they show may belong to the receiver that was active before.
    if (TabBarController *tabs = tabBarController()) {
        for (int i = 1; i <= 3; ++i) {
            if (NavigationController *nav = tabs->navigationControllerAt(i))
                nav->popToRootViewControllerAnimated(true);
        }
    }
}
