/*
 * Checks the geometry and lighting arithmetic of the kit's drawing elements with data-driven
 * QtTest cases: chamfered console and octagon outlines, polygon placement, lamp segment columns,
 * bevel facets, surface shape selection and the halo pulses of action keys and buttons. Each data
 * function feeds rows to the test slot of the same name, which fetches the columns in declaration
 * order. Most expectations are built with the local corners() helper and compared point by point.
 * An absolute tolerance of 1e-9 lets results such as 38/3 match without exact floating equality.
 */
#include "TestMain.h"
#include "kit/ActionElement.h"
#include "kit/BevelFacets.h"
#include "kit/ButtonElement.h"
#include "kit/ConsoleShape.h"
#include "kit/LampElement.h"
#include "kit/OctagonGeometry.h"
#include "kit/PolygonShape.h"
#include "kit/SurfaceElement.h"

#include <QGuiApplication>
#include <QtTest>

#include <limits>

using Points = QList<QPointF>;

namespace {

// Each coordinate is compared against an absolute 1e-9, unlike QCOMPARE's relative fuzzy match, so
// values near zero are held to the same bound as large ones.
bool fuzzyEqual(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

// Both position and size count, since the top-left and bottom-right corners are each compared.
bool fuzzyEqual(const QRectF& a, const QRectF& b) {
    return fuzzyEqual(a.topLeft(), b.topLeft()) && fuzzyEqual(a.bottomRight(), b.bottomRight());
}

// Builds the eight vertices of r with every corner cut back by c. It starts at the left end of the
// top edge and goes clockwise on screen (y down): top edge, right edge, bottom edge, left edge.
// The shapes under test must emit vertices in this same order, because comparison is by index.
// With c 0 each rectangle corner appears twice.
Points corners(QRectF r, double c) {
    return {{r.left() + c, r.top()},     {r.right() - c, r.top()},    {r.right(), r.top() + c},
            {r.right(), r.bottom() - c}, {r.right() - c, r.bottom()}, {r.left() + c, r.bottom()},
            {r.left(), r.bottom() - c},  {r.left(), r.top() + c}};
}

} // namespace

class TestKitGeometry : public QObject {
    Q_OBJECT

private slots:
    void consoleShape_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("cut");
        QTest::addColumn<double>("inset");
        QTest::addColumn<Points>("expected");

        // Height 12 is the short side, and 12/4 = 3 is below the cut of 8, so the quarter limit
        // wins.
        QTest::addRow("20x12 cut 8: a quarter of 12")
            << QRectF(0, 0, 20, 12) << 8.0 << 0.0 << corners({0, 0, 20, 12}, 3);
        // A quarter of the short side is 100/4 = 25, which is above 8, so the requested cut
        // stands.
        QTest::addRow("large: the cut itself")
            << QRectF(10, 20, 200, 100) << 8.0 << 0.0 << corners({10, 20, 200, 100}, 8);
        // An inset of 11 on all sides leaves 11,11,78,38; a quarter of 38 is 9.5, which undercuts
        // 23.38.
        QTest::addRow("inset 11 shrinks before the quarter rule")
            << QRectF(0, 0, 100, 60) << 23.38 << 11.0 << corners({11, 11, 78, 38}, 9.5);
        // An inset of 6 on a 12-high rect leaves zero height, so the shape yields no points at all
        // rather than a degenerate outline.
        QTest::addRow("inset past the middle: nothing") << QRectF(0, 0, 20, 12) << 8.0 << 6.0 << Points{};
        QTest::addRow("cut 0: a plain rectangle")
            << QRectF(0, 0, 20, 12) << 0.0 << 0.0 << corners({0, 0, 20, 12}, 0);
        // 2 - 4.62 = -2.62 is clamped to 0, so the inset rect comes back with square corners.
        QTest::addRow("negative cut (small key cut less 4.62): no crossed corners")
            << QRectF(0, 0, 100, 60) << 2.0 - 4.62 << 11.0 << corners({11, 11, 78, 38}, 0);
    }

