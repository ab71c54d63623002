#include "ui/CanvasText.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QFont sized(QFont font, double size, QFont::Weight weight, double tracking) {
    // Pixel sizes are whole; half units are rounded, which the eye does not see at canvas scale.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    // Unhinted outlines keep widths proportional when the canvas scales.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString faceFamily() {
#ifdef Q_OS_MACOS
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
#else
    // Lato has every weight the console uses (light to heavy); most desktop
    // faces have only regular and bold.
    static const QString family = QFontDatabase::hasFamily(u"Lato"_s)
                                      ? u"Lato"_s
                                      : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return family;
#endif
}

} // namespace

namespace CanvasText {

QFont font(double size, QFont::Weight weight, double tracking) {
    return sized(QFont(faceFamily()), size, weight, tracking);
}

QFont mono(double size, QFont::Weight weight, double tracking) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    return sized(font, size, weight, tracking);
}

double width(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

void drawFitted(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment,
                double minimumScale) {
    if (rect.isEmpty() || text.isEmpty())
        return;
    const QFontMetricsF metrics(painter.font());
    const double natural = metrics.horizontalAdvance(text);
    const double scale = natural > rect.width() ? std::max(rect.width() / natural, minimumScale) : 1.0;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width() / scale);

    painter.save();
    // Shrink about the anchor the alignment names, so the text stays where it belongs.
    QPointF anchor = rect.center();
    if (alignment & Qt::AlignLeft)
        anchor.setX(rect.left());
    else if (alignment & Qt::AlignRight)
        anchor.setX(rect.right());
    painter.translate(anchor);
    painter.scale(scale, scale);
    painter.translate(-anchor);
    const QRectF box((rect.left() - anchor.x()) / scale + anchor.x(),
                     (rect.top() - anchor.y()) / scale + anchor.y(), rect.width() / scale,
                     rect.height() / scale);
    Qt::Alignment flags = alignment;
    if (!(flags & Qt::AlignVertical_Mask))
        flags |= Qt::AlignVCenter;
    painter.drawText(box, flags.toInt() | Qt::TextSingleLine, shown);
    painter.restore();
}

} // namespace CanvasText
