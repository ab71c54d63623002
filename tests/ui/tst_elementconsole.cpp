/*
 * Tests ElementConsole by painting it into off-screen images through the render helpers and
 * comparing pixels at canvas points mapped by CanvasTransform::fitting, along with its counters
 * and geometry queries. Each case starts from restingInputs, flips a few fields, and compares
 * images from before and after the change. Several cases rely on LightClock::shared() ticking.
 * They wait for timeChanged signals, then check that lightRegion covers every pixel that changed
 * since the last paint and is empty right after a paint. ConsoleView paints the console inside a
 * child widget, so a partial repaint of the light region can be compared with a full repaint in
 * the window's backing store.
 */
#include "TestMain.h"
#include "kit/LightClock.h"
#include "skins/SkinTheme.h"
#include "ui/CanvasTransform.h"
#include "ui/ElementConsole.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Inputs = ElementConsole::Inputs;

// Default logical window size. canvasPixel maps through a transform fitted to this size, so any
// image passed to it must be rendered at this size.
constexpr QSize kWindow{1040, 821};

// Uses the given theme, or a default-constructed SkinTheme, with the status mark lit. Every other
// field keeps the default from Inputs.
Inputs restingInputs(const SkinTheme& theme = SkinTheme()) {
    Inputs inputs;
    inputs.theme = theme;
    inputs.statusMark = true;
    return inputs;
}

// The console as a window of `size` at pixel ratio `dpr` shows it, over black.
QImage render(ElementConsole& console, QSize size = kWindow, double dpr = 1.0) {
    // The image is allocated in device pixels and tagged with the ratio, so the painter still
    // works in logical units. For example, kWindow at ratio 2 gives a 2080 by 1642 image.
    QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::black);
    QPainter painter(&image);
    // The transform is fitted to the logical size, while the size and ratio are also passed
    // through. staticArtworkRendersOncePerSkinAndSize shows that a change in either one makes the
    // console render its artwork again.
    console.paint(painter, CanvasTransform::fitting(QSizeF(size)), size, dpr);
    return image;
}

// Builds a fresh console for each call, so two images rendered this way never share cached
// artwork.
QImage render(const Inputs& inputs, QSize size = kWindow) {
    ElementConsole console;
    console.setInputs(inputs);
    return render(console, size);
}

// The pixel under a canvas point, in a window of kWindow.
QColor canvasPixel(const QImage& image, QPointF canvas) {
    // Maps the canvas point to window coordinates and truncates it to the pixel containing it.
    const QPointF p = CanvasTransform::fitting(QSizeF(kWindow)).toWindow(canvas);
    return image.pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

// How much brighter a is than b, summed over the channels.
int brighter(const QColor& a, const QColor& b) {
    // Ranges from -765 to 765 and is positive when a is the lighter colour. The cases treat more
    // than 150 as lit and less than 30 as unchanged.
    return (a.red() + a.green() + a.blue()) - (b.red() + b.green() + b.blue());
}

// Shows the console the way the window does: inside a child widget.
class ConsoleView final : public QWidget {
public:
    using QWidget::QWidget;
    ElementConsole console;
    // Fitted to the widget's current size, the same transform paintEvent uses, so a lightRegion
    // taken with it is in the view's own coordinates.
    [[nodiscard]] CanvasTransform transform() const { return CanvasTransform::fitting(QSizeF(size())); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // Only the rectangles being repainted are cleared. Pixels outside a partial repaint keep
        // whatever the backing store already held.
        for (const QRect& r : event->region())
            painter.fillRect(r, Qt::black);
        console.paint(painter, transform(), size(), devicePixelRatioF());
    }
};

QImage backingStoreImage(QWidget& window) {
    QPaintDevice* device = window.backingStore()->paintDevice();
    // A copy is taken so a later repaint cannot change the returned picture. A backing store that
    // is not an image yields a null QImage, which the child-widget case checks for.
    return device->devType() == QInternal::Image ? static_cast<QImage*>(device)->copy() : QImage();
}

} // namespace

