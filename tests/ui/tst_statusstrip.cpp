/*
 * Drives StatusStrip through a DownloadStore built by StoreHarness and checks what the strip shows
 * at each stage. The stages are lit segments and their painted colours, the waiting note, idle
 * rows with and without tools, a download moving from progress to spinner to complete, playlist
 * reading, failure with its details button, a stopped then resumed queue, and layout in a narrow
 * strip. Each scenario builds the harness and store first, then a Strip that places the widget in
 * a ConsoleHost, so the strip follows the store from construction. Scripted backend lines with
 * gates hold a download at a known state until the test opens the gate.
 */
#include "../queue/StoreHarness.h"
#include "ConsoleHost.h"
#include "TestMain.h"
#include "ui/AmpLayout.h"
#include "ui/ConsoleButton.h"
#include "ui/SegmentProgressStyle.h"
#include "ui/StatusStrip.h"
#include "ui/TWTheme.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Upper bound in milliseconds for each QTRY wait on the background work; each wait ends as soon as
// its condition holds.
constexpr int timeout = 60000;

// The strip in a stand-in window at the canvas's own scale.
struct Strip {
    // host is declared before strip, so it is built first and its context exists when strip takes
    // &host.context; strip, declared last, is destroyed first.
    explicit Strip(DownloadStore& store)
        : strip(store, &host.context, &host) {
        host.place(&strip, AMPLayout::statusStrip);
        // A fixed size gives every test the same layout, so the pixel and geometry checks do not
        // depend on the screen.
        host.fit(QSize(1376, 1086));
    }
    ConsoleHost host;
    StatusStrip strip;
};

bool visible(const QWidget* widget) {
    // Reads the hidden flag rather than isVisible, so it works before the host is shown, when
    // isVisible is false for every child.
    return !widget->isHidden();
}

} // namespace

class TestStatusStrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void segments_data();
    void segments();
    void waitingNote_data();
    void waitingNote();
    void idleRows_data();
    void idleRows();
    void aDownloadFromStartToFinish();
    void readingAPlaylist();
    void failureShowsTheStatusAndViewDetails();
    void queueStoppedThenFinished();
    void aNarrowStripKeepsOneLine();
};

void TestStatusStrip::segments_data() {
    // Each of the 32 segments covers 1/32 = 0.03125. The rows fit rounding up: 0.01 → 1, 0.5 → 16,
    // 0.99 × 32 = 31.68 → 32. Values outside 0..1 clamp to 0 or 32, and no fraction lights none.
    QTest::addColumn<std::optional<double>>("fraction");
    QTest::addColumn<int>("lit");

    QTest::addRow("none") << std::optional<double>() << 0;
    QTest::addRow("0") << std::optional(0.0) << 0;
    QTest::addRow("a little") << std::optional(0.01) << 1;
    QTest::addRow("exactly one segment") << std::optional(0.03125) << 1;
    QTest::addRow("half") << std::optional(0.5) << 16;
    QTest::addRow("nearly all") << std::optional(0.99) << 32;
    QTest::addRow("all") << std::optional(1.0) << 32;
    QTest::addRow("beyond") << std::optional(1.5) << 32;
    QTest::addRow("negative") << std::optional(-0.2) << 0;
}

void TestStatusStrip::segments() {
    QFETCH(std::optional<double>, fraction);
    QFETCH(int, lit);
    QCOMPARE(SegmentProgressStyle::litSegments(fraction), lit);

    // The drawing lights the same segments: accent from the left, the rest dim.
    constexpr double scale = 8;
    // The bar is drawn eight times larger, so each segment's centre falls well inside whole pixels
    // and sampling misses the edges.
    QImage image(QSize(int(SegmentProgressStyle::width * scale), int(8 * scale)), QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // With the painter scaled, paint works in the bar's own units while the image holds the
        // magnified result.
        painter.scale(scale, scale);
        SegmentProgressStyle::paint(painter, QRectF(0, 0, SegmentProgressStyle::width, 8), fraction);
    }
    // 32 segments and 31 gaps of spacing fill the width, so one segment is (width − 31·spacing) /
    // 32 units.
    const double each = (SegmentProgressStyle::width - 31 * SegmentProgressStyle::spacing) / 32;
    for (int i = 0; i < 32; ++i) {
        // Skips i segments and i gaps, then adds half a segment, to reach segment i's centre; the
        // y sample is mid-height, at 4 of 8 units.
        const double x = (i * (each + SegmentProgressStyle::spacing) + each / 2) * scale;
        const QColor pixel = image.pixelColor(int(x), int(4 * scale));
        if (i < lit)
            QCOMPARE(pixel.rgb(), TWTheme::accent().rgb());
        else
            QVERIFY2(pixel.red() == pixel.blue() && pixel.red() > 20 && pixel.red() < 45,
                     qPrintable(QString::number(i)));
    }
}

