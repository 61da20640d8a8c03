#pragma once

#include "tableview.h"

#include <QUrl>

// The cell of the now/next and search lists: the service name, the time, the title and the short
// description of one event, laid out by one of two interface files ("NowAndNextViewControllCell"
// on the now/next screen, "SearchEPGViewControllerCell" on the search screen, each named for this
// reuse identifier by its screen's KTableView). Both screens reuse cells under one identifier.
// `progress` is a view of the layout that no code sets.
class NowAndNextViewControllCell : public TableViewCell
{
public:
    static inline const QString ReuseIdentifier = QStringLiteral("NowAndNextViewControllCell");
    // The QML files the two interface files are.
    static QUrl nowAndNextInterfaceUrl();
    static QUrl searchInterfaceUrl();

    // What loading an interface file gives: a cell with its four labels.
    explicit NowAndNextViewControllCell(const QUrl &interfaceFile);

    // A free cell of the table, or one loaded from `interfaceFile`; the table owns it once the
    // caller hands it back from cellForRowAtIndexPath.
    static NowAndNextViewControllCell *dequeueOrLoad(TableView *table, const QUrl &interfaceFile);

    Label &channelName() { return label(QStringLiteral("channelName")); }
    Label &description() { return label(QStringLiteral("description")); }
    Label &startStop() { return label(QStringLiteral("startStop")); }
    Label &title() { return label(QStringLiteral("title")); }
};
