#pragma once

#include "record.h"

#include <QList>
#include <memory>

// An Enigma2 bouquet (in the bouquet list) or channel (in a bouquet's channel list).
class e2service : public Record
{
public:
    std::optional<QString> e2servicereference() const { return m_e2servicereference; }
    void setE2servicereference(const std::optional<QString> &value) { m_e2servicereference = value; }
    std::optional<QString> e2servicename() const { return m_e2servicename; }
    void setE2servicename(const std::optional<QString> &value) { m_e2servicename = value; }

    bool setValueForKey(const QString &key, std::optional<QString> value) override;
    std::optional<QString> valueForKey(const QString &key) const override;

private:
    std::optional<QString> m_e2servicereference;
    std::optional<QString> m_e2servicename;
};

// A list of them as the reader returns it and the caches hold it (shared records).
using E2ServiceList = QList<std::shared_ptr<e2service>>;
