/*
 * Exercises DownloadStore end to end. Each test builds a StoreHarness whose links point the fake
 * Python backend at a JSON scenario. The scenario says what the download, preview and list runs of
 * that link print, write, wait for and exit with. Tests drive the store through its public calls
 * and desktop hooks, move held runs forward by opening gate files, and read back status texts,
 * queue items and the harness log of backend calls. Thumbnails come from LoopbackServer routes.
 * Static helpers such as transferText, friendlyError, mightBePlaylist, queueThumbnail and
 * PlaylistQuestion::forOffer get data rows of their own.
 */
#include "LoopbackServer.h"
#include "StoreHarness.h"
#include "TestMain.h"
#include "bridge/AppFolders.h"
#include "bridge/LinkError.h"
#include "platform/DesktopWords.h"
#include "queue/DownloadStore.h"
#include "queue/PlaylistQuestion.h"
#include "queue/QueueLog.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH need a registered metatype, so these declarations let the data rows
// hold queue states, playlist choices and offers.
Q_DECLARE_METATYPE(QueueItem::State)
Q_DECLARE_METATYPE(PlaylistChoice)
Q_DECLARE_METATYPE(PlaylistOffer)

namespace {

// Waits on Python children, which may take seconds just to start on a loaded machine.
constexpr int timeout = 60000;

// Gives the text the store shows for a LinkError case. Expectations built from it follow
// LinkError's wording rather than copying it.
QString message(LinkError::Case kind) {
    return LinkError(kind).errorDescription();
}

// Encodes the image as PNG in memory, to serve as a LoopbackServer route body.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a single-colour RGB32 image. The pixel checks later compare exact colours against it.
QImage solid(int width, int height, Qt::GlobalColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Returns an empty string when the file cannot be opened, so a missing details file fails its
// comparison by content.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// QTest runs each private slot as a test in declaration order. A slot ending in _data supplies
// rows for the slot of the same name without the suffix.
class TestDownloadStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Creation and fields.
    void restoresAndSavesSettings_data();
    void restoresAndSavesSettings();
    void announcesOnlyRealChanges();
    void pasteTrimsAndQueuesNothing();
    void refusesInvalidLinks();
    void missingRuntime();
    void choosesFolder();
    void worksWithoutADesktop();
    void optionHooksLeaveARunningJobsPreview();

    // The running job.
    void followsEventLines();
    void backendTitlesKeepKnownOnes();
    void transferText_data();
    void transferText();
    void detailsKeepTheirLast30000Characters();
    void keepsAnExistingDetailsFile();
    void savesIntoTheDestination();
    void jobEnds_data();
    void jobEnds();
    void jobCannotStart_data();
    void jobCannotStart();
    void itemsThatCannotStartHandOverInTurn();
    void friendlyError_data();
    void friendlyError();

    // Queue operations.
    void stopPausesAndStartResumes();
    void removingTheRunningItemGoesOn();
    void removingAndClearing();
    void mixedQueueThenANewSubmission();
    void quitAfterStopRepliesAndStartsNothing();
    void deletedStoreWithRunningProcesses();

    // Playlists.
    void mightBePlaylist_data();
    void mightBePlaylist();
    void playlistQuestion_data();
    void playlistQuestion();
    void playlistChoices_data();
    void playlistChoices();
    void pendingListingsAreReadInTurn();
    void playlistQuestionAnsweredLater();
    void unlistableLinkLetsTheNextBeListed();
    void unreadablePlaylistQueuesTheLink();

    // Item information and thumbnails.
    void submissionTakesThePreview_data();
    void submissionTakesThePreview();
    void infoFillsWaitingItemsOneAtATime();
    void removedItemGetsNoLatePicture();
    void queueThumbnail_data();
    void queueThumbnail();
};

// MARK: creation and fields

void TestDownloadStore::restoresAndSavesSettings_data() {
    // An invalid QVariant in savedMode or savedFolder means the key is absent from the settings
    // file. The test writes only valid values.
    QTest::addColumn<QVariant>("savedMode");
    QTest::addColumn<QVariant>("savedFolder");
    QTest::addColumn<DownloadMode>("mode");
    QTest::addColumn<QString>("folder");

    const QString downloads = AppFolders::downloads();
    QTest::newRow("first launch") << QVariant() << QVariant() << DownloadMode(DownloadMode::maxQuality)
                                  << downloads;
    // The legacy value "1080" maps to balanced. A saved folder is used as it is.
    QTest::newRow("legacy 1080") << QVariant(u"1080"_s) << QVariant(u"/srv/films"_s)
                                 << DownloadMode(DownloadMode::balanced) << u"/srv/films"_s;
    // "small" is compact's raw value. The next row shows that the mode name is matched without
    // regard to case.
    QTest::newRow("raw value") << QVariant(u"small"_s) << QVariant() << DownloadMode(DownloadMode::compact)
                               << downloads;
    QTest::newRow("other case") << QVariant(u"MAX"_s) << QVariant() << DownloadMode(DownloadMode::maxQuality)
                                << downloads;
}

void TestDownloadStore::restoresAndSavesSettings() {
    QFETCH(QVariant, savedMode);
    QFETCH(QVariant, savedFolder);
    QFETCH(DownloadMode, mode);
    QFETCH(QString, folder);

    QTemporaryDir dir;
    QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
    if (savedMode.isValid())
        settings.setValue(u"mode"_s, savedMode);
    if (savedFolder.isValid())
        settings.setValue(u"destination"_s, savedFolder);

    // std::nullopt gives a store with no desktop hooks.
    DownloadStore store(std::nullopt, &settings, false, dir.filePath(u"root"_s), StoreHarness::fakeBackend());
    QCOMPARE(store.mode(), mode);
    QCOMPARE(store.destination(), folder);
    // Creation writes the mode back as its raw value, so a legacy or differently cased value is
    // replaced in the file.
    QCOMPARE(settings.value(u"mode"_s).toString(), mode.rawValue());
    QCOMPARE(store.status(), u"Ready for your link"_s);
    QVERIFY(store.toolsAvailable());
    QCOMPARE(store.browser(), BrowserSession(BrowserSession::none));
    QVERIFY(store.items().isEmpty());
}

void TestDownloadStore::announcesOnlyRealChanges() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    // Each spy counts emissions, and every signal should fire only when its value really changes.
    QSignalSpy link(&store, &DownloadStore::linkChanged);
    QSignalSpy mode(&store, &DownloadStore::modeChanged);
    QSignalSpy browser(&store, &DownloadStore::browserChanged);
    QSignalSpy quit(&store, &DownloadStore::quitAfterStopChanged);
    QSignalSpy canStart(&store, &DownloadStore::canStartChanged);

    store.setLink(u"http://example.com/a"_s);
    store.setLink(u"http://example.com/a"_s);
    QCOMPARE(link.count(), 1);
    // The link goes from empty to non-empty, so canStart turns true once, and the repeated equal
    // setLink emits nothing.
    QCOMPARE(canStart.count(), 1);
    QVERIFY(store.canStart());
    // Text that trims to the same emptiness is still a change of the field, not of canStart.
    store.setLink(u"  "_s);
    QCOMPARE(link.count(), 2);
    QCOMPARE(canStart.count(), 2);
    // Going from "  " to empty still changes the link field, but canStart stays false, so its
    // count remains 2.
    store.setLink(QString());
    QCOMPARE(canStart.count(), 2);

    store.setMode(DownloadMode::compact);
    // The setting is changed behind the store's back. The following equal setMode emits no signal,
    // but still writes "small" again.
    h.settings->setValue(u"mode"_s, u"changed elsewhere"_s);
    store.setMode(DownloadMode::compact);
    QCOMPARE(mode.count(), 1);
    // Every assignment is remembered, an equal one too.
    QCOMPARE(h.settings->value(u"mode"_s).toString(), u"small"_s);

    store.setBrowser(BrowserSession::firefox);
    store.setBrowser(BrowserSession::firefox);
    QCOMPARE(browser.count(), 1);
    // quitAfterStop starts false, so assigning false emits nothing.
    store.setQuitAfterStop(false);
    QCOMPARE(quit.count(), 0);
}

void TestDownloadStore::pasteTrimsAndQueuesNothing() {
    StoreHarness h;
    // The clipboard hook returns padded text, and paste() trims it into the link field.
    h.store->desktop.clipboardText = [] { return std::optional(u"  https://example.com/watch?x=1 \n"_s); };
    h.store->paste();
    QCOMPARE(h.store->link(), u"https://example.com/watch?x=1"_s);
    QVERIFY(h.store->items().isEmpty());
    // Pasting fills the field and points the preview at the link without queuing it.
    QCOMPARE(h.store->preview()->source(), u"https://example.com/watch?x=1"_s);

    // A clipboard with no text leaves the field as it was.
    h.store->desktop.clipboardText = [] { return std::optional<QString>(); };
    h.store->paste();
    QCOMPARE(h.store->link(), u"https://example.com/watch?x=1"_s);
}

void TestDownloadStore::refusesInvalidLinks() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    int beeps = 0;
    // The beep hook counts beeps, so the test can check that only the refusal made while busy
    // beeps.
    store.desktop.beep = [&beeps] { ++beeps; };

    // Two links in one text are one invalid link; the field is kept.
    store.setLink(u"http://a.example/x http://b.example/y"_s);
    // Starting with invalid text sets the error and the status, queues nothing, and keeps the
    // field for correction.
    store.start();
    QCOMPARE(store.errorMessage(), message(LinkError::invalidURL));
    QCOMPARE(store.status(), u"Download not started"_s);
    QCOMPARE(store.link(), u"http://a.example/x http://b.example/y"_s);
    QVERIFY(store.items().isEmpty());

    // While a job runs, an invalid text only goes to the details log, with a beep.
    const QString running = h.link(holds());
    store.add(running);
    // Waits both for the busy flag and for the backend's own log record, so the run has really
    // begun before the invalid add.
    QTRY_VERIFY_WITH_TIMEOUT(store.busy() && h.calls(u"download"_s).size() == 1, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), u"Reading link…"_s, timeout);
    QCOMPARE(store.errorMessage(), std::nullopt);
    // The ftp scheme is refused as a link. Because a job runs, the refusal goes to the details
    // instead of the error message.
    store.add(u"ftp://example.com/file"_s);
    QCOMPARE(beeps, 1);
    QCOMPARE(store.details(), u"Not added to the queue (not a link): ftp://example.com/file\n"_s);
    QCOMPARE(store.status(), u"Reading link…"_s);
    QCOMPARE(store.errorMessage(), std::nullopt);
    QCOMPARE(store.items().size(), 1);
    // Stops the held run and waits until the store is idle, so the test ends with no child still
    // running.
    store.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
}

