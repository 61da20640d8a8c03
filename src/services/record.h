#pragma once

#include <QString>
#include <memory>
#include <optional>

// A record the XML reader can fill: made from its type name, given field values by field name.
class Record
{
public:
    virtual ~Record() = default;

    // Sets the field called `key`. A name that is no field of the record changes nothing and
    // gives false, so an unexpected child element in an answer is simply skipped.
    virtual bool setValueForKey(const QString &key, std::optional<QString> value) = 0;
    // The field called `key`; none for a field never set and for a name that is no field.
    virtual std::optional<QString> valueForKey(const QString &key) const = 0;

protected:
    Record() = default;
    Record(const Record &) = default;
    Record &operator=(const Record &) = default;
};

// A new, empty record of the type named `typeName` ("e2service", "service"); null for a name that
// names no record type.
std::shared_ptr<Record> createRecord(const QString &typeName);
