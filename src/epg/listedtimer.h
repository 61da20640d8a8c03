#pragma once

#include "timer.h"

#include <QList>
#include <QString>
#include <optional>

// A timer as the receiver's timer list shows it: the Timer fields, plus what the list adds (the
// service, where the recording goes, its log) and the fields as listed, so that a request about
// this timer names it exactly as the receiver does and a change can send every field back.
class ListedTimer : public Timer
{
public:
    // What a user is told about the timer, one word each.
    enum class Status { Waiting, Preparing, Recording, Done, Disabled };

    ListedTimer() = default;

    // The receiver's own reference and name of the service (Timer's sref stays empty).
    std::optional<QString> serviceReference() const { return m_serviceReference; }
    void setServiceReference(const std::optional<QString> &value) { m_serviceReference = value; }
    std::optional<QString> serviceName() const { return m_serviceName; }
    void setServiceName(const std::optional<QString> &value) { m_serviceName = value; }
    std::optional<QString> descriptionExtended() const { return m_descriptionExtended; }
    void setDescriptionExtended(const std::optional<QString> &value) { m_descriptionExtended = value; }
    // The recording's folder; absent when the receiver lists none (Enigma2 prints "None").
    std::optional<QString> location() const { return m_location; }
    void setLocation(const std::optional<QString> &value) { m_location = value; }
    // Blank-separated, as listed.
    std::optional<QString> tags() const { return m_tags; }
    void setTags(const std::optional<QString> &value) { m_tags = value; }
    // The receiver's log of this timer, kept as the text it printed.
    std::optional<QString> logEntries() const { return m_logEntries; }
    void setLogEntries(const std::optional<QString> &value) { m_logEntries = value; }
    std::optional<QString> fileName() const { return m_fileName; }
    void setFileName(const std::optional<QString> &value) { m_fileName = value; }
    // Listed by some interfaces only; absent where the list has no such field.
    std::optional<QString> alwaysZap() const { return m_alwaysZap; }
    void setAlwaysZap(const std::optional<QString> &value) { m_alwaysZap = value; }
    std::optional<QString> pipZap() const { return m_pipZap; }
    void setPipZap(const std::optional<QString> &value) { m_pipZap = value; }

    // Start and end exactly as the list gave them, to name the timer in a request.
    QString listedBegin() const { return m_listedBegin; }
    void setListedBegin(const QString &value) { m_listedBegin = value; }
    QString listedEnd() const { return m_listedEnd; }
    void setListedEnd(const QString &value) { m_listedEnd = value; }

    // Enigma1's list: the timer's type number (its delete request names it so), the repeat days
    // and the status word as listed.
    bool isEnigma1() const { return m_isEnigma1; }
    void setIsEnigma1(bool value) { m_isEnigma1 = value; }
    std::optional<QString> typeData() const { return m_typeData; }
    void setTypeData(const std::optional<QString> &value) { m_typeData = value; }
    std::optional<QString> days() const { return m_days; }
    void setDays(const std::optional<QString> &value) { m_days = value; }
    std::optional<QString> statusText() const { return m_statusText; }
    void setStatusText(const std::optional<QString> &value) { m_statusText = value; }

    // From the receiver's state number (0 waiting, 1 prepared, 2 running, 3 ended) and the
    // disabled flag; an ended timer is done whether or not it was switched off.
    Status status() const;
    // Still to run (or running): the receiver lists these first.
    bool isPending() const { return status() != Status::Done; }
    // The repeat days from the weekday bits, Monday (1) first to Sunday (7); empty for a
    // single timer.
    QList<int> repeatDays() const;

private:
    std::optional<QString> m_serviceReference;
    std::optional<QString> m_serviceName;
    std::optional<QString> m_descriptionExtended;
    std::optional<QString> m_location;
    std::optional<QString> m_tags;
    std::optional<QString> m_logEntries;
    std::optional<QString> m_fileName;
    std::optional<QString> m_alwaysZap;
    std::optional<QString> m_pipZap;
    QString m_listedBegin;
    QString m_listedEnd;
    bool m_isEnigma1 = false;
    std::optional<QString> m_typeData;
    std::optional<QString> m_days;
    std::optional<QString> m_statusText;
};