void TestDownloadStore::missingRuntime() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
    // This detector finds no toolchain at creation.
    DownloadStore store(std::nullopt, &settings, false, dir.filePath(u"root"_s),
                        [](const std::optional<QString>&) { return std::optional<Toolchain>(); });
    store.setLink(u"https://example.com/v"_s);
    QVERIFY(!store.toolsAvailable());
    // A link is in the field, yet canStart is false, because starting requires the tools.
    QVERIFY(!store.canStart());
    store.start();
    QCOMPARE(store.errorMessage(), message(LinkError::missingTools));
    QCOMPARE(store.status(), u"Download not started"_s);
    QCOMPARE(store.link(), u"https://example.com/v"_s);
    QVERIFY(store.items().isEmpty());
}

void TestDownloadStore::choosesFolder() {
    StoreHarness h;
    Desktop::FolderRequest asked;
    std::function<void(std::optional<QString>)> answer;
    // The fake chooser records the request and keeps the completion, so the test can answer later.
    h.store->desktop.chooseFolder = [&](const Desktop::FolderRequest& request, auto done) {
        asked = request;
        answer = std::move(done);
    };
    h.store->chooseFolder();
    // The request carries the prompt, the button text and the current destination as the starting
    // folder.
    QCOMPARE(asked, (Desktop::FolderRequest{u"Where would you like to save the download?"_s,
                                            u"Choose this folder"_s, h.destination}));
    QSignalSpy changed(h.store.get(), &DownloadStore::destinationChanged);
    // std::nullopt stands for a cancelled dialog: the destination stays and no signal fires.
    answer(std::nullopt);
    QCOMPARE(changed.count(), 0);

    h.store->chooseFolder();
    // A chosen folder becomes the destination and is stored under "destination" in the settings.
    answer(u"/srv/elsewhere"_s);
    QCOMPARE(h.store->destination(), u"/srv/elsewhere"_s);
    QCOMPARE(h.settings->value(u"destination"_s).toString(), u"/srv/elsewhere"_s);

    // An answer that comes after the store is gone is dropped.
    h.store->chooseFolder();
    // The store is destroyed while its completion is still held. Nothing is checked afterwards;
    // only the late call itself must complete.
    h.store.reset();
    answer(u"/srv/late"_s);
}

void TestDownloadStore::worksWithoutADesktop() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    // The harness passes std::nullopt as the desktop, so none of these hooks is set.
    QVERIFY(!store.desktop.clipboardText && !store.desktop.chooseFolder && !store.desktop.ask);

    store.setLink(u"https://example.com/kept"_s);
    // Without a clipboard hook, paste() leaves the field untouched.
    store.paste();
    QCOMPARE(store.link(), u"https://example.com/kept"_s);
    QSignalSpy destination(&store, &DownloadStore::destinationChanged);
    store.chooseFolder();
    QCOMPARE(destination.count(), 0);
    store.setLink(QString());

    // Nobody to ask about a playlist: the link itself is queued.
    const QJsonArray entries{QJsonObject{{u"url"_s, u"https://example.com/1"_s}, {u"title"_s, u"1"_s}},
                             QJsonObject{{u"url"_s, u"https://example.com/2"_s}, {u"title"_s, u"2"_s}}};
    QJsonObject scenario = holds();
    scenario.insert(u"list"_s,
                    QJsonObject{{u"lines"_s, QJsonArray{eventLine(u"playlist"_s, {{u"entries"_s, entries}})}},
                                {u"status"_s, 0}});
    const QString url = h.link(scenario, u"/playlist"_s);
    store.add(url);
    // Only the submitted playlist link reaches the download run, not its entries.
    QTRY_COMPARE_WITH_TIMEOUT(h.urls(u"download"_s), QStringList{url}, timeout);
    QCOMPARE(store.items().size(), 1);
    QVERIFY(!store.reading());

    // A refused text is still logged, without a beep.
    store.add(u"not a link"_s);
    QCOMPARE(store.details(), u"Not added to the queue (not a link): not a link\n"_s);

    // A quit waiting for the job has nobody to answer; nothing else starts all the same.
    const QString next = h.link(saves(u"next.mp4"_s));
    store.add(next);
    store.setQuitAfterStop(true);
    store.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
    QCOMPARE(h.state(url), QueueItem::State::stopped);
    QCOMPARE(h.state(next), QueueItem::State::waiting);
}

void TestDownloadStore::optionHooksLeaveARunningJobsPreview() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    const QString running = h.link(holds());
    store.add(running);
    QTRY_COMPARE_WITH_TIMEOUT(h.urls(u"download"_s).size(), 1, timeout);
    // One item: the preview shows the link being downloaded, and stays on it.
    QCOMPARE(store.preview()->source(), running);
    store.setLink(u"https://example.com/next"_s);
    // Changing the field or the browser while that job runs does not move the preview.
    store.setBrowser(BrowserSession::chrome);
    QCOMPARE(store.preview()->source(), running);

    store.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
    // Once the job has ended, an option change points the preview at the link in the field.
    store.setBrowser(BrowserSession::firefox);
    QCOMPARE(store.preview()->source(), u"https://example.com/next"_s);
}

// MARK: the running job

void TestDownloadStore::followsEventLines() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    // Each waitFor line holds the backend until h.open releases that gate, so the test can check
    // the store after each step.
    const QJsonArray lines{
        eventLine(u"progress"_s, {{u"status"_s, u"downloading"_s},
                                  {u"downloaded"_s, 50},
                                  {u"total"_s, 200},
                                  {u"speed"_s, 1500000},
                                  {u"eta"_s, 61},
                                  {u"height"_s, 720},
                                  {u"title"_s, u"Harbour at dawn"_s}}),
        QJsonObject{{u"waitFor"_s, h.gate(u"1"_s)}},
        eventLine(u"progress"_s,
                  {{u"status"_s, u"downloading"_s}, {u"downloaded"_s, 300}, {u"total"_s, 200}}),
        QJsonObject{{u"waitFor"_s, h.gate(u"2"_s)}},
        eventLine(u"progress"_s, {{u"status"_s, u"downloading"_s}, {u"downloaded"_s, 300}, {u"total"_s, 0}}),
        QJsonObject{{u"waitFor"_s, h.gate(u"3"_s)}},
        eventLine(u"progress"_s),
        QJsonObject{{u"waitFor"_s, h.gate(u"4"_s)}},
        eventLine(u"converting"_s),
        QJsonObject{{u"waitFor"_s, h.gate(u"5"_s)}},
        eventLine(u"error"_s, {{u"message"_s, u"ERROR: HTTP Error 403: Forbidden"_s}}),
        eventLine(u"retry"_s, {{u"message"_s, u"Trying again (2 of 3)"_s}, {u"attempt"_s, 2}}),
        QJsonObject{{u"waitFor"_s, h.gate(u"6"_s)}},
        eventLine(u"processing"_s, {{u"title"_s, u"Later title"_s}}),
        u"[ffmpeg] plain tool output"_s,
        eventLine(u"warning"_s, {{u"message"_s, u"careful"_s}}),
        eventLine(u"log"_s),
        eventLine(u"Progress"_s, {{u"status"_s, u"downloading"_s}}),
    };
    const QString url = h.link(saves(u"clip.mp4"_s, lines));
    store.setLink(url);
    store.start();
    QCOMPARE(store.link(), QString());

    // The status gains "· 720p" from the event's height. Progress is 50/200 = 0.25. Speed
    // 1,500,000 B/s shows as 1.5 MB/s, and eta 61 shows as 1 min 1 sec.
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), u"Downloading · 720p"_s, timeout);
    QCOMPARE(store.progress(), 0.25);
    QCOMPARE(store.transfer(), u"1.5 MB/s · 1 min 1 sec left"_s);
    QCOMPARE(store.title(), u"Harbour at dawn"_s);
    // The event's title also renames the item, because the item had no info of its own.
    QCOMPARE(h.item(url)->title, u"Harbour at dawn"_s);
    QCOMPARE(h.item(url)->height, 720);
    QVERIFY(store.busy());

    h.open(u"1"_s);
    // 300 of 200 caps progress at 1.0. Without speed or eta the transfer text is empty. The status
    // loses "· 720p" because this event carries no height.
    QTRY_COMPARE_WITH_TIMEOUT(store.progress(), 1.0, timeout);
    QCOMPARE(store.status(), u"Downloading"_s);
    QCOMPARE(store.transfer(), QString());
    h.open(u"2"_s);
    // A total of 0 makes progress unknown, so it becomes std::nullopt.
    QTRY_COMPARE_WITH_TIMEOUT(store.progress(), std::nullopt, timeout);
    h.open(u"3"_s);
    // A progress event with no status member gives the finishing text.
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), u"Download received · finishing…"_s, timeout);
    h.open(u"4"_s);
    // Converting makes progress unknown and shows the DesktopWords phrase as transfer text.
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), u"Creating MP4…"_s, timeout);
    QCOMPARE(store.progress(), std::nullopt);
    QCOMPARE(store.transfer(), DesktopWords::text(DesktopWords::Phrase::convertingOnComputer));

    // The friendly text is shown at once; a retry clears it again.
    QSignalSpy errors(&store, &DownloadStore::errorMessageChanged);
    h.open(u"5"_s);
    // The error sets the friendly message at once and the retry clears it, hence two
    // errorMessageChanged signals. The retry's message becomes the status.
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), u"Trying again (2 of 3)"_s, timeout);
    QCOMPARE(errors.count(), 2);
    QCOMPARE(store.errorMessage(), std::nullopt);
    QCOMPARE(store.transfer(), QString());

    h.open(u"6"_s);
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), DesktopWords::text(DesktopWords::Phrase::savedOnComputer),
                              timeout);
    // A processing event's title replaces the title shown.
    QCOMPARE(store.title(), u"Later title"_s);
    // The item had no info: a later title still renames it.
    QCOMPARE(h.item(url)->title, u"Later title"_s);
    // Details collect the messages of error, retry and warning events and raw non-JSON tool
    // output, one per line. The message-less log event and the unknown name "Progress", with a
    // capital P, add nothing.
    QCOMPARE(store.details(), u"ERROR: HTTP Error 403: Forbidden\nTrying again (2 of 3)\n"
                              u"[ffmpeg] plain tool output\ncareful\n"_s);
}

