#include "application.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>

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
