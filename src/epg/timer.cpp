/*
 * Makes timers from an event, from the current time or from another timer, and fills start and end
 * from listed text. A duration that arrives before the start is parked in _duration, where -1.0
 * means none, and becomes an end once setBeginFromString() runs. The text setters also drop the
 * cached timeString.
 */
#include "timer.h"

#include "numbertext.h"

#include <QDateTime>

std::shared_ptr<Timer> Timer::withEvent(const Event &event)
{
    auto timer = std::make_shared<Timer>();
    timer->m_title = event.title();
    timer->m_tdescription = event.sdescription();
    timer->m_begin = event.begin();
    timer->m_end = event.end();
    timer->m_eit = event.eit();
    return timer; // flags clear and numbers 0, as a new timer has them
}

std::shared_ptr<Timer> Timer::timer()
{
    auto timer = std::make_shared<Timer>();
    timer->m_begin = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    timer->m_end = *timer->m_begin + 3600.0;
    timer->m_eit = QStringLiteral("-1");
    // Present but empty, whereas a default-made Timer has no title at all.
    timer->m_title = QString();
    timer->m_tdescription = QString();
    return timer;
}

std::shared_ptr<Timer> Timer::initWithTimer(const Timer &other)
{
    auto timer = std::make_shared<Timer>();
    timer->m_begin = other.m_begin;
    timer->m_end = other.m_end;
    timer->m_eit = other.m_eit;
    timer->m_title = other.m_title;
    timer->m_tdescription = other.m_tdescription;
    timer->m_disabled = other.m_disabled;
    timer->m_justplay = other.m_justplay;
    timer->m_repeated = other.m_repeated;
    timer->m_repeatcount = other.m_repeatcount;
    timer->m_state = other.m_state;
    timer->m_afterevent = other.m_afterevent;
    timer->_isValid = other._isValid;
    return timer;
}

std::shared_ptr<Timer> Timer::copyWithZone() const
{
    // Called on a ListedTimer, this still gives a plain Timer without the fields that the list
    // adds.
    return initWithTimer(*this);
}

void Timer::setBeginFromString(const std::optional<QString> &text)
{
    m_timeString.reset();
    m_begin = NumberText::leadingDouble(text);
    // A parked 600 and a start of 1000 give an end of 1600. The parked value is then cleared, so
    // that a later change of start does not move the end again.
    if (_duration != -1.0) {
        m_end = *m_begin + _duration;
        _duration = -1.0;
    }
}

void Timer::setEndFromDurationString(const std::optional<QString> &text)
{
    m_timeString.reset();
    const double duration = NumberText::leadingDouble(text);
    // Unreadable text counts as 0, which puts the end at the start.
    if (m_begin)
        m_end = *m_begin + duration;
    else
        _duration = duration;
}

void Timer::setEndFromString(const std::optional<QString> &text)
{
    m_timeString.reset();
    m_end = NumberText::leadingDouble(text);
}

QString Timer::description() const
{
    return recordDescription("Timer", m_title, m_eit);
}

QString Timer::getStateString() const
{
    return QString::number(m_state);
}

qint32 Timer::getEnigmaAfterEvent() const
{
    switch (m_afterevent) {
    case 1: return 0x8000000;
    case 2: return 0x4000000;
    default: return 0;
    }
}
