#pragma once

#include <QObject>
#include <QPointer>

// A delegate pointer that turns into nullptr once its owner (a screen, a QObject) is destroyed, so
// a late answer does not reach a gone screen. A delegate that is not a QObject is kept as given.
template <class T>
class DelegateRef
{
public:
    DelegateRef() = default;
    DelegateRef(T *delegate) { *this = delegate; }
    DelegateRef &operator=(T *delegate)
    {
        m_delegate = delegate;
        QObject *object = dynamic_cast<QObject *>(delegate);
        m_guarded = object != nullptr;
        m_guard = object;
        return *this;
    }
    T *get() const { return (m_guarded && !m_guard) ? nullptr : m_delegate; }

private:
    T *m_delegate = nullptr;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
};
