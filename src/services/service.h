#pragma once

#include "record.h"

#include <QList>
#include <memory>

// An Enigma1 channel. Orbital position and provider are shown nowhere; they give every child of
// an Enigma1 service element a field to land in.
class service : public Record
{
public:
    std::optional<QString> reference() const { return m_reference; }
    void setReference(const std::optional<QString> &value) { m_reference = value; }
    std::optional<QString> name() const { return m_name; }
    void setName(const std::optional<QString> &value) { m_name = value; }
    std::optional<QString> orbital_position() const { return m_orbital_position; }
    void setOrbital_position(const std::optional<QString> &value) { m_orbital_position = value; }
    std::optional<QString> provider() const { return m_provider; }
    void setProvider(const std::optional<QString> &value) { m_provider = value; }

    bool setValueForKey(const QString &key, std::optional<QString> value) override;
    std::optional<QString> valueForKey(const QString &key) const override;

private:
    std::optional<QString> m_reference;
    std::optional<QString> m_name;
    std::optional<QString> m_orbital_position;
    std::optional<QString> m_provider;
};

// A list of them as the reader returns it and the caches hold it (shared records).
using ServiceList = QList<std::shared_ptr<service>>;