void TestDownloadStore::backendTitlesKeepKnownOnes() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    // Every playlist question is answered "all".
    store.desktop.ask = answersPlaylists([](const PlaylistOffer&) { return PlaylistChoice::all; });
    const QString entry =
        h.link(saves(u"entry.mp4"_s, {eventLine(u"log"_s, {{u"title"_s, u"Backend title"_s}})}));
    const QJsonArray entries{QJsonObject{{u"url"_s, entry}, {u"title"_s, u"Listed title"_s}},
                             QJsonObject{{u"url"_s, entry}, {u"title"_s, u"Listed title"_s}}};
    const QJsonObject list{{u"lines"_s, QJsonArray{eventLine(u"playlist"_s, {{u"entries"_s, entries}})}},
                           {u"status"_s, 0}};
    store.add(h.link({{u"list"_s, list}}, u"/playlist"_s));
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), u"Queue finished · 2 saved"_s, timeout);

    // The job shows the backend's title; items with info keep theirs.
    QCOMPARE(store.title(), u"Backend title"_s);
    QCOMPARE(store.items().size(), 2);
    for (const QueueItem& item : store.items())
        QCOMPARE(item.title, u"Listed title"_s);
    // Two items: the preview was left alone.
    QCOMPARE(store.preview()->source(), QString());
}

void TestDownloadStore::transferText_data() {
    QTest::addColumn<QVariant>("speed");
    QTest::addColumn<QVariant>("eta");
    QTest::addColumn<QString>("text");

    // Speed shows in MB/s with one decimal, and eta in minutes and seconds. Zero speed is left
    // out, while zero eta gives "0 sec left". 45.9 truncates to 45, and 125 gives 2 min 5 sec.
    QTest::newRow("both") << QVariant(1500000.0) << QVariant(61.0) << u"1.5 MB/s · 1 min 1 sec left"_s;
    QTest::newRow("zero speed, zero eta") << QVariant(0.0) << QVariant(0.0) << u"0 sec left"_s;
    QTest::newRow("neither") << QVariant() << QVariant() << QString();
    QTest::newRow("seconds only") << QVariant() << QVariant(45.9) << u"45 sec left"_s;
    QTest::newRow("minutes") << QVariant() << QVariant(125.0) << u"2 min 5 sec left"_s;
    // A negative eta is dropped, leaving only the speed, and 999 shows in bytes/s.
    QTest::newRow("negative eta") << QVariant(999.0) << QVariant(-1.0) << u"999 bytes/s"_s;
    // Infinite speed and an eta of 1e300 are both dropped, which leaves an empty text.
    QTest::newRow("unformattable parts") << QVariant(qInf()) << QVariant(1e300) << QString();
}

void TestDownloadStore::transferText() {
    QFETCH(QVariant, speed);
    QFETCH(QVariant, eta);
    QFETCH(QString, text);
    // Speed and eta are set only from valid columns; the other optional fields stay unset.
    BackendEvent event;
    event.event = u"progress"_s;
    if (speed.isValid())
        event.speed = speed.toDouble();
    if (eta.isValid())
        event.eta = eta.toDouble();
    QCOMPARE(DownloadStore::transferText(event), text);
}

void TestDownloadStore::detailsKeepTheirLast30000Characters() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    // 30,000 characters plus the line break: the first one must go.
    const QString longLine = u"X"_s + QString(29999, u'a');
    QJsonObject scenario{
        {u"download"_s, QJsonObject{{u"lines"_s, QJsonArray{u"first line"_s, longLine}}, {u"status"_s, 2}}}};
    store.add(h.link(scenario));
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), u"Download failed"_s, timeout);
    QCOMPARE(store.details().size(), DownloadStore::detailsLimit);
    QCOMPARE(store.details(), QString(29999, u'a') + u'\n');
    QCOMPARE(store.errorMessage(), u"The download tool stopped. Check the details for the cause."_s);
    // The failed job keeps its work folder, and details.txt there matches the kept text.
    QVERIFY(store.work());
    QCOMPARE(fileText(QDir(*store.work()).filePath(u"details.txt"_s)), store.details());
}

void TestDownloadStore::keepsAnExistingDetailsFile() {
    StoreHarness h;
    QJsonObject scenario{
        {u"download"_s,
         QJsonObject{
             {u"lines"_s, QJsonArray{QJsonObject{{u"touch"_s, u"details.txt"_s}, {u"text"_s, u"mine"_s}},
                                     eventLine(u"log"_s, {{u"message"_s, u"from the store"_s}})}},
             {u"status"_s, 1}}}};
    h.store->add(h.link(scenario));
    QTRY_COMPARE_WITH_TIMEOUT(h.store->status(), u"Download failed"_s, timeout);
    QCOMPARE(fileText(QDir(*h.store->work()).filePath(u"details.txt"_s)), u"mine"_s);
}

void TestDownloadStore::savesIntoTheDestination() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    // keepAV1 is read from the settings at submission, copied to the item and passed as
    // --keep-av1.
    h.settings->setValue(u"keepAV1"_s, true);
    store.setMode(DownloadMode::balanced);
    // A file of the same name is never replaced.
    QFile existing(QDir(h.destination).filePath(u"clip.mp4"_s));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    const QString url = h.link(saves(u"clip.mp4"_s, {eventLine(u"log"_s, {{u"message"_s, u"fetching"_s}})}));
    store.setLink(url);
    store.start();
    // With one item the preview shows the link being downloaded.
    QCOMPARE(store.preview()->source(), url);
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), DesktopWords::text(DesktopWords::Phrase::savedOnComputer),
                              timeout);

    // The name is taken, so " (2)" goes in before the extension.
    const QString placed = QDir(h.destination).filePath(u"clip (2).mp4"_s);
    QCOMPARE(store.result(), placed);
    QCOMPARE(store.progress(), 1.0);
    QVERIFY(!store.busy());
    QCOMPARE(store.errorMessage(), std::nullopt);
    const QueueItem* item = h.item(url);
    QCOMPARE(item->state, QueueItem::State::saved);
    QCOMPARE(item->file, placed);
    // 100 bytes is the size the scenario's write member asked for.
    QCOMPARE(item->bytes, 100);
    QCOMPARE(item->mode, DownloadMode(DownloadMode::balanced));
    QVERIFY(item->keepAV1);
    QCOMPARE(QFileInfo(placed).size(), 100);

    const QJsonObject call = h.calls(u"download"_s).value(0);
    const QString work = *store.work();
    // The work folder lies under the harness root, and the backend's TMPDIR is its tmp subfolder.
    QVERIFY(work.startsWith(h.root + u'/'));
    QCOMPARE(call.value(u"tmpdir"_s).toString(), QDir(work).filePath(u"tmp"_s));
    // mid(1) drops the first recorded argument, leaving the options the store passes, in order.
    const QStringList arguments = call.value(u"args"_s).toVariant().toStringList().mid(1);
    QCOMPARE(arguments,
             (QStringList{u"--url"_s, url, u"--mode"_s, u"balanced"_s, u"--work"_s, work, u"--ffmpeg"_s,
                          u"/usr/bin/ffmpeg"_s, u"--browser"_s, u"none"_s, u"--keep-av1"_s}));
    // details.txt holds the log event's message.
    QCOMPARE(fileText(QDir(work).filePath(u"details.txt"_s)), u"fetching\n"_s);
}

void TestDownloadStore::jobEnds_data() {
    QTest::addColumn<QJsonObject>("download");
    QTest::addColumn<QueueItem::State>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("itemMessage");
    QTest::addColumn<bool>("paused");

    const auto error = [](const QString& text) { return eventLine(u"error"_s, {{u"message"_s, text}}); };
    // Exit status 2 with no error event gives the generic message.
    QTest::newRow("exit 2, no error event")
        << QJsonObject{{u"status"_s, 2}} << QueueItem::State::failed << u"Download failed"_s
        << u"The download tool stopped. Check the details for the cause."_s << false;
    // Exit status 0 without a written file counts as failed with missingFile.
    QTest::newRow("exit 0 without a file")
        << QJsonObject{{u"status"_s, 0}} << QueueItem::State::failed << u"Download failed"_s
        << message(LinkError::missingFile) << false;
    // The error event's text goes through friendlyError. Its "Sign in" and "BOT" give the login
    // message.
    QTest::newRow("error event, exit 1")
        << QJsonObject{{u"lines"_s, QJsonArray{error(u"ERROR: Sign in to confirm you’re not a BOT"_s)}},
                       {u"status"_s, 1}}
        << QueueItem::State::failed << u"Download failed"_s
        << u"This video requires a login or is private. If you have access, choose your browser in More options."_s
        << false;
    // A written file wins over an earlier error event: the item is saved with no message.
    QTest::newRow("error event, yet a file")
        << QJsonObject{{u"lines"_s, QJsonArray{error(u"ERROR: fragment 3 lost"_s)}},
                       {u"write"_s, QJsonObject{{u"name"_s, u"ok.mp4"_s}}},
                       {u"status"_s, 0}}
        << QueueItem::State::saved << DesktopWords::text(DesktopWords::Phrase::savedOnComputer) << QString()
        << false;
    // A zero-byte file counts as failed. It stays in the work folder and is named in the details,
    // as the check after this shows.
    QTest::newRow("empty file") << QJsonObject{{u"write"_s,
                                                QJsonObject{{u"name"_s, u"empty.mp4"_s}, {u"size"_s, 0}}},
                                               {u"status"_s, 0}}
                                << QueueItem::State::failed << u"Could not save the file"_s
                                << message(LinkError::missingFile) << false;
    // Exit status 130 with no cancel marks the item stopped and pauses the queue.
    QTest::newRow("interrupted without a stop")
        << QJsonObject{{u"status"_s, 130}} << QueueItem::State::stopped << u"Download stopped"_s << QString()
        << true;
}