class TestElementConsole : public QObject {
    Q_OBJECT

private slots:
    // Each row names the input that changes after ten paints, and how many artwork renders should
    // have happened after ten more paints. Only a different skin, window size or pixel ratio
    // should double the count.
    void staticArtworkRendersOncePerSkinAndSize_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("renders");
        QTest::newRow("lights only") << "lights" << 1;
        QTest::newRow("same skin set again") << "same skin" << 1;
        QTest::newRow("skin") << "skin" << 2;
        QTest::newRow("window size") << "size" << 2;
        QTest::newRow("pixel ratio") << "dpr" << 2;
    }

    void staticArtworkRendersOncePerSkinAndSize() {
        QFETCH(QString, change);
        QFETCH(int, renders);
        ElementConsole console;
        Inputs inputs = restingInputs();
        console.setInputs(inputs);
        // Ten paints with unchanged inputs must reuse the artwork rendered by the first one.
        for (int i = 0; i < 10; ++i)
            (void)render(console);
        QCOMPARE(console.staticRenders(), 1);

        QSize size = kWindow;
        double dpr = 1.0;
        if (change == u"lights") {
            // Everything a frame shows changes, the artwork underneath does not.
            inputs.animate = true;
            inputs.busy = true;
            inputs.progress = 0.3;
            inputs.downloadPage = false;
            inputs.linkFocused = true;
            inputs.statusMark = false;
        } else if (change == u"same skin") {
            // A copy of the same theme, which must not count as a new skin.
            inputs.theme = SkinTheme(inputs.theme);
        } else if (change == u"skin") {
            // One added colour entry is enough to make the theme differ.
            inputs.theme.colors.insert(QStringLiteral("metal"), QStringLiteral("#335577"));
        } else if (change == u"size") {
            size = QSize(1200, 900);
        } else {
            // The remaining row, "dpr", paints at twice the pixel density with the same logical
            // size.
            dpr = 2.0;
        }
        console.setInputs(inputs);
        for (int i = 0; i < 10; ++i)
            (void)render(console, size, dpr);
        QCOMPARE(console.staticRenders(), renders);
    }

    void aNewSkinChangesTheArtwork() {
        SkinTheme blue;
        // Both ends of the plate gradient are set to one strong blue, so the sampled pixel must
        // gain more than 40 in its blue channel.
        blue.colors.insert(QStringLiteral("plateTop"), QStringLiteral("#2040FF"));
        blue.colors.insert(QStringLiteral("plateBottom"), QStringLiteral("#2040FF"));
        ElementConsole console;
        console.setInputs(restingInputs());
        const QColor before = canvasPixel(render(console), {1000, 540}); // the quality plate
        console.setInputs(restingInputs(blue));
        const QColor after = canvasPixel(render(console), {1000, 540});
        QVERIFY2(after.blue() > before.blue() + 40, qPrintable(after.name() + u" after " + before.name()));
    }

    // Widths are in canvas units, and the full bar is 151. For example, 0.5 gives 75.5; 0.01 gives
    // 1.51, which is raised to the least width of 4; -0.5 clamps to 0 and so also gets 4. Without
    // progress, or with NaN, the bar is drawn at full width. Off the download page it is empty.
    void progressBar_data() {
        QTest::addColumn<bool>("downloadPage");
        QTest::addColumn<bool>("running"); // with a progress
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("width"); // 0: not drawn
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("no progress: full width") << true << false << 0.0 << 151.0;
        QTest::newRow("progress 0: the least width") << true << true << 0.0 << 4.0;
        QTest::newRow("tiny progress: the least width") << true << true << 0.01 << 4.0;
        QTest::newRow("progress 0.5") << true << true << 0.5 << 75.5;
        QTest::newRow("progress 1") << true << true << 1.0 << 151.0;
        QTest::newRow("progress above 1 clamps") << true << true << 1.7 << 151.0;
        QTest::newRow("negative progress clamps") << true << true << -0.5 << 4.0;
        QTest::newRow("progress not a number: unknown") << true << true << nan << 151.0;
        QTest::newRow("off the download page") << false << false << 0.0 << 0.0;
        QTest::newRow("off the download page, running") << false << true << 0.5 << 0.0;
    }

    void progressBar() {
        QFETCH(bool, downloadPage);
        QFETCH(bool, running);
        QFETCH(double, progress);
        QFETCH(double, width);
        Inputs inputs = restingInputs();
        inputs.busy = running;
        // When not running, progress keeps its default from Inputs.
        if (running)
            inputs.progress = progress;
        inputs.downloadPage = downloadPage;
        ElementConsole console;
        console.setInputs(inputs);

        const QRectF bar = console.progressBarRect();
        if (width == 0) {
            QVERIFY(bar.isEmpty());
        } else {
            // The bar always starts at canvas x 621 and y 1059 and is 4 high; only its width
            // depends on the row.
            QCOMPARE(bar, QRectF(621, 1059, width, 4));
        }

        // On screen: lit where the bar reaches, the bare slot elsewhere.
        Inputs off = inputs;
        off.downloadPage = false;
        const QImage slot = render(off);
        const QImage shown = render(console);
        // The bar's lit end is 621 plus width. For width 75.5 it ends at 696.5, so samples at 623,
        // 650 and 690 must be lit and 766 must be dark. The x + 1 margin keeps edge pixels out of
        // either test.
        for (const double x : {623.0, 650.0, 690.0, 766.0}) {
            const QPointF at(x, 1061);
            const int gain = brighter(canvasPixel(shown, at), canvasPixel(slot, at));
            if (x + 1 < 621 + width)
                QVERIFY2(gain > 150, qPrintable(QString::number(x) + u": " + QString::number(gain)));
            else
                QVERIFY2(gain < 30, qPrintable(QString::number(x) + u": " + QString::number(gain)));
        }
    }

    // The expected light speed is glow.speed with a floor of 0.1. The expected periods are 4.8
    // divided by that speed when idle and 1.2 divided by it when busy. For example, a stopped skin
    // uses 0.1 and so gets 48 and 12, and speed 2 gives 2.4 and 0.6.
    void lightSpeedHasAFloor_data() {
        QTest::addColumn<double>("glowSpeed");
        QTest::addColumn<double>("lightSpeed");
        QTest::addColumn<double>("idlePeriod");
        QTest::addColumn<double>("busyPeriod");
        QTest::newRow("stopped") << 0.0 << 0.1 << 48.0 << 12.0;
        QTest::newRow("backwards") << -2.0 << 0.1 << 48.0 << 12.0;
        QTest::newRow("just under the floor") << 0.05 << 0.1 << 48.0 << 12.0;
        QTest::newRow("normal") << 1.0 << 1.0 << 4.8 << 1.2;
        QTest::newRow("double") << 2.0 << 2.0 << 2.4 << 0.6;
    }

    void lightSpeedHasAFloor() {
        QFETCH(double, glowSpeed);
        QFETCH(double, lightSpeed);
        QFETCH(double, idlePeriod);
        QFETCH(double, busyPeriod);
        Inputs inputs = restingInputs();
        inputs.theme.glow.speed = glowSpeed;
        ElementConsole console;
        console.setInputs(inputs);
        QCOMPARE(console.lightSpeed(), lightSpeed);
        QCOMPARE(console.consolePeriod(), idlePeriod);
        // The inputs are set again so the console picks up busy, which should make the period four
        // times shorter.
        inputs.busy = true;
        console.setInputs(inputs);
        QCOMPARE(console.consolePeriod(), busyPeriod);
        // A stopped skin still renders (no division by zero anywhere in the lights).
        QVERIFY(!render(console).isNull());
    }

    void statusMarkShowsTheThirdIndicatorBar_data() {
        QTest::addColumn<bool>("downloadPage");
        QTest::newRow("download page") << true;
        QTest::newRow("other page") << false;
    }

    void statusMarkShowsTheThirdIndicatorBar() {
        QFETCH(bool, downloadPage);
        Inputs inputs = restingInputs();
        inputs.downloadPage = downloadPage;
        inputs.statusMark = false;
        const QImage without = render(inputs);
        inputs.statusMark = true;
        const QImage with = render(inputs);

        // The third indicator bar in canvas units, 45 by 3, scanned along its middle row.
        const QRectF bar(324, 852, 45, 3);
        const QRect mapped = CanvasTransform::fitting(QSizeF(kWindow)).toWindow(bar).toAlignedRect();
        int lit = 0;
        for (int x = mapped.left(); x <= mapped.right(); ++x) {
            if (brighter(with.pixelColor(x, mapped.center().y()),
                         without.pixelColor(x, mapped.center().y())) > 150)
                ++lit;
        }
        // Up to four columns may fail to light, which allows for edge columns that toAlignedRect
        // takes in only partly.
        QVERIFY2(lit >= mapped.width() - 4, qPrintable(QString::number(lit)));
        // The other indicator bars are there either way.
        for (const QPointF& other : {QPointF(951, 159.5), QPointF(1132, 862.5)})
            QCOMPARE(canvasPixel(without, other), canvasPixel(with, other));
        // This shows the sample at 159.5 is a lit bar rather than dark background: it is much
        // brighter than the point just above it.
        QVERIFY(brighter(canvasPixel(without, {951, 159.5}), canvasPixel(without, {951, 150})) > 150);
    }

    void lightRegionHoldsWhatChangedSinceTheLastPaint() {
        Inputs inputs = restingInputs();
        inputs.animate = true;
        inputs.busy = true; // quicker breaths: visible change within a short wait
        ElementConsole console;
        console.setInputs(inputs);
        const CanvasTransform transform = CanvasTransform::fitting(QSizeF(kWindow));
        const QImage first = render(console);
        // The clock has not moved since: the screen is current.
        QVERIFY(console.lightRegion(transform).isEmpty());

        // Frames are due on the clock's ticks: wait for a few of them.
        QSignalSpy ticks(&LightClock::shared(), &LightClock::timeChanged);
        // Waits up to five seconds for eight clock ticks, so the animated lights have moved since
        // the first paint.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 8, 5000);
        // Taken before painting, so it describes what changed since the first image. After the
        // paint on the next line it must be empty again.
        const QRegion region = console.lightRegion(transform);
        const QImage later = render(console);
        QVERIFY(console.lightRegion(transform).isEmpty());

        qint64 area = 0;
        for (const QRect& r : region)
            area += static_cast<qint64>(r.width()) * r.height();
        // The region must stay under a third of the window: 1040 times 821 divided by 3 is 284613
        // pixels. This keeps it from passing by simply covering everything.
        QVERIFY2(area < kWindow.width() * kWindow.height() / 3, qPrintable(QString::number(area)));
        int changedInside = 0;
        for (int y = 0; y < first.height(); ++y) {
            for (int x = 0; x < first.width(); ++x) {
                if (first.pixel(x, y) == later.pixel(x, y))
                    continue;
                QVERIFY2(region.contains(QPoint(x, y)),
                         qPrintable(QString::number(x) + u',' + QString::number(y)));
                ++changedInside;
            }
        }
        // More than 1000 changed pixels shows the animation really moved, so the containment check
        // above was not passing vacuously.
        QVERIFY(changedInside > 1000);
    }

    void lightRegionCoversLightsThatComeAndGo() {
        // Repainting the region after an input change must clear a light that went away.
        ElementConsole console;
        Inputs inputs = restingInputs();
        console.setInputs(inputs);
        const QImage before = render(console);
        const CanvasTransform transform = CanvasTransform::fitting(QSizeF(kWindow));
        QVERIFY(console.lightRegion(transform).isEmpty());

        // Three lights that were on at rest are switched off. Their pixels go back to the artwork
        // underneath and must fall inside the region.
        inputs.downloadPage = false;
        inputs.statusMark = false;
        inputs.linkFocused = false;
        console.setInputs(inputs);
        const QRegion region = console.lightRegion(transform);
        const QImage after = render(console);
        int changed = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y))
                    continue;
                QVERIFY2(region.contains(QPoint(x, y)),
                         qPrintable(QString::number(x) + u',' + QString::number(y)));
                ++changed;
            }
        }
        // More than 100 changed pixels confirms the switched-off lights were visible, so the
        // containment check above had something to test.
        QVERIFY(changed > 100);
        // Lights at rest never change by themselves.
        QVERIFY(console.lightRegion(transform).isEmpty());
    }

    void repaintingTheLightsInAChildWidgetMatchesAFullPaint() {
        // A child widget's painter is redirected into its window's backing
        // store; a partial repaint must put the artwork back in the same place.
        QWidget window;
        window.resize(1100, 900);
        ConsoleView view(&window);
        // The view is offset by 37 and 23 inside a larger window, so any coordinate mix-up between
        // view and window shows up in the comparison.
        view.setGeometry(37, 23, 1040, 821);
        Inputs inputs = restingInputs();
        view.console.setInputs(inputs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.repaint();

        // A download starts: wipe the backing store, then repaint only the lights.
        inputs.busy = true;
        inputs.progress = 0.5;
        inputs.statusMark = false;
        view.console.setInputs(inputs);
        const QRegion lights = view.console.lightRegion(view.transform());
        QVERIFY(!lights.isEmpty());
        // The whole backing store is blackened first, so any pixel inside the light region that
        // the partial repaint fails to restore differs from the full paint.
        static_cast<QImage*>(window.backingStore()->paintDevice())->fill(Qt::black);
        view.repaint(lights);
        const QImage partial = backingStoreImage(window);
        window.repaint();
        const QImage full = backingStoreImage(window);
        QVERIFY(!full.isNull());
        const double dpr = window.devicePixelRatioF();
        // The region is clipped to the view and moved into window coordinates, because the backing
        // store belongs to the window.
        for (const QRect& logical : (lights & view.rect()).translated(view.pos())) {
            // The device pixels wholly inside (a fractional ratio splits edge pixels).
            const QRectF device = QTransform::fromScale(dpr, dpr).mapRect(QRectF(logical));
            const QRect rect(
                QPoint(static_cast<int>(std::ceil(device.left())), static_cast<int>(std::ceil(device.top()))),
                QPoint(static_cast<int>(std::floor(device.right())) - 1,
                       static_cast<int>(std::floor(device.bottom())) - 1));
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    QVERIFY2(partial.pixel(x, y) == full.pixel(x, y),
                             qPrintable(QString::number(x) + u',' + QString::number(y)));
                }
            }
        }
    }

    void animatingConsoleRunsTheClockUntilAnimationStops() {
        LightClock& clock = LightClock::shared();
        // The clock is shared, so other consoles may already hold it; counts are checked relative
        // to this baseline.
        const int users = clock.users();
        auto console = std::make_unique<ElementConsole>();
        Inputs inputs = restingInputs();
        inputs.animate = true;
        console->setInputs(inputs);
        (void)render(*console);
        // The first paint of an animating console adds one user, and the clock then has a timer.
        QCOMPARE(clock.users(), users + 1);
        QVERIFY(clock.timer());
        // Painting again does not count twice.
        (void)render(*console);
        QCOMPARE(clock.users(), users + 1);

        inputs.animate = false;
        console->setInputs(inputs);
        QCOMPARE(clock.users(), users);
        // The timer is only expected to be gone when this console was the clock's only user.
        if (users == 0)
            QVERIFY(!clock.timer());

        inputs.animate = true;
        // Re-enabling animation adds the user back as soon as the inputs are set, with no paint in
        // between. Destroying the console releases it again.
        console->setInputs(inputs);
        QCOMPARE(clock.users(), users + 1);
        console.reset();
        QCOMPARE(clock.users(), users);
    }

    void restingLightsAreSteady() {
        // With animation off every light sits at its resting level: two frames
        // far apart on the clock are the same picture.
        Inputs inputs = restingInputs();
        ElementConsole console;
        console.setInputs(inputs);
        const QImage first = render(console);
        ElementConsole animated;
        Inputs running = inputs;
        running.animate = true;
        animated.setInputs(running);
        (void)render(animated); // keeps the clock ticking meanwhile
        QSignalSpy ticks(&LightClock::shared(), &LightClock::timeChanged);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 4, 5000);
        QCOMPARE(render(console), first);
    }

    void highDensityMatchesTheDoubleSizeWindow() {
        // A window at pixel ratio 2 shows the same artwork as one twice as large.
        ElementConsole console;
        console.setInputs(restingInputs());
        // Both images measure 2080 by 1642 device pixels: one is kWindow at ratio 2, the other is
        // twice kWindow at ratio 1.
        const QImage dense = render(console, kWindow, 2.0);
        const QImage large = render(console, kWindow * 2, 1.0);
        QCOMPARE(dense.size(), large.size());
        int differing = 0;
        // Samples every third pixel in each direction, and counts a sample as differing when the
        // channel sums are more than 24 apart.
        for (int y = 0; y < dense.height(); y += 3) {
            for (int x = 0; x < dense.width(); x += 3) {
                if (std::abs(brighter(dense.pixelColor(x, y), large.pixelColor(x, y))) > 24)
                    ++differing;
            }
        }
        // At most half a percent of the samples may differ. Here that is 2080 times 1642, divided
        // by 9, divided by 200, which is 1897.
        QVERIFY2(differing < dense.width() * dense.height() / 9 / 200,
                 qPrintable(QString::number(differing)));
    }
};

// The generated moc file is included after this line because TestElementConsole, which uses
// Q_OBJECT, is declared only in this source file.
TAPEWELL_WIDGETS_TEST_MAIN(TestElementConsole)
#include "tst_elementconsole.moc"
