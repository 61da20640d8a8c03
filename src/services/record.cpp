/*
 * Chooses the record class by exact type name; a caller must test for null before filling the
 * result.
 */
#include "record.h"

#include "e2service.h"
#include "service.h"

std::shared_ptr<Record> createRecord(const QString &typeName)
{
    if (typeName == QLatin1String("e2service"))
        return std::make_shared<e2service>();
    if (typeName == QLatin1String("service"))
        return std::make_shared<service>();
    return nullptr;
}
