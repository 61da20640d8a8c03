#pragma once

#include "event.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

// A timer: a scheduled recording, or a scheduled switch of channel when `justplay` is set. The
// event detail makes one from an event and sends its fields in the add-timer request.
class Timer
{
public:
    Timer() = default;

    // A new timer from an event: its title, short description, times and id; flags clear.
    static std::shared_ptr<Timer> withEvent(const Event &event);
    // A new one-hour timer starting now, belonging to no event (eit "-1").
    static std::shared_ptr<Timer> timer();
    // A new timer with the other's stored fields; no waiting duration and no cached text.
    static std::shared_ptr<Timer> initWithTimer(const Timer &other);
    std::shared_ptr<Timer> copyWithZone() const;

    std::optional<QString> eit() const { return m_eit; }
    void setEit(const std::optional<QString> &value) { m_eit = value; }
    std::optional<double> begin() const { return m_begin; }
    void setBegin(std::optional<double> value) { m_begin = value; }
    std::optional<double> end() const { return m_end; }
    void setEnd(std::optional<double> value) { m_end = value; }
    bool disabled() const { return m_disabled; }
    void setDisabled(bool value) { m_disabled = value; }
    std::optional<QString> title() const { return m_title; }
    void setTitle(const std::optional<QString> &value) { m_title = value; }
    std::optional<QString> tdescription() const { return m_tdescription; }
    void setTdescription(const std::optional<QString> &value) { m_tdescription = value; }
    qint32 repeated() const { return m_repeated; }
    void setRepeated(qint32 value) { m_repeated = value; }
    qint32 repeatcount() const { return m_repeatcount; }
    void setRepeatcount(qint32 value) { m_repeatcount = value; }
    bool justplay() const { return m_justplay; }
    void setJustplay(bool value) { m_justplay = value; }
    // Never filled: the setters take a value and keep nothing.
    std::optional<QString> sref() const { return std::nullopt; }
    void setSref(const std::optional<QString> &) {}
    std::optional<QString> sname() const { return std::nullopt; }
    void setSname(const std::optional<QString> &) {}
    qint32 state() const { return m_state; }
    void setState(qint32 value) { m_state = value; }
    qint32 afterevent() const { return m_afterevent; }
    void setAfterevent(qint32 value) { m_afterevent = value; }
    bool valid() const { return _isValid; }
    void setValid(bool value) { _isValid = value; }
    std::optional<QString> timeString() const { return m_timeString; }
    void setTimeString(const std::optional<QString> &value) { m_timeString = value; }

    // As Event's: a duration waits for the start when it comes first.
    void setBeginFromString(const std::optional<QString> &text);
    void setEndFromDurationString(const std::optional<QString> &text);
    // End from seconds since 1970, whatever the start.
    void setEndFromString(const std::optional<QString> &text);

    QString description() const;
    // `state` as decimal text.
    QString getStateString() const;
    // `afterevent` as the Enigma1 flag value: 1 and 2 become flags, anything else 0.
    qint32 getEnigmaAfterEvent() const;

private:
    std::optional<QString> m_eit;
    std::optional<double> m_begin;
    std::optional<double> m_end;
    bool m_disabled = false;
    std::optional<QString> m_title;
    std::optional<QString> m_tdescription;
    qint32 m_repeated = 0;
    qint32 m_repeatcount = 0;
    bool m_justplay = false;
    qint32 m_state = 0;
    qint32 m_afterevent = 0;
    double _duration = -1.0;
    bool _isValid = true;
    std::optional<QString> m_timeString;
};
