/*
 * Fills and reads the four text fields of an Enigma1 channel by name, with the same case-sensitive
 * keys in both directions.
 */
#include "service.h"

// A new field needs a branch here and in valueForKey; with only one it is refused when filled or
// reads back as none.
bool service::setValueForKey(const QString &key, std::optional<QString> value)
{
    if (key == QLatin1String("reference"))
        m_reference = std::move(value);
    else if (key == QLatin1String("name"))
        m_name = std::move(value);
    else if (key == QLatin1String("orbital_position"))
        m_orbital_position = std::move(value);
    else if (key == QLatin1String("provider"))
        m_provider = std::move(value);
    else
        return false;
    return true;
}

std::optional<QString> service::valueForKey(const QString &key) const
{
    if (key == QLatin1String("reference"))
        return m_reference;
    if (key == QLatin1String("name"))
        return m_name;
    if (key == QLatin1String("orbital_position"))
        return m_orbital_position;
    if (key == QLatin1String("provider"))
        return m_provider;
    return std::nullopt;
}