void TestStatusStrip::waitingNote_data() {
    QTest::addColumn<int>("waiting");
    QTest::addColumn<bool>("showsQueue");
    QTest::addColumn<QString>("note");

    // The note is a suffix starting with a middle dot. It is empty when nothing waits or when the
    // queue screen already lists the waiting items.
    QTest::addRow("none waiting") << 0 << false << QString();
    QTest::addRow("one") << 1 << false << u" · 1 waiting"_s;
    QTest::addRow("two, no queue screen") << 2 << false << u" · 2 waiting"_s;
    QTest::addRow("three") << 3 << false << u" · 3 waiting"_s;
    QTest::addRow("the queue screen lists them") << 2 << true << QString();
}

void TestStatusStrip::waitingNote() {
    QFETCH(int, waiting);
    QFETCH(bool, showsQueue);
    QFETCH(QString, note);
    QCOMPARE(StatusStrip::waitingNote(waiting, showsQueue), note);
}

void TestStatusStrip::idleRows_data() {
    QTest::addColumn<bool>("tools");
    QTest::addColumn<bool>("attempt");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("details");

    QTest::addRow("ready") << true << false << u"NO ACCOUNT. NO TRACKING. YOUR FILES."_s
                           << u"arrow.down.circle"_s << false;
    QTest::addRow("no tools") << false << false << u"Download tools missing"_s << u"arrow.down.circle"_s
                              << false;
    QTest::addRow("no tools, a start refused")
        << false << true << u"Download tools missing"_s << u"exclamationmark.circle"_s << true;
}

void TestStatusStrip::idleRows() {
    QFETCH(bool, tools);
    QFETCH(bool, attempt);
    QFETCH(QString, text);
    QFETCH(QString, symbol);
    QFETCH(bool, details);

    // A detector that finds no toolchain, which puts the store in the no-tools state.
    const DownloadStore::ToolchainDetector none = [](const std::optional<QString>&) {
        return std::optional<Toolchain>();
    };
    StoreHarness h(false, tools ? StoreHarness::fakeBackend() : none);
    DownloadStore& store = *h.store;
    Strip s(store);
    // Without tools a start is refused and leaves an error message on the store. The strip then
    // shows the warning symbol and the details button.
    if (attempt) {
        store.setLink(u"https://example.com/v"_s);
        store.start();
        QVERIFY(store.errorMessage().has_value());
    }
    // Idle rows show one text, no indicator and the signal colour in every case; the finder button
    // stays hidden because nothing was saved.
    QCOMPARE(s.strip.texts(), QStringList{text});
    QCOMPARE(s.strip.indicator(), StatusStrip::Indicator::none);
    QCOMPARE(s.strip.symbolName(), symbol);
    QCOMPARE(s.strip.symbolColor(), TWTheme::signal());
    QCOMPARE(visible(s.strip.detailsButton()), details);
    QVERIFY(!visible(s.strip.finderButton()));
}

