/*
 * Paints each extractor row straight from the model's roles: a focus ring or a hairline below, the
 * not-working mark flush right, and the name over an optional description, centred vertically.
 * setScale builds the fonts and the mark's width that both painting and sizing use. The
 * constructor calls it with 1, and every later call tells views to measure their rows again.
 */
#include "ui/ExtractorRowDelegate.h"

#include "ui/ExtractorListModel.h"
#include "ui/SitePageMetrics.h"
#include "ui/TWTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Sizes in canvas units; each is multiplied by the current scale before use.
constexpr double kRowHeight = 52;
constexpr double kPadX = 12;
constexpr double kGap = 16;
constexpr double kLineGap = 2;
constexpr double kRadius = 8;
constexpr double kNameSize = 15;
constexpr double kDescriptionSize = 13;
constexpr double kMarkSize = 12;

} // namespace

ExtractorRowDelegate::ExtractorRowDelegate(QObject* parent)
    : QAbstractItemDelegate(parent)
    , m_mark(ExtractorListModel::notWorkingMark()) {
    setScale(1);
}

void ExtractorRowDelegate::setScale(double scale) {
    m_scale = scale;
    m_nameFont = SitePageMetrics::font(kNameSize, scale, QFont::DemiBold);
    m_descriptionFont = SitePageMetrics::font(kDescriptionSize, scale);
    m_markFont = SitePageMetrics::font(kMarkSize, scale, QFont::DemiBold);
    m_markWidth = QFontMetricsF(m_markFont).horizontalAdvance(m_mark);
    Q_EMIT sizeHintChanged(QModelIndex());
}

QSize ExtractorRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The row is as tall as the larger of the fixed height and the two text lines plus 8 pixels.
    // For example, at scale 1 with lines of 18 and 16 pixels the text needs 44, so the row stays
    // at 52.
    const double text = QFontMetricsF(m_nameFont).height() + kLineGap * m_scale +
                        QFontMetricsF(m_descriptionFont).height() + 8;
    return {option.rect.width(), static_cast<int>(std::ceil(std::max(kRowHeight * m_scale, text)))};
}

void ExtractorRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const double s = m_scale;
    const QRectF row(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    // A hairline between rows; the focused row is outlined instead.
    if (option.state & QStyle::State_HasFocus) {
        // A pen is centred on its path, so insetting the ring by half the pen width keeps the
        // whole stroke inside the row. The pen is never thinner than 1.5 pixels.
        const double edge = std::max(1.5, 2 * s);
        const QRectF ring = row.adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
        painter->setPen(QPen(TWTheme::signal(), edge));
        painter->setBrush(QColor::fromRgbF(1, 1, 1, 0.03f));
        painter->drawRoundedRect(ring, kRadius * s, kRadius * s);
    } else if (index.row() + 1 < index.model()->rowCount()) {
        painter->setPen(QPen(TWTheme::line(), 1));
        painter->drawLine(QPointF(row.left() + kPadX * s, row.bottom() + 0.5),
                          QPointF(row.right() - kPadX * s, row.bottom() + 0.5));
    }

    double right = row.right() - kPadX * s;
    if (!index.data(ExtractorListModel::WorkingRole).toBool()) {
        painter->setFont(m_markFont);
        painter->setPen(TWTheme::signal());
        painter->drawText(QRectF(right - m_markWidth - 1, row.top(), m_markWidth + 1, row.height()),
                          Qt::AlignRight | Qt::AlignVCenter, m_mark);
        // The text column then ends one gap to the left of the mark.
        right -= m_markWidth + kGap * s;
    }

    const double left = row.left() + kPadX * s;
    const double width = std::max(0.0, right - left);
    const QString description = index.data(ExtractorListModel::DescriptionRole).toString();
    const QFontMetricsF name(m_nameFont);
    const QFontMetricsF detail(m_descriptionFont);
    // Without a description, the name alone is centred in the row.
    const double block = name.height() + (description.isEmpty() ? 0 : kLineGap * s + detail.height());
    const double top = row.center().y() - block / 2;
    painter->setFont(m_nameFont);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(
        QRectF(left, top, width, name.height()), Qt::AlignLeft | Qt::AlignVCenter,
        SitePageMetrics::elided(name, index.data(ExtractorListModel::NameRole).toString(), width));
    if (!description.isEmpty()) {
        painter->setFont(m_descriptionFont);
        painter->setPen(TWTheme::quiet());
        painter->drawText(QRectF(left, top + name.height() + kLineGap * s, width, detail.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          SitePageMetrics::elided(detail, description, width));
    }
    painter->restore();
}
