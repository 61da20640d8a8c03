#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// One recording on the receiver's disk. Held by std::shared_ptr, as the guide's events are.
class Movie
{
    Q_DECLARE_TR_FUNCTIONS(Movie)

public:
    // Both descriptions hold the not-available text ("N/A" from the string table), length and
    // size are -1 and the tags an empty list.
    Movie();

    std::optional<QString> sref() const { return m_sref; }
    void setSref(const std::optional<QString> &value) { m_sref = value; }
    std::optional<QString> sname() const { return m_sname; }
    void setSname(const std::optional<QString> &value) { m_sname = value; }
    // Seconds since 1970-01-01 00:00:00 UTC.
    std::optional<double> time() const { return m_time; }
    void setTime(std::optional<double> value) { m_time = value; }
    std::optional<QString> title() const { return m_title; }
    void setTitle(const std::optional<QString> &value) { m_title = value; }
    std::optional<QString> sdescription() const { return m_sdescription; }
    void setSdescription(const std::optional<QString> &value) { m_sdescription = value; }
    std::optional<QString> edescription() const { return m_edescription; }
    void setEdescription(const std::optional<QString> &value) { m_edescription = value; }
    qint32 length() const { return m_length; }
    void setLength(qint32 value) { m_length = value; }
    qint64 size() const { return m_size; }
    void setSize(qint64 value) { m_size = value; }
    std::optional<QStringList> tags() const { return m_tags; }
    void setTags(const std::optional<QStringList> &value) { m_tags = value; }
    // `e2filename`: the recording's file on the receiver's disk (Enigma2).
    std::optional<QString> filename() const { return m_filename; }
    void setFilename(const std::optional<QString> &value) { m_filename = value; }

    // Seconds since 1970 as text, read leniently.
    void setTimeFromString(const std::optional<QString> &text);
    // Cut at every single blank, empty pieces kept; an empty text gives no tags.
    void setTagsFromString(const std::optional<QString> &text);
    // A recording is valid once it has a reference.
    bool isValid() const { return m_sref.has_value(); }

    static QString notAvailableText();

private:
    std::optional<QString> m_sref;
    std::optional<QString> m_sname;
    std::optional<double> m_time;
    std::optional<QString> m_title;
    std::optional<QString> m_sdescription;
    std::optional<QString> m_edescription;
    qint32 m_length = -1;
    qint64 m_size = -1;
    std::optional<QStringList> m_tags = QStringList();
    std::optional<QString> m_filename;
};
