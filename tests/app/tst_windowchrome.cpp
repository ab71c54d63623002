// The frameless console window: its proportion, the drawn window buttons,
// the resize band and the outline it is cut to.
#include "TestMain.h"
#include "app/AmpWindowMetrics.h"
#include "app/WindowChrome.h"
#include "catalogue/PlatformCatalog.h"
#include "engine/EngineUpdateStore.h"
#include "queue/DownloadStore.h"
#include "skins/SkinStore.h"
#include "skins/SkinTheme.h"
#include "ui/AmpLayout.h"
#include "ui/CanvasTransform.h"
#include "ui/ContentView.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

// Where the artwork puts a canvas point in a W x H window: the chassis
// (9, 8, 1376 x 1086) fills one axis and is centred along the other.
QPointF artworkPoint(const QSizeF& window, const QPointF& canvas) {
    // Scale s makes the 1376 x 1086 chassis fit inside the window, and subtracting 9s and 8s
    // places the chassis corner at the centred offset. At 1040 x 821, s = 1040/1376 ≈ 0.7558,
    // giving offsets of about -6.80 and -5.95, so canvas (9, 8) lands near (0, 0.09).
    const double s = std::min(window.width() / 1376.0, window.height() / 1086.0);
    const double x = (window.width() - 1376.0 * s) / 2.0 - 9.0 * s;
    const double y = (window.height() - 1086.0 * s) / 2.0 - 8.0 * s;
    return {x + s * canvas.x(), y + s * canvas.y()};
}

// The chassis rectangle in window pixels. At 1040 x 821 it starts at about (0, 0.09) and measures
// 1040 x 820.8.
QRectF chassisInWindow(const QSizeF& window) {
    const double s = std::min(window.width() / 1376.0, window.height() / 1086.0);
    return {artworkPoint(window, {9, 8}), QSizeF(1376 * s, 1086 * s)};
}

// Counts the presses that reach the window itself.
class PressCounter final : public QObject {
public:
    int presses = 0;

protected:
    // Counts each press that reaches the watched object and returns the base result, which is
    // false, so the press still goes on to the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestWindowChrome : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstShowCorrectsProportion_data();
    void firstShowCorrectsProportion();
    void buttonsSitOnTheArtwork_data();
    void buttonsSitOnTheArtwork();
    void buttonsAreRealButtons();
    void neverSmallerThanTheMinimum();
    void maskCoversTheChassis_data();
    void maskCoversTheChassis();
    void contentFillsTheWindow();
    void consoleLeavesTheBackgroundToTheWindow();
    void doubleClickOnTheTopStripZooms();
    void resizeBand_data();
    void resizeBand();
    void settledResizeKeepsProportion_data();
    void settledResizeKeepsProportion();
};

void TestWindowChrome::firstShowCorrectsProportion_data() {
    QTest::addColumn<QSize>("opened");
    QTest::addColumn<QSize>("shown");

    QTest::addRow("default size") << QSize(1040, 821) << QSize(1040, 821);
    QTest::addRow("chassis size") << QSize(1376, 1086) << QSize(1376, 1086);
    // 1376 / 1084 is 0.0023 off: kept.
    QTest::addRow("off by less than the tolerance") << QSize(1376, 1084) << QSize(1376, 1084);
    // 1376 / 1083 is 0.0035 off: corrected.
    QTest::addRow("off by just more") << QSize(1376, 1083) << QSize(1376, 1086);
    // In these rows the width is kept and the height derived from it: 1040 * 1086 / 1376 ≈ 820.8,
    // shown as 821.
    QTest::addRow("too tall") << QSize(1040, 1000) << QSize(1040, 821);
    // The same rule for a window that is too wide: 1300 * 1086 / 1376 ≈ 1026.0.
    QTest::addRow("too wide") << QSize(1300, 800) << QSize(1300, 1026);
}

