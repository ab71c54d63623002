/*
 * Paints a screw as a dark disc, a metal head inset by 2 with a radial gradient and a faint rim,
 * and a dark slot bar turned by slotAngle about the centre. key() covers only the two theme
 * colours it uses.
 */
#include "kit/ScrewElement.h"

#include "kit/KitPainting.h"

#include <QRadialGradient>

QString ScrewElement::key() const {
    return theme.color(QStringLiteral("screw")).name(QColor::HexArgb) +
           theme.color(QStringLiteral("metalLow")).name(QColor::HexArgb);
}

void ScrewElement::paintBase(QPainter& painter, const QRectF& rect) const {
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.9));
    painter.drawEllipse(rect);

    const QRectF head = rect.adjusted(2, 2, -2, -2);
    // The highlight sits toward the upper left with a fixed radius of 10 whatever the screw's
    // size, so larger heads reach the dark colour sooner.
    QRadialGradient metal(QPointF(rect.left() + 0.35 * rect.width(), rect.top() + 0.3 * rect.height()), 10.0);
    metal.setColorAt(0, theme.color(QStringLiteral("screw")));
    metal.setColorAt(1, theme.color(QStringLiteral("metalLow")));
    painter.setBrush(metal);
    painter.drawEllipse(head);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12), 0.8));
    painter.drawEllipse(head);

    // Translating and rotating only after the ellipses turns just the slot; restore undoes both.
    painter.translate(rect.center());
    painter.rotate(slotAngle);
    // A 9 by 2 bar centred on the screw's middle.
    painter.fillRect(QRectF(-4.5, -1.0, 9.0, 2.0), QColor::fromRgbF(0, 0, 0, 0.85));
    painter.restore();
}