    void consoleShape() {
        QFETCH(QRectF, rect);
        QFETCH(double, cut);
        QFETCH(double, inset);
        QFETCH(Points, expected);
        // The expected points lie in the shrunk rect, so the inset set on the temporary shape is
        // applied when points() runs on the full rect.
        const Points points = ConsoleShape{cut}.inset(inset).points(rect);
        // Sizes are compared first so the index loop below never reads past either list.
        QCOMPARE(points.size(), expected.size());
        for (int i = 0; i < points.size(); ++i)
            QVERIFY2(fuzzyEqual(points[i], expected[i]), qPrintable(QString::number(i)));
    }

    void octagon_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("cut");
        QTest::addColumn<Points>("expected");
        // Octagons limit the cut to a third of the short side: 12/3 = 4.
        QTest::addRow("20x12 cut 8: a third of 12")
            << QRectF(0, 0, 20, 12) << 8.0 << corners({0, 0, 20, 12}, 4);
        // 30/3 = 10 undercuts 28, and the rect's offset of 5,5 carries into every vertex.
        QTest::addRow("90x30 cut 28: 10") << QRectF(5, 5, 90, 30) << 28.0 << corners({5, 5, 90, 30}, 10);
        // 100/3 ≈ 33.3 exceeds 28, so the cut is used as given.
        QTest::addRow("300x100 cut 28") << QRectF(0, 0, 300, 100) << 28.0 << corners({0, 0, 300, 100}, 28);
        // A zero width gives an empty list, not eight coincident points.
        QTest::addRow("empty rectangle") << QRectF(0, 0, 0, 10) << 8.0 << Points{};
        QTest::addRow("negative cut counts as 0")
            << QRectF(0, 0, 30, 20) << -3.0 << corners({0, 0, 30, 20}, 0);
    }

    void octagon() {
        QFETCH(QRectF, rect);
        QFETCH(double, cut);
        QFETCH(Points, expected);
        const Points points = OctagonGeometry::points(rect, cut);
        QCOMPARE(points.size(), expected.size());
        for (int i = 0; i < points.size(); ++i)
            QVERIFY2(fuzzyEqual(points[i], expected[i]), qPrintable(QString::number(i)));
    }

    void polygonMapsItsBoundsOntoTheRect() {
        const PolygonShape shape{
            {{55, 77}, {66, 63}, {151, 63}, {166, 52}, {1139, 52}, {1139, 200}, {66, 200}}};
        // The bounds span x 55..1139 and y 52..200 over all vertices, giving width 1084 and height
        // 148.
        QCOMPARE(shape.bounds(), QRectF(55, 52, 1084, 148));
        // Placed at its own bounds the polygon stays at its canvas coordinates.
        const QPainterPath atHome = shape.path(shape.bounds());
        QCOMPARE(atHome.elementAt(0).x, 55.0);
        QCOMPARE(atHome.elementAt(0).y, 77.0);
        // Only a shift is expected, not a scale. Vertex 3, (166, 52), minus the bounds' top-left
        // (55, 52) gives (111, 0), even though the target is just 10 wide.
        const QPainterPath moved = shape.path(QRectF(0, 0, 10, 10));
        QCOMPARE(QPointF(moved.elementAt(3)), QPointF(111, 0));
        // A polygon with no vertices yields an empty path for any rect.
        QVERIFY(PolygonShape{}.path(QRectF(0, 0, 10, 10)).isEmpty());
    }

    void lampSegments_data() {
        QTest::addColumn<QSizeF>("slot");
        QTest::addColumn<int>("count");
        QTest::addColumn<QRectF>("column");
        QTest::addColumn<double>("gap");
        QTest::addColumn<QList<QRectF>>("segments");

        // The column sits at 0.28 and 0.44 of the slot width (5.88, 9.24) and 4 in from top and
        // bottom (82 - 8 = 74). Three segments with two gaps of 4 share 74 - 8 = 66, so each is
        // 22, at y 4, 30 and 56.
        QTest::addRow("21x82, 3 segments")
            << QSizeF(21, 82) << 3 << QRectF(5.88, 4, 9.24, 74) << 4.0
            << QList<QRectF>{{5.88, 4, 9.24, 22}, {5.88, 30, 9.24, 22}, {5.88, 56, 9.24, 22}};
        // A single segment needs no gap, so the gap is 0 and the segment equals the column.
        QTest::addRow("21x82, 1 segment fills the column")
            << QSizeF(21, 82) << 1 << QRectF(5.88, 4, 9.24, 74) << 0.0 << QList<QRectF>{{5.88, 4, 9.24, 74}};
        // The same proportions on width 10 give 2.8 and 4.4, and the 60-high slot gives a column
        // 52 high.
        QTest::addRow("count 0 counts as 1")
            << QSizeF(10, 60) << 0 << QRectF(2.8, 4, 4.4, 52) << 0.0 << QList<QRectF>{{2.8, 4, 4.4, 52}};
        // A column 4 high cannot hold two gaps of 4, so (4 - 8) / 3 is clamped to 0. The segments
        // still step by the gap: 4, 8, 12.
        QTest::addRow("too many for the height: empty segments, no negative heights")
            << QSizeF(10, 12) << 3 << QRectF(2.8, 4, 4.4, 4) << 4.0
            << QList<QRectF>{{2.8, 4, 4.4, 0}, {2.8, 8, 4.4, 0}, {2.8, 12, 4.4, 0}};
    }

    void lampSegments() {
        QFETCH(QSizeF, slot);
        QFETCH(int, count);
        QFETCH(QRectF, column);
        QFETCH(double, gap);
        QFETCH(QList<QRectF>, segments);
        const LampElement::Geometry g = LampElement::geometry(slot, count);
        QVERIFY(fuzzyEqual(g.column, column));
        QCOMPARE(g.gap, gap);
        QCOMPARE(g.segments.size(), segments.size());
        for (int i = 0; i < segments.size(); ++i)
            QVERIFY2(fuzzyEqual(g.segments[i], segments[i]), qPrintable(QString::number(i)));
    }

    void lampTakesTheSkinsCountUnlessGiven() {
        SkinTheme theme;
        theme.lamp.segments = 5;
        QCOMPARE((LampElement{theme}.segmentCount()), 5);
        // A count given to the constructor overrides the theme's count.
        QCOMPARE((LampElement{theme, 2}.segmentCount()), 2);
        theme.lamp.segments = -1;
        // A negative count from the theme is raised to 1.
        QCOMPARE((LampElement{theme}.segmentCount()), 1);
        // A skin file's absurd count is bounded, not looped over.
        theme.lamp.segments = std::numeric_limits<int>::max();
        QCOMPARE((LampElement{theme}.segmentCount()), LampElement::maxSegments);
        // geometry() applies the same cap itself, so a caller passing the raw theme count gets at
        // most maxSegments rectangles.
        QCOMPARE(LampElement::geometry({21, 82}, theme.lamp.segments).segments.size(),
                 LampElement::maxSegments);
    }

    void bevelFacets() {
        // The outer cut is 28 and the inset 11; the two colours are passed but not checked here.
        const BevelFacets bevel{28, 11, Qt::white, Qt::black};
        const QList<BevelFacets::Facet> facets = bevel.facets(QSizeF(100, 60));
        // There is one facet per edge of the eight-sided outline.
        QCOMPARE(facets.size(), 8);
        // The weights are listed per facet in corners() order: they fall from the top edge to the
        // bottom one at index 4 and rise again up the left side.
        const QList<double> weights{0.8, 0.55, 0.3, 0.05, 0.0, 0.1, 0.35, 0.65};
        // Outer cut min(60/3, 28) = 20; inner rect 11,11,78,38 with cut min(38/3, 28 - 4.62).
        const Points outer = corners({0, 0, 100, 60}, 20);
        const Points inner = corners({11, 11, 78, 38}, 38.0 / 3.0);
        for (int i = 0; i < 8; ++i) {
            // j wraps 7 to 0, so the last facet closes the ring between the left-top vertex and
            // the first top vertex.
            const int j = (i + 1) % 8;
            QCOMPARE(facets[i].weight, weights[i]);
            const QPolygonF quad = facets[i].quad;
            QCOMPARE(quad.size(), 4);
            // Each quad runs along the outer edge from vertex i to j, then back along the inner
            // edge from j to i, so every facet winds the same way.
            QVERIFY(fuzzyEqual(quad[0], outer[i]));
            QVERIFY(fuzzyEqual(quad[1], outer[j]));
            QVERIFY(fuzzyEqual(quad[2], inner[j]));
            QVERIFY(fuzzyEqual(quad[3], inner[i]));
        }
        // Facet 0 is the top edge and the brightest; facet 4 the bottom and darkest.
        QCOMPARE(facets[0].quad[0].y(), 0.0);
        QCOMPARE(facets[4].quad[0].y(), 60.0);

        // A small inner cut keeps its floor of 2.
        const QList<BevelFacets::Facet> sharp =
            BevelFacets{3, 5, Qt::white, Qt::black}.facets(QSizeF(100, 60));
        // 3 - 4.62 is negative, and 50/3 is larger, so the inner cut is the floor of 2. Inset 5
        // then puts inner vertex 0 at (5 + 2, 5), which is quad[3] of facet 0.
        QVERIFY(fuzzyEqual(sharp[0].quad[3], QPointF(7, 5)));

        // Twice an inset of 40 exceeds the height of 60, so no inner rect remains and no facets
        // are produced.
        QVERIFY((BevelFacets{28, 40, Qt::white, Qt::black}.facets(QSizeF(100, 60))).isEmpty());
    }

    void surfaceShape_data() {
        QTest::addColumn<bool>("chamfer");
        QTest::addColumn<std::optional<double>>("corner");
        QTest::addColumn<std::optional<double>>("cut");
        QTest::addColumn<bool>("cutCorners");
        QTest::addColumn<double>("size");

        // chamfer selects the cut-corner ConsoleShape; with no corner on the look, the passed cut
        // of 12 is used.
        QTest::addRow("chamfer, cut given")
            << true << std::optional<double>() << std::optional(12.0) << true << 12.0;
        // A corner set on the look takes precedence over the cut argument.
        QTest::addRow("the look's corner wins")
            << true << std::optional(5.0) << std::optional(12.0) << true << 5.0;
        // Without chamfer the result is a RoundedShape, whose radius defaults to 8 when neither
        // corner nor cut is set.
        QTest::addRow("rounded, nothing given: 8")
            << false << std::optional<double>() << std::optional<double>() << false << 8.0;
        // The cut argument also sets the radius of a rounded shape.
        QTest::addRow("rounded with cut")
            << false << std::optional<double>() << std::optional(4.0) << false << 4.0;
    }

    void surfaceShape() {
        QFETCH(bool, chamfer);
        QFETCH(std::optional<double>, corner);
        QFETCH(std::optional<double>, cut);
        QFETCH(bool, cutCorners);
        QFETCH(double, size);
        SkinTheme::Surface look;
        look.chamfer = chamfer;
        look.corner = corner;
        const ElementShape shape = SurfaceElement::shapeFor(look, cut);
        // std::get throws std::bad_variant_access when the shape holds the other alternative, so
        // the wrong kind of shape fails the row instead of comparing a wrong member.
        if (cutCorners)
            QCOMPARE(std::get<ConsoleShape>(shape).cut, size);
        else
            QCOMPARE(std::get<RoundedShape>(shape).radius, size);
    }

    void actionHalo_data() {
        QTest::addColumn<double>("strength");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("period");

        // The expected bounds are 0.55 and 1.15 times the strength (0.33 and 0.69 for 0.6), at a
        // base period of 4.8 s.
        QTest::addRow("default") << 0.6 << 1.0 << false << false << 0.33 << 0.69 << 4.8;
        // Hover multiplies both bounds by 1.25: 0.33 becomes 0.4125 and 0.69 becomes 0.8625.
        QTest::addRow("hover raises by a quarter") << 0.6 << 1.0 << true << false << 0.4125 << 0.8625 << 4.8;
        // At strength 1 the hovered high would be 1.15 × 1.25 = 1.4375, so it is capped at 1. The
        // low, 0.55 × 1.25 = 0.6875, stays below the cap.
        QTest::addRow("bright hover caps at 1") << 1.0 << 1.0 << true << false << 0.6875 << 1.0 << 4.8;
        // Busy changes only the period, to 1.4 s, and leaves the bounds alone.
        QTest::addRow("busy breathes faster") << 0.6 << 1.0 << false << true << 0.33 << 0.69 << 1.4;
        QTest::addRow("speed 2 halves the period") << 0.6 << 2.0 << false << false << 0.33 << 0.69 << 2.4;
        // Speed 0 is raised to 0.1, so the period is 4.8 / 0.1 = 48 rather than a division by
        // zero.
        QTest::addRow("speed 0 uses 0.1") << 0.6 << 0.0 << false << false << 0.33 << 0.69 << 48.0;
    }

    void actionHalo() {
        QFETCH(double, strength);
        QFETCH(double, speed);
        QFETCH(bool, hover);
        QFETCH(bool, busy);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, period);
        SkinTheme theme;
        theme.glow = {strength, speed};
        // The flags are passed by position as true, busy, hover; swapping the last two would test
        // hover as busy.
        const ActionElement key{theme, theme.action, true, busy, hover};
        const Pulse halo = key.haloPulse();
        // qFuzzyCompare is relative, which suits these non-zero expectations but would fail for an
        // expected 0.
        QVERIFY(qFuzzyCompare(halo.low(), low));
        QVERIFY(qFuzzyCompare(halo.high(), high));
        QVERIFY(qFuzzyCompare(halo.period(), period));
        // The face light must breathe with the same period as the halo, including in the busy and
        // speed rows.
        QVERIFY(qFuzzyCompare(key.faceLightPulse().period(), period));
    }

    void buttonHalo() {
        SkinTheme theme;
        // The theme's plain button look has no halo and contributes no lights.
        QVERIFY(!(ButtonElement{theme, theme.button}.haloPulse()));
        QVERIFY((ButtonElement{theme, theme.button}.lights(QRectF(0, 0, 100, 40), 1.0)).isEmpty());
        SkinTheme::Button look = theme.selected;
        // Even the selected look loses its halo when its glow strength is 0.
        look.glowStrength = 0;
        QVERIFY(!(ButtonElement{theme, look}.haloPulse()));

        const std::optional<Pulse> selected = ButtonElement{theme, theme.selected}.haloPulse();
        QVERIFY(selected);
        QVERIFY(qFuzzyCompare(selected->low(), 0.35));
        QVERIFY(qFuzzyCompare(selected->high(), 0.5));
        QVERIFY(qFuzzyCompare(selected->period(), 4.8));
        // The selected look yields exactly one light for a 100×40 rect with 1.0 as the second
        // argument.
        QCOMPARE((ButtonElement{theme, theme.selected}.lights(QRectF(0, 0, 100, 40), 1.0)).size(), 1);
    }
};

TAPEWELL_GUI_TEST_MAIN(TestKitGeometry)
#include "tst_kitgeometry.moc"
