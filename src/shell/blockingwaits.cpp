#include "blockingwaits.h"

#include "http.h"
#include "progresshud.h"
#include "requests.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QUrl>

namespace {

// While a blocking wait shows its overlay: keys other than Escape (which cancels) and wheel turns
// are dropped, so nothing behind the overlay acts; touches reach the overlay, which holds them.
class BlockingWaitFilter : public QObject
{
public:
    using QObject::QObject;
    QPointer<ProgressHUD> hud;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Q_UNUSED(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && hud)
                hud->cancel();
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

namespace BlockingWaits {

void showOverlay()
{
    static QPointer<ProgressHUD> hud;
    static QPointer<BlockingWaitFilter> filter;
    Http::GuiWaitHooks hooks;
    hooks.longWaitBegan = [](const QString &url) {
        delete hud;
        hud = new ProgressHUD(QCoreApplication::instance());
        hud->setText(ProgressHUD::tr("Waiting for %1 from %2…").arg(Requests::whatIsAsked(url), QUrl(url).authority()));
        hud->setCancelAction(ProgressHUD::tr("Cancel"), [] { Http::cancelGuiWait(); });
        hud->show(true);
        if (!filter) {
            filter = new BlockingWaitFilter(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(filter);
        }
        filter->hud = hud;
    };
    hooks.waitEnded = [] {
        // Only the innermost wait's overlay is shown; an outer one still waiting shows none again.
        delete filter;
        delete hud;
    };
    Http::setGuiWaitHooks(hooks);
}

} // namespace BlockingWaits
