#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

// A button of the top bar (the navigation item's right slot): a titled button in plain or done
// style, or a system kind drawn as an icon. A tap runs its action on the GUI thread.
class BarButtonItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(Style style READ style WRITE setStyle NOTIFY changed)
    Q_PROPERTY(SystemItem systemItem READ systemItem WRITE setSystemItem NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY changed)
public:
    enum Style { Plain, Done };
    Q_ENUM(Style)
    enum SystemItem { NoSystemItem, Search, Refresh };
    Q_ENUM(SystemItem)
    using Action = std::function<void()>;

    BarButtonItem(const QString &title, Style style, Action action, QObject *parent = nullptr);
    BarButtonItem(SystemItem item, Action action, QObject *parent = nullptr);

    // The target/action form: BarButtonItem("Edit", BarButtonItem::Plain, this, &Screen::edit).
    // The action does nothing once the target is gone.
    template <class T>
    BarButtonItem(const QString &title, Style style, T *target, void (T::*slot)(),
                  QObject *parent = nullptr)
        : BarButtonItem(title, style, bind(target, slot), parent)
    {
    }
    template <class T>
    BarButtonItem(SystemItem item, T *target, void (T::*slot)(), QObject *parent = nullptr)
        : BarButtonItem(item, bind(target, slot), parent)
    {
    }

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    Style style() const { return m_style; }
    void setStyle(Style style);
    SystemItem systemItem() const { return m_systemItem; }
    void setSystemItem(SystemItem item);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    void setAction(Action action) { m_action = std::move(action); }

    // What a tap does (the top bar and tests call it): runs the action when enabled.
    Q_INVOKABLE void trigger();

signals:
    void changed();
    void triggered();

private:
    template <class T>
    static Action bind(T *target, void (T::*slot)())
    {
        return [guard = QPointer<T>(target), slot] {
            if (guard)
                (guard.data()->*slot)();
        };
    }

    QString m_title;
    Style m_style = Plain;
    SystemItem m_systemItem = NoSystemItem;
    bool m_enabled = true;
    Action m_action;
};
