/*
 * Fills a subtitle cell from one event and caches the formatted time text in the shared event
 * itself, so a later cell showing that event reuses the text instead of formatting it again.
 */
#include "eventtableviewcell.h"

#include "fuzzydateformatter.h"

EventTableViewCell::EventTableViewCell(const QString &reuseIdentifier)
    : TableViewCell(reuseIdentifier, Subtitle)
{
    setAccessoryType(DisclosureIndicator);
    textLabel() = newLabelWithPrimaryColor(Qt::black, Qt::white, 14, true);
    detailTextLabel() = newLabelWithPrimaryColor(Qt::black, Qt::white, 10, false);
}

Label EventTableViewCell::newLabelWithPrimaryColor(const QColor &primaryColor, const QColor &selectedColor,
                                                   double fontSize, bool bold)
{
    Label label;
    label.textColor = primaryColor;
    label.highlightedTextColor = selectedColor;
    label.font = bold ? Font::boldSystemFontOfSize(fontSize) : Font::systemFontOfSize(fontSize);
    return label;
}

void EventTableViewCell::setEvent(const std::shared_ptr<Event> &event)
{
    // Compares pointers, not contents: an event altered after it was shown, or a formatter set
    // late, does not refresh the labels when the same event is handed over again.
    if (event == m_event)
        return;
    m_event = event;
    eventNameLabel().text = event ? event->title().value_or(QString()) : QString();
    if (event && !event->timeString() && m_formatter) {
        m_formatter->setDateStyle(FuzzyDateFormatter::MediumStyle);
        const std::optional<QString> begin = m_formatter->stringFromDate(event->begin());
        // The owner's formatter is left at NoStyle, so other users of it must set their own date
        // style first.
        m_formatter->setDateStyle(FuzzyDateFormatter::NoStyle);
        const std::optional<QString> end = m_formatter->stringFromDate(event->end());
        // Without both halves the time text stays unset, leaving the label blank.
        if (begin && end)
            event->setTimeString(QStringLiteral("%1 - %2").arg(*begin, *end));
    }
    eventTimeLabel().text = event ? event->timeString().value_or(QString()) : QString();
    setNeedsDisplay();
}

void EventTableViewCell::setSelected(bool selected, bool animated)
{
    Q_UNUSED(animated);
    m_selected = selected;
    setNeedsDisplay();
}
