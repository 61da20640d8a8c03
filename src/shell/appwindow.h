#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;
class QQuickItem;
class TabBarController;
class NetworkActivity;
Q_MOC_INCLUDE("tabbarcontroller.h")

// The static QML modules this window needs; put this once at file scope in the app's main.cpp and
// in every test that opens the window. Where the screens are linked, their feature modules come
// too (kelvaro_screens puts screenqmlplugins.h on the include path).
#if __has_include("screenqmlplugins.h")
#include "screenqmlplugins.h"
#else
#define KELVARO_IMPORT_SCREEN_QML_PLUGINS
#endif
#define KELVARO_IMPORT_QML_PLUGINS                                                                  \
    Q_IMPORT_QML_PLUGIN(KelvaroToolkitPlugin)                                                      \
    Q_IMPORT_QML_PLUGIN(KelvaroPlugin)                                                             \
    KELVARO_IMPORT_SCREEN_QML_PLUGINS

// The application window (qrc:/Kelvaro/Main.qml): top bar (title, back, right bar button, network
// spinner), the selected tab's navigation stack, the bottom tab bar, alerts, sheets and the busy
// overlay. It shows the tab bar controller it is given and drives its appearance.
class AppWindow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(TabBarController *tabBarController READ tabBarController CONSTANT)
    Q_PROPERTY(bool networkActive READ networkActive NOTIFY networkActiveChanged)
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY animatedChanged)
public:
    explicit AppWindow(TabBarController *tabBarController, QObject *parent = nullptr);
    ~AppWindow() override;

    // Loads the window and puts the tab bar on it, as the application delegate does once the app
    // has started: the selected tab's top screen loads and appears. False when the QML
    // fails to load (the errors are logged).
    bool show();

    TabBarController *tabBarController() const { return m_tabs; }
    QQuickWindow *window() const;
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    bool networkActive() const { return m_networkActive; }
    // Page transitions; tests switch them off so a push shows at once.
    bool animated() const { return m_animated; }
    void setAnimated(bool on);

    // A key press no focused control took: with an alert or sheet up, Escape gives its cancel
    // answer and nothing reaches the screens behind it; otherwise the top screen may use it, and
    // Escape or Backspace then goes back. True when the press was used.
    Q_INVOKABLE bool handleKey(int key, const QString &text);

    // Test and screenshot support.
    QQuickItem *findItem(const QString &objectName) const;
    bool saveScreenshot(const QString &path) const;

signals:
    void networkActiveChanged();
    void animatedChanged();

private:
    TabBarController *m_tabs;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    bool m_networkActive = false;
    bool m_shown = false;
    bool m_animated = true;
    void markPresented();
};
