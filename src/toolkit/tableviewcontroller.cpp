/*
 * Drives a one-table screen, dropping a row selection left from before as the screen is about to
 * appear, and turning each list state into one setPlaceholder call on the table.
 */
#include "tableviewcontroller.h"

TableViewController::TableViewController(const QString &nibName, const QUrl &interfaceUrl, QObject *parent)
    : ViewController(nibName, interfaceUrl, parent), m_tableView(new TableView(this, this, this))
{
}

void TableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // With no row selected the optional is empty and the table is left alone.
    if (const std::optional<IndexPath> selected = m_tableView->indexPathForSelectedRow())
        m_tableView->deselectRowAtIndexPath(*selected, animated);
}

void TableViewController::showEmptyList(const QString &sentence)
{
    m_tableView->setPlaceholder(sentence);
}

void TableViewController::showFailedList(const QString &sentence, std::function<void()> tryAgain)
{
    m_tableView->setPlaceholder(sentence, tr("Try again"), std::move(tryAgain), true);
}

void TableViewController::clearListState()
{
    m_tableView->setPlaceholder(QString());
}