void TestStatusStrip::aDownloadFromStartToFinish() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    QList<QStringList> revealed;
    // Swaps the desktop reveal for a recorder, so the finder click can be checked without opening
    // a file manager.
    store.desktop.reveal = [&revealed](const QStringList& files) { revealed << files; };
    Strip s(store);
    StatusStrip& strip = s.strip;

    // Scripted output: progress at 50 of 100, a wait on gate 1, a progress line with no numbers,
    // then a wait on gate 2. Each stage can be inspected before it is released.
    const QJsonArray lines{
        eventLine(u"progress"_s, {{u"status"_s, u"downloading"_s},
                                  {u"downloaded"_s, 50},
                                  {u"total"_s, 100},
                                  {u"speed"_s, 1500000},
                                  {u"eta"_s, 61}}),
        QJsonObject{{u"waitFor"_s, h.gate(u"1"_s)}},
        eventLine(u"progress"_s),
        QJsonObject{{u"waitFor"_s, h.gate(u"2"_s)}},
    };
    store.add(h.link(saves(u"clip.mp4"_s, lines)));

    QTRY_COMPARE_WITH_TIMEOUT(store.progress(), 0.5, timeout);
    QCOMPARE(strip.indicator(), StatusStrip::Indicator::progress);
    QCOMPARE(SegmentProgressStyle::litSegments(store.progress()), 16);
    // 50 of 100 lights 16 of 32 segments. Speed 1500000 reads as 1.5 MB/s and eta 61 as 1 min 1
    // sec, after the store's status text.
    QCOMPARE(strip.texts(), (QStringList{store.status(), u"1.5 MB/s · 1 min 1 sec left"_s}));
    QCOMPARE(strip.symbolName(), u"arrow.down.circle"_s);
    QVERIFY(strip.finishedFiles().isEmpty());
    QVERIFY(!visible(strip.finderButton()) && !visible(strip.detailsButton()));
    QVERIFY(strip.accessibleDescription().startsWith(u"Download progress 50%"_s));

    h.open(u"1"_s);
    // After gate 1 the numberless progress line leaves progress unknown, so the strip switches
    // from segments to the spinner.
    QTRY_COMPARE_WITH_TIMEOUT(store.progress(), std::nullopt, timeout);
    QCOMPARE(strip.indicator(), StatusStrip::Indicator::spinner);
    QCOMPARE(strip.texts(), QStringList{store.status()});
    // The spinner turns only on screen and while lights animate.
    QVERIFY(!strip.spinning());
    s.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.host));
    QVERIFY(!strip.spinning());
    // Only a shown window with animation on makes it spin; animation is turned off again so later
    // steps see a still strip.
    s.host.context.setAnimate(true);
    QVERIFY(strip.spinning());
    s.host.context.setAnimate(false);

    h.open(u"2"_s);
    // Gate 2 lets the download end, saving into the harness destination.
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
    const QString file = QDir(h.destination).filePath(u"clip.mp4"_s);
    QCOMPARE(store.result(), file);
    QCOMPARE(strip.texts(), QStringList{u"Download complete"_s});
    QCOMPARE(strip.symbolName(), u"checkmark.circle.fill"_s);
    // Completion uses this fixed green, not the theme's signal colour used in the other states.
    QCOMPARE(strip.symbolColor(), QColor::fromRgb(48, 209, 88));
    QCOMPARE(strip.finishedFiles(), QStringList{file});
    ConsoleButton* finder = strip.finderButton();
    QVERIFY(finder->isVisible());
    QCOMPARE(finder->objectName(), u"finder"_s);
    QCOMPARE(finder->kind(), ConsoleButton::Kind::selected);
    QCOMPARE(finder->toolTip(), u"Select the downloaded file in the file manager"_s);
    QCOMPARE(finder->accessibleName(), u"Show the downloaded file in the file manager"_s);
    // The click reaches the recorder installed above, with the one saved file.
    finder->click();
    QCOMPARE(revealed, QList<QStringList>{QStringList{file}});
}

void TestStatusStrip::readingAPlaylist() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    Strip s(store);
    // The playlist's list is held, so the store stays reading without turning busy, and the strip
    // shows a spinner with no finished files.
    store.add(h.link({{u"list"_s, QJsonObject{{u"hold"_s, true}}}}, u"/playlist"_s));
    QTRY_VERIFY_WITH_TIMEOUT(store.reading(), timeout);
    QVERIFY(!store.busy());
    QCOMPARE(s.strip.indicator(), StatusStrip::Indicator::spinner);
    QCOMPARE(s.strip.texts(), QStringList{u"Reading playlist…"_s});
    QVERIFY(s.strip.finishedFiles().isEmpty());
}

