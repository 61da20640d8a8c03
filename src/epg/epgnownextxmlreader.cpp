/*
 * Hands out readers with target and action already set, since events are delivered through both.
 */
#include "epgnownextxmlreader.h"

std::unique_ptr<EpgNowNextXMLReader> EpgNowNextXMLReader::initWithTarget(QObject *target, Action action)
{
    std::unique_ptr<EpgNowNextXMLReader> reader(new EpgNowNextXMLReader);
    reader->setTarget(target);
    reader->setAddObject(std::move(action));
    return reader;
}
