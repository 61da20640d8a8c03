#include "application.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QTimer>

Application::Application(QObject *parent) : QObject(parent)
{
    m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    hookApplicationState();
}

Application *Application::instance()
{
    static Application *const app = new Application; // lives until the process ends
    app->hookApplicationState();
    return app;
}

Application *Application::create(QQmlEngine *, QJSEngine *)
{
    Application *app = instance();
    QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    return app;
}

// Connects to the running application once there is one (the instance may be made earlier).
void Application::hookApplicationState()
{
    if (m_hooked)
        return;
    QCoreApplication *core = QCoreApplication::instance();
    if (!core)
        return;
    m_hooked = true;
    connect(core, &QCoreApplication::aboutToQuit, this, &Application::willTerminate);
    if (auto *gui = qobject_cast<QGuiApplication *>(core)) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            // Sent to the background: a phone system may end the process without another word.
            if (s == Qt::ApplicationSuspended || s == Qt::ApplicationHidden)
                emit willTerminate();
        });
    }
}

void Application::afterFirstFrame(QObject *context, std::function<void()> fn)
{
    if (!m_framePending) {
        fn();
        return;
    }
    m_afterFrame.append({QPointer<QObject>(context), std::move(fn)});
}

void Application::awaitFirstFrame(int fallbackMs)
{
    m_framePending = true;
    QTimer::singleShot(fallbackMs, this, &Application::firstFrameShown);
}

void Application::firstFrameShown()
{
    if (!m_framePending)
        return;
    m_framePending = false;
    // Work queued from here on runs at once, after what was queued before.
    const auto jobs = std::exchange(m_afterFrame, {});
    for (const auto &[context, fn] : jobs) {
        if (context)
            fn();
    }
}

bool Application::openURL(const QUrl &requested)
{
    if (!requested.isValid())
        return false;
    // The receiver's pages carry its login in their URLs, and so do their links; the browser
    // outside must not keep the password in its address bar and history. It asks for the login.
    const QUrl url = requested.adjusted(QUrl::RemoveUserInfo);
    m_opened.append(url);
    return m_opener ? m_opener(url) : false;
}

void Application::simulateMemoryWarning()
{
    emit didReceiveMemoryWarning();
}

void Application::notifyWillTerminate()
{
    emit willTerminate();
}
