#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <array>

// The eight sloped faces between a cut-corner key's outline and its face,
// lit from the upper left.
struct BevelFacets {
    double outerCut = 28.0;
    double inset = 11.0;
    QColor light{};
    QColor shade{};

    struct Facet {
        QPolygonF quad{};
        double weight = 0.0; // share of `light`; the rest is `shade`
    };

    // Facet 0 is the top edge, then clockwise.
    static constexpr std::array<double, 8> weights{0.8, 0.55, 0.3, 0.05, 0.0, 0.1, 0.35, 0.65};

    // Empty when either octagon degenerates.
    [[nodiscard]] QList<Facet> facets(const QSizeF& size) const;

    void paint(QPainter& painter, const QRectF& rect) const;
};
