/*
 * Maps the two child names of an Enigma2 record to its optional fields by exact, case-sensitive
 * comparison, so valueForKey gives back what setValueForKey stored; storing none empties a field
 * again.
 */
#include "e2service.h"

bool e2service::setValueForKey(const QString &key, std::optional<QString> value)
{
    if (key == QLatin1String("e2servicereference"))
        m_e2servicereference = std::move(value);
    else if (key == QLatin1String("e2servicename"))
        m_e2servicename = std::move(value);
    else
        return false;
    return true;
}

std::optional<QString> e2service::valueForKey(const QString &key) const
{
    if (key == QLatin1String("e2servicereference"))
        return m_e2servicereference;
    if (key == QLatin1String("e2servicename"))
        return m_e2servicename;
    return std::nullopt;
}
