#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include "delegateref.h"

class SearchBar;

// What a search field tells the screen that owns it.
class SearchBarDelegate
{
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarSearchButtonClicked(SearchBar *searchBar) { Q_UNUSED(searchBar); }
    virtual void searchBarCancelButtonClicked(SearchBar *searchBar) { Q_UNUSED(searchBar); }
    // Each edit of the field, with its text as it now stands.
    virtual void textDidChange(SearchBar *searchBar, const QString &text) { Q_UNUSED(searchBar); Q_UNUSED(text); }
};

// A search field with a search key and a Cancel button. Put it in the top bar with
// navigationItem()->setTitleView(searchBar); the window draws it in place of the title.
class SearchBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)
    Q_PROPERTY(bool autocorrection READ autocorrection WRITE setAutocorrection NOTIFY autocorrectionChanged)
    Q_PROPERTY(bool showsCancelButton READ showsCancelButton WRITE setShowsCancelButton NOTIFY showsCancelButtonChanged)
    Q_PROPERTY(bool firstResponder READ isFirstResponder NOTIFY firstResponderChanged)
public:
    explicit SearchBar(QObject *parent = nullptr) : QObject(parent) {}

    void setDelegate(SearchBarDelegate *delegate);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &text);
    bool autocorrection() const { return m_autocorrection; }
    void setAutocorrection(bool on);
    bool showsCancelButton() const { return m_showsCancel; }
    void setShowsCancelButton(bool on);

    // Keyboard focus (becomeFirstResponder / resignFirstResponder).
    bool isFirstResponder() const { return m_firstResponder; }
    Q_INVOKABLE void becomeFirstResponder();
    Q_INVOKABLE void resignFirstResponder();

    // What the keyboard's search key and the Cancel button do (QML and tests).
    Q_INVOKABLE void searchButtonClicked();
    Q_INVOKABLE void cancelButtonClicked();

signals:
    void textChanged();
    void placeholderChanged();
    void autocorrectionChanged();
    void showsCancelButtonChanged();
    void firstResponderChanged();

private:
    SearchBarDelegate *delegate() const { return m_delegate.get(); }
    DelegateRef<SearchBarDelegate> m_delegate;
    QString m_text;
    QString m_placeholder;
    bool m_autocorrection = true;
    bool m_showsCancel = true;
    bool m_firstResponder = false;
};
