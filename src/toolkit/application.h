#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
#include <functional>

// The shared application object's notices and services.
class Application : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static Application *instance();
    static Application *create(QQmlEngine *, QJSEngine *);

    // Hands a URL, without its user information, to the system (QDesktopServices: the desktop's
    // browser). Tests replace the opener (setUrlOpener) and read openedUrls().
    Q_INVOKABLE bool openURL(const QUrl &url);
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_opener = std::move(opener); }
    QList<QUrl> openedUrls() const { return m_opened; }
    void clearOpenedUrls() { m_opened.clear(); }

    // The low-memory notice: every live ViewController gets didReceiveMemoryWarning.
    Q_INVOKABLE void simulateMemoryWarning();
    // Sends the will-terminate notice now (the app does it on quit and when it goes to background).
    Q_INVOKABLE void notifyWillTerminate();

    // Runs `fn` on the GUI thread once the window has drawn its first frame, at once when no first
    // frame is awaited (no window, or it has drawn). In the order given; skipped once `context` is
    // gone. Slow work a screen needs only after start (the credential store) goes here.
    void afterFirstFrame(QObject *context, std::function<void()> fn);
    bool firstFramePending() const { return m_framePending; }
    // The window calls these: before it loads its interface, and once its first frame is swapped
    // (or after `fallbackMs` without one, so a window that is never drawn does not hold them).
    void awaitFirstFrame(int fallbackMs = 2000);
    void firstFrameShown();

signals:
    // The will-terminate notice: emitted on QCoreApplication::aboutToQuit and when
    // the application is suspended or hidden (sent to the background).
    void willTerminate();
    void didReceiveMemoryWarning();

private:
    explicit Application(QObject *parent = nullptr);
    void hookApplicationState();
    std::function<bool(const QUrl &)> m_opener;
    QList<QUrl> m_opened;
    bool m_hooked = false;
    bool m_framePending = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_afterFrame;
};
