#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// A brief note at the foot of the window that goes by itself after a few seconds ("Standby sent
// to Living room."). It holds nothing back: touches and keys reach the screen as before. A newer
// note replaces the one shown and starts the time again. GUI thread only.
class Toast : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
public:
    static constexpr int DefaultDurationMs = 3000;

    static Toast *instance();
    static Toast *create(QQmlEngine *, QJSEngine *);

    static void show(const QString &text, int durationMs = DefaultDurationMs);
    // Takes the note away at once (a tap on it, or between test cases).
    Q_INVOKABLE void dismiss();

    QString text() const { return m_text; }
    bool isShown() const { return !m_text.isEmpty(); }

signals:
    void changed();

private:
    explicit Toast(QObject *parent = nullptr);
    QString m_text;
    QTimer m_timer;
};
