/*
 * Decides which channels have a stored picon, draws that picon as a PNG on request and lists
 * channels as JSON with the paths to their picons. A fixed table, built on first use and only read
 * afterwards, links references to file names and file names to the text drawn. servicesJson gets a
 * path through fileFor; png takes the bare file name from such a path and paints the picture anew
 * on each call.
 */
#include "picons.h"

#include "dataset.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <mutex>

namespace sim::picons {

namespace {

struct Files
{
    QHash<QString, QString> byReference; // channel reference -> file name
    QHash<QString, QString> nameOf;      // file name -> the channel name drawn on it
};

// The static local is initialised once even when several threads arrive together, and it is handed
// out as const, so later lookups need no lock. References must match a table entry exactly,
// including the final colon.
const Files &files()
{
    static const Files table = [] {
        Files f;
        // Written out rather than computed, so the receiver does not share the client's rules.
        const struct { const char *file; const char *reference; } stored[] = {
            {"1_0_19_283D_3FB_1_C00000_0_0_0", "1:0:19:283D:3FB:1:C00000:0:0:0:"}, // Das Erste HD
            {"zdfhd", "1:0:19:2B66:3F3:1:C00000:0:0:0:"},                          // ZDF HD, name form
            {"1_0_1_2EE3_441_1_C00000_0_0_0", "1:0:1:2EE3:441:1:C00000:0:0:0:"},   // RTL Television
            {"1_0_1_EF74_3F9_1_C00000_0_0_0", "1:0:1:EF74:3F9:1:C00000:0:0:0:"},   // SAT.1
            {"prosieben", "1:0:1:EF75:3F9:1:C00000:0:0:0:"},                       // ProSieben
            {"1_0_1_283E_3FB_1_C00000_0_0_0", "1:0:19:283E:3FB:1:C00000:0:0:0:"},  // arte HD, stored as type 1
            {"travelandlivinghd", "1:0:19:1B78:3F5:1:C00000:0:0:0:"},              // Travel & Living HD
            {"foodanddrink", "1:0:1:1C2F:42D:1:C00000:0:0:0:"},                    // Food & Drink
            {"canalplus", "1:0:1:2F20:441:1:C00000:0:0:0:"},                       // Canal+
            {"1_0_1_0_0_0_0_0_0_0", "4097:0:1:0:0:0:0:0:0:0:http%3a//stream.example.net/live/news.m3u8:Live News"},
            {"1_0_19_2897_3FB_1_C00000_0_0_0", "1:0:19:2897:3FB:1:C00000:0:0:0:"}, // tagesschau24 HD
            {"ntv", "1:0:1:2F3A:441:1:C00000:0:0:0:"},                             // n-tv
            {"eurosport1hd", "1:0:19:36E8:43B:1:C00000:0:0:0:"},                   // Eurosport 1 HD
        };
        const data::DataSet &data = data::DataSet::instance();
        for (const auto &entry : stored) {
            const QString reference = QString::fromLatin1(entry.reference);
            const QString file = QString::fromLatin1(entry.file);
            const data::ChannelMeta *meta = data.channel(reference);
            f.byReference.insert(reference, file);
            // A channel the data set does not know still gets a picon, with the file name drawn in
            // place of the channel name.
            f.nameOf.insert(file, meta ? meta->name : file);
        }
        return f;
    }();
    return table;
}

} // namespace

QString fileFor(const QString &reference)
{
    return files().byReference.value(reference);
}

QByteArray png(const QString &fileName)
{
    // The key has neither directory nor ".png": "zdfhd" is found, "zdfhd.png" is not. An unknown
    // name returns an empty array before the lock is taken.
    const auto it = files().nameOf.constFind(fileName);
    if (it == files().nameOf.constEnd())
        return {};
    // One painter at a time keeps the font caches of the server threads out of each other's way.
    static std::mutex paintMutex;
    std::lock_guard lock(paintMutex);

    // The usual picon size, drawn on a transparent ground as picon packs are.
    QImage image(220, 132, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour comes from the name's hash reduced to a hue of 0 to 359, so repeated calls paint
    // a channel alike.
    const size_t seed = qHash(it.value());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(int(seed % 360), 170, 190));
    painter.drawRoundedRect(QRectF(6, 6, 208, 120), 24, 24);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawEllipse(QRectF(120, -40, 140, 140));
    // Fonts need a QGuiApplication. Under a plain QCoreApplication the name is left out and the
    // coloured panel alone is returned.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QString shown = it.value();
        // These two control characters are invisible marks within a name. They go before the
        // length is measured, or they could push a short name into the smaller font: "ProSieben"
        // with nine characters gets 30 pixels, "SAT.1" with five gets 44.
        shown.remove(QChar(0x86)).remove(QChar(0x87));
        QFont font = painter.font();
        font.setPixelSize(shown.size() > 8 ? 30 : 44);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(12, 12, 196, 108), Qt::AlignCenter | Qt::TextWordWrap, shown);
    }
    // Painting has to be finished before the image is saved below.
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray servicesJson(const QList<SimulatedReceiver::Channel> &channels, bool withPicons)
{
    QJsonArray services;
    for (const SimulatedReceiver::Channel &channel : channels) {
        const QString file = fileFor(channel.reference);
        QJsonObject service {
            {QStringLiteral("servicereference"), channel.reference},
            {QStringLiteral("servicename"), channel.name},
        };
        // Without withPicons the key is missing altogether, not empty. With it, a channel outside
        // the table points to the default picture, and one inside gets a path such as
        // "/picon/zdfhd.png".
        if (withPicons)
            service.insert(QStringLiteral("picon"), file.isEmpty() ? QStringLiteral("/images/default_picon.png")
                                                                   : QStringLiteral("/picon/") + file + QStringLiteral(".png"));
        services.append(service);
    }
    return QJsonDocument(QJsonObject {{QStringLiteral("pos"), 0}, {QStringLiteral("services"), services}})
        .toJson(QJsonDocument::Compact);
}

} // namespace sim::picons
