/*
 * Exercises VideoPreviewView over a PreviewStore whose toolchain detection is replaced by a Python
 * fixture backend. Each link's query items steer that backend, for example a delay, a thumbnail
 * address or a preview status. Screen builds the temporary archive, store, host and view, places
 * the view in a ConsoleHost at the preview rectangle, and shows it. The tests then schedule links
 * and wait on the store's state before checking the view's texts, retry button, accessibility
 * data, static animation and pixels. A LoopbackServer serves thumbnails, so the picture test can
 * check the centre crop by colour.
 */
#include "ConsoleHost.h"
#include "LoopbackServer.h"
#include "TestMain.h"
#include "preview/PreviewStore.h"
#include "ui/AmpLayout.h"
#include "ui/ScreenButton.h"
#include "ui/StaticScreen.h"
#include "ui/VideoPreviewView.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds to wait for work done through the fixture backend.
constexpr int childTimeout = 60000;

const QString idleLabel = u"No signal. Paste a link to see the video preview"_s;

// The fake preview backend as the runtime; the link's query scripts each run.
Toolchain fixtureToolchain() {
    Toolchain tools;
    tools.python = TestSupport::python();
    tools.resources = TestSupport::fixture(QString());
    tools.ffmpeg = u"/usr/bin/ffmpeg"_s;
    tools.backend = TestSupport::fixture(u"preview_backend.py"_s);
    // The whole system environment is copied in, so the backend process runs with the same
    // variables as the test.
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        tools.environment.insert(name, system.value(name));
    return tools;
}

QString link(const QList<std::pair<QString, QString>>& items) {
    QUrl url(u"https://video.test/watch"_s);
    QUrlQuery query;
    for (const auto& [key, value] : items)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// A wide picture in three bands: red, green, blue. Cropped to the screen's
// shape from its centre, only the green shows.
QByteArray bandedPicture() {
    // The bands are red at 0 to 100, green at 100 to 300 and blue at 300 to 400. Green fills the
    // middle half of the width.
    QImage image(400, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 100, 100), QColor(220, 0, 0));
    painter.fillRect(QRect(100, 0, 200, 100), QColor(0, 220, 0));
    painter.fillRect(QRect(300, 0, 100, 100), QColor(0, 0, 220));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as PNG bytes for the loopback server to serve as image/png.
    image.save(&buffer, "png");
    return bytes;
}

// The screen in a stand-in window at the canvas's own scale, over a preview
// store run by the fake backend.
struct Screen {
    // Members are initialised in declaration order: archive before the store that uses its path,
    // and store and host before the view that takes both.
    Screen()
        : store(std::nullopt, true, archive.filePath(u"Previews"_s))
        , view(store, &host.context, &host) {
        // Every detection returns the fixture toolchain, whatever argument it is given.
        store.detectToolchain = [](const std::optional<QString>&) { return fixtureToolchain(); };
        // The view is placed at the preview rectangle grown by 1.5 canvas units on each side.
        host.place(&view, AMPLayout::preview.adjusted(-1.5, -1.5, 1.5, 1.5));
        host.fit(QSize(1376, 1086));
        host.show();
    }
    // The store is cancelled before the members are destroyed in reverse order: view, host, store,
    // archive.
    ~Screen() { store.cancel(); }
    Q_DISABLE_COPY_MOVE(Screen)

    // The window's colour at a canvas point of the screen.
    [[nodiscard]] QColor pixel(const QPointF& canvas) {
        // Maps the canvas point to the window and grabs that single pixel from the host.
        const QPoint at = host.context.transform().toWindow(canvas).toPoint();
        return host.grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
    }

    QTemporaryDir archive;
    PreviewStore store;
    ConsoleHost host;
    VideoPreviewView view;
};

} // namespace

class TestPreviewScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void idleShowsTheStatic();
    void theStaticMovesOnlyWithTheLights();
    void aPictureFillsTheScreen();
    void aFailedThumbnailOffersARetry();
    void aFailedPreviewOffersToTryAgain();
    void loadingShowsTheSpinner();
};