void TestWindowChrome::firstShowCorrectsProportion() {
    QFETCH(QSize, opened);
    QFETCH(QSize, shown);

    WindowChrome window;
    // Opened at (40, 30) so the check below can see that the correction does not move the top-left
    // corner.
    window.setGeometry(QRect(QPoint(40, 30), opened));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), shown);
    // The top edge stays where it was.
    QCOMPARE(window.geometry().topLeft(), QPoint(40, 30));

    // Only the first showing corrects: later sizes are the user's.
    window.hide();
    window.resize(1040, 1000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(1040, 1000));
}

void TestWindowChrome::buttonsSitOnTheArtwork_data() {
    QTest::addColumn<QSize>("size");

    QTest::addRow("default") << QSize(1040, 821);
    QTest::addRow("chassis size") << QSize(1376, 1086);
    // At 2600 x 821 the height sets the scale, so the chassis is centred with empty bands to its
    // left and right.
    QTest::addRow("very wide, letterboxed") << QSize(2600, 821);
    QTest::addRow("very tall") << QSize(1040, 1500);
}

void TestWindowChrome::buttonsSitOnTheArtwork() {
    QFETCH(QSize, size);

    WindowChrome window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(size);
    QTRY_COMPARE(window.size(), size);

    // Canvas x of each painted button's centre, all on the line y = 32.5. Each widget's centre
    // must lie within 1 px on each axis of where artworkPoint maps that point.
    const QList<std::pair<WindowButton::Role, double>> painted{{WindowButton::Role::close, 38.3},
                                                               {WindowButton::Role::minimize, 74.7},
                                                               {WindowButton::Role::zoom, 110.8}};
    for (const auto& [role, x] : painted) {
        const QWidget* button = window.button(role);
        QVERIFY(button->isVisible());
        const QPointF expected = artworkPoint(QSizeF(size), {x, 32.5});
        const QPointF centre = QRectF(button->geometry()).center();
        QVERIFY2(std::abs(centre.x() - expected.x()) <= 1.0 && std::abs(centre.y() - expected.y()) <= 1.0,
                 qPrintable(QStringLiteral("%1: centre %2,%3, expected %4,%5")
                                .arg(button->accessibleName())
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(expected.x())
                                .arg(expected.y())));
        // Inside the chassis's top strip, whatever the letterboxing.
        QVERIFY(chassisInWindow(QSizeF(size)).contains(QRectF(button->geometry())));
    }
}

void TestWindowChrome::buttonsAreRealButtons() {
    WindowChrome window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QList<std::pair<WindowButton::Role, QString>> names{
        {WindowButton::Role::close, QStringLiteral("Close")},
        {WindowButton::Role::minimize, QStringLiteral("Minimize")},
        {WindowButton::Role::zoom, QStringLiteral("Zoom")}};
    for (const auto& [role, name] : names) {
        WindowButton* button = window.button(role);
        QCOMPARE(button->accessibleName(), name);
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }

    // Zoom toggles between maximised and the size the user had.
    const QSize normal = window.size();
    QTest::mouseClick(window.button(WindowButton::Role::zoom), Qt::LeftButton);
    QTRY_VERIFY(window.isMaximized());
    QTest::mouseClick(window.button(WindowButton::Role::zoom), Qt::LeftButton);
    QTRY_VERIFY(!window.isMaximized());
    // Zooming again restores the size the window had before it was maximised.
    QTRY_COMPARE(window.size(), normal);

    // Space on a focused button presses it, as on any button.
    window.button(WindowButton::Role::close)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.button(WindowButton::Role::close), Qt::Key_Space);
    QTRY_VERIFY(!window.isVisible());
}

