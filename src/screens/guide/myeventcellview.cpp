#include "myeventcellview.h"

namespace {
// What EventsCellView.qml takes as required properties: the three labels, and the two badges
// (the guide sets them; the movie list's rows show neither).
[[maybe_unused]] const bool partsDeclared = TableViewCell::declareParts(
    {"titleLabel", "startLabel", "endLabel"}, {{"runningNow", false}, {"timerSet", false}});
} // namespace

QUrl MyEventCellView::interfaceFileUrl()
{
    return QUrl(QStringLiteral("qrc:/Kelvaro/Guide/EventsCellView.qml"));
}

MyEventCellView::MyEventCellView() : TableViewCell(ReuseIdentifier)
{
    setInterfaceFile(interfaceFileUrl());
    // The three labels exist from the start, as the interface file's outlets do.
    titleLabel();
    startLabel();
    endLabel();
}

MyEventCellView *MyEventCellView::dequeueOrLoad(TableView *table)
{
    if (TableViewCell *reused = table->dequeueReusableCellWithIdentifier(ReuseIdentifier)) {
        if (auto *cell = dynamic_cast<MyEventCellView *>(reused))
            return cell;
        delete reused; // a plain cell under this identifier cannot show the three labels
    }
    return new MyEventCellView;
}