void TestPreviewScreen::idleShowsTheStatic() {
    Screen s;
    QVERIFY(s.view.idle());
    QVERIFY(s.view.staticScreen()->isVisible());
    QCOMPARE(s.view.staticScreen()->geometry(), s.view.rect());
    QCOMPARE(s.view.accessibleName(), idleLabel);
    QVERIFY(s.view.retryButton()->isHidden());

    // Without the static, the idle screen invites a link.
    s.view.setIdleShowsSkin(false);
    QVERIFY(!s.view.idle());
    QVERIFY(s.view.staticScreen()->isHidden());
    QCOMPARE(s.view.headline(), u"YOUR NEXT DOWNLOAD"_s);
    QCOMPARE(s.view.secondaryText(), u"YouTube, Vimeo, SoundCloud and more."_s);
    QCOMPARE(s.view.accessibleLabel(), u"No thumbnail available"_s);
    QCOMPARE(s.view.toolTip(), u"Video preview"_s);
    QVERIFY(!s.view.showsSpinner());
    s.view.setIdleShowsSkin(true);
    QVERIFY(s.view.staticScreen()->isVisible());
}

void TestPreviewScreen::theStaticMovesOnlyWithTheLights() {
    Screen s;
    StaticScreen* noise = s.view.staticScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&s.host));
    // The static is not animating until the host context turns animation on.
    QCOMPARE(noise->animating(), std::optional(false));
    QVERIFY(!noise->playing());

    QSignalSpy frames(noise, &StaticScreen::frameAdvanced);
    s.host.context.setAnimate(true);
    QVERIFY(noise->playing());
    QVERIFY(frames.wait(5000));
    QCOMPARE(noise->cut(), 13.0 / s.view.width());

    // Reduced motion (or an inactive window): the first frame, still.
    s.host.context.setAnimate(false);
    QVERIFY(!noise->playing());
    QCOMPARE(noise->currentFrame(), 0);

    // A link takes the static away; it does not play hidden.
    s.host.context.setAnimate(true);
    // The delayed link keeps the store loading, so the screen is still busy when it is checked
    // straight away.
    s.store.schedule(link({{u"delay"_s, u"30"_s}}), BrowserSession::none, false);
    QVERIFY(!s.view.idle());
    QVERIFY(!noise->isVisible());
    QVERIFY(!noise->playing());
}

void TestPreviewScreen::aPictureFillsTheScreen() {
    LoopbackServer server;
    server.route(u"/banded.png", LoopbackServer::file("image/png", bandedPicture()));
    Screen s;
    // The fixture backend is pointed at the loopback server's banded picture as the thumbnail.
    s.store.schedule(link({{u"thumb"_s, server.url(u"/banded.png")}}), BrowserSession::none, true);
    QTRY_VERIFY_WITH_TIMEOUT(s.store.image().has_value(), childTimeout);

    QVERIFY(s.view.showsPicture());
    QVERIFY(!s.view.showsSpinner());
    QCOMPARE(s.view.headline(), u"VIDEO PREVIEW"_s);
    QCOMPARE(s.view.secondaryText(), QString());
    QVERIFY(s.view.retryButton()->isHidden());
    QCOMPARE(s.view.badgeSite(), u"Loopback"_s);
    QCOMPARE(s.view.badgeDuration(), u"2:05"_s);

    // One element for assistive technology: what it shows, and which video.
    QCOMPARE(s.view.accessibleName(), u"Video thumbnail"_s);
    QCOMPARE(s.view.toolTip(), u"Fixture clip"_s);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&s.view);
    QVERIFY(element);
    QCOMPARE(element->text(QAccessible::Name), u"Video thumbnail"_s);
    QCOMPARE(element->text(QAccessible::Value), u"Fixture clip, Fixture Channel, 2:05"_s);

    // Cropped from the centre: the screen's left and right edges show the
    // middle band, not the picture's own edges.
    const QRectF screen = AMPLayout::preview;
    // Samples near the left edge, the centre and the right edge, 40 units above the middle. All
    // three must be green, which shows the picture was cropped from its centre.
    for (const double x : {screen.left() + 20, screen.center().x(), screen.right() - 20}) {
        const QColor color = s.pixel(QPointF(x, screen.center().y() - 40));
        QVERIFY2(color.green() > 150 && color.red() < 60 && color.blue() < 60,
                 qPrintable(u"at x %1: %2"_s.arg(x).arg(color.name())));
    }
}

