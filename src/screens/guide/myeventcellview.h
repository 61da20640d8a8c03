#pragma once

#include "tableview.h"

#include <QUrl>

// The event cell of the guide and of the movie list: three labels (title, start, and a line of
// description) laid out by the interface file "EventsCellView" (EventsCellView.qml in the Guide
// module, which a screen's KTableView names for this reuse identifier). The screen filling it sets
// the labels' texts, fonts and colours, and the values "runningNow" and "timerSet" (the badges,
// false unless set); textLabel carries the row's accessible name (set it to the title), which the
// file itself does not draw.
class MyEventCellView : public TableViewCell
{
public:
    static inline const QString ReuseIdentifier = QStringLiteral("MyEventCellView");
    // The QML file the interface file "EventsCellView" is.
    static QUrl interfaceFileUrl();

    // What loading "EventsCellView" gives: a cell of identifier "MyEventCellView" with its labels.
    MyEventCellView();

    // A free cell of the table, or one loaded from the interface file; the caller hands it back
    // from cellForRowAtIndexPath (the table owns it then).
    static MyEventCellView *dequeueOrLoad(TableView *table);

    Label &titleLabel() { return label(QStringLiteral("titleLabel")); }
    Label &startLabel() { return label(QStringLiteral("startLabel")); }
    Label &endLabel() { return label(QStringLiteral("endLabel")); }
};