void TestDownloadStore::jobEnds() {
    QFETCH(QJsonObject, download);
    QFETCH(QueueItem::State, state);
    QFETCH(QString, status);
    QFETCH(QString, itemMessage);
    QFETCH(bool, paused);

    StoreHarness h;
    DownloadStore& store = *h.store;
    const QString url = h.link({{u"download"_s, download}});
    store.add(url);
    // add() starts the job at once, so the item is already active and this wait ends when the job
    // ends.
    QTRY_VERIFY_WITH_TIMEOUT(h.state(url) != QueueItem::State::active, timeout);
    QCOMPARE(h.state(url), state);
    QCOMPARE(store.status(), status);
    QCOMPARE(h.item(url)->message, itemMessage.isNull() ? std::nullopt : std::optional(itemMessage));
    // The store's error message mirrors the item's message, or std::nullopt.
    QCOMPARE(store.errorMessage(), h.item(url)->message);
    QCOMPARE(store.paused(), paused);
    QVERIFY(!store.busy());
    QVERIFY(!store.stopping());
    // Only in the empty-file row: the item records no file, and the details say where it was kept.
    if (state == QueueItem::State::failed && status == u"Could not save the file"_s) {
        QVERIFY(!h.item(url)->file);
        QVERIFY(store.details().contains(u"The file is retained at: "_s + *store.work() + u"/empty.mp4"_s));
    }
    QVERIFY(QFileInfo::exists(QDir(*store.work()).filePath(u"details.txt"_s)));
}

void TestDownloadStore::jobCannotStart_data() {
    QTest::addColumn<bool>("runtimeGone");
    QTest::addColumn<QString>("shown");
    QTest::newRow("destination missing") << false << message(LinkError::folderNotWritable);
    QTest::newRow("runtime gone at job start") << true << message(LinkError::missingTools);
}

void TestDownloadStore::jobCannotStart() {
    QFETCH(bool, runtimeGone);
    QFETCH(QString, shown);

    // The runtime is found at creation and at submission, and may be gone when the job starts.
    int detections = 0;
    const DownloadStore::ToolchainDetector fake = StoreHarness::fakeBackend();
    // Detections 1 and 2 (at creation and at submission) find the toolchain. When runtimeGone is
    // set, the third one, at job start, finds none.
    StoreHarness h(false, [&detections, fake, runtimeGone](const std::optional<QString>& backend) {
        ++detections;
        return runtimeGone && detections > 2 ? std::nullopt : fake(backend);
    });
    if (!runtimeGone) {
        // A folder that does not exist is not writable.
        h.settings->setValue(u"destination"_s, h.dir.filePath(u"gone"_s));
        // Replaces the store with one whose destination does not exist. It is given fake rather
        // than the counting lambda, and the first store is destroyed by the assignment.
        h.store = std::make_unique<DownloadStore>(std::nullopt, h.settings.get(), false, h.root, fake);
    }
    DownloadStore& store = *h.store;
    const QString url = h.link(saves(u"a.mp4"_s));
    store.setLink(url);
    // The failure happens inside start(): the item fails at once and no work folder is made.
    store.start();
    QCOMPARE(h.state(url), QueueItem::State::failed);
    QCOMPARE(h.item(url)->message, shown);
    QCOMPARE(store.errorMessage(), shown);
    QCOMPARE(store.status(), u"Download not started"_s);
    QVERIFY(!store.busy());
    QVERIFY(!store.work());
    // toolsAvailable follows the most recent detection.
    QCOMPARE(store.toolsAvailable(), !runtimeGone);
    // The settle run proves that no download started after the failure.
    QVERIFY(h.settle());
    QVERIFY(h.calls(u"download"_s).isEmpty());
}

void TestDownloadStore::itemsThatCannotStartHandOverInTurn() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    QString folder;
    // The chooser answers at once with whatever folder holds at that moment.
    store.desktop.chooseFolder = [&folder](const Desktop::FolderRequest&, auto done) { done(folder); };
    const QString running = h.link(holds());
    store.add(running);
    QTRY_COMPARE_WITH_TIMEOUT(h.urls(u"download"_s).size(), 1, timeout);

    // A long row of items whose folder is gone (a drive unplugged), then one that can run.
    constexpr int unplaceable = 500;
    folder = h.dir.filePath(u"unplugged"_s);
    // Each item takes the destination current when it is added, so the next 500 adds get the
    // missing folder.
    store.chooseFolder();
    const QString never = h.link(saves(u"never.mp4"_s));
    for (int index = 0; index < unplaceable; ++index)
        store.add(never);
    folder = h.destination;
    store.chooseFolder();
    const QString last = h.link(saves(u"last.mp4"_s));
    store.add(last);
    // The stop ends the held job and pauses the queue, and every added item stays waiting.
    store.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(store.paused(), timeout);

    // One start() fails each unplaceable item in turn and starts last, so last is active when
    // start() returns.
    store.start();
    QCOMPARE(h.state(last), QueueItem::State::active);
    QCOMPARE(h.item(never)->message, message(LinkError::folderNotWritable));
    QTRY_COMPARE_WITH_TIMEOUT(h.state(last), QueueItem::State::saved, timeout);
    // The stopped first item is not counted in the finished status.
    QCOMPARE(store.status(), u"Queue finished · 1 saved · %1 failed"_s.arg(unplaceable));
    // Only the running link and last ever reached the backend.
    QCOMPARE(h.urls(u"download"_s), (QStringList{running, last}));
}

void TestDownloadStore::friendlyError_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    const QString login =
        u"This video requires a login or is private. If you have access, choose your browser in More options."_s;
    // Rules are matched without regard to case and in a fixed order. Text naming both sign in and
    // bot gets the login message.
    QTest::newRow("sign in before bot") << u"Please SIGN IN, we think you are a Bot"_s << login;
    // A 403 error gives the refusal text.
    QTest::newRow("403")
        << u"ERROR: unable to download: HTTP Error 403"_s
        << u"The website refused this download, also after three attempts. Try again later; an engine update (Updates) may help."_s;
    // "Read-only" is checked before "DRM", so the read-only rule wins.
    QTest::newRow("read-only before drm")
        << u"[Errno 30] Read-only file system: '/Volumes/DRM'"_s
        << u"The destination folder is not writable. Choose another folder and try again."_s;
    // "bot" is matched even inside a word, here "robotic".
    QTest::newRow("bot inside a word")
        << u"robotic"_s << u"The website is blocking this download. Try later; yt-dlp may need an update."_s;
    // Unmatched text keeps its wording, with every "ERROR: " prefix removed.
    QTest::newRow("no match") << u"ERROR: Something odd. ERROR: again"_s << u"Something odd. again"_s;
    // "No space left on device" gives the free-space text.
    QTest::newRow("no space") << u"OSError: No space left on device"_s
                              << u"There is not enough free space. Choose a folder on another drive."_s;
}

void TestDownloadStore::friendlyError() {
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    QCOMPARE(DownloadStore::friendlyError(raw), shown);
}

// MARK: queue operations

void TestDownloadStore::stopPausesAndStartResumes() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    const QString first = h.link(saves(u"one.mp4"_s));
    const QString second = h.link(holds());
    const QString third = h.link(saves(u"three.mp4"_s));
    store.add(first);
    store.add(second);
    store.add(third);
    // Two runs are logged: the first has saved and the second is held.
    QTRY_COMPARE_WITH_TIMEOUT(h.urls(u"download"_s).size(), 2, timeout);
    QCOMPARE(h.state(second), QueueItem::State::active);
    QVERIFY(store.showsQueue());

    store.cancel();
    // Stopping is asynchronous: the status says so while the child exits, and canStart is false
    // meanwhile.
    QCOMPARE(store.status(), u"Stopping download…"_s);
    QVERIFY(store.stopping());
    QVERIFY(!store.canStart());
    store.cancel(); // a second stop changes nothing
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), u"Download stopped"_s, timeout);
    QCOMPARE(h.state(second), QueueItem::State::stopped);
    QCOMPARE(h.state(third), QueueItem::State::waiting);
    QVERIFY(store.paused());
    QVERIFY(!store.busy());
    // The summary counts saved and waiting items; the stopped item is left out.
    QCOMPARE(store.queueSummary(), u"1 saved · 1 waiting"_s);
    QVERIFY(QFileInfo::exists(QDir(*store.work()).filePath(u"details.txt"_s)));

    // The download button with an empty field resumes.
    QVERIFY(store.canStart());
    store.start();
    // start() with an empty field unpauses and runs third. The stopped second is not run again, as
    // the count of 3 below confirms.
    QVERIFY(!store.paused());
    QTRY_COMPARE_WITH_TIMEOUT(h.state(third), QueueItem::State::saved, timeout);
    QCOMPARE(store.status(), u"Queue finished · 2 saved"_s);
    // result is the file of the last saved item.
    QCOMPARE(store.result(), QDir(h.destination).filePath(u"three.mp4"_s));

    // Nothing waiting: the button does nothing.
    store.start();
    QCOMPARE(h.urls(u"download"_s).size(), 3);
}

void TestDownloadStore::removingTheRunningItemGoesOn() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    QStringList statuses;
    // Every status is recorded, so a brief one replaced at once is still seen.
    connect(&store, &DownloadStore::statusChanged, this, [&] { statuses << store.status(); });
    const QString first = h.link(holds());
    const QString second = h.link(saves(u"two.mp4"_s));
    store.add(first);
    store.add(second);
    QTRY_COMPARE_WITH_TIMEOUT(h.urls(u"download"_s).size(), 1, timeout);
    const QUuid id = h.item(first)->id();

    // Removing the running item first stops it. It stays in the list until its run has ended.
    store.remove(id);
    QCOMPARE(store.status(), u"Stopping download…"_s);
    QCOMPARE(store.items().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(h.state(second), QueueItem::State::saved, timeout);
    // After the run ends, the item is gone and the queue goes on without pausing.
    QVERIFY(!h.item(first));
    QVERIFY(!store.paused());
    // "Removed from the queue" shows briefly before the next job's status replaces it.
    QVERIFY(statuses.contains(u"Removed from the queue"_s));
    QCOMPARE(store.status(), DesktopWords::text(DesktopWords::Phrase::savedOnComputer));
}

