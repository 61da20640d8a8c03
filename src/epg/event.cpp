/*
 * Turns a start text and a duration text, in either order, into start and end instants, and
 * formats records for diagnostics.
 */
#include "event.h"

#include "numbertext.h"

void Event::setBeginFromString(const std::optional<QString> &text)
{
    // A stored time text predates the new start, so it is dropped.
    m_timeString.reset();
    m_begin = NumberText::leadingDouble(text);
    // With 3600 held and a start of 1000, the end becomes 4600 and nothing is left waiting.
    if (_duration != -1.0) {
        m_end = *m_begin + _duration;
        _duration = -1.0;
    }
}

void Event::setEndFromDurationString(const std::optional<QString> &text)
{
    m_timeString.reset();
    const double duration = NumberText::leadingDouble(text);
    if (m_begin)
        m_end = *m_begin + duration;
    else
        _duration = duration;
}

QString Event::description() const
{
    return recordDescription("Event", m_title, m_eit);
}

QString recordDescription(const char *typeName, const std::optional<QString> &title,
                          const std::optional<QString> &eit)
{
    const QString none = QStringLiteral("(null)");
    return QStringLiteral("<%1> Title: '%2'.\n Eit: '%3'.\n")
        .arg(QLatin1String(typeName), title.value_or(none), eit.value_or(none));
}
