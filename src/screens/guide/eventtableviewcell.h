#pragma once

#include "event.h"
#include "tableview.h"

#include <memory>

class FuzzyDateFormatter;

// A code-built event cell: the event's title over its time text ("Today, 20:15 - 21:00"), with a
// disclosure indicator. The toolkit draws it as a subtitle cell: eventNameLabel is the text
// label, eventTimeLabel the detail label. The formatter belongs to the cell's owner and must
// outlive the cell's setEvent calls.
class EventTableViewCell : public TableViewCell
{
public:
    // A subtitle cell with a disclosure indicator and the two event labels.
    explicit EventTableViewCell(const QString &reuseIdentifier = QStringLiteral("EventTableViewCell"));

    // newLabelWithPrimaryColor:selectedColor:fontSize:bold: — an empty label in those colours and
    // the (bold) system font of that size.
    static Label newLabelWithPrimaryColor(const QColor &primaryColor, const QColor &selectedColor,
                                          double fontSize, bool bold);

    std::shared_ptr<Event> event() const { return m_event; }
    // Shows the event; the event's timeString is filled on first use (begin as a day-worded medium
    // date with time, end as a time alone). Handing over the event already shown does nothing.
    void setEvent(const std::shared_ptr<Event> &event);

    FuzzyDateFormatter *formatter() const { return m_formatter; }
    void setFormatter(FuzzyDateFormatter *formatter) { m_formatter = formatter; }

    Label &eventNameLabel() { return textLabel(); }
    Label &eventTimeLabel() { return detailTextLabel(); }

    // While selected, the table draws the labels in their selected colour.
    void setSelected(bool selected, bool animated);
    bool isSelected() const { return m_selected; }
    // Set when the cell's contents changed and the row has to be drawn again (setNeedsDisplay).
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay(bool value = true) { m_needsDisplay = value; }

private:
    std::shared_ptr<Event> m_event;
    FuzzyDateFormatter *m_formatter = nullptr;
    bool m_selected = false;
    bool m_needsDisplay = false;
};
