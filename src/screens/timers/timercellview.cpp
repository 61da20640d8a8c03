#include "timercellview.h"

namespace {
// What TimerCellView.qml takes as required properties.
[[maybe_unused]] const bool partsDeclared = TableViewCell::declareParts(
    {"nameLabel", "channelLabel", "timeLabel", "repeatLabel", "stateLabel"}, {{"badgeOutlined", false}});
} // namespace

QUrl TimerCellView::interfaceFileUrl()
{
    return QUrl(QStringLiteral("qrc:/Kelvaro/Timers/TimerCellView.qml"));
}

TimerCellView::TimerCellView() : TableViewCell(ReuseIdentifier)
{
    setInterfaceFile(interfaceFileUrl());
    nameLabel();
    channelLabel();
    timeLabel();
    repeatLabel();
    stateLabel();
}

TimerCellView *TimerCellView::dequeueOrLoad(TableView *table)
{
    if (TableViewCell *reused = table->dequeueReusableCellWithIdentifier(ReuseIdentifier)) {
        if (auto *cell = dynamic_cast<TimerCellView *>(reused))
            return cell;
        delete reused; // a plain cell under this identifier has none of the five labels
    }
    return new TimerCellView;
}