void TestWindowChrome::neverSmallerThanTheMinimum() {
    WindowChrome window;
    QCOMPARE(window.size(), QSize(AMPWindowMetrics::defaultWidth, AMPWindowMetrics::defaultHeight));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.resize(200, 150);
    // Any smaller request settles at 760 x 600, the minimum, which keeps the chassis proportion
    // (760 * 1086 / 1376 ≈ 599.8).
    QTRY_COMPARE(window.size(), QSize(760, 600));
    // At the smallest size the buttons still sit on the artwork, inside the window.
    const QList<std::pair<WindowButton::Role, double>> painted{{WindowButton::Role::close, 38.3},
                                                               {WindowButton::Role::minimize, 74.7},
                                                               {WindowButton::Role::zoom, 110.8}};
    for (const auto& [role, x] : painted) {
        const QRect geometry = window.button(role)->geometry();
        QVERIFY(window.rect().contains(geometry));
        // At this size each button must be at least 10 px wide and within 2 px, summed over x and
        // y, of its artwork point.
        QVERIFY(geometry.width() >= 10);
        const QPointF expected = artworkPoint(QSizeF(760, 600), {x, 32.5});
        QVERIFY((QRectF(geometry).center() - expected).manhattanLength() <= 2.0);
    }
}

void TestWindowChrome::maskCoversTheChassis_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("corner");

    QTest::addRow("default") << QSize(1040, 821) << 14.0;
    QTest::addRow("wide, letterboxed") << QSize(1800, 821) << 14.0;
    QTest::addRow("tall, letterboxed") << QSize(1040, 1300) << 14.0;
    QTest::addRow("skin with round corners") << QSize(1040, 821) << 40.0;
}

void TestWindowChrome::maskCoversTheChassis() {
    QFETCH(QSize, size);
    QFETCH(double, corner);

    SkinTheme theme;
    theme.chassis.corner = corner;
    WindowChrome window;
    window.setTheme(theme);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(size);
    QTRY_COMPARE(window.size(), size);

    const QRegion mask = window.outline();
    // The window's own mask is compared only on platforms other than offscreen; outline() is
    // checked on every platform.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QCOMPARE(window.mask(), mask);
    QVERIFY(!mask.isEmpty());
    const QRectF chassis = chassisInWindow(QSizeF(size));
    // The skin's corner is given in canvas units and scales with the chassis: corner 14 at width
    // 1040 gives about 10.6 px, and corner 40 gives about 30.2 px.
    const double radius = corner * chassis.width() / 1376.0;

    // All of the chassis away from its rounded corners is shown...
    const QRect body = chassis.adjusted(radius + 1, 1, -radius - 1, -1).toAlignedRect();
    // Two rectangles inset by the radius plus 1 px, one spanning the chassis's width and one its
    // height, must lie wholly inside the mask.
    QVERIFY((QRegion(body) - mask).isEmpty());
    const QRect sides = chassis.adjusted(1, radius + 1, -1, -radius - 1).toAlignedRect();
    QVERIFY((QRegion(sides) - mask).isEmpty());
    // ...nothing outside it is, nor the corner the rounding cuts away.
    QVERIFY(chassis.adjusted(-1, -1, 1, 1).contains(QRectF(mask.boundingRect())));
    // One pixel in from the chassis's top-left corner lies in the rounded-off area, so it must be
    // outside the mask.
    const QPoint cutCorner = chassis.topLeft().toPoint() + QPoint(1, 1);
    QVERIFY(!mask.contains(cutCorner));
    // The window's bottom-right pixel also falls outside any rounded chassis corner.
    QVERIFY(!mask.contains(QPoint(size.width() - 1, size.height() - 1)));
    // Side bands exist only when the window is wider than the chassis by more than 4 px. At 1800 x
    // 821 the test runs, since 1800 > 821 * 1376 / 1086 + 4 = 1044; at 1040 x 821 it is skipped.
    if (size.width() > size.height() * 1376 / 1086 + 4) {
        QVERIFY(!mask.contains(QPoint(2, size.height() / 2)));
        QVERIFY(!mask.contains(QPoint(size.width() - 3, size.height() / 2)));
    }
}

