#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "barbuttonitem.h"
#include "searchbar.h"

// What a screen puts into the top bar besides its title: the right bar button and, in place of
// the title, a search field. Every screen has one (ViewController::navigationItem()).
class NavigationItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(BarButtonItem *rightBarButtonItem READ rightBarButtonItem WRITE setRightBarButtonItem
                   NOTIFY rightBarButtonItemChanged)
    Q_PROPERTY(SearchBar *titleView READ titleView WRITE setTitleView NOTIFY titleViewChanged)
    Q_PROPERTY(bool hidesBackButton READ hidesBackButton WRITE setHidesBackButton
                   NOTIFY hidesBackButtonChanged)
public:
    explicit NavigationItem(QObject *parent = nullptr);

    BarButtonItem *rightBarButtonItem() const { return m_right; }
    // nullptr removes the button. An item without a QObject parent is adopted and deleted when it
    // is replaced; an item with a parent stays its parent's (keep it to put it back later).
    void setRightBarButtonItem(BarButtonItem *item);

    SearchBar *titleView() const { return m_titleView; }
    // Shows the search field in place of the title; nullptr shows the title again. Same ownership
    // rule as the bar button.
    void setTitleView(SearchBar *searchBar);

    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

signals:
    void rightBarButtonItemChanged();
    void titleViewChanged();
    void hidesBackButtonChanged();

private:
    QPointer<BarButtonItem> m_right;
    QPointer<SearchBar> m_titleView;
    bool m_hidesBackButton = false;
};