void TestPreviewScreen::aFailedThumbnailOffersARetry() {
    LoopbackServer server;
    Screen s;
    const QString url = link({{u"thumb"_s, server.url(u"/missing.png")}});
    s.store.schedule(url, BrowserSession::none, true);
    // Waits until metadata has arrived and both the preview and image loads have finished, leaving
    // the missing thumbnail as the failure.
    QTRY_VERIFY_WITH_TIMEOUT(s.store.metadata() && !s.store.imageLoading() && !s.store.loading(),
                             childTimeout);

    QVERIFY(!s.view.showsPicture());
    QCOMPARE(s.view.secondaryText(), u"This source has no available thumbnail."_s);
    QVERIFY(s.view.retryButton()->isVisible());
    QCOMPARE(s.view.retryButton()->text(), u"Retry thumbnail"_s);
    QCOMPARE(s.view.retryButton()->accessibleName(), u"Retry thumbnail"_s);
    QCOMPARE(s.view.accessibleName(), u"No thumbnail available"_s);
    QCOMPARE(s.view.accessibleValue(), u"Fixture clip, Fixture Channel, 2:05"_s);

    // Retrying starts the same link again at once.
    QSignalSpy loading(&s.store, &PreviewStore::loadingChanged);
    QTest::mouseClick(s.view.retryButton(), Qt::LeftButton);
    QVERIFY(s.store.loading());
    QCOMPARE(s.store.source(), url);
    QCOMPARE(s.view.headline(), u"FETCHING PREVIEW"_s);
    QVERIFY(s.view.retryButton()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(s.store.metadata() && !s.store.loading() && !s.store.imageLoading(),
                             childTimeout);
    QCOMPARE(s.view.retryButton()->text(), u"Retry thumbnail"_s);
}

void TestPreviewScreen::aFailedPreviewOffersToTryAgain() {
    Screen s;
    // Query items read by the fixture backend; this combination ends with the store holding an
    // error message.
    s.store.schedule(link({{u"preview"_s, u"0"_s}, {u"status"_s, u"1"_s}}), BrowserSession::none, true);
    QTRY_VERIFY_WITH_TIMEOUT(s.store.errorMessage().has_value(), childTimeout);

    QCOMPARE(s.view.secondaryText(), *s.store.errorMessage());
    QVERIFY(s.view.retryButton()->isVisible());
    QCOMPARE(s.view.retryButton()->text(), u"Try preview again"_s);
    QCOMPARE(s.view.headline(), u"VIDEO PREVIEW"_s);
    QCOMPARE(s.view.accessibleName(), u"No thumbnail available"_s);
    QCOMPARE(s.view.badgeSite(), QString());

    QTest::mouseClick(s.view.retryButton(), Qt::LeftButton);
    QVERIFY(s.store.loading());
    // Retrying clears the stored error as the new load starts.
    QVERIFY(!s.store.errorMessage());
}

void TestPreviewScreen::loadingShowsTheSpinner() {
    Screen s;
    // The 30 delay keeps the store loading for all of the checks below, which run without waiting.
    s.store.schedule(link({{u"delay"_s, u"30"_s}}), BrowserSession::none, true);
    QVERIFY(s.store.loading());
    QVERIFY(!s.view.idle());
    QVERIFY(s.view.showsSpinner());
    QCOMPARE(s.view.headline(), u"FETCHING PREVIEW"_s);
    QCOMPARE(s.view.secondaryText(), QString());
    QCOMPARE(s.view.accessibleName(), u"Loading video preview"_s);
    QVERIFY(s.view.retryButton()->isHidden());
}

TAPEWELL_WIDGETS_TEST_MAIN(TestPreviewScreen)
#include "tst_previewscreen.moc"
