/*
 * Paints named line glyphs by scaling 24x24 path text to the item's size. A name is looked up in a
 * constant table, its text is parsed into a QPainterPath by parsePath() and arcTo(), and outline()
 * keeps the result in a mutex-guarded cache shared by all items. paint() draws a ring or dot first
 * where the name calls for one, then strokes or fills the cached path. Setters and size changes
 * only request a repaint.
 */
#include "glyph.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// One table row. The path points at a string literal, so nothing has to free it.
struct GlyphShape
{
    const char *path;
    // True paints the inside as well as the stroke; false leaves open lines.
    bool filled;
};

// Built on the first call and constant afterwards, so paint() can read it without the lock that
// guards the parsed paths.
const QHash<QString, GlyphShape> &shapes()
{
    // Tokens must be separated by spaces, as parsePath() splits on them. Full circles, as in
    // "search", are written as two half arcs, because an arc that ends where it starts would
    // become a line in arcTo().
    static const QHash<QString, GlyphShape> table{
        {QStringLiteral("up"), {"M 5 16 L 12 8 L 19 16", false}},
        {QStringLiteral("down"), {"M 5 8 L 12 16 L 19 8", false}},
        {QStringLiteral("left"), {"M 16 5 L 8 12 L 16 19", false}},
        {QStringLiteral("right"), {"M 8 5 L 16 12 L 8 19", false}},
        {QStringLiteral("back"), {"M 15 4 L 7 12 L 15 20", false}},
        {QStringLiteral("disclosure"), {"M 9 5 L 16 12 L 9 19", false}},
        {QStringLiteral("checkmark"), {"M 4 13 L 10 19 L 20 6", false}},
        {QStringLiteral("menu"), {"M 4 6 L 20 6 M 4 12 L 20 12 M 4 18 L 20 18", false}},
        {QStringLiteral("exit"), {"M 6 6 L 18 18 M 18 6 L 6 18", false}},
        {QStringLiteral("volUp"), {"M 3 9 L 7 9 L 12 5 L 12 19 L 7 15 L 3 15 Z M 16 12 L 22 12 M 19 9 L 19 15", false}},
        {QStringLiteral("volDown"), {"M 3 9 L 7 9 L 12 5 L 12 19 L 7 15 L 3 15 Z M 16 12 L 22 12", false}},
        {QStringLiteral("mute"), {"M 3 9 L 7 9 L 12 5 L 12 19 L 7 15 L 3 15 Z M 16 9 L 22 15 M 22 9 L 16 15", false}},
        {QStringLiteral("stop"), {"M 6 6 L 18 6 L 18 18 L 6 18 Z", true}},
        {QStringLiteral("pause"), {"M 8 5 L 8 19 M 16 5 L 16 19", false}},
        {QStringLiteral("play"), {"M 7 5 L 19 12 L 7 19 Z", true}},
        {QStringLiteral("rewind"), {"M 12 6 L 4 12 L 12 18 Z M 20 6 L 12 12 L 20 18 Z", true}},
        {QStringLiteral("forward"), {"M 4 6 L 12 12 L 4 18 Z M 12 6 L 20 12 L 12 18 Z", true}},
        {QStringLiteral("power"), {"M 12 3 L 12 11 M 7 6 A 8 8 0 1 0 17 6", false}},
        {QStringLiteral("refresh"), {"M 19 12 A 7 7 0 1 1 16.9 7 M 17 2.5 L 17 7.5 L 12 7.5", false}},
        {QStringLiteral("search"), {"M 15 15 L 21 21 M 16 10 A 6 6 0 1 1 4 10 A 6 6 0 1 1 16 10", false}},
        {QStringLiteral("remote"), {"M 8 2 L 16 2 L 16 22 L 8 22 Z M 12 6 L 12 6.5 M 10 11 L 14 11 M 10 15 L 14 15", false}},
        {QStringLiteral("zap"), {"M 13 2 L 5 14 L 12 14 L 11 22 L 19 10 L 12 10 Z", true}},
        {QStringLiteral("recordings"), {"M 3 6 L 21 6 L 21 18 L 3 18 Z M 10 9 L 15 12 L 10 15 Z", false}},
        {QStringLiteral("keypad"), {"M 5 5 L 7 5 M 11 5 L 13 5 M 17 5 L 19 5 M 5 11 L 7 11 M 11 11 L 13 11 M 17 11 L 19 11 "
                                    "M 5 17 L 7 17 M 11 17 L 13 17 M 17 17 L 19 17", false}},
        {QStringLiteral("receivers"), {"M 3 8 L 21 8 L 21 16 L 3 16 Z M 6 12 L 8 12 M 17 12 L 18 12 M 7 16 L 6 19 M 17 16 L 18 19", false}},
        {QStringLiteral("tools"), {"M 4 20 L 13 11 M 14 4 A 5 5 0 1 0 20 10 L 17 7 Z", false}},
        {QStringLiteral("screenshot"), {"M 3 7 L 7 7 L 9 4 L 15 4 L 17 7 L 21 7 L 21 19 L 3 19 Z "
                                        "M 16 13 A 4 4 0 1 1 8 13 A 4 4 0 1 1 16 13", false}},
        {QStringLiteral("settings"), {"M 4 7 L 20 7 M 4 17 L 20 17 M 9 4 L 9 10 M 15 14 L 15 20", false}},
        {QStringLiteral("info"), {"M 12 10 L 12 18 M 12 6 L 12 6.5", false}},
        {QStringLiteral("bouquets"), {"M 4 6 L 5 6 M 9 6 L 20 6 M 4 12 L 5 12 M 9 12 L 20 12 M 4 18 L 5 18 M 9 18 L 20 18", false}},
        {QStringLiteral("detail"), {"M 12 11 L 12 17 M 12 7 L 12 7.5", false}},
        // Three quarters of a circle, from three o'clock round to twelve: the activity spinner.
        {QStringLiteral("spinner"), {"M 22 12 A 10 10 0 1 1 12 2", false}},
    };
    return table;
}