void TestDownloadStore::removingAndClearing() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    const QString saved = h.link(saves(u"a.mp4"_s));
    const QString failed = h.link({{u"download"_s, QJsonObject{{u"status"_s, 1}}}});
    const QString stopped = h.link(holds());
    const QString waitingA = h.link(saves(u"d.mp4"_s));
    const QString waitingB = h.link(saves(u"e.mp4"_s));
    // saved writes a file, failed exits 1, and stopped holds, so the two waiting items stay behind
    // it.
    for (const QString& url : {saved, failed, stopped, waitingA, waitingB})
        store.add(url);
    // stopped being active means saved and failed have already ended.
    QTRY_COMPARE_WITH_TIMEOUT(h.state(stopped), QueueItem::State::active, timeout);

    // Removing a waiting item while another runs: gone at once, status untouched.
    const QString status = store.status();
    store.remove(h.item(waitingB)->id());
    QVERIFY(!h.item(waitingB));
    QCOMPARE(store.status(), status);
    // An unknown id is ignored.
    store.remove(QUuid::createUuid());
    QCOMPARE(store.items().size(), 4);

    // Refused while a job runs.
    store.clearFinished();
    QCOMPARE(store.items().size(), 4);

    store.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
    // The cancelled held item counts as stopped and is left out of the summary.
    QCOMPARE(store.queueSummary(), u"1 saved · 1 failed · 1 waiting"_s);
    // Clearing removes the saved, failed and stopped items and keeps the waiting one.
    store.clearFinished();
    QCOMPARE(store.items().size(), 1);
    QCOMPARE(store.items().first().url, waitingA);
    // One item left: the preview points at it.
    QCOMPARE(store.preview()->source(), waitingA);
    QVERIFY(store.paused());

    // A new link resumes the paused queue, starting with the older waiting item.
    const QString newer = h.link(saves(u"f.mp4"_s));
    // add() unpauses and starts the older waiting item at once, before the new one.
    store.add(newer);
    QVERIFY(!store.paused());
    QCOMPARE(h.state(waitingA), QueueItem::State::active);
    QTRY_COMPARE_WITH_TIMEOUT(h.state(newer), QueueItem::State::saved, timeout);
    QCOMPARE(h.urls(u"download"_s).last(2), (QStringList{waitingA, newer}));
}

void TestDownloadStore::mixedQueueThenANewSubmission() {
    LoopbackServer server;
    // Serves a red PNG as the second item's thumbnail.
    server.route(u"/thumb.png"_s, LoopbackServer::file("image/png", png(solid(64, 36, Qt::red))));

    StoreHarness h;
    DownloadStore& store = *h.store;
    // The second item has a picture, from its lookup.
    const QJsonObject preview{
        {u"lines"_s,
         QJsonArray{eventLine(u"preview"_s, {{u"title"_s, u"Second"_s},
                                             {u"creator"_s, u""_s},
                                             {u"site"_s, u"Loopback"_s},
                                             {u"thumbnails"_s, QJsonArray{server.url(u"/thumb.png"_s)}}})}},
        {u"status"_s, 0}};
    QJsonObject secondScenario = saves(u"second.mp4"_s);
    secondScenario.insert(u"preview"_s, preview);
    const QString first = h.link(saves(u"first.mp4"_s, {QJsonObject{{u"waitFor"_s, h.gate(u"first"_s)}}}));
    const QString second = h.link(secondScenario);
    const QString third = h.link({{u"download"_s, QJsonObject{{u"status"_s, 1}}}});
    store.add(first);
    store.add(second);
    store.add(third);
    // The second item's lookup runs while the first download waits at its gate, so the picture
    // arrives before anything saves.
    QTRY_COMPARE_WITH_TIMEOUT(store.thumbnails().size(), 1, timeout);
    h.open(u"first"_s);
    QTRY_COMPARE_WITH_TIMEOUT(h.state(third), QueueItem::State::failed, timeout);
    QCOMPARE(store.status(), u"Queue finished · 2 saved · 1 failed"_s);
    QCOMPARE(store.queueSummary(), u"2 saved · 1 failed"_s);
    // result is the last saved file even though a later item failed, and the error message comes
    // from that failure.
    QCOMPARE(store.result(), QDir(h.destination).filePath(u"second.mp4"_s));
    QCOMPARE(store.errorMessage(), u"The download tool stopped. Check the details for the cause."_s);
    QCOMPARE(store.thumbnails().size(), 1);

    // A new link after a finished queue starts a fresh list.
    const QString next = h.link(saves(u"next.mp4"_s));
    // With nothing waiting, add() drops the old items and their pictures before queuing.
    store.add(next);
    QCOMPARE(store.items().size(), 1);
    QCOMPARE(store.items().first().url, next);
    QVERIFY(store.thumbnails().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), DesktopWords::text(DesktopWords::Phrase::savedOnComputer),
                              timeout);

    // Clearing a queue with nothing waiting empties it and the screen.
    store.clearFinished();
    QVERIFY(store.items().isEmpty());
    QCOMPARE(store.status(), u"Ready for your link"_s);
    QCOMPARE(store.result(), std::nullopt);
    QCOMPARE(store.errorMessage(), std::nullopt);
    QCOMPARE(store.preview()->source(), QString());
}

void TestDownloadStore::quitAfterStopRepliesAndStartsNothing() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    QList<bool> replies;
    // Records each reply the store gives to a pending quit.
    store.desktop.replyToQuit = [&replies](bool proceed) { replies << proceed; };
    const QString running = h.link(holds());
    const QString next = h.link(saves(u"never.mp4"_s));
    store.add(running);
    store.add(next);
    QTRY_COMPARE_WITH_TIMEOUT(h.urls(u"download"_s).size(), 1, timeout);

    // With quitAfterStop set, the stop answers the quit with true once the job has ended.
    store.setQuitAfterStop(true);
    store.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(replies, QList<bool>{true}, timeout);
    QCOMPARE(h.state(running), QueueItem::State::stopped);
    QCOMPARE(h.state(next), QueueItem::State::waiting);
    QVERIFY(!store.busy());
    // The settle run proves that no download started after the stop.
    QVERIFY(h.settle());
    QCOMPARE(h.urls(u"download"_s).size(), 1);
}

void TestDownloadStore::deletedStoreWithRunningProcesses() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    // The download, preview and list runs of this link all hold until they are stopped.
    QJsonObject everything = holds();
    everything.insert(u"preview"_s, QJsonObject{{u"hold"_s, true}});
    everything.insert(u"list"_s, QJsonObject{{u"hold"_s, true}});
    store.add(h.link(everything));
    store.add(h.link(everything, u"/playlist"_s));
    // Waits until three backend runs have logged themselves. The checks below require a download
    // running and a listing being read at the same time.
    QTRY_VERIFY_WITH_TIMEOUT(h.calls().size() == 3, timeout);
    QVERIFY(store.busy() && store.reading());

    // Destroying the store must end every child. kill with signal 0 fails once a pid no longer
    // exists.
    h.store.reset();
    // Every child ends, and late lines and exits find no store.
    for (const QJsonObject& call : h.calls()) {
        const pid_t pid = call.value(u"pid"_s).toInt();
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, timeout);
    }
    // A run that ends after theirs reports after their late exits.
    QVERIFY(h.settle());
}

// MARK: playlists

void TestDownloadStore::mightBePlaylist_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("playlist");
    // list= needs a non-empty value, and the parameter name is case-sensitive.
    QTest::newRow("list item") << u"https://www.youtube.com/watch?v=abc&list=PL1"_s << true;
    QTest::newRow("empty list item") << u"https://example.com/watch?list="_s << false;
    QTest::newRow("list without value") << u"https://example.com/watch?list"_s << false;
    QTest::newRow("LIST is another name") << u"https://example.com/watch?LIST=x"_s << false;
    // Path matches are case-sensitive: "/playlist" counts but "/Playlist" does not. "/sets/",
    // "/album/" and "/showcase/" count too.
    QTest::newRow("playlist path") << u"https://example.com/playlist?id=1"_s << true;
    QTest::newRow("capital Playlist") << u"https://example.com/Playlist/1"_s << false;
    QTest::newRow("sets") << u"https://soundcloud.com/a/sets/b"_s << true;
    QTest::newRow("album") << u"https://example.bandcamp.com/album/x"_s << true;
    QTest::newRow("showcase") << u"https://vimeo.com/showcase/7"_s << true;
    QTest::newRow("plain video") << u"https://example.com/video/123"_s << false;
}

void TestDownloadStore::mightBePlaylist() {
    QFETCH(QString, link);
    QFETCH(bool, playlist);
    QCOMPARE(DownloadStore::mightBePlaylist(link), playlist);
}

void TestDownloadStore::playlistQuestion_data() {
    QTest::addColumn<PlaylistOffer>("offer");
    QTest::addColumn<QString>("messageText");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QList<PlaylistChoice>>("choices");

    // The closing sentence shared by both informative texts, after the count.
    const QString sentence =
        u" videos. Each one is downloaded with the quality chosen now, one after another."_s;
    // A title is shown in curly quotes. Without a video in the list there are two buttons, and the
    // first carries the count.
    QTest::newRow("titled, whole list")
        << PlaylistOffer{u"Mix"_s, 12, false} << u"Add the whole playlist?"_s << u"“Mix” has 12"_s + sentence
        << QStringList{u"Add 12 Videos"_s, u"Cancel"_s} << QList{PlaylistChoice::all, PlaylistChoice::cancel};
    // An untitled list says "This playlist". videoInList adds "Only This Video" between the
    // whole-list button and Cancel.
    QTest::newRow("untitled, video in list")
        << PlaylistOffer{QString(), 3, true} << u"This video is part of a playlist"_s
        << u"This playlist has 3"_s + sentence
        << QStringList{u"Whole Playlist (3)"_s, u"Only This Video"_s, u"Cancel"_s}
        << QList{PlaylistChoice::all, PlaylistChoice::single, PlaylistChoice::cancel};
}

void TestDownloadStore::playlistQuestion() {
    QFETCH(PlaylistOffer, offer);
    QFETCH(QString, messageText);
    QFETCH(QString, informative);
    QFETCH(QStringList, buttons);
    QFETCH(QList<PlaylistChoice>, choices);
    const PlaylistQuestion question = PlaylistQuestion::forOffer(offer);
    QCOMPARE(question.messageText, messageText);
    QCOMPARE(question.informativeText, informative);
    QStringList texts;
    QList<PlaylistChoice> answers;
    for (const PlaylistQuestion::Button& button : question.buttons) {
        texts << button.text;
        answers << button.choice;
    }
    QCOMPARE(texts, buttons);
    QCOMPARE(answers, choices);
}

void TestDownloadStore::playlistChoices_data() {
    QTest::addColumn<PlaylistChoice>("choice");
    QTest::addColumn<int>("queued");
    QTest::newRow("all") << PlaylistChoice::all << 3;
    QTest::newRow("single") << PlaylistChoice::single << 1;
    QTest::newRow("cancel") << PlaylistChoice::cancel << 0;
}

