/*
 * Draws each site row by hand, at a scale set through setScale, which rebuilds both fonts and asks
 * views to lay out again. sizeHint and paint share the same unit constants multiplied by the
 * scale, so the row height covers both the tile and the two text lines. Paint reads the model only
 * through its roles: the home link decides hover and the open symbol, the symbol role picks the
 * tile glyph, and name and example are elided to the space left over.
 */
#include "ui/SiteRowDelegate.h"

#include "ui/SiteListModel.h"
#include "ui/SitePageMetrics.h"
#include "ui/Symbols.h"
#include "ui/TWTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Sizes are in canvas units and are multiplied by the scale before use.
constexpr double kRowHeight = 62;
constexpr double kInset = 2;
constexpr double kRadius = 10;
constexpr double kPadX = 12;
constexpr double kTile = 40;
constexpr double kTileRadius = 9;
constexpr double kSymbol = 20;
constexpr double kGap = 14;
constexpr double kLineGap = 3;
constexpr double kOpenSymbol = 16;
constexpr double kNameSize = 16;
constexpr double kExampleSize = 13;

} // namespace

SiteRowDelegate::SiteRowDelegate(QObject* parent)
    : QAbstractItemDelegate(parent) {
    setScale(1);
}

void SiteRowDelegate::setScale(double scale) {
    m_scale = scale;
    m_nameFont = SitePageMetrics::font(kNameSize, scale, QFont::DemiBold);
    m_exampleFont = SitePageMetrics::font(kExampleSize, scale);
    // An invalid index tells views that every row's size may have changed.
    Q_EMIT sizeHintChanged(QModelIndex());
}

QSize SiteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const double text =
        QFontMetricsF(m_nameFont).height() + kLineGap * m_scale + QFontMetricsF(m_exampleFont).height() + 8;
    // Takes the tallest of three: the nominal row, the text block plus 8 pixels, and the tile plus
    // 8. At a small scale the minimum-size fonts can make the text the tallest; at scale 1 the row
    // is 62 pixels unless the fonts need more.
    const double height = std::max({kRowHeight * m_scale, text, kTile * m_scale + 8});
    return {option.rect.width(), static_cast<int>(std::ceil(height))};
}

void SiteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const double s = m_scale;
    const QRectF row = QRectF(option.rect).adjusted(kInset * s, kInset * s, -kInset * s, -kInset * s);
    const bool link = index.data(SiteListModel::HomeRole).toUrl().isValid();
    // A row without a link never gets the hover fill, but a focused one still gets its ring.
    const bool hovered = link && (option.state & QStyle::State_MouseOver);
    const bool focused = option.state & QStyle::State_HasFocus;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (hovered || focused) {
        painter->setPen(focused ? QPen(TWTheme::signal(), std::max(1.5, 2 * s)) : Qt::NoPen);
        painter->setBrush(QColor::fromRgbF(1, 1, 1, hovered ? 0.06f : 0.03f));
        painter->drawRoundedRect(row, kRadius * s, kRadius * s);
    }

    const double tileSize = kTile * s;
    const QRectF tile(row.left() + kPadX * s, row.center().y() - tileSize / 2, tileSize, tileSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(TWTheme::rail());
    painter->drawRoundedRect(tile, kTileRadius * s, kTileRadius * s);
    painter->setFont(Symbols::font(std::max(kSymbol * s, SitePageMetrics::minimumPixels)));
    painter->setPen(TWTheme::quiet());
    painter->drawText(tile, Qt::AlignCenter,
                      Symbols::ligature(index.data(SiteListModel::SymbolRole).toString()));

    double right = row.right() - kPadX * s;
    if (hovered || focused) {
        // Where the row leads: out to the browser.
        const double open = std::max(kOpenSymbol * s, SitePageMetrics::minimumPixels);
        if (link) {
            painter->setFont(Symbols::font(open));
            painter->drawText(QRectF(right - open, row.top(), open, row.height()), Qt::AlignCenter,
                              Symbols::ligature(u"arrow.up.right.square"));
        }
        // The space is reserved on focus even when no arrow is drawn, so the text lays out the
        // same for rows with and without a link.
        right -= open + kGap * s;
    }

    const double left = tile.right() + kGap * s;
    // Clamped so a very narrow row gives zero width rather than a negative rectangle.
    const double width = std::max(0.0, right - left);
    const QFontMetricsF name(m_nameFont);
    const QFontMetricsF example(m_exampleFont);
    const double block = name.height() + kLineGap * s + example.height();
    // The two lines are centred together, as one block, on the row's middle.
    const double top = row.center().y() - block / 2;
    painter->setFont(m_nameFont);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRectF(left, top, width, name.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      SitePageMetrics::elided(name, index.data(SiteListModel::NameRole).toString(), width));
    painter->setFont(m_exampleFont);
    painter->setPen(TWTheme::quiet());
    painter->drawText(
        QRectF(left, top + name.height() + kLineGap * s, width, example.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        SitePageMetrics::elided(example, index.data(SiteListModel::ExampleRole).toString(), width));
    painter->restore();
}
