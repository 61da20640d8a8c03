#pragma once
// Key and bar glyphs: line drawings in a 24x24 box, painted by one item each (no icon theme, and
// none of the four to five objects a Shape with its path would cost per glyph).
#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class Glyph : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // up down left right ok menu exit info volUp volDown mute play pause stop record rewind forward
    // power refresh search back disclosure checkmark detail remote zap recordings keypad receivers
    // tools screenshot settings bouquets spinner; an unknown name draws nothing.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The stroke in units of the 24x24 box.
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)

public:
    explicit Glyph(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

    void paint(QPainter *painter) override;

    // The outline of a glyph in the 24x24 box, from its path text (M, L, A and Z commands with
    // absolute coordinates); empty for an unknown name.
    static QPainterPath outline(const QString &name);
    static QPainterPath parsePath(QStringView text);

signals:
    void nameChanged();
    void colorChanged();
    void lineWidthChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QString m_name;
    QColor m_color;
    qreal m_lineWidth = 2.2;
};