void TestDownloadStore::playlistChoices() {
    QFETCH(PlaylistChoice, choice);
    QFETCH(int, queued);

    LoopbackServer server;
    // Serves the picture for the first entry only.
    server.route(u"/entry.png"_s, LoopbackServer::file("image/png", png(solid(160, 90, Qt::blue))));
    StoreHarness h;
    DownloadStore& store = *h.store;
    // Mode and browser set before listing are copied into each queued entry.
    store.setMode(DownloadMode::mp3);
    store.setBrowser(BrowserSession::firefox);

    QJsonArray entries;
    QStringList entryUrls;
    for (int index = 1; index <= 3; ++index) {
        entryUrls << h.link(saves(u"entry%1.mp3"_s.arg(index)));
        QJsonObject entry{{u"url"_s, entryUrls.last()}, {u"title"_s, u"Entry %1"_s.arg(index)}};
        // Only the first entry has creator, duration and thumbnail; the others keep their
        // defaults.
        if (index == 1) {
            entry.insert(u"creator"_s, u"Band"_s);
            entry.insert(u"duration"_s, 61.5);
            entry.insert(u"thumbnail"_s, server.url(u"/entry.png"_s));
        }
        entries.append(entry);
    }
    // The listing prints an early playlist event with no entries, then an error, then the full
    // list. The offer uses the last event (Mix, 3 entries), and the error reaches the details
    // before the question.
    const QJsonObject list{
        {u"lines"_s,
         QJsonArray{eventLine(u"playlist"_s, {{u"title"_s, u"Early"_s}, {u"entries"_s, QJsonArray{}}}),
                    eventLine(u"error"_s, {{u"message"_s, u"one entry is private"_s}}),
                    eventLine(u"playlist"_s, {{u"title"_s, u"Mix"_s}, {u"entries"_s, entries}})}},
        {u"status"_s, 0}};
    QJsonObject scenario = saves(u"itself.mp3"_s);
    scenario.insert(u"list"_s, list);
    // The path has both v= and list=, so it counts as a playlist and names a video.
    const QString url = h.link(scenario, u"/watch?v=abc&list=PL1"_s);

    QList<PlaylistOffer> offers;
    QString detailsAtQuestion;
    store.desktop.ask = answersPlaylists([&](const PlaylistOffer& offer) {
        offers << offer;
        detailsAtQuestion = store.details();
        return choice;
    });
    store.setLink(url);
    store.start();
    // start() begins the listing at once: the store is reading and nothing is queued yet.
    QVERIFY(store.reading());
    QCOMPARE(store.status(), u"Reading playlist…"_s);
    QVERIFY(store.items().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(offers.size(), 1, timeout);
    QCOMPARE(offers.first(), (PlaylistOffer{u"Mix"_s, 3, true}));
    // Reading has ended by the time the question is asked.
    QVERIFY(!store.reading());
    QCOMPARE(detailsAtQuestion, u"one entry is private\n"_s);
    const QJsonObject call = h.calls(u"list"_s).value(0);
    // The list run ends its arguments with "--list" and runs with a TMPDIR ending in "/tmp".
    QCOMPARE(call.value(u"args"_s).toArray().last().toString(), u"--list"_s);
    QVERIFY(call.value(u"tmpdir"_s).toString().endsWith(u"/tmp"_s));

    QCOMPARE(store.items().size(), queued);
    // Cancel queues nothing and returns to the ready status.
    if (choice == PlaylistChoice::cancel) {
        QCOMPARE(store.status(), u"Ready for your link"_s);
        return;
    }
    // Only This Video queues the submitted link itself and downloads it.
    if (choice == PlaylistChoice::single) {
        QCOMPARE(store.items().first().url, url);
        QTRY_COMPARE_WITH_TIMEOUT(h.state(url), QueueItem::State::saved, timeout);
        return;
    }
    const QueueItem& firstEntry = store.items().first();
    QCOMPARE(firstEntry.title, u"Entry 1"_s);
    QCOMPARE(firstEntry.creator, u"Band"_s);
    QCOMPARE(firstEntry.duration, 61.5);
    QCOMPARE(firstEntry.mode, DownloadMode(DownloadMode::mp3));
    QCOMPARE(firstEntry.browser, BrowserSession(BrowserSession::firefox));
    // Listed entries arrive with info, so no lookups run for them, as the last check confirms.
    for (const QueueItem& item : store.items())
        QVERIFY(item.hasInfo);
    QCOMPARE(store.items().at(1).creator, QString());
    const QUuid firstId = firstEntry.id();
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), u"Queue finished · 3 saved"_s, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(store.thumbnails().contains(firstId), timeout);
    // Entries have info: no lookups ran.
    QCOMPARE(h.calls(u"preview"_s).size(), 0);
}

void TestDownloadStore::pendingListingsAreReadInTurn() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    // Builds a scenario whose download holds and whose listing may first wait at a gate.
    const auto playlist = [&h](const QString& title, const QString& gate) {
        QJsonArray entries{QJsonObject{{u"url"_s, u"https://example.com/1"_s}, {u"title"_s, u"1"_s}},
                           QJsonObject{{u"url"_s, u"https://example.com/2"_s}, {u"title"_s, u"2"_s}}};
        QJsonArray lines;
        if (!gate.isEmpty())
            lines.append(QJsonObject{{u"waitFor"_s, h.gate(gate)}});
        lines.append(eventLine(u"playlist"_s, {{u"title"_s, title}, {u"entries"_s, entries}}));
        QJsonObject scenario = holds();
        scenario.insert(u"list"_s, QJsonObject{{u"lines"_s, lines}, {u"status"_s, 0}});
        return scenario;
    };
    QList<PlaylistOffer> offers;
    QList<qsizetype> listingsAtQuestion;
    store.desktop.ask = answersPlaylists([&](const PlaylistOffer& offer) {
        offers << offer;
        // Records how many listing runs had started at each question.
        listingsAtQuestion << h.calls(u"list"_s).size();
        return PlaylistChoice::single;
    });
    // Both links name a video, so that "Only This Video" is there to choose.
    const QString first = h.link(playlist(u"First"_s, u"first"_s), u"/playlist?v=1"_s);
    const QString second = h.link(playlist(u"Second"_s, QString()), u"/sets/x?v=2"_s);
    store.add(first);
    store.add(second);
    // The first listing starts at its add; the second link waits behind it.
    QVERIFY(store.reading());
    QTRY_COMPARE_WITH_TIMEOUT(h.calls(u"list"_s).size(), 1, timeout);
    h.open(u"first"_s);
    QTRY_COMPARE_WITH_TIMEOUT(offers.size(), 2, timeout);
    QCOMPARE(offers.at(0).title, u"First"_s);
    QCOMPARE(offers.at(1).title, u"Second"_s);
    // The second listing started only after the first question was answered.
    QCOMPARE(listingsAtQuestion, (QList<qsizetype>{1, 2}));
    QCOMPARE(h.urls(u"list"_s), (QStringList{first, second}));
    // Each "single" answer queues its own link, in the order of the answers.
    QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 2, timeout);
    QCOMPARE(store.items().at(0).url, first);
    QCOMPARE(store.items().at(1).url, second);

    // A listing that runs beside a download keeps the download's status line.
    QTRY_VERIFY_WITH_TIMEOUT(store.busy(), timeout);
    // The first link's held download sets this status.
    QTRY_COMPARE_WITH_TIMEOUT(store.status(), u"Reading link…"_s, timeout);
    store.desktop.ask = answersPlaylists([](const PlaylistOffer&) { return PlaylistChoice::cancel; });
    store.add(h.link(playlist(u"Third"_s, QString()), u"/album/y"_s));
    // A listing beside a running download leaves the status alone, both at its start and after its
    // cancelled question.
    QCOMPARE(store.status(), u"Reading link…"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!store.reading(), timeout);
    QCOMPARE(store.status(), u"Reading link…"_s);
    // Cancel adds nothing, so the two queued links remain.
    QCOMPARE(store.items().size(), 2);
    store.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
}

void TestDownloadStore::playlistQuestionAnsweredLater() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    QList<Desktop::Question> questions;
    QList<Desktop::Answer> answers;
    // The ask hook keeps each answer callable, to be called later or more than once.
    store.desktop.ask = [&](const Desktop::Question& question, Desktop::Answer answer) {
        questions << question;
        answers << std::move(answer);
    };
    const auto playlist = [&h](const QString& title) {
        // Each playlist's first entry holds and its second saves, so the queue stays busy.
        const QJsonArray entries{
            QJsonObject{{u"url"_s, h.link(holds())}, {u"title"_s, QString(title + u" 1"_s)}},
            QJsonObject{{u"url"_s, h.link(saves(u"two.mp4"_s))}, {u"title"_s, QString(title + u" 2"_s)}}};
        QJsonObject scenario = saves(title + u".mp4"_s);
        scenario.insert(
            u"list"_s,
            QJsonObject{{u"lines"_s, QJsonArray{eventLine(u"playlist"_s,
                                                          {{u"title"_s, title}, {u"entries"_s, entries}})}},
                        {u"status"_s, 0}});
        return scenario;
    };
    const QString first = h.link(playlist(u"First"_s), u"/watch?v=1&list=A"_s);
    const QString second = h.link(playlist(u"Second"_s), u"/watch?v=2&list=B"_s);

    store.add(first);
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 1, timeout);
    // Three buttons: the whole playlist is the default at 0, and cancel is at 2.
    QCOMPARE(questions.first(), PlaylistQuestion::forOffer(PlaylistOffer{u"First"_s, 2, true}).question());
    QCOMPARE(questions.first().defaultButton, 0);
    QCOMPARE(questions.first().cancelButton, 2);
    // While a question is open the store is not reading, and nothing is queued.
    QVERIFY(!store.reading());
    QVERIFY(store.items().isEmpty());

    // While the question is open, the next playlist link waits, unlisted.
    store.add(second);
    // The second playlist link is not listed while the first question is open.
    QVERIFY(!store.reading());
    QVERIFY(store.items().isEmpty());

    // The answer comes later; then the waiting link is listed and asked about.
    answers.at(0)(0);
    QCOMPARE(store.items().size(), 2);
    QCOMPARE(store.items().at(0).title, u"First 1"_s);
    QVERIFY(store.reading());
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 2, timeout);
    QCOMPARE(questions.at(1).informative,
             PlaylistQuestion::forOffer(PlaylistOffer{u"Second"_s, 2, true}).informativeText);
    QCOMPARE(h.urls(u"list"_s), (QStringList{first, second}));

    // Answers to a question that is no longer open are dropped, and logged when asked for.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QVERIFY(!lcQueue().isInfoEnabled());
    QLoggingCategory::setFilterRules(u"tapewell.queue.info=true"_s);
    const auto quiet = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QTest::ignoreMessage(QtInfoMsg, "Dropped a playlist answer to a question that is no longer open");
    // Answering the first question again is dropped and logged.
    answers.at(0)(0);
    QCOMPARE(store.items().size(), 2);
    // Button 1, Only This Video, appends the second link itself.
    answers.at(1)(1);
    QCOMPARE(store.items().size(), 3);
    QCOMPARE(store.items().last().url, second);
    QTest::ignoreMessage(QtInfoMsg, "Dropped a playlist answer to a question that is no longer open");
    answers.at(1)(0);
    QCOMPARE(store.items().size(), 3);

    // So is an answer that comes after the store has gone.
    store.add(h.link(playlist(u"Third"_s), u"/album/x"_s));
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 3, timeout);
    // The store is destroyed while the third question is open. Its answer is dropped with a
    // message of its own.
    h.store.reset();
    QTest::ignoreMessage(QtInfoMsg, "Dropped a playlist answer: the download store is gone");
    answers.at(2)(0);
}

