#pragma once

#include "tableview.h"
#include "viewcontroller.h"

// A screen that is one table: it is the table's data source and delegate.
// Override numberOfRowsInSection and cellForRowAtIndexPath at least. Its QML file shows
// `controller.tableView` with KTableView. It clears the table's selection each time it
// is about to appear (call the base viewWillAppear).
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(TableView *tableView READ tableView CONSTANT)
public:
    TableViewController(const QString &nibName, const QUrl &interfaceUrl, QObject *parent = nullptr);

    TableView *tableView() const { return m_tableView; }
    void viewWillAppear(bool animated) override;

    // What the table shows where its rows would be, one call per state: a sentence while it has
    // no rows (a list the receiver sent empty, one still being read); a sentence and a "Try again"
    // button that calls `tryAgain` for a list that could not be read (kept under the rows read
    // before the failure, if any); nothing.
    void showEmptyList(const QString &sentence);
    void showFailedList(const QString &sentence, std::function<void()> tryAgain);
    void clearListState();

private:
    TableView *m_tableView;
};