void TestWindowChrome::contentFillsTheWindow() {
    WindowChrome window;
    auto* content = new QWidget;
    window.setContent(content);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The content widget covers the whole window and follows it when the window is resized.
    QCOMPARE(content->geometry(), window.rect());
    window.resize(1500, 1184);
    QTRY_COMPARE(content->geometry(), window.rect());

    // The window buttons stay above the content and take its clicks.
    QCOMPARE(window.childAt(window.button(WindowButton::Role::close)->geometry().center()),
             window.button(WindowButton::Role::close));
    // The click goes to the window handle, not to the button, so it proves the button lies above
    // the content and receives the click.
    QSignalSpy zoom(window.button(WindowButton::Role::zoom), &QAbstractButton::clicked);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      window.button(WindowButton::Role::zoom)->geometry().center());
    QCOMPARE(zoom.size(), 1);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tapewell"));
}

void TestWindowChrome::consoleLeavesTheBackgroundToTheWindow() {
    QTemporaryDir dir;
    // Settings in a temporary INI file, and a resolver that finds no toolchain, keep the store
    // away from the user's settings and any backend.
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    DownloadStore store(std::nullopt, &settings, false, dir.filePath(QStringLiteral("work")),
                        [](const std::optional<QString>&) { return std::optional<Toolchain>(); });
    PlatformCatalog catalog;
    EngineUpdateStore updates;
    SkinStore skins(&settings, SkinStore::defaultBuiltInFolder(), dir.filePath(QStringLiteral("Skins")));
    WindowChrome window(&skins);
    window.setContent(new ContentView(store, catalog, updates, skins));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The window opens with a console control focused, not Close.
    QVERIFY(QApplication::focusWidget());
    QVERIFY(!qobject_cast<WindowButton*>(QApplication::focusWidget()));

    PressCounter counter;
    window.installEventFilter(&counter);
    // Canvas points are mapped for the window's current size, so each press lands on the AMPLayout
    // area it names.
    const CanvasTransform transform = CanvasTransform::fitting(QSizeF(window.size()));
    const auto press = [&](const QPointF& canvas) {
        const QPoint at = transform.toWindow(canvas).toPoint();
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at);
    };
    // The bare top strip and the printed wordmark are background: the press
    // reaches the window, which hands it to the desktop as a move.
    press({400, 30});
    QCOMPARE(counter.presses, 1);
    press(AMPLayout::wordmark.center());
    QCOMPARE(counter.presses, 2);
    // A control keeps its press.
    press(AMPLayout::audio.center());
    // The audio control takes the press itself, so the count stays at 2, and the press switches
    // the store's mode to audio.
    QCOMPARE(counter.presses, 2);
    QCOMPARE(store.mode(), DownloadMode::audio);
}

void TestWindowChrome::doubleClickOnTheTopStripZooms() {
    WindowChrome window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const CanvasTransform transform = CanvasTransform::fitting(QSizeF(window.size()));
    // Every state change is recorded, so a restore in between would show up.
    QSignalSpy states(window.windowHandle(), &QWindow::windowStateChanged);

    // Lower down the background only drags; the top strip zooms, as a title bar does.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {},
                       transform.toWindow(QPointF(400, 300)).toPoint());
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {},
                       transform.toWindow(QPointF(400, 30)).toPoint());
    QTRY_VERIFY(window.isMaximized());
    // Had the first double-click zoomed, the second would have restored the window on the way.
    for (const QList<QVariant>& state : std::as_const(states))
        QCOMPARE(state.first().value<Qt::WindowState>(), Qt::WindowMaximized);
}

void TestWindowChrome::resizeBand_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<Qt::Edges>("edges");

    const QSize size(1040, 821);
    // In these rows x = 0 and y = 5 count as edges while x = 6 does not, and a point outside the
    // window matches no edge.
    QTest::addRow("inside") << QPoint(500, 400) << Qt::Edges();
    QTest::addRow("just inside the band") << QPoint(6, 400) << Qt::Edges();
    QTest::addRow("left edge") << QPoint(0, 400) << Qt::Edges(Qt::LeftEdge);
    QTest::addRow("right edge") << QPoint(size.width() - 1, 400) << Qt::Edges(Qt::RightEdge);
    QTest::addRow("top edge") << QPoint(500, 5) << Qt::Edges(Qt::TopEdge);
    QTest::addRow("bottom edge") << QPoint(500, size.height() - 3) << Qt::Edges(Qt::BottomEdge);
    QTest::addRow("bottom right corner")
        << QPoint(size.width() - 2, size.height() - 2) << (Qt::BottomEdge | Qt::RightEdge);
    // Near a corner, either edge takes both: a rounded corner leaves little band.
    QTest::addRow("bottom edge near the right corner")
        << QPoint(size.width() - 12, size.height() - 2) << (Qt::BottomEdge | Qt::RightEdge);
    QTest::addRow("left edge near the top corner") << QPoint(1, 14) << (Qt::TopEdge | Qt::LeftEdge);
    QTest::addRow("outside") << QPoint(-1, 400) << Qt::Edges();
}