void TestDownloadStore::unlistableLinkLetsTheNextBeListed() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    QString folder;
    store.desktop.chooseFolder = [&folder](const Desktop::FolderRequest&, auto done) { done(folder); };
    QList<PlaylistOffer> offers;
    // Every playlist question is cancelled.
    store.desktop.ask = answersPlaylists([&offers](const PlaylistOffer& offer) {
        offers << offer;
        return PlaylistChoice::cancel;
    });
    const auto playlist = [&h](const QString& title, const QString& gate) {
        const QJsonArray entries{QJsonObject{{u"url"_s, u"https://example.com/1"_s}, {u"title"_s, u"1"_s}},
                                 QJsonObject{{u"url"_s, u"https://example.com/2"_s}, {u"title"_s, u"2"_s}}};
        QJsonArray lines;
        if (!gate.isEmpty())
            lines.append(QJsonObject{{u"waitFor"_s, h.gate(gate)}});
        lines.append(eventLine(u"playlist"_s, {{u"title"_s, title}, {u"entries"_s, entries}}));
        return QJsonObject{{u"list"_s, QJsonObject{{u"lines"_s, lines}, {u"status"_s, 0}}}};
    };
    // The first listing waits at a gate, so the links added next wait behind it.
    const QString first = h.link(playlist(u"First"_s, u"first"_s), u"/playlist"_s);
    store.add(first);
    QVERIFY(store.reading());

    // Two more playlist links wait; the first of them cannot be listed (its drive was unplugged).
    folder = h.dir.filePath(u"unplugged"_s);
    store.chooseFolder();
    // This link's destination folder does not exist, so it cannot be listed.
    const QString unplugged = h.link(saves(u"never.mp4"_s), u"/playlist"_s);
    store.add(unplugged);
    folder = h.destination;
    store.chooseFolder();
    const QString third = h.link(playlist(u"Third"_s, QString()), u"/sets/x"_s);
    store.add(third);
    QVERIFY(store.items().isEmpty());

    // Releasing the first listing brings its question. The unplugged link is then queued and
    // fails, and the third link is listed and asked about.
    h.open(u"first"_s);
    QTRY_COMPARE_WITH_TIMEOUT(offers.size(), 2, timeout);
    QCOMPARE(offers.at(1).title, u"Third"_s);
    // Only the first and third links reached a listing run.
    QCOMPARE(h.urls(u"list"_s), (QStringList{first, third}));
    // The unlistable link was queued as it is, and could not start either.
    QCOMPARE(store.items().size(), 1);
    QCOMPARE(h.state(unplugged), QueueItem::State::failed);
    QCOMPARE(h.item(unplugged)->message, message(LinkError::folderNotWritable));
}

void TestDownloadStore::unreadablePlaylistQueuesTheLink() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    bool asked = false;
    store.desktop.ask = answersPlaylists([&asked](const PlaylistOffer&) {
        asked = true;
        return PlaylistChoice::cancel;
    });
    QJsonObject scenario = saves(u"list.mp4"_s);
    scenario.insert(u"list"_s,
                    QJsonObject{{u"lines"_s, QJsonArray{u"Traceback: no playlist"_s}}, {u"status"_s, 1}});
    const QString url = h.link(scenario, u"/playlist"_s);
    QStringList seen;
    // Records the details text after every change.
    connect(&store, &DownloadStore::detailsChanged, this, [&] { seen << store.details(); });
    store.add(url);
    QTRY_COMPARE_WITH_TIMEOUT(h.state(url), QueueItem::State::saved, timeout);
    QVERIFY(!asked);
    QCOMPARE(h.urls(u"list"_s), QStringList{url});
    // The note is logged when the listing ends; the job's start empties the log again.
    QCOMPARE(seen.value(0), u"The playlist could not be read; the link itself is downloaded.\n"_s);

    // A single entry is queued silently.
    StoreHarness single;
    // Copies the ask hook, which still sets the outer test's asked flag.
    single.store->desktop.ask = store.desktop.ask;
    QJsonObject one = saves(u"one.mp4"_s);
    one.insert(
        u"list"_s,
        QJsonObject{{u"lines"_s, QJsonArray{eventLine(
                                     u"playlist"_s,
                                     {{u"entries"_s, QJsonArray{QJsonObject{{u"url"_s, u"https://e.com/1"_s},
                                                                            {u"title"_s, u"1"_s}}}}})}},
                    {u"status"_s, 0}});
    // A listing with one entry queues the submitted link itself, with no question and no note in
    // the details.
    const QString oneUrl = single.link(one, u"/playlist"_s);
    QStringList details;
    connect(single.store.get(), &DownloadStore::detailsChanged, this,
            [&] { details << single.store->details(); });
    single.store->add(oneUrl);
    QTRY_COMPARE_WITH_TIMEOUT(single.state(oneUrl), QueueItem::State::saved, timeout);
    QVERIFY(!asked);
    QVERIFY(details.isEmpty());
}

// MARK: item information and thumbnails

void TestDownloadStore::submissionTakesThePreview_data() {
    QTest::addColumn<PlaylistChoice>("choice");
    // Only a link that names a video is offered on its own.
    QTest::addColumn<bool>("videoInList");
    QTest::newRow("only the link") << PlaylistChoice::single << true;
    QTest::newRow("nothing") << PlaylistChoice::cancel << false;
}

void TestDownloadStore::submissionTakesThePreview() {
    LoopbackServer server;
    server.route(u"/wide.png"_s, LoopbackServer::file("image/png", png(solid(1280, 720, Qt::green))));
    // true turns on automatic preview, so a pasted link is looked up at once.
    StoreHarness h(true);
    DownloadStore& store = *h.store;

    // The preview reports a playlist of 2, although the link's path is no playlist.
    const QJsonObject metadata{{u"title"_s, u"Preview title"_s},
                               {u"creator"_s, u""_s},
                               {u"site"_s, u"Loopback"_s},
                               {u"duration"_s, 12.5},
                               {u"thumbnails"_s, QJsonArray{server.url(u"/wide.png"_s)}},
                               {u"playlistTitle"_s, u"Channel"_s},
                               {u"playlistCount"_s, 2}};
    const QJsonArray entries{QJsonObject{{u"url"_s, u"https://e.com/1"_s}, {u"title"_s, u"1"_s}},
                             QJsonObject{{u"url"_s, u"https://e.com/2"_s}, {u"title"_s, u"2"_s}}};
    QJsonObject scenario = holds();
    scenario.insert(u"preview"_s, QJsonObject{{u"lines"_s, QJsonArray{eventLine(u"preview"_s, metadata)}},
                                              {u"status"_s, 0}});
    scenario.insert(u"list"_s,
                    QJsonObject{{u"lines"_s, QJsonArray{eventLine(u"playlist"_s, {{u"entries"_s, entries}})}},
                                {u"status"_s, 0}});
    QFETCH(PlaylistChoice, choice);
    QFETCH(bool, videoInList);
    // "?v=1" names a video, which makes Only This Video available.
    const QString url = h.link(scenario, videoInList ? u"/video?v=1"_s : u"/video"_s);
    QList<PlaylistOffer> offers;
    qsizetype picturesAtQuestion = 0;
    store.desktop.ask = answersPlaylists([&](const PlaylistOffer& offer) {
        offers << offer;
        picturesAtQuestion = store.thumbnails().size();
        return choice;
    });

    // The clipboard text is padded; paste() trims it and starts the preview.
    store.desktop.clipboardText = [url] { return std::optional<QString>(u" "_s + url + u"\n"_s); };
    store.paste();
    // Waits until the preview has both metadata and a picture.
    QTRY_VERIFY_WITH_TIMEOUT(store.preview()->metadata() && store.preview()->image(), timeout);
    QVERIFY(store.items().isEmpty());
    QSignalSpy previewSource(store.preview(), &PreviewStore::sourceChanged);

    store.start();
    QCOMPARE(store.link(), QString());
    // start() clears the field but leaves the preview on the same link.
    QCOMPARE(previewSource.count(), 0);
    // Not a playlist link, but the preview counted two entries: listed and asked.
    QTRY_COMPARE_WITH_TIMEOUT(offers.size(), 1, timeout);
    // The offer has no title, because the listing printed none; the preview's "Channel" is not
    // used. The count of 2 comes from the listing.
    QCOMPARE(offers.first(), (PlaylistOffer{QString(), 2, videoInList}));
    // The preview's picture was already handed to the pending submission before the question.
    QCOMPARE(picturesAtQuestion, 1);
    if (choice == PlaylistChoice::cancel) {
        // Nothing queued: the picture taken from the preview goes as well.
        QVERIFY(store.items().isEmpty());
        QVERIFY(store.thumbnails().isEmpty());
        return;
    }
    QCOMPARE(store.items().size(), 1);
    const QueueItem item = store.items().first();
    QCOMPARE(item.title, u"Preview title"_s);
    // With an empty creator the item shows the site instead.
    QCOMPARE(item.creator, u"Loopback"_s);
    QCOMPARE(item.duration, 12.5);
    QVERIFY(item.hasInfo);
    // The item has no thumbnail URL, yet its 320×180 picture came over from the preview.
    QCOMPARE(item.thumbnail, std::nullopt);
    QCOMPARE(store.thumbnails().value(item.id()).size(), QSize(320, 180));
    QTRY_COMPARE_WITH_TIMEOUT(store.title(), u"Preview title"_s, timeout);
    // Items with info get no lookup of their own.
    QCOMPARE(h.calls(u"preview"_s).size(), 1);
    store.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
}

