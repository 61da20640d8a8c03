#include "channelviewcontroller.h"

#include "barbuttonitem.h"
#include "connectionstatus.h"
#include "log.h"
#include "navigationcontroller.h"
#include "navigationitem.h"
#include "tabbarcontroller.h"

namespace {

const QString CellIdentifier = QStringLiteral("Cell");

} // namespace

ChannelViewController::ChannelViewController(QObject *parent)
    : TableViewController(QStringLiteral("ChannelViewController"), parent)
{
    setInterfaceUrl(QUrl(QStringLiteral("qrc:/Kelvaro/Browse/ChannelView.qml")));
}

void ChannelViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    if (TabBarController *tabs = tabBarController())
        connect(tabs, &TabBarController::didSelectItem, this, &ChannelViewController::didSelectItem,
                Qt::UniqueConnection);
}

void ChannelViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("Channels"));
    m_zapMode = false;
    navigationItem()->setRightBarButtonItem(nullptr);
}

void ChannelViewController::showResult(const ServiceLists::ChannelList &list)
{
    m_resultArray = list;
    tableView()->reloadData();
}

int ChannelViewController::numberOfSectionsInTableView()
{
    return 1;
}

int ChannelViewController::numberOfRowsInSection(int section)
{
    Q_UNUSED(section);
    return int(m_resultArray.count());
}

TableViewCell *ChannelViewController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell)
        cell = new TableViewCell(CellIdentifier);
    cell->textLabel().text = m_resultArray.name(indexPath.row).value_or(QString());
    cell->setAccessoryType(m_zapMode ? TableViewCell::None : TableViewCell::DisclosureIndicator);
    return cell;
}

void ChannelViewController::didSelectItem(TabBarItem *item)
{
    Q_UNUSED(item);
    Log::line(QStringLiteral("Tabbar changed"));
}