// A ring around info and detail, a solid dot for record.
bool hasRing(const QString &name)
{
    // "record" has no row in the table, so its dot is the whole glyph.
    return name == QLatin1String("info") || name == QLatin1String("detail") || name == QLatin1String("record");
}

// An SVG elliptical arc (no axis rotation) from `from` to `to`, as the path's own arc.
void arcTo(QPainterPath &path, QPointF from, qreal rx, qreal ry, bool largeArc, bool sweep, QPointF to)
{
    // Also keeps the divisions below from dividing by zero.
    if (rx <= 0 || ry <= 0 || from == to) {
        path.lineTo(to);
        return;
    }
    // Half the vector between the end points; the centre is solved relative to their midpoint and
    // moved back afterwards.
    const qreal x1 = (from.x() - to.x()) / 2;
    const qreal y1 = (from.y() - to.y()) / 2;
    // Radii too small to reach the end point grow until they do.
    const qreal lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const qreal num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const qreal den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Two ellipses pass through both points, and the flags choose between their centres. After the
    // radii have grown the ratio should be 0, but rounding can push it just below, which sqrt
    // would turn into NaN. For "spinner", (22,12) to (12,2) with radius 10, x1 and y1 are 5, the
    // ratio is 1 and coef is -1, giving the centre (12,12).
    const qreal coef = (largeArc != sweep ? 1 : -1) * std::sqrt(std::max<qreal>(0, num / den));
    const qreal cx1 = coef * rx * y1 / ry;
    const qreal cy1 = -coef * ry * x1 / rx;
    const QPointF centre(cx1 + (from.x() + to.x()) / 2, cy1 + (from.y() + to.y()) / 2);
    const qreal start = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    qreal span = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - start;
    // The raw difference may go the wrong way round, so a full turn is added or taken off. With y
    // pointing down, a set sweep flag means clockwise on screen. "spinner" starts at 0 and ends at
    // -90 degrees; sweep makes the span 270.
    if (sweep && span < 0)
        span += 2 * M_PI;
    else if (!sweep && span > 0)
        span -= 2 * M_PI;
    // The path's angles turn the other way round: counter-clockwise on screen is positive.
    const qreal toDegrees = 180 / M_PI;
    path.arcTo(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), -start * toDegrees, -span * toDegrees);
}

} // namespace

