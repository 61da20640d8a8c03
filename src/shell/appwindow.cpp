#include "appwindow.h"
#include "blockingwaits.h"

#include "alerts.h"
#include "application.h"

#include "navigationcontroller.h"
#include "networkactivity.h"
#include "tabbarcontroller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

AppWindow::AppWindow(TabBarController *tabBarController, QObject *parent)
    : QObject(parent), m_tabs(tabBarController)
{
    // A request that holds the screen shows what it waits for and a way out.
    BlockingWaits::showOverlay();
    NetworkActivity *activity = NetworkActivity::instance();
    m_networkActive = activity->active();
    // The flag may change on any thread; the window reads it on its own.
    connect(activity, &NetworkActivity::activeChanged, this, [this] {
        const bool now = NetworkActivity::instance()->active();
        if (now != m_networkActive) {
            m_networkActive = now;
            emit networkActiveChanged();
        }
    }, Qt::QueuedConnection);
    connect(m_tabs, &TabBarController::viewControllersChanged, this, &AppWindow::markPresented);
}

AppWindow::~AppWindow()
{
    // The pages go first, while the screens they show still exist.
    m_engine.reset();
}

void AppWindow::setAnimated(bool on)
{
    if (on == m_animated)
        return;
    m_animated = on;
    emit animatedChanged();
}

void AppWindow::markPresented()
{
    if (!m_shown)
        return;
    for (ViewController *vc : m_tabs->viewControllers()) {
        if (auto *nav = qobject_cast<NavigationController *>(vc))
            nav->setPresented(true);
    }
}

bool AppWindow::show()
{
    if (m_shown)
        return true;
    // What screens leave for after the first frame waits until it is on the screen.
    Application::instance()->awaitFirstFrame();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The modules' qmldir files sit at the resource root (qrc:/<URI>/qmldir), which Qt 6.4 does not
    // search by default.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(this)}});
    m_engine->load(QUrl(QStringLiteral("qrc:/Kelvaro/Main.qml")));
    if (m_engine->rootObjects().isEmpty() || !window()) {
        Application::instance()->firstFrameShown();
        return false;
    }
    connect(window(), &QQuickWindow::frameSwapped, Application::instance(), &Application::firstFrameShown,
            Qt::QueuedConnection);
    m_shown = true;
    markPresented();
    // The app has started: the tab bar goes on the window and its selected tab appears.
    m_tabs->beginAppearanceTransition(true, false);
    m_tabs->endAppearanceTransition();
    return true;
}

bool AppWindow::handleKey(int key, const QString &text)
{
    const bool back = key == Qt::Key_Escape || key == Qt::Key_Backspace;
    if (const QList<Popup *> popups = Popup::visible(); !popups.isEmpty()) {
        if (key == Qt::Key_Escape)
            popups.last()->answerCancel();
        // Tab still moves between the popup's buttons.
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    ViewController *screen = m_tabs->visibleViewController();
    if (screen && screen != m_tabs && screen->keyPressed(key, text))
        return true;
    if (!back)
        return false;
    auto *nav = qobject_cast<NavigationController *>(m_tabs->selectedViewController());
    if (!nav || nav->depth() < 2)
        return false;
    nav->popViewControllerAnimated(true);
    return true;
}

QQuickWindow *AppWindow::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
}

namespace {
QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    // Later children are drawn on top: popups and newer pages come after what they cover.
    const QList<QQuickItem *> children = item->childItems();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        if (QQuickItem *found = findVisible(children.at(i), name))
            return found;
    }
    return nullptr;
}
} // namespace

QQuickItem *AppWindow::findItem(const QString &objectName) const
{
    QQuickWindow *w = window();
    return w ? findVisible(w->contentItem(), objectName) : nullptr;
}

bool AppWindow::saveScreenshot(const QString &path) const
{
    QQuickWindow *w = window();
    if (!w)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The picture as the window stands, and the same screen on a 1280 x 900 desktop window; at a
    // scale factor above 1 both are named "@2x".
    const QFileInfo info(path);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    const QString scale = w->devicePixelRatio() > 1.0 ? QStringLiteral("@2x") : QString();
    const QString suffix = QLatin1Char('.') + (info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix());
    if (!w->grabWindow().save(stem + scale + suffix))
        return false;
    const QSize size = w->size();
    w->resize(1280, 900);
    QCoreApplication::processEvents();
    const bool wide = w->grabWindow().save(stem + QStringLiteral("-1280") + scale + suffix);
    w->resize(size);
    QCoreApplication::processEvents();
    w->grabWindow(); // lays the window out at its own size again before the test goes on
    return wide;
}
