#pragma once

#include <QList>
#include <QQmlListProperty>

// A read-only QML list (list<T> to QML and qmllint) over a QList of T* or QPointer<T> that the
// owner keeps; null entries are skipped.
template <class T, class Item>
QQmlListProperty<T> readOnlyQmlList(QObject *owner, const QList<Item> *items)
{
    using Property = QQmlListProperty<T>;
    const auto count = [](Property *p) -> qsizetype {
        const auto *list = static_cast<const QList<Item> *>(p->data);
        return std::count_if(list->cbegin(), list->cend(), [](const Item &i) { return i != nullptr; });
    };
    const auto at = [](Property *p, qsizetype index) -> T * {
        for (const Item &i : *static_cast<const QList<Item> *>(p->data)) {
            if (i != nullptr && index-- == 0)
                return i;
        }
        return nullptr;
    };
    return Property(owner, const_cast<QList<Item> *>(items), count, at);
}
