#pragma once

#include "tableview.h"

#include <QUrl>

// One row of the timer list: the timer's name, channel, time span, repeat days and state badge,
// laid out by TimerCellView.qml (the Timers module), which the list's KTableView names for this
// reuse identifier. The screen fills every label each time, and the value "badgeOutlined" (a
// switched-off timer; false unless set).
class TimerCellView : public TableViewCell
{
public:
    static inline const QString ReuseIdentifier = QStringLiteral("TimerCellView");
    static QUrl interfaceFileUrl();

    TimerCellView();

    // A free cell of the table, or a new one; the table owns it once the caller hands it back
    // from cellForRowAtIndexPath.
    static TimerCellView *dequeueOrLoad(TableView *table);

    Label &nameLabel() { return label(QStringLiteral("nameLabel")); }
    Label &channelLabel() { return label(QStringLiteral("channelLabel")); }
    Label &timeLabel() { return label(QStringLiteral("timeLabel")); }
    Label &repeatLabel() { return label(QStringLiteral("repeatLabel")); }
    Label &stateLabel() { return label(QStringLiteral("stateLabel")); }
};
