#pragma once

#include "alerts.h"
#include "event.h"
#include "tableview.h"
#include "timer.h"
#include "viewcontroller.h"

#include <QColor>
#include <QVariantMap>
#include <memory>
#include <optional>

class FuzzyDateFormatter;

// One guide event in full: title, start and end time, the long description, and two controls.
// Record makes a Timer from the event and adds it on the receiver (the GUI thread waits, at most
// the short time-out), then an alert tells whether the receiver took it; zap switches the
// receiver to the event's channel and shows nothing. The opener calls showResult and
// setServiceReference before pushing the screen.
class CurrentEventViewController : public ViewController, public AlertViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    // The labels as the interface file draws them ({text, bold, size, color, ...}).
    Q_PROPERTY(QVariantMap eventTitle READ eventTitleVariant NOTIFY contentChanged)
    Q_PROPERTY(QVariantMap eventStartEnd READ eventStartEndVariant NOTIFY contentChanged)
    Q_PROPERTY(QString textView READ textView NOTIFY contentChanged)
    // The record control's look: {tintColor}.
    Q_PROPERTY(QVariantMap recordButtonOutlet READ recordButtonOutlet NOTIFY contentChanged)
public:
    explicit CurrentEventViewController(QObject *parent = nullptr);
    ~CurrentEventViewController() override;

    // showResult: — the event shown; once the screen has loaded, only the description follows.
    void showResult(const std::shared_ptr<Event> &event);
    std::shared_ptr<Event> event() const { return _event; }
    std::optional<QString> serviceReference() const { return m_serviceReference; }
    void setServiceReference(const std::optional<QString> &value) { m_serviceReference = value; }

    void viewDidLoad() override;

    // The record control: a timer from the event, the add-timer request of the receiver's
    // firmware, then the alert with the result.
    Q_INVOKABLE void RecordEventClick();
    // The zap control: switches the receiver to serviceReference; the result is not shown.
    Q_INVOKABLE void ZapToClick();

    // addE2Timer: / addE1Timer: — true when the receiver's answer carries its success text.
    bool addE2Timer(const Timer &timer);
    bool addE1Timer(const Timer &timer);
    // zapTo: — true when the receiver accepted the zap.
    bool zapTo(const QString &serviceReference);

    const Label &eventTitle() const { return m_eventTitle; }
    const Label &eventStartEnd() const { return m_eventStartEnd; }
    QString textView() const { return m_textView; }
    QColor recordTintColor() const { return m_recordTintColor; }
    QVariantMap recordButtonOutlet() const { return {{QStringLiteral("tintColor"), m_recordTintColor}}; }
    QVariantMap eventTitleVariant() const { return m_eventTitle.toVariant(); }
    QVariantMap eventStartEndVariant() const { return m_eventStartEnd.toVariant(); }

signals:
    void contentChanged();

private:
    bool addTimer(const Timer &timer, bool isEnigma2);

    std::optional<QString> m_serviceReference;
    std::shared_ptr<Event> _event;
    std::unique_ptr<FuzzyDateFormatter> _formatter;
    Label m_eventTitle;
    Label m_eventStartEnd;
    QString m_textView;
    QColor m_recordTintColor;
};
