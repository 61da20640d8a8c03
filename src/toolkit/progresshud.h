#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class ViewController;

// The busy overlay: a spinner with a text over the whole window, holding touches
// back while shown. Made by the screen, shown with showInView, hidden with hide (or deleted).
class ProgressHUD : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    // Empty: no button. Otherwise the title of the overlay's one button (cancel()).
    Q_PROPERTY(QString cancelTitle READ cancelTitle NOTIFY textChanged)
public:
    explicit ProgressHUD(QObject *parent = nullptr) : QObject(parent) {}
    ~ProgressHUD() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isShown() const { return m_shown; }
    void showInView(ViewController *view);
    void show(bool shown);
    void hide() { show(false); }

    QString cancelTitle() const { return m_cancelTitle; }
    void setCancelAction(const QString &title, std::function<void()> action);
    // The overlay's button (a tap, Escape, or the accessibility press).
    Q_INVOKABLE void cancel();

    // The overlay now shown (the newest), or nullptr.
    static ProgressHUD *current();

signals:
    void textChanged();
    void shownChanged();

private:
    QString m_text;
    QString m_cancelTitle;
    std::function<void()> m_cancelAction;
    bool m_shown = false;
};

// What the window binds to: the newest overlay shown.
class ProgressHUDList : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ProgressHUD *current READ current NOTIFY currentChanged)
public:
    static ProgressHUDList *instance();
    static ProgressHUDList *create(QQmlEngine *, QJSEngine *);
    ProgressHUD *current() const;
signals:
    void currentChanged();
private:
    friend class ProgressHUD;
    explicit ProgressHUDList(QObject *parent = nullptr) : QObject(parent) {}
    void changed() { emit currentChanged(); }
    QList<QPointer<ProgressHUD>> m_shown;
};
