#pragma once

#include <QString>
#include <optional>

// One programme-guide event as the receiver reports it. Held by std::shared_ptr: the reader makes
// it, the delivery hands it on, the screens keep it. Also carries a reader's error row (a record
// whose only field is its title).
class Event
{
public:
    Event() = default;

    std::optional<QString> eit() const { return m_eit; }
    void setEit(const std::optional<QString> &value) { m_eit = value; }
    // Instants: seconds since 1970-01-01 00:00:00 UTC.
    std::optional<double> begin() const { return m_begin; }
    void setBegin(std::optional<double> value) { m_begin = value; }
    std::optional<double> end() const { return m_end; }
    void setEnd(std::optional<double> value) { m_end = value; }
    std::optional<QString> title() const { return m_title; }
    void setTitle(const std::optional<QString> &value) { m_title = value; }
    std::optional<QString> sdescription() const { return m_sdescription; }
    void setSdescription(const std::optional<QString> &value) { m_sdescription = value; }
    std::optional<QString> edescription() const { return m_edescription; }
    void setEdescription(const std::optional<QString> &value) { m_edescription = value; }
    std::optional<QString> sname() const { return m_sname; }
    void setSname(const std::optional<QString> &value) { m_sname = value; }
    std::optional<QString> sref() const { return m_sref; }
    void setSref(const std::optional<QString> &value) { m_sref = value; }
    std::optional<QString> timeString() const { return m_timeString; }
    void setTimeString(const std::optional<QString> &value) { m_timeString = value; }

    // Start from a decimal count of seconds since 1970; a duration that arrived first is applied.
    void setBeginFromString(const std::optional<QString> &text);
    // End from a duration in seconds, or the duration waits for the start when there is none yet.
    void setEndFromDurationString(const std::optional<QString> &text);

    // "<Event> Title: '...'.\n Eit: '...'.\n", for diagnostics.
    QString description() const;

private:
    std::optional<QString> m_eit;
    std::optional<double> m_begin;
    std::optional<double> m_end;
    std::optional<QString> m_title;
    std::optional<QString> m_sdescription;
    std::optional<QString> m_edescription;
    std::optional<QString> m_sname;
    std::optional<QString> m_sref;
    double _duration = -1.0; // a duration waiting for the start; -1.0: none
    std::optional<QString> m_timeString;
};

// The diagnostics format shared by Event and Timer; an absent text shows as "(null)".
QString recordDescription(const char *typeName, const std::optional<QString> &title,
                          const std::optional<QString> &eit);
