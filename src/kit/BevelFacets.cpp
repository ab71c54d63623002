/*
 * Builds the eight bevel quads that lie between an outer octagon and a smaller inner one, and
 * paints each quad twice, once in shade and once in light, splitting its opacity by the facet's
 * weight. facets() works from the origin, so paint() translates to the rectangle first.
 */
#include "kit/BevelFacets.h"

#include "kit/OctagonGeometry.h"

#include <algorithm>

QList<BevelFacets::Facet> BevelFacets::facets(const QSizeF& size) const {
    const QRectF bounds(0, 0, size.width(), size.height());
    const QList<QPointF> outer = OctagonGeometry::points(bounds, outerCut);
    // The inner cut is smaller than the outer one by 0.42 of the inset and never drops below 2.
    // With the defaults, 28 - 0.42 * 11 = 23.38.
    const QList<QPointF> inner = OctagonGeometry::points(bounds.adjusted(inset, inset, -inset, -inset),
                                                         std::max(outerCut - 0.42 * inset, 2.0));
    if (outer.size() < 8 || inner.size() < 8)
        return {};
    QList<Facet> result;
    for (int i = 0; i < 8; ++i) {
        const int j = (i + 1) % 8;
        // Point j wraps around to 0, so facet 7 closes the ring between the last corner and the
        // first.
        result.append({QPolygonF({outer[i], outer[j], inner[j], inner[i]}), weights[static_cast<size_t>(i)]});
    }
    return result;
}

void BevelFacets::paint(QPainter& painter, const QRectF& rect) const {
    painter.save();
    const double base = painter.opacity();
    painter.translate(rect.topLeft());
    painter.setPen(Qt::NoPen);
    for (const Facet& facet : facets(rect.size())) {
        // Both layers take the painter's existing opacity as their base. The top facet (weight
        // 0.8) gets 20% shade and 80% light.
        painter.setOpacity(base * (1.0 - facet.weight));
        painter.setBrush(shade);
        painter.drawPolygon(facet.quad);
        painter.setOpacity(base * facet.weight);
        painter.setBrush(light);
        painter.drawPolygon(facet.quad);
    }
    painter.restore();
}
