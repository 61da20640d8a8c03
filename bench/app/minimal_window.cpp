// The baseline for the app's start: a bare Qt Quick window of the same size with the same kind of
// controls (QtQuick.Controls buttons with drawn faces), which prints "first frame <ms>" once it has
// drawn and quits.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <utility>

namespace {
const char *const Qml = R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 390; height: 844; visible: true; color: "#151c24"
    Grid {
        anchors.centerIn: parent
        columns: 3; spacing: 12
        Repeater {
            model: 24
            AbstractButton {
                width: 100; height: 52
                text: "K" + index
                background: Rectangle { radius: 10; color: parent.down ? "#3d4a58" : "#2b3642" }
                contentItem: Text { text: parent.text; color: "white"; font.pixelSize: 17
                                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            }
        }
    }
}
)";
}

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(Qml, QUrl(QStringLiteral("qrc:/bench/Minimal.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&sinceStart] {
        static bool done = false;
        if (std::exchange(done, true))
            return;
        std::printf("first frame %.1f\n", double(sinceStart.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }, Qt::DirectConnection); // as the frame is presented, not after the work queued behind it
    return app.exec();
}
