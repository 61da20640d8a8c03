#include "tableviewcontroller.h"

TableViewController::TableViewController(const QString &nibName, QObject *parent)
    : ViewController(nibName, parent), m_tableView(new TableView(this, this, this))
{
}

void TableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (const std::optional<IndexPath> selected = m_tableView->indexPathForSelectedRow())
        m_tableView->deselectRowAtIndexPath(*selected, animated);
}
