/*
 * Tests the queue screen from its formatting helpers up to the live widget. The formatting helpers
 * build a row's information line and title. The live tests cover the header count and clear
 * button, row menus, trailing buttons and keys, thumbnails, how far progress repaints, following
 * the active item, and accessibility. Each widget test builds a Screen over a StoreHarness store
 * and queues links whose JSON scenarios tell the fake backend what to report. It then waits with
 * QTRY macros until the store reaches a known state, and only then checks model roles, widgets or
 * pixels. Scenarios that hold or wait on gates keep one item active, so the order of rows and
 * states stays predictable.
 */
#include "../queue/StoreHarness.h"
#include "ConsoleHost.h"
#include "LoopbackServer.h"
#include "TestMain.h"
#include "platform/DesktopWords.h"
#include "ui/AmpLayout.h"
#include "ui/QueueListModel.h"
#include "ui/QueueRowDelegate.h"
#include "ui/QueueScreen.h"
#include "ui/ScreenButton.h"
#include "ui/ScreenFormat.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QListView>
#include <QMenu>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

// Registers QueueItem as a metatype so it can serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(QueueItem)

namespace {

// Upper bound in milliseconds for waits on the backend; QTRY macros given no timeout fall back to
// their five second default.
constexpr int timeout = 60000;

// The screen in a stand-in window at the canvas's own scale, over a store
// run by the fake backend.
struct Screen {
    // Members are built in declaration order, so the harness and host exist before the screen's
    // constructor takes the store and the host's context.
    Screen()
        : screen(*harness.store, &host.context, &host) {
        // The tester is parented to the screen so it lives as long as the model, and in QtTest
        // mode any inconsistent model signal fails the running test.
        new QAbstractItemModelTester(screen.model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     &screen);
        // Grows the preview rectangle by 1.5 on every side, so the screen is 3 units wider and
        // taller than the preview.
        host.place(&screen, AMPLayout::preview.adjusted(-1.5, -1.5, 1.5, 1.5));
        host.fit(QSize(1376, 1086));
        host.show();
    }

    [[nodiscard]] QListView* list() const { return screen.list(); }
    [[nodiscard]] QueueListModel* model() const { return screen.model(); }
    // An index in the model's single column; rows outside the model give an invalid index.
    [[nodiscard]] QModelIndex row(int row) const { return screen.model()->index(row); }
    [[nodiscard]] QString data(int row, int role) const {
        return screen.model()->index(row).data(role).toString();
    }
    // The row's rectangle in viewport coordinates, used as the target for clicks, menus and pixel
    // probes.
    [[nodiscard]] QRect rowRect(int row) const { return list()->visualRect(this->row(row)); }

