#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include "delegateref.h"
#include "qmllist.h"
#include <functional>
#include <optional>

class AlertView;
class ActionSheet;
class ViewController;
class QQmlEngine;
class QJSEngine;

// What an alert tells its delegate; the sender is kept as the first argument so one screen can be the delegate
// of an alert and an action sheet at once.
class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    // A button was tapped; the alert is still shown.
    virtual void clickedButtonAtIndex(AlertView *alertView, int buttonIndex) { Q_UNUSED(alertView); Q_UNUSED(buttonIndex); }
    // The alert has closed, on that button.
    virtual void didDismissWithButtonIndex(AlertView *alertView, int buttonIndex) { Q_UNUSED(alertView); Q_UNUSED(buttonIndex); }
};

// What an action sheet tells its delegate.
class ActionSheetDelegate
{
public:
    virtual ~ActionSheetDelegate() = default;
    // A button was tapped; the sheet is still shown.
    virtual void clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex) { Q_UNUSED(actionSheet); Q_UNUSED(buttonIndex); }
    // The sheet has closed, on that button.
    virtual void didDismissWithButtonIndex(ActionSheet *actionSheet, int buttonIndex) { Q_UNUSED(actionSheet); Q_UNUSED(buttonIndex); }
};

// What alerts and action sheets share: a title, an optional message and buttons by index. Shown
// popups are kept in one list in the order shown (Popup::visible()); the window draws them all,
// the newest on top, and several shown at once stay several. A popup owns itself while shown and
// deletes itself (deleteLater) after its answer.
class Popup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("use AlertView or ActionSheet")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QStringList buttonTitles READ buttonTitles CONSTANT)
    Q_PROPERTY(int cancelButtonIndex READ cancelButtonIndex CONSTANT)
    Q_PROPERTY(int destructiveButtonIndex READ destructiveButtonIndex CONSTANT)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
public:
    virtual QString kind() const = 0; // "alert" or "sheet"
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QStringList buttonTitles() const { return m_buttons; }
    int numberOfButtons() const { return int(m_buttons.size()); }
    QString buttonTitleAtIndex(int index) const { return m_buttons.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    bool isVisible() const { return m_visible; }

    // What a tap on button `index` does: the delegate's clickedButtonAtIndex, the popup closes,
    // then didDismissWithButtonIndex. Tests answer popups with this. An index out of range does
    // nothing.
    Q_INVOKABLE void clickButtonAtIndex(int index);
    // Closes as if that button had been chosen, but only didDismissWithButtonIndex is told, not
    // clickedButtonAtIndex.
    Q_INVOKABLE void dismissWithClickedButtonIndex(int index, bool animated = true);
    // Escape: the cancel button's answer, as a tap on it; an alert with one button and no cancel
    // button ("Ok") takes that one. Nothing for several buttons without a cancel button.
    Q_INVOKABLE void answerCancel();

    // Every popup now shown, oldest first.
    static QList<Popup *> visible();

signals:
    void visibleChanged();

protected:
    Popup(const QString &title, const QString &message, QObject *parent);
    void present();
    virtual void notifyClicked(int index) = 0;
    virtual void notifyDismissed(int index) = 0;
    void close(int index, bool clicked);

    QString m_title;
    QString m_message;
    QStringList m_buttons;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    bool m_visible = false;
};

// An alert: cancel button first (index 0) when there is one, then the other buttons in order.
class AlertView : public Popup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    // Made hidden; show() puts it up. No cancel title: no cancel button.
    AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
              const std::optional<QString> &cancelButtonTitle, const QStringList &otherButtonTitles,
              QObject *parent = nullptr);
    QString kind() const override { return QStringLiteral("alert"); }
    void show() { present(); }
    AlertViewDelegate *delegate() const { return m_delegate.get(); }

    // Alerts now shown, oldest first.
    static QList<AlertView *> visibleAlerts();

protected:
    void notifyClicked(int index) override;
    void notifyDismissed(int index) override;

private:
    DelegateRef<AlertViewDelegate> m_delegate;
};

// An action sheet: the destructive button first (index 0) when there is one, then the other
// buttons, then the cancel button last.
class ActionSheet : public Popup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    // Made hidden; showInView() or show() puts it up. A title not given: no such button.
    ActionSheet(const QString &title, ActionSheetDelegate *delegate,
                const std::optional<QString> &cancelButtonTitle,
                const std::optional<QString> &destructiveButtonTitle,
                const QStringList &otherButtonTitles, QObject *parent = nullptr);
    QString kind() const override { return QStringLiteral("sheet"); }
    // The sheet covers the window whatever screen it is shown for.
    void showInView(ViewController *view) { Q_UNUSED(view); present(); }
    void show() { present(); }
    ActionSheetDelegate *delegate() const { return m_delegate.get(); }

    static QList<ActionSheet *> visibleSheets();

protected:
    void notifyClicked(int index) override;
    void notifyDismissed(int index) override;

private:
    DelegateRef<ActionSheetDelegate> m_delegate;
};

// The list of shown popups the window binds to.
class PopupList : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQmlListProperty<Popup> items READ items NOTIFY itemsChanged)
public:
    static PopupList *instance();
    static PopupList *create(QQmlEngine *, QJSEngine *);
    QQmlListProperty<Popup> items();
signals:
    void itemsChanged();
private:
    friend class Popup;
    explicit PopupList(QObject *parent = nullptr) : QObject(parent) {}
    QList<QPointer<Popup>> m_items;
};
