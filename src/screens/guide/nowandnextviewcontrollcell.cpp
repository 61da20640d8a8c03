#include "nowandnextviewcontrollcell.h"

namespace {
// What both layouts take as required properties (the logo, which the now/next layout shows, is a
// part every row has).
[[maybe_unused]] const bool partsDeclared =
    TableViewCell::declareParts({"channelName", "description", "startStop", "title"});
} // namespace

QUrl NowAndNextViewControllCell::nowAndNextInterfaceUrl()
{
    return QUrl(QStringLiteral("qrc:/Kelvaro/Guide/NowAndNextViewControllCell.qml"));
}

QUrl NowAndNextViewControllCell::searchInterfaceUrl()
{
    return QUrl(QStringLiteral("qrc:/Kelvaro/Guide/SearchEPGViewControllerCell.qml"));
}

NowAndNextViewControllCell::NowAndNextViewControllCell(const QUrl &interfaceFile)
    : TableViewCell(ReuseIdentifier)
{
    setInterfaceFile(interfaceFile);
    // The four labels exist from the start, as the interface file's outlets do.
    channelName();
    description();
    startStop();
    title();
}

NowAndNextViewControllCell *NowAndNextViewControllCell::dequeueOrLoad(TableView *table, const QUrl &interfaceFile)
{
    if (TableViewCell *reused = table->dequeueReusableCellWithIdentifier(ReuseIdentifier)) {
        if (auto *cell = dynamic_cast<NowAndNextViewControllCell *>(reused))
            return cell;
        delete reused; // a plain cell under this identifier cannot show the four labels
    }
    return new NowAndNextViewControllCell(interfaceFile);
}
