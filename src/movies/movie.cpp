/*
 * Gives a new recording its placeholder descriptions and converts time and tag texts into typed
 * values, keeping absent tags distinct from empty ones.
 */
#include "movie.h"

#include "numbertext.h"

Movie::Movie()
{
    const QString notAvailable = notAvailableText();
    m_sdescription = notAvailable;
    m_edescription = notAvailable;
}

QString Movie::notAvailableText()
{
    return tr("N/A");
}

void Movie::setTimeFromString(const std::optional<QString> &text)
{
    m_time = NumberText::leadingDouble(text);
}

void Movie::setTagsFromString(const std::optional<QString> &text)
{
    if (!text) {
        m_tags.reset();
        return;
    }
    // Splitting an empty text with KeepEmptyParts would give one empty tag instead of none.
    if (text->isEmpty()) {
        m_tags = QStringList();
        return;
    }
    m_tags = text->split(QLatin1Char(' '), Qt::KeepEmptyParts);
}