Glyph::Glyph(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_color(QStringLiteral("#ffffff")) // the key glyph colour
{
    // Matches the glyph box, so an item left at its implicit size is painted at scale 1.
    setImplicitSize(24, 24);
    setAntialiasing(true);
}

void Glyph::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    update();
    emit nameChanged();
}

void Glyph::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void Glyph::setLineWidth(qreal width)
{
    // The comparison is relative, so tiny rounding differences do not cause a repaint.
    if (qFuzzyCompare(m_lineWidth, width))
        return;
    m_lineWidth = width;
    update();
    emit lineWidthChanged();
}

void Glyph::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // paint() derives its scale from the size; a mere move needs no repaint.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// Stops at an unknown command or when the numbers run out, and returns what was built so far: "M 5
// 16 L 12" gives just the move. The letter must be repeated for each point, since a number in
// command position ends the parse.
QPainterPath Glyph::parsePath(QStringView text)
{
    QPainterPath path;
    const QList<QStringView> parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qsizetype i = 0;
    // Each call consumes a token, so callers read into separate variables; as arguments of one
    // call the order would be unspecified.
    auto number = [&](bool *ok) -> qreal {
        if (i >= parts.size()) {
            *ok = false;
            return 0;
        }
        return parts.at(i++).toDouble(ok);
    };
    while (i < parts.size()) {
        const QStringView command = parts.at(i++);
        bool ok = true;
        if (command == u"M" || command == u"L") {
            const qreal x = number(&ok);
            const qreal y = number(&ok);
            if (!ok)
                break;
            if (command == u"M")
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        } else if (command == u"A") {
            const qreal rx = number(&ok);
            const qreal ry = number(&ok);
            number(&ok); // axis rotation: the glyphs' arcs are upright
            const bool largeArc = number(&ok) != 0;
            const bool sweep = number(&ok) != 0;
            const qreal x = number(&ok);
            const qreal y = number(&ok);
            if (!ok)
                break;
            // The path text gives only the arc's end; its start is wherever the previous command
            // left off.
            arcTo(path, path.currentPosition(), rx, ry, largeArc, sweep, QPointF(x, y));
        } else if (command == u"Z") {
            path.closeSubpath();
        } else {
            break;
        }
    }
    return path;
}

QPainterPath Glyph::outline(const QString &name)
{
    // Parsed once per name: the same few glyphs are drawn over and over (on the render thread).
    static QMutex mutex;
    static QHash<QString, QPainterPath> parsed;
    // Held through lookup, parsing and insert, and while the result is copied out, since another
    // thread's insert could move the entries.
    QMutexLocker lock(&mutex);
    const auto found = parsed.constFind(name);
    if (found != parsed.constEnd())
        return *found;
    const auto shape = shapes().constFind(name);
    QPainterPath path;
    if (shape != shapes().constEnd())
        path = parsePath(QString::fromLatin1(shape->path));
    // An unknown name is stored too, as an empty path.
    parsed.insert(name, path);
    return path;
}

void Glyph::paint(QPainter *painter)
{
    if (width() <= 0 || height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The axes scale separately, so a non-square item stretches the glyph. The stroke scales as
    // well: at 48x48 a width of 2.2 becomes 4.4.
    painter->scale(width() / 24, height() / 24);
    if (hasRing(m_name)) {
        // The ring's outer edge at 84% of the box, its stroke inside that edge.
        const qreal outer = 24 * 0.84 / 2;
        if (m_name == QLatin1String("record")) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_color);
            painter->drawEllipse(QPointF(12, 12), outer, outer);
        } else {
            painter->setPen(QPen(m_color, m_lineWidth));
            painter->setBrush(Qt::NoBrush);
            // A stroke straddles its path, so half its width comes off: 10.08 - 1.1 = 8.98 at the
            // default width, and the outer edge stays at 10.08.
            const qreal r = outer - m_lineWidth / 2;
            painter->drawEllipse(QPointF(12, 12), r, r);
        }
    }
    const auto shape = shapes().constFind(m_name);
    if (shape == shapes().constEnd())
        return;
    // Round caps turn very short strokes, such as the half-unit one in "info", into dots. Filled
    // shapes get this stroke too, so they extend half a line width past their path.
    painter->setPen(QPen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(shape->filled ? QBrush(m_color) : QBrush(Qt::NoBrush));
    painter->drawPath(outline(m_name));
}
