#include "TestMain.h"
#include "ui/StaticScreen.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int frameTimeout = 5000;

QByteArray bytesOf(const QImage& frame) {
    return {reinterpret_cast<const char*>(frame.constBits()), static_cast<qsizetype>(frame.sizeInBytes())};
}

// A window with a static screen in it, at `size` (device-independent pixels).
struct Window {
    explicit Window(const QSize& size) {
        window.resize(std::max(size.width(), 10) + 20, std::max(size.height(), 10) + 20);
        screen = new StaticScreen(&window);
        screen->setGeometry(QRect(QPoint(10, 10), size));
    }
    QWidget window;
    StaticScreen* screen = nullptr;
};

} // namespace

class TestStaticScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void framesFollowTheGenerator_data();
    void framesFollowTheGenerator();
    void framesAreWholeAndNeverBelowBlack();
    void framesAreMadeOnceAndShared();
    void aZeroHeightScreenNeverStarts();
    void reducedMotionShowsTheFirstFrameStill();
    void framesAreScaledOncePerSize();
    void theOutlineCutsTheCorners();
};

// Bytes worked out by hand from the generator's description (xorshift64 with
// shifts 13, 7, 17; seed k · 0x9E3779B97F4A7C15 with its lowest bit set).
void TestStaticScreen::framesFollowTheGenerator_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QList<int>>("expected");

    QTest::addRow("frame 1, first pixels") << 1 << 0 << QList<int>{53, 94, 171, 97, 152, 170, 108, 110};
    QTest::addRow("frame 1, second row") << 1 << 380 << QList<int>{73, 65, 147, 112, 33, 94, 110, 140};
    QTest::addRow("frame 1, last pixels, clipped at black")
        << 1 << 279 * 380 + 372 << QList<int>{0, 3, 80, 144, 73, 70, 113, 138};
    QTest::addRow("frame 2, first pixels") << 2 << 0 << QList<int>{62, 108, 176, 112, 146, 155, 172, 38};
    QTest::addRow("frame 12, odd row clipped at black")
        << 12 << 380 << QList<int>{129, 107, 23, 100, 82, 0, 129, 34};
}

void TestStaticScreen::framesFollowTheGenerator() {
    QFETCH(int, k);
    QFETCH(int, offset);
    QFETCH(QList<int>, expected);

    const QByteArray bytes = bytesOf(StaticScreen::makeFrame(k));
    QList<int> actual;
    for (qsizetype i = 0; i < expected.size(); ++i)
        actual.append(static_cast<unsigned char>(bytes.at(offset + i)));
    QCOMPARE(actual, expected);
}

void TestStaticScreen::framesAreWholeAndNeverBelowBlack() {
    const QList<QImage>& frames = StaticScreen::frames();
    QCOMPARE(frames.size(), 12);
    for (const QImage& frame : frames) {
        QCOMPARE(frame.size(), QSize(380, 280));
        QCOMPARE(frame.format(), QImage::Format_Grayscale8);
        QCOMPARE(frame.bytesPerLine(), 380);
    }

    // Whole frames, by their digest, the count of pixels that the darker odd
    // rows clip to black (a wrap-round would turn them white instead), and
    // the brightest pixel, which the description bounds at 239.
    const QByteArray first = bytesOf(frames.at(0));
    QCOMPARE(QCryptographicHash::hash(first, QCryptographicHash::Sha1).toHex(),
             "fe46d678835bcaf824d34220deb9e2b229a103ee");
    QCOMPARE(QCryptographicHash::hash(bytesOf(frames.at(1)), QCryptographicHash::Sha1).toHex(),
             "8be4ca132fd2d21acdf388e6950e074bdc140f09");
    QCOMPARE(QCryptographicHash::hash(bytesOf(frames.at(11)), QCryptographicHash::Sha1).toHex(),
             "4d554dbde86892adcd6f3ec0b621b161eb6f4b84");
    QCOMPARE(first.count('\0'), 3266);
    QCOMPARE(static_cast<unsigned char>(*std::max_element(first.cbegin(), first.cend(),
                                                          [](char a, char b) {
                                                              return static_cast<unsigned char>(a) <
                                                                     static_cast<unsigned char>(b);
                                                          })),
             238);
}