    StoreHarness harness;
    ConsoleHost host;
    QueueScreen screen;
};

// One "preview" event line with the site fixed to "Loopback"; with no thumbnails given, the field
// is an empty JSON array.
QJsonObject previewLine(const QString& title, const QString& creator, double duration,
                        const QStringList& thumbnails = {}) {
    return eventLine(u"preview"_s, {{u"title"_s, title},
                                    {u"creator"_s, creator},
                                    {u"site"_s, u"Loopback"_s},
                                    {u"duration"_s, duration},
                                    {u"thumbnails"_s, QJsonArray::fromStringList(thumbnails)}});
}

// A download that reports 720p, then saves `name` of `size` bytes.
QJsonObject savesAt720(const QString& name, int size) {
    // The download step emits one progress line with downloaded equal to total, then writes the
    // file and exits with status 0, so the item ends saved with height 720.
    return QJsonObject{
        {u"download"_s,
         QJsonObject{{u"lines"_s, QJsonArray{eventLine(u"progress"_s, {{u"status"_s, u"downloading"_s},
                                                                       {u"downloaded"_s, size},
                                                                       {u"total"_s, size},
                                                                       {u"height"_s, 720}})}},
                     {u"write"_s, QJsonObject{{u"name"_s, name}, {u"size"_s, size}}},
                     {u"status"_s, 0}}}};
}

// A download that waits; its lookup answers with `info`.
QJsonObject waitsWithInfo(const QJsonObject& info) {
    // Starts from the holds() scenario and adds a preview step whose only output line is `info`,
    // exiting with status 0.
    QJsonObject scenario = holds();
    scenario.insert(u"preview"_s, QJsonObject{{u"lines"_s, QJsonArray{info}}, {u"status"_s, 0}});
    return scenario;
}

// Encodes a solid 320×180 PNG in memory; the thumbnail test later samples a window pixel for this
// exact colour, (0, 200, 0).
QByteArray greenPicture() {
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(QColor(0, 200, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// Builds an item with a fixed link and title, in the given state and mode, saving to /tmp; the
// data functions then change single fields on copies.
QueueItem item(QueueItem::State state, DownloadMode mode = DownloadMode::maxQuality) {
    QueueItem made(u"https://video.example/watch?v=1"_s, u"Harbour at dawn"_s, QString(), std::nullopt,
                   std::nullopt, mode, BrowserSession::none, u"/tmp"_s, false, state);
    return made;
}

// Every paint the list's rows get, where.
class PaintLog final : public QObject {
public:
    // One region per paint event, in the order they arrived.
    QList<QRegion> regions;

protected:
    // Returns false so each paint still reaches the viewport; the filter only records it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// The context menu the screen opens for a row, as a right-click there opens it.
QMenu* openMenu(Screen& s, int row) {
    // The row's centre in viewport coordinates; the event also carries the same point in global
    // coordinates, as a real right-click would.
    const QPoint at = s.rowRect(row).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, s.list()->viewport()->mapToGlobal(at));
    // sendEvent is synchronous, so the screen's handler has already opened its menu when the
    // active popup is read; if it opened none, the cast yields null and callers QVERIFY it.
    QApplication::sendEvent(s.list()->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Leaves separators out, so comparisons list only the entries a user can pick.
QStringList texts(const QMenu* menu) {
    QStringList result;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            result.append(action->text());
    }
    return result;
}

// Returns the first action whose text matches exactly, or null when none does.
QAction* action(const QMenu* menu, const QString& text) {
    for (QAction* candidate : menu->actions()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace

// Each slot builds its own Screen and store, so no state passes between tests.
class TestQueueScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void informationLine_data();
    void informationLine();
    void title_data();
    void title();
    void headerCountsAndClears();
    void activeRowMenuStopsAndTheQueueGoesOn();
    void copyLinkAndReveal();
    void trailingButtonsAndKeys();
    void thumbnailReplacesThePlaceholder();
    void progressRepaintsOnlyTheActiveRow();
    void followsTheActiveItem_data();
    void followsTheActiveItem();
    void rowsReachAssistiveTechnology();
};

void TestQueueScreen::initTestCase() {
    // Byte sizes follow the locale; the expected texts are English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Each row pairs an item with the information line expected while it is not running.
void TestQueueScreen::informationLine_data() {
    QTest::addColumn<QueueItem>("item");
    QTest::addColumn<QString>("expected");

    QueueItem saved = item(QueueItem::State::saved);
    saved.height = 720;
    // 1'234'567 bytes shows as "1.2 MB", a decimal megabyte of 1'000'000 bytes rounded to one
    // place.
    saved.bytes = 1'234'567;
    saved.file = u"/downloads/Harbour at dawn.mp4"_s;
    QTest::addRow("saved: height, decimal size, format") << saved << u"720p · 1.2 MB · MP4"_s;
    // Each row took a copy of `saved` when streamed, so changing it now affects only later rows.
    saved.height.reset();
    // Below a kilobyte the size stays in bytes: 999 gives "999 bytes".
    saved.bytes = 999;
    saved.file = u"/downloads/clip.webm"_s;
    QTest::addRow("saved: small size, no height") << saved << u"999 bytes · WEBM"_s;
    saved.height = 1080;
    saved.bytes.reset();
    // With no size and no file extension, only the height is left: "1080p".
    saved.file = u"/downloads/clip"_s;
    QTest::addRow("saved: a file without extension") << saved << u"1080p"_s;

    QueueItem waiting = item(QueueItem::State::waiting);
    waiting.creator = u"Harbour Radio"_s;
    // 3725.4 s is 1 h, 2 min and 5.4 s, which shows as "1:02:05".
    waiting.duration = 3725.4;
    QTest::addRow("waiting: creator, hours, mode") << waiting << u"Harbour Radio · 1:02:05 · MAX"_s;
    waiting.creator.clear();
    // 59.9 s shows as "0:59", so the fraction is dropped rather than rounded up to "1:00".
    waiting.duration = 59.9;
    QTest::addRow("waiting: under a minute") << waiting << u"0:59 · MAX"_s;
    // A NaN duration and a zero duration both drop the duration, leaving only the mode.
    waiting.duration = std::nan("");
    QTest::addRow("waiting: a duration that is no number") << waiting << u"MAX"_s;
    waiting.duration = 0;
    QTest::addRow("waiting: a zero duration") << waiting << u"MAX"_s;

    // A stopped item shows only its mode, here the audio mode written "MP3".
    QueueItem stopped = item(QueueItem::State::stopped, DownloadMode::mp3);
    QTest::addRow("stopped: the audio mode") << stopped << u"MP3"_s;

    QueueItem failed = item(QueueItem::State::failed);
    // A failed item with no message falls back to the fixed text "Download failed".
    QTest::addRow("failed without a message") << failed << u"Download failed"_s;
    failed.message = u"The site refused the download."_s;
    QTest::addRow("failed with a message") << failed << u"The site refused the download."_s;
}

void TestQueueScreen::informationLine() {
    QFETCH(QueueItem, item);
    QFETCH(QString, expected);
    // For items that are not running, the transfer and status arguments do not appear in the
    // result.
    QCOMPARE(ScreenFormat::info(item, u"4.2 MB/s · 36 sec left"_s, u"Downloading"_s), expected);

    // The running item shows the store's transfer text, else its status.
    item.state = QueueItem::State::active;
    QCOMPARE(ScreenFormat::info(item, u"4.2 MB/s · 36 sec left"_s, u"Downloading"_s),
             u"4.2 MB/s · 36 sec left"_s);
    // With an empty transfer text, the running item falls back to the status text.
    QCOMPARE(ScreenFormat::info(item, QString(), u"Downloading"_s), u"Downloading"_s);
}

void TestQueueScreen::title_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    // A link with a query string, used to show that the shown title keeps only the host and path.
    const QString link = u"https://media.example.org/watch/clip-01?v=3&t=9"_s;
    QTest::addRow("a real title") << link << u"Harbour at dawn"_s << u"Harbour at dawn"_s;
    // When the title equals the link, the query "?v=3&t=9" is dropped, giving
    // "media.example.org/watch/clip-01".
    QTest::addRow("the link: host and path") << link << link << u"media.example.org/watch/clip-01"_s;
    // With no path, only the host remains.
    QTest::addRow("the link without a path")
        << u"https://example.com"_s << u"https://example.com"_s << u"example.com"_s;
    // Text with no host comes back unchanged.
    QTest::addRow("no host") << u"clip-01"_s << u"clip-01"_s << u"clip-01"_s;
}

void TestQueueScreen::title() {
    QFETCH(QString, url);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QueueItem row = item(QueueItem::State::waiting);
    row.url = url;
    row.title = title;
    QCOMPARE(ScreenFormat::title(row), shown);
}

void TestQueueScreen::headerCountsAndClears() {
    Screen s;
    DownloadStore& store = *s.harness.store;
    // The first link finishes and is saved, the second holds and stays running, and the third
    // waits with a lookup that fills in its title, creator and duration.
    const QString saved = s.harness.link(savesAt720(u"Harbour at dawn.mp4"_s, 1'234'567));
    const QString running = s.harness.link(holds());
    const QString waiting =
        s.harness.link(waitsWithInfo(previewLine(u"The long way round"_s, u"Harbour Radio"_s, 3725)));
    store.add(saved);
    store.add(running);
    store.add(waiting);
    // Once the second item is active the third cannot start, so the rows stay saved, active and
    // waiting.
    QTRY_COMPARE_WITH_TIMEOUT(s.harness.state(running), std::optional(QueueItem::State::active), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(s.harness.item(waiting)->hasInfo, timeout);

    // The saved row: height, decimal size and format; its button shows the file.
    QCOMPARE(s.model()->rowCount(), 3);
    // Numbers are 1-based and padded to two digits.
    QCOMPARE(s.data(0, QueueListModel::NumberRole), u"01"_s);
    QCOMPARE(s.data(0, QueueListModel::InfoRole), u"720p · 1.2 MB · MP4"_s);
    QCOMPARE(s.data(0, QueueListModel::StateTextRole), u"SAVED"_s);
    QVERIFY(s.row(0).data(QueueListModel::RevealsRole).toBool());
    // The label is the desktop's phrase with the item's title inserted.
    QCOMPARE(
        s.data(0, QueueListModel::ActionLabelRole),
        DesktopWords::text(DesktopWords::Phrase::showItemInFileManager).arg(s.harness.item(saved)->title));
    // The waiting row, filled in by its lookup; its title is the lookup's.
    QCOMPARE(s.data(2, Qt::DisplayRole), u"The long way round"_s);
    QCOMPARE(s.data(2, QueueListModel::InfoRole), u"Harbour Radio · 1:02:05 · MAX"_s);
    QCOMPARE(s.data(2, QueueListModel::StateTextRole), u"WAITING"_s);
    QCOMPARE(s.data(2, QueueListModel::ActionLabelRole), u"Remove from Queue"_s);
    QCOMPARE(s.data(2, QueueListModel::ActionHelpRole), u"Remove from the queue"_s);

    // While a job runs there is nothing to clear.
    QCOMPARE(s.screen.countText(), u"1 / 3"_s);
    QVERIFY(s.screen.clearButton()->isHidden());

    // Stopped, the running item counts as finished and the queue can be cleared.
    store.cancel();
    // Cancelling finishes asynchronously, so the test waits for the store to go idle before
    // counting.
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
    // The stopped item now counts as finished beside the saved one: "2 / 3".
    QCOMPARE(s.screen.countText(), u"2 / 3"_s);
    QVERIFY(!s.screen.clearButton()->isHidden());
    QCOMPARE(s.data(1, QueueListModel::StateTextRole), u"STOPPED"_s);
    QCOMPARE(s.data(1, QueueListModel::ActionLabelRole), u"Remove from List"_s);
    QCOMPARE(s.data(1, QueueListModel::ActionHelpRole),
             u"Remove from the list. The file stays where it is."_s);

    // One waiting and one saved item: "1 / 2" and CLEAR.
    store.remove(s.harness.item(running)->id());
    // Removing the stopped item leaves one saved and one waiting: "1 / 2".
    QCOMPARE(s.screen.countText(), u"1 / 2"_s);
    QVERIFY(s.screen.clearButton()->isVisible());
    QCOMPARE(s.screen.clearButton()->toolTip(), u"Remove finished downloads from the list"_s);

    QTest::mouseClick(s.screen.clearButton(), Qt::LeftButton);
    // Clear removes only finished items, so the waiting one stays, counted "0 / 1" and renumbered
    // "01".
    QCOMPARE(s.screen.countText(), u"0 / 1"_s);
    QVERIFY(s.screen.clearButton()->isHidden());
    QCOMPARE(s.model()->rowCount(), 1);
    QCOMPARE(s.data(0, Qt::DisplayRole), u"The long way round"_s);
    QCOMPARE(s.data(0, QueueListModel::NumberRole), u"01"_s);
}

void TestQueueScreen::activeRowMenuStopsAndTheQueueGoesOn() {
    Screen s;
    DownloadStore& store = *s.harness.store;
    const QString first = s.harness.link(holds());
    const QString second = s.harness.link(holds());
    store.add(first);
    store.add(second);
    QTRY_COMPARE_WITH_TIMEOUT(s.harness.state(first), std::optional(QueueItem::State::active), timeout);
    // Waits until the backend has been asked to download, so the stop acts on a started job.
    QTRY_VERIFY_WITH_TIMEOUT(!s.harness.calls(u"download"_s).isEmpty(), timeout);

    // The running row's button and menu entry say what they do.
    QCOMPARE(s.data(0, QueueListModel::ActionLabelRole), u"Stop and Remove"_s);
    QCOMPARE(s.data(0, QueueListModel::ActionHelpRole), u"Stop this download and go on with the next"_s);
    // A link without a title shows its host and path.
    QCOMPARE(s.data(0, Qt::DisplayRole), u"127.0.0.1/video"_s);

    QMenu* menu = openMenu(s, 0);
    QVERIFY(menu);
    // The running row's menu has no reveal entry, since there is no file yet.
    QCOMPARE(texts(menu), QStringList({u"Copy Link"_s, u"Stop and Remove"_s}));
    action(menu, u"Stop and Remove"_s)->trigger();
    menu->close();

    // Stopped and dropped, and the next item runs.
    QTRY_COMPARE_WITH_TIMEOUT(s.model()->rowCount(), 1, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(s.harness.state(second), std::optional(QueueItem::State::active), timeout);
    QVERIFY(!s.harness.item(first));
    QCOMPARE(s.data(0, QueueListModel::UrlRole), second);
}

void TestQueueScreen::copyLinkAndReveal() {
    Screen s;
    DownloadStore& store = *s.harness.store;
    QStringList revealed;
    // Records reveal requests instead of opening a file manager.
    store.desktop.reveal = [&revealed](const QStringList& files) { revealed += files; };
    const QString saved = s.harness.link(savesAt720(u"clip.mp4"_s, 2000));
    const QString running = s.harness.link(holds());
    store.add(saved);
    store.add(running);
    QTRY_COMPARE_WITH_TIMEOUT(s.harness.state(saved), std::optional(QueueItem::State::saved), timeout);
    // The file path is set only after the item reaches the saved state, which the line above waits
    // for.
    const QString file = *s.harness.item(saved)->file;

    // The saved row's menu: reveal, copy, remove from the list.
    QMenu* menu = openMenu(s, 0);
    QVERIFY(menu);
    const QString reveal = DesktopWords::text(DesktopWords::Phrase::showInFileManager);
    // The saved row's entries come in this order: reveal, copy, remove.
    QCOMPARE(texts(menu), QStringList({reveal, u"Copy Link"_s, u"Remove from List"_s}));
    action(menu, u"Copy Link"_s)->trigger();
    // The clipboard holds the link exactly as it was queued.
    QCOMPARE(QGuiApplication::clipboard()->text(), saved);
    action(menu, reveal)->trigger();
    QCOMPARE(revealed, QStringList{file});
    menu->close();

    // A double-click on the row shows its file too; on a row without one it does nothing.
    QTest::mouseDClick(s.list()->viewport(), Qt::LeftButton, {}, s.rowRect(0).center());
    QCOMPARE(revealed, QStringList({file, file}));
    // Row 1 is the running item, which has no file, so the list of revealed files stays at two.
    QTest::mouseDClick(s.list()->viewport(), Qt::LeftButton, {}, s.rowRect(1).center());
    QCOMPARE(revealed.size(), 2);
}

void TestQueueScreen::trailingButtonsAndKeys() {
    Screen s;
    DownloadStore& store = *s.harness.store;
    QStringList revealed;
    store.desktop.reveal = [&revealed](const QStringList& files) { revealed += files; };
    const QString saved = s.harness.link(savesAt720(u"clip.mp4"_s, 2000));
    const QString running = s.harness.link(holds());
    const QString byButton = s.harness.link(holds());
    const QString byKey = s.harness.link(holds());
    // The first item is saved, the second holds and runs, and the last two wait behind it.
    for (const QString& link : {saved, running, byButton, byKey})
        store.add(link);
    QTRY_COMPARE_WITH_TIMEOUT(s.harness.state(running), std::optional(QueueItem::State::active), timeout);

    // The saved row's button shows the file.
    const QRect savedButton = s.screen.delegate()->buttonRect(s.rowRect(0));
    QTest::mouseClick(s.list()->viewport(), Qt::LeftButton, {}, savedButton.center());
    QCOMPARE(revealed, QStringList{*s.harness.item(saved)->file});

    // A waiting row's button removes it.
    QTest::mouseClick(s.list()->viewport(), Qt::LeftButton, {},
                      s.screen.delegate()->buttonRect(s.rowRect(2)).center());
    // The waiting row at index 2 is gone, and byKey moves up into index 2, as the check below
    // confirms.
    QVERIFY(!s.harness.item(byButton));
    QCOMPARE(s.model()->rowCount(), 3);

    // From the keyboard: Delete removes the current row.
    s.list()->setFocus();
    s.list()->setCurrentIndex(s.row(2));
    QCOMPARE(s.data(2, QueueListModel::UrlRole), byKey);
    QTest::keyClick(s.list(), Qt::Key_Delete);
    QVERIFY(!s.harness.item(byKey));
    QCOMPARE(s.model()->rowCount(), 2);
    // Removing waiting rows leaves the running job untouched.
    QCOMPARE(s.harness.state(running), std::optional(QueueItem::State::active));
}

void TestQueueScreen::thumbnailReplacesThePlaceholder() {
    LoopbackServer server;
    // Serves the green PNG locally; the waiting item's lookup lists this URL as its thumbnail.
    server.route(u"/thumb.png", LoopbackServer::file("image/png", greenPicture()));
    Screen s;
    DownloadStore& store = *s.harness.store;
    // The first item holds, so the second stays waiting at row 1 while its thumbnail loads.
    store.add(s.harness.link(holds()));
    const QString waiting = s.harness.link(
        waitsWithInfo(previewLine(u"Later picture"_s, u"Tide Studio"_s, 60, {server.url(u"/thumb.png")})));
    store.add(waiting);

    // The frame of the waiting row's picture, in the window's pixels.
    const auto pictureCentre = [&s] {
        // The delegate's layout gives the thumbnail frame relative to a row of this width; adding
        // the row's top-left and mapping through the viewport gives host coordinates, since the
        // host is what gets grabbed.
        const QRectF frame = QueueRowDelegate::layout(s.rowRect(1).width()).thumbnail;
        const QPoint inList = s.rowRect(1).topLeft() + frame.center().toPoint();
        return s.list()->viewport()->mapTo(&s.host, inList);
    };
    const auto pixel = [&s](const QPoint& at) {
        // Grabs a single pixel of the host window and reads its colour.
        return s.host.grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
    };
    // Before loading, the row has no image and the placeholder is not green.
    QVERIFY(s.row(1).data(QueueListModel::ThumbnailRole).value<QImage>().isNull());
    QVERIFY(pixel(pictureCentre()) != QColor(0, 200, 0));

    // The spy is created before waiting, so the change notification for the thumbnail is caught.
    QSignalSpy changed(s.model(), &QAbstractItemModel::dataChanged);
    QTRY_VERIFY_WITH_TIMEOUT(store.thumbnails().contains(s.harness.item(waiting)->id()), timeout);
    QVERIFY(!s.row(1).data(QueueListModel::ThumbnailRole).value<QImage>().isNull());
    // A dataChanged signal carries top-left, bottom-right and roles; the test needs one naming row
    // 1 with the thumbnail role.
    QVERIFY(std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant>& arguments) {
        return arguments.at(0).toModelIndex().row() == 1 &&
               arguments.at(2).value<QList<int>>().contains(QueueListModel::ThumbnailRole);
    }));
    // Repainting happens through the event loop, so the pixel check is retried until it turns
    // green.
    QTRY_COMPARE(pixel(pictureCentre()), QColor(0, 200, 0));
}

void TestQueueScreen::progressRepaintsOnlyTheActiveRow() {
    Screen s;
    DownloadStore& store = *s.harness.store;
    QJsonArray lines;
    // Two gated steps: step 0 reports 100 of 1000 bytes (10%), and step 1 reports 200 (20%) with
    // speed 1001 and eta 8.
    for (int step = 0; step < 2; ++step) {
        lines.append(QJsonObject{{u"waitFor"_s, s.harness.gate(QString::number(step))}});
        lines.append(eventLine(u"progress"_s, {{u"status"_s, u"downloading"_s},
                                               {u"downloaded"_s, 100.0 * (step + 1)},
                                               {u"total"_s, 1000.0},
                                               {u"speed"_s, 1000.0 + step},
                                               {u"eta"_s, 9 - step}}));
    }
    QJsonObject running = holds();
    // The download step emits these lines and then holds, so the item stays active.
    running.insert(u"download"_s, QJsonObject{{u"lines"_s, lines}, {u"hold"_s, true}});
    store.add(s.harness.link(running));
    const QString second = s.harness.link(waitsWithInfo(previewLine(u"Second"_s, u"Tide Studio"_s, 60)));
    const QString third = s.harness.link(waitsWithInfo(previewLine(u"Third"_s, u"Tide Studio"_s, 60)));
    store.add(second);
    store.add(third);
    // Everything else settles first: the lookups of the waiting rows, the first progress.
    QTRY_VERIFY_WITH_TIMEOUT(s.harness.item(second)->hasInfo && s.harness.item(third)->hasInfo, timeout);
    // Opening gate "0" releases the first progress line, giving 10%.
    s.harness.open(u"0"_s);
    QTRY_VERIFY_WITH_TIMEOUT(store.progress().has_value(), timeout);
    QTRY_COMPARE(s.data(0, QueueListModel::StateTextRole), u"10%"_s);

    // The filter and spy are installed only after the first step, so they record only what the
    // second step causes.
    PaintLog log;
    s.list()->viewport()->installEventFilter(&log);
    QSignalSpy changed(s.model(), &QAbstractItemModel::dataChanged);
    s.harness.open(u"1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(s.data(0, QueueListModel::StateTextRole), u"20%"_s, timeout);
    QTRY_VERIFY(!log.regions.isEmpty());
    // Delivers any paints still queued before the regions are checked.
    QCoreApplication::processEvents();

    const QRect active = s.rowRect(0);
    // Every repainted region must fit inside the active row's rectangle.
    for (const QRegion& region : std::as_const(log.regions))
        QVERIFY2(active.contains(region.boundingRect()), "a progress step repainted more than its row");
    // Every change notification must start and end at row 0.
    for (const QList<QVariant>& arguments : std::as_const(changed)) {
        QCOMPARE(arguments.at(0).toModelIndex().row(), 0);
        QCOMPARE(arguments.at(1).toModelIndex().row(), 0);
    }
    // The running row's information line shows the transfer text, which includes a speed such as
    // "/s".
    QVERIFY(s.data(0, QueueListModel::InfoRole).contains(u"/s"_s));
}

void TestQueueScreen::followsTheActiveItem_data() {
    QTest::addColumn<bool>("animate");
    QTest::addRow("jumps without motion") << false;
    QTest::addRow("scrolls with motion") << true;
}

void TestQueueScreen::followsTheActiveItem() {
    QFETCH(bool, animate);
    Screen s;
    s.host.context.setAnimate(animate);
    DownloadStore& store = *s.harness.store;
    // Twelve rows overflow the viewport, so the scroll bar gets a range.
    for (int i = 0; i < 12; ++i)
        store.add(s.harness.link(holds()));
    QTRY_VERIFY_WITH_TIMEOUT(!s.harness.calls(u"download"_s).isEmpty(), timeout);
    QScrollBar* bar = s.list()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);

    // The list is looked at elsewhere when the second item starts.
    bar->setValue(bar->maximum());
    QVERIFY(!s.list()->viewport()->rect().contains(s.rowRect(1)));
    // The spy starts after the manual scroll, so only moves caused by following the active item
    // are counted.
    QSignalSpy moved(bar, &QScrollBar::valueChanged);
    // Cancelling pauses the queue with the first item stopped; starting again runs the next item,
    // row 1.
    store.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(store.paused(), timeout);
    store.start();
    QTRY_COMPARE_WITH_TIMEOUT(s.model()->activeRow(), 1, timeout);

    // The row comes into view at the top, at once or through the steps of a 0.3 s scroll.
    QTRY_COMPARE(bar->value(), s.screen.delegate()->rowPixels());
    QVERIFY(s.list()->viewport()->rect().contains(s.rowRect(1)));
    // An animated scroll passes through several values, while a jump changes the value once.
    if (animate)
        QVERIFY2(moved.count() > 3, "the list jumped instead of scrolling");
    else
        QCOMPARE(moved.count(), 1);
}

void TestQueueScreen::rowsReachAssistiveTechnology() {
    Screen s;
    DownloadStore& store = *s.harness.store;
    store.add(s.harness.link(holds()));
    const QString waiting =
        s.harness.link(waitsWithInfo(previewLine(u"The long way round"_s, u"Harbour Radio"_s, 3725)));
    store.add(waiting);
    QTRY_VERIFY_WITH_TIMEOUT(s.harness.item(waiting)->hasInfo, timeout);

    QCOMPARE(s.screen.accessibleName(), u"Download queue"_s);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(s.list());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    // The list has one accessible child per row: the running item and the waiting one.
    QCOMPARE(list->childCount(), 2);
    QAccessibleInterface* row = list->child(1);
    QVERIFY(row);
    QCOMPARE(row->text(QAccessible::Name), u"The long way round"_s);
    // The description is the information line, then ", ", then the state text.
    QCOMPARE(row->text(QAccessible::Description), u"Harbour Radio · 1:02:05 · MAX, WAITING"_s);

    // Reachable by keyboard: the list takes focus and moves between rows.
    QVERIFY(s.list()->focusPolicy() & Qt::TabFocus);
    s.list()->setFocus();
    s.list()->setCurrentIndex(s.row(0));
    QTest::keyClick(s.list(), Qt::Key_Down);
    QCOMPARE(s.list()->currentIndex().row(), 1);
}

TAPEWELL_WIDGETS_TEST_MAIN(TestQueueScreen)
#include "tst_queuescreen.moc"
