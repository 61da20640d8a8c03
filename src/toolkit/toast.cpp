/*
 * Keeps one process-wide note that counts as shown while its text is not empty. show sets the text
 * and restarts the single-shot timer, whose timeout ends in dismiss.
 */
#include "toast.h"

#include <QJSEngine>
#include <QQmlEngine>

Toast::Toast(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Toast::dismiss);
}

Toast *Toast::instance()
{
    static Toast *const toast = new Toast; // lives until the process ends
    return toast;
}

Toast *Toast::create(QQmlEngine *, QJSEngine *)
{
    Toast *toast = instance();
    QJSEngine::setObjectOwnership(toast, QJSEngine::CppOwnership);
    return toast;
}

void Toast::show(const QString &text, int durationMs)
{
    Toast *toast = instance();
    toast->m_text = text;
    toast->m_timer.start(durationMs);
    emit toast->changed();
}

void Toast::dismiss()
{
    m_timer.stop();
    // Nothing shown, nothing changed, so bindings are not woken.
    if (m_text.isEmpty())
        return;
    m_text.clear();
    emit changed();
}
