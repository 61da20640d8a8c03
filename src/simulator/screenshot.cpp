/*
 * Paints a 720x405 still for a channel name and encodes it as JPEG in memory. Standby or an empty
 * name gives a black frame; otherwise a gradient picked by the seed, seven colour bars and a dark
 * strip behind the lettering. One static lock spans painting and encoding, so callers on several
 * threads take turns.
 */
#include "screenshot.h"

#include <QBuffer>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <mutex>

namespace sim {

QByteArray screenshotJpeg(const QString &channelName, bool inStandby, quint64 seed)
{
    // Painting from several server threads at once is allowed on QImage, but one at a time keeps
    // the font caches out of each other's way.
    static std::mutex paintMutex;
    std::lock_guard lock(paintMutex);

    QImage image(720, 405, QImage::Format_RGB32);
    const bool lettering = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (inStandby || channelName.isEmpty()) {
        image.fill(Qt::black);
    } else {
        QLinearGradient gradient(0, 0, 720, 405);
        // The two hues come from different bits of the seed, each reduced to 0-359: seed 1000
        // gives 1000 % 360 = 280 at the top left and (1000 >> 9) % 360 = 1 at the bottom right.
        gradient.setColorAt(0, QColor::fromHsv(int(seed % 360), 160, 200));
        gradient.setColorAt(1, QColor::fromHsv(int((seed >> 9) % 360), 200, 80));
        painter.fillRect(image.rect(), gradient);
        static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
        for (int i = 0; i < 7; ++i)
            painter.fillRect(120 + i * 69, 60, 69, 180, bars[i]);
        painter.fillRect(0, 300, 720, 80, QColor(0, 0, 0, 170));
    }
    if (lettering) {
        QFont font = painter.font();
        font.setPixelSize(36);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        QString shown = inStandby ? QStringLiteral("Standby") : channelName.isEmpty() ? QStringLiteral("No service") : channelName;
        shown.remove(QChar(0x86)).remove(QChar(0x87)); // DVB emphasis marks are not drawn
        painter.drawText(QRect(24, 300, 560, 80), Qt::AlignVCenter | Qt::AlignLeft, shown);
        font.setPixelSize(28);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(QRect(560, 300, 136, 80), Qt::AlignVCenter | Qt::AlignRight,
                         QDateTime::currentDateTime().toString(QStringLiteral("hh:mm")));
    }
    // Painting has to be finished before the image is encoded below.
    painter.end();

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return jpeg;
}

} // namespace sim