void TestStatusStrip::failureShowsTheStatusAndViewDetails() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    Strip s(store);
    // Counts detailsRequested emissions; the details click below must emit exactly one.
    QSignalSpy details(&s.strip, &StatusStrip::detailsRequested);
    // The scripted download answer ends the item in failure, as the wait below expects once the
    // store is idle.
    store.add(h.link({{u"download"_s, QJsonObject{{u"status"_s, 1}}}}));
    QTRY_VERIFY_WITH_TIMEOUT(store.errorMessage().has_value() && !store.busy(), timeout);

    QCOMPARE(s.strip.symbolName(), u"exclamationmark.circle"_s);
    QCOMPARE(s.strip.symbolColor(), TWTheme::signal());
    QCOMPARE(s.strip.texts(), QStringList{store.status()});
    QVERIFY(!store.status().isEmpty());
    ConsoleButton* view = s.strip.detailsButton();
    QVERIFY(visible(view));
    QCOMPARE(view->objectName(), u"error-details"_s);
    QCOMPARE(view->kind(), ConsoleButton::Kind::normal);
    QCOMPARE(view->accessibleName(), u"View details"_s);
    view->click();
    QCOMPARE(details.count(), 1);
    QVERIFY(!visible(s.strip.finderButton()));
}

void TestStatusStrip::queueStoppedThenFinished() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    QList<QStringList> revealed;
    store.desktop.reveal = [&revealed](const QStringList& files) { revealed << files; };
    Strip s(store);
    StatusStrip& strip = s.strip;

    // The first item saves, the second holds and the third saves. Once the second is active, the
    // first is saved and the third waits, and the strip leaves the waiting count to the queue
    // screen.
    const QString first = h.link(saves(u"one.mp4"_s));
    const QString second = h.link(holds());
    const QString third = h.link(saves(u"three.mp4"_s));
    for (const QString& url : {first, second, third})
        store.add(url);
    QTRY_COMPARE_WITH_TIMEOUT(h.state(second), QueueItem::State::active, timeout);
    // The queue screen lists the waiting item, so the strip does not.
    QVERIFY(store.showsQueue());
    QVERIFY(!strip.texts().join(u' ').contains(u"waiting"_s));

    // Cancelling stops the held item and the queue, leaving one saved and one waiting, which gives
    // the body "Queue stopped · 1 saved · 1 waiting".
    store.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
    QCOMPARE(store.waiting(), 1);
    QCOMPARE(strip.texts(), QStringList{u"Queue stopped · "_s + store.queueSummary()});
    QCOMPARE(strip.bodyText(), u"Queue stopped · 1 saved · 1 waiting"_s);
    const QString one = QDir(h.destination).filePath(u"one.mp4"_s);
    QCOMPARE(strip.finishedFiles(), QStringList{one});
    QCOMPARE(strip.finderButton()->toolTip(), u"Select the downloaded file in the file manager"_s);

    // Restarting runs the waiting third item. Finished files then list both saves in queue order,
    // and the finder texts switch to the plural with the count.
    store.start();
    QTRY_COMPARE_WITH_TIMEOUT(h.state(third), QueueItem::State::saved, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
    QCOMPARE(strip.texts(), QStringList{u"Queue finished · "_s + store.queueSummary()});
    const QStringList both{one, QDir(h.destination).filePath(u"three.mp4"_s)};
    QCOMPARE(strip.finishedFiles(), both);
    QCOMPARE(strip.finderButton()->toolTip(), u"Select the 2 downloaded files in the file manager"_s);
    QCOMPARE(strip.finderButton()->accessibleName(), u"Show the 2 downloaded files in the file manager"_s);
    strip.finderButton()->click();
    QCOMPARE(revealed, QList<QStringList>{both});
}

void TestStatusStrip::aNarrowStripKeepsOneLine() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    Strip s(store);
    // Two saved files give the longer finished text together with the finder button.
    const QString first = h.link(saves(u"a.mp4"_s));
    const QString second = h.link(saves(u"b.mp4"_s));
    store.add(first);
    store.add(second);
    QTRY_COMPARE_WITH_TIMEOUT(h.state(second), QueueItem::State::saved, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
    s.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.host));

    // Too narrow for the whole text: the button stays inside, on the row, whole.
    s.strip.resize(300, s.strip.height());
    const QRect finder = s.strip.finderButton()->geometry();
    QVERIFY(s.strip.finderButton()->isVisible());
    QVERIFY2(s.strip.rect().contains(finder), qPrintable(u"%1 + %2"_s.arg(finder.x()).arg(finder.width())));
    QVERIFY(std::abs(finder.center().y() - s.strip.rect().center().y()) <= 1);
    QVERIFY(finder.width() > 100);
}

TAPEWELL_WIDGETS_TEST_MAIN(TestStatusStrip)
#include "tst_statusstrip.moc"