void TestWindowChrome::resizeBand() {
    QFETCH(QPoint, point);
    QFETCH(Qt::Edges, edges);
    // edgesAt is static and needs no window: only the point and a 1040 x 821 size.
    QCOMPARE(WindowChrome::edgesAt(point, QSize(1040, 821)), edges);
}

void TestWindowChrome::settledResizeKeepsProportion_data() {
    QTest::addColumn<QRect>("dragged");
    QTest::addColumn<QSize>("start");
    QTest::addColumn<Qt::Edges>("edges");
    QTest::addColumn<QRect>("settled");

    const QSize start(1040, 821);
    // A width of 1300 gives a height of 1300 * 1086 / 1376 ≈ 1026.
    QTest::addRow("right edge: width wins")
        << QRect(100, 50, 1300, 821) << start << Qt::Edges(Qt::RightEdge) << QRect(100, 50, 1300, 1026);
    // A height of 1000 gives a width of 1000 * 1376 / 1086 ≈ 1267.
    QTest::addRow("bottom edge: height wins")
        << QRect(100, 50, 1040, 1000) << start << Qt::Edges(Qt::BottomEdge) << QRect(100, 50, 1267, 1000);
    QTest::addRow("top edge: height wins")
        << QRect(100, 0, 1040, 1000) << start << Qt::Edges(Qt::TopEdge) << QRect(100, 0, 1267, 1000);
    // The height grows by 1000/821 ≈ 1.22 against the width's 1100/1040 ≈ 1.06, so height wins. A
    // width of 1267 that keeps the dragged right edge at 1100 moves x to 1100 - 1267 = -167.
    QTest::addRow("bottom left corner, mostly taller: the right edge stays")
        << QRect(0, 50, 1100, 1000) << start << (Qt::BottomEdge | Qt::LeftEdge)
        << QRect(-167, 50, 1267, 1000);
    // The width grows by 1400/1040 ≈ 1.35 against the height's 900/821 ≈ 1.10, so width wins. A
    // height of 1400 * 1086 / 1376 ≈ 1105 that keeps the bottom at 920 moves y to 920 - 1105 =
    // -185.
    QTest::addRow("top left corner, mostly wider: the bottom right stays")
        << QRect(0, 20, 1400, 900) << start << (Qt::TopEdge | Qt::LeftEdge) << QRect(0, -185, 1400, 1105);
    QTest::addRow("already in proportion")
        << QRect(10, 10, 1376, 1086) << start << Qt::Edges(Qt::RightEdge) << QRect(10, 10, 1376, 1086);
    // A drag to 420 px high comes back to 600 px, the minimum height.
    QTest::addRow("never below the minimum")
        << QRect(10, 10, 760, 420) << QSize(760, 600) << Qt::Edges(Qt::BottomEdge) << QRect(10, 10, 760, 600);
}

void TestWindowChrome::settledResizeKeepsProportion() {
    QFETCH(QRect, dragged);
    QFETCH(QSize, start);
    QFETCH(Qt::Edges, edges);
    QFETCH(QRect, settled);
    // settledGeometry is static: the dragged rectangle, the size before the drag and the dragged
    // edges alone decide the result.
    QCOMPARE(WindowChrome::settledGeometry(dragged, start, edges), settled);
}

TAPEWELL_WIDGETS_TEST_MAIN(TestWindowChrome)
#include "tst_windowchrome.moc"