void TestStaticScreen::framesAreMadeOnceAndShared() {
    // The same seed makes the same bytes; the shared list is made once.
    for (int k = 1; k <= 12; ++k)
        QCOMPARE(bytesOf(StaticScreen::makeFrame(k)), bytesOf(StaticScreen::frames().at(k - 1)));
    QCOMPARE(StaticScreen::frames().at(3).constBits(), StaticScreen::frames().at(3).constBits());
    QVERIFY(bytesOf(StaticScreen::makeFrame(1)) != bytesOf(StaticScreen::makeFrame(2)));
}

void TestStaticScreen::aZeroHeightScreenNeverStarts() {
    Window w(QSize(400, 0));
    w.screen->setAnimating(true);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(w.screen->isVisible());
    QCOMPARE(w.screen->animating(), std::optional(true));
    QVERIFY(!w.screen->playing());

    // The first layout with a real size starts it.
    QSignalSpy frames(w.screen, &StaticScreen::frameAdvanced);
    w.screen->resize(400, 300);
    QVERIFY(w.screen->playing());
    QVERIFY(frames.wait(frameTimeout));

    // Hidden, it stops; shown again, it plays again.
    w.screen->hide();
    QVERIFY(!w.screen->playing());
    w.screen->show();
    QVERIFY(w.screen->playing());
}

void TestStaticScreen::reducedMotionShowsTheFirstFrameStill() {
    // At the frames' own size and without a vignette at the very centre, the
    // screen shows the first frame's pixels as they are.
    Window w(QSize(380, 280));
    w.screen->setAnimating(true);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QSignalSpy frames(w.screen, &StaticScreen::frameAdvanced);
    QTRY_VERIFY_WITH_TIMEOUT(w.screen->currentFrame() != 0, frameTimeout);

    w.screen->setAnimating(false);
    QVERIFY(!w.screen->playing());
    QCOMPARE(w.screen->currentFrame(), 0);
    const QImage shown = w.screen->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    const QImage& first = StaticScreen::frames().first();
    for (const QPoint& at : {QPoint(190, 140), QPoint(189, 139), QPoint(191, 140)})
        QVERIFY2(std::abs(qGray(shown.pixel(at)) - qGray(first.pixel(at))) <= 1,
                 qPrintable(u"at %1,%2"_s.arg(at.x()).arg(at.y())));

    // Asked to stay still again, nothing changes.
    const int count = static_cast<int>(frames.count());
    w.screen->setAnimating(false);
    QCOMPARE(frames.count(), count);
}

void TestStaticScreen::framesAreScaledOncePerSize() {
    Window w(QSize(300, 220));
    w.screen->setAnimating(true);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    // Two full turns of the twelve frames: each frame is scaled once.
    QSignalSpy frames(w.screen, &StaticScreen::frameAdvanced);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 26, frameTimeout * 2);
    QCOMPARE(w.screen->scaledFrames(), 12);

    // A new size scales them again, once each.
    w.screen->resize(320, 240);
    frames.clear();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 26, frameTimeout * 2);
    QCOMPARE(w.screen->scaledFrames(), 24);
}

void TestStaticScreen::theOutlineCutsTheCorners() {
    Window w(QSize(400, 300));
    w.screen->setCut(0.05);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // A cut of 5 % of 400 is 20 pixels.
    const QRegion mask = w.screen->mask();
    QVERIFY(mask.contains(QPoint(200, 150)));
    QVERIFY(mask.contains(QPoint(25, 2)));
    QVERIFY(!mask.contains(QPoint(2, 2)));
    QVERIFY(!mask.contains(QPoint(397, 297)));
    QVERIFY(mask.contains(QPoint(2, 150)));

    w.screen->setCut(0);
    QVERIFY(w.screen->mask().isEmpty());
}

TAPEWELL_WIDGETS_TEST_MAIN(TestStaticScreen)
#include "tst_staticscreen.moc"