void TestDownloadStore::infoFillsWaitingItemsOneAtATime() {
    LoopbackServer server;
    server.route(u"/small.png"_s, LoopbackServer::file("image/png", png(solid(80, 45, Qt::yellow))));
    server.route(u"/large.png"_s, LoopbackServer::file("image/png", png(solid(640, 360, Qt::cyan))));
    StoreHarness h;
    DownloadStore& store = *h.store;

    // Adds a preview run with the given lines to a scenario.
    const auto withPreview = [&](QJsonObject scenario, const QJsonArray& lines) {
        scenario.insert(u"preview"_s, QJsonObject{{u"lines"_s, lines}, {u"status"_s, 0}});
        return scenario;
    };
    // This lookup prints nothing and exits 0.
    const QString running = h.link(withPreview(holds(), {}));
    // The second lookup waits at its gate and then offers two thumbnails. The larger one is used,
    // and the small one is never requested.
    const QString second = h.link(withPreview(
        holds(), {QJsonObject{{u"waitFor"_s, h.gate(u"second"_s)}},
                  eventLine(u"preview"_s, {{u"title"_s, u"Second title"_s},
                                           {u"creator"_s, u"Someone"_s},
                                           {u"site"_s, u"Site"_s},
                                           {u"duration"_s, 90},
                                           {u"thumbnails"_s, QJsonArray{server.url(u"/small.png"_s),
                                                                        server.url(u"/large.png"_s)}}})}));
    const QString gone =
        h.link(withPreview(holds(), {QJsonObject{{u"waitFor"_s, h.gate(u"gone"_s)}},
                                     eventLine(u"preview"_s, {{u"title"_s, u"Gone"_s},
                                                              {u"creator"_s, u""_s},
                                                              {u"site"_s, u"Site"_s},
                                                              {u"thumbnails"_s, QJsonArray{}}})}));
    // After its metadata, the fourth lookup prints a non-JSON line and an error. Neither reaches
    // the details or the error message.
    const QString fourth =
        h.link(withPreview(holds(), {eventLine(u"preview"_s, {{u"title"_s, u"Fourth"_s},
                                                              {u"creator"_s, u""_s},
                                                              {u"site"_s, u"Other site"_s},
                                                              {u"thumbnails"_s, QJsonArray{}}}),
                                     u"not json"_s, eventLine(u"error"_s, {{u"message"_s, u"ignored"_s}})}));
    for (const QString& url : {running, second, gone, fourth})
        store.add(url);

    // The first item was still waiting when it was queued, so it was looked up too.
    QTRY_COMPARE_WITH_TIMEOUT(h.urls(u"preview"_s), (QStringList{running, second}), timeout);
    QCOMPARE(h.state(running), QueueItem::State::active);
    // The settle run shows that no third lookup started while the second was held: lookups run one
    // at a time.
    QVERIFY(h.settle());
    QCOMPARE(h.urls(u"preview"_s).size(), 2);

    h.open(u"second"_s);
    QTRY_VERIFY_WITH_TIMEOUT(h.item(second)->hasInfo, timeout);
    const QueueItem* item = h.item(second);
    QCOMPARE(item->title, u"Second title"_s);
    QCOMPARE(item->creator, u"Someone"_s);
    QCOMPARE(item->duration, 90.0);
    QCOMPARE(item->thumbnail, server.url(u"/large.png"_s));
    const QUuid secondId = item->id();
    QTRY_VERIFY_WITH_TIMEOUT(store.thumbnails().contains(secondId), timeout);
    // The centre of the 320×180 picture is cyan, so it came from large.png.
    QCOMPARE(store.thumbnails().value(secondId).pixelColor(160, 90), QColor(Qt::cyan));
    QVERIFY(!server.paths().contains(u"/small.png"_s));

    // Removing an item while its lookup runs: its result is dropped, the next follows.
    QTRY_COMPARE_WITH_TIMEOUT(h.urls(u"preview"_s).size(), 3, timeout);
    // gone is removed while its lookup still waits at its gate.
    store.remove(h.item(gone)->id());
    h.open(u"gone"_s);
    QTRY_VERIFY_WITH_TIMEOUT(h.item(fourth)->hasInfo, timeout);
    // The empty creator falls back to the site.
    QCOMPARE(h.item(fourth)->creator, u"Other site"_s);
    QCOMPARE(h.item(fourth)->title, u"Fourth"_s);
    QCOMPARE(store.details(), QString());
    QCOMPARE(store.errorMessage(), std::nullopt);
    // Lookups run without TMPDIR of their own and ask for "max".
    const QJsonObject call = h.calls(u"preview"_s).last();
    // The lookup inherits TMPDIR from the environment, or runs without one.
    QCOMPARE(call.value(u"tmpdir"_s), qEnvironmentVariableIsSet("TMPDIR")
                                          ? QJsonValue(qEnvironmentVariable("TMPDIR"))
                                          : QJsonValue(QJsonValue::Null));
    const QStringList arguments = call.value(u"args"_s).toVariant().toStringList();
    QCOMPARE(arguments.last(), u"--preview"_s);
    QCOMPARE(arguments.at(arguments.indexOf(u"--mode"_s) + 1), u"max"_s);
    // Four lookups ran: running, second, gone and fourth.
    QCOMPARE(h.urls(u"preview"_s).size(), 4);

    store.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
}

void TestDownloadStore::removedItemGetsNoLatePicture() {
    // This server answers only when the test says so.
    QTcpServer held;
    QVERIFY(held.listen(QHostAddress::LocalHost));
    LoopbackServer server;
    server.route(u"/kept.png"_s, LoopbackServer::file("image/png", png(solid(64, 36, Qt::red))));
    StoreHarness h;
    DownloadStore& store = *h.store;
    store.desktop.ask = answersPlaylists([](const PlaylistOffer&) { return PlaylistChoice::all; });
    const QString removed = u"https://example.com/removed"_s;
    const QString kept = u"https://example.com/kept"_s;
    // The first entry holds, so picture loading for the other entries happens during its run. The
    // removed entry's picture comes from the held server.
    const QJsonArray entries{
        QJsonObject{{u"url"_s, h.link(holds())}, {u"title"_s, u"Running"_s}},
        QJsonObject{{u"url"_s, removed},
                    {u"title"_s, u"Removed"_s},
                    {u"thumbnail"_s, u"http://127.0.0.1:%1/removed.png"_s.arg(held.serverPort())}},
        QJsonObject{{u"url"_s, kept}, {u"title"_s, u"Kept"_s}, {u"thumbnail"_s, server.url(u"/kept.png"_s)}}};
    const QJsonObject list{{u"lines"_s, QJsonArray{eventLine(u"playlist"_s, {{u"entries"_s, entries}})}},
                           {u"status"_s, 0}};
    store.add(h.link({{u"list"_s, list}}, u"/playlist"_s));

    // Waits until the store has connected and sent its request before removing the item.
    QTRY_VERIFY_WITH_TIMEOUT(held.hasPendingConnections(), timeout);
    QTcpSocket* socket = held.nextPendingConnection();
    QTRY_VERIFY_WITH_TIMEOUT(socket->bytesAvailable() > 0, timeout);
    // The item is removed while its request is open, and only then does the reply go out.
    store.remove(h.item(removed)->id());
    const QByteArray body = png(solid(64, 36, Qt::blue));
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();

    // The loop goes on with the next item; the removed one's picture is not kept.
    const QUuid keptId = h.item(kept)->id();
    // The next item's picture loads; only that one is kept.
    QTRY_VERIFY_WITH_TIMEOUT(store.thumbnails().contains(keptId), timeout);
    QCOMPARE(store.thumbnails().size(), 1);
    store.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
}

void TestDownloadStore::queueThumbnail_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("drawn");

    // Green exactly where the middle 180 of 569 scaled rows come from.
    QImage tall(720, 1280, QImage::Format_RGB32);
    tall.fill(Qt::red);
    {
        QPainter painter(&tall);
        // The width 720 scales to 320, giving a height of 1280×320/720 ≈ 569. The middle 180 rows
        // start at 194.5, or source rows about 437 to 843, which lie inside the green band from
        // 420 to 860.
        painter.fillRect(QRect(0, 420, 720, 440), Qt::green);
    }
    QTest::newRow("720 x 1280") << tall << true;
    // Already 16:9, so the image is simply scaled down.
    QTest::newRow("1280 x 720") << solid(1280, 720, Qt::green) << true;
    // The height 900 scales to 180, giving a width of 640. The middle 320 columns start at 160, or
    // source x 800 to 2400, inside the green band from 700 to 2500.
    QTest::newRow("wide panorama") << [] {
        QImage wide(3200, 900, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QPainter painter(&wide);
        painter.fillRect(QRect(700, 0, 1800, 900), Qt::green);
        return wide;
    }() << true;
    // A null image is returned unchanged.
    QTest::newRow("empty") << QImage() << false;
}

void TestDownloadStore::queueThumbnail() {
    QFETCH(QImage, image);
    QFETCH(bool, drawn);
    const QImage thumbnail = DownloadStore::queueThumbnail(image);
    if (!drawn) {
        QCOMPARE(thumbnail, image);
        return;
    }
    // 320×180 pixels at a device pixel ratio of 2 give a 160×90 logical size.
    QCOMPARE(thumbnail.size(), QSize(320, 180));
    QCOMPARE(thumbnail.deviceIndependentSize(), QSizeF(160, 90));
    QCOMPARE(thumbnail.format(), QImage::Format_RGBA8888);
    // The corners and the centre are all green, so the crop cut away every red edge.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(319, 0), QPoint(0, 179), QPoint(319, 179), QPoint(160, 90)})
        QCOMPARE(thumbnail.pixelColor(corner), QColor(Qt::green));
}

TAPEWELL_GUI_TEST_MAIN(TestDownloadStore)
#include "tst_downloadstore.moc"
