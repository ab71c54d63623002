/*
 * Qt Test suite for the ContentView window, driven through synthetic clicks, keys, drops and
 * context-menu events. Each test builds its own Console, which puts real stores on a temporary
 * folder, uses a fake engine updater that blocks until a release file appears, and builds the view
 * over them. PressLog and PaintLog are event filters that only record which widgets were pressed
 * and which regions were painted. The tests check the canvas-to-window transform, hit testing and
 * tab order, that pages cover the console, the start, nudge and update-lock rules, drops,
 * shortcuts, the skin menu, and the shared light clock with its partial repaints.
 */
#include "../queue/StoreHarness.h"
#include "catalogue/PlatformCatalog.h"
#include "engine/EngineUpdateStore.h"
#include "kit/LightClock.h"
#include "skins/SkinStore.h"
#include "ui/AmpLayout.h"
#include "ui/BackButton.h"
#include "ui/ConsoleButton.h"
#include "ui/ConsoleContext.h"
#include "ui/ConsoleControls.h"
#include "ui/ContentView.h"
#include "ui/LinkField.h"
#include "ui/PagePanel.h"
#include "ui/StatusStrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

// Lets WorkspacePage be a data column, through QTest::addColumn and QFETCH, in
// pagesCoverTheConsole.
Q_DECLARE_METATYPE(WorkspacePage)

namespace {

// Every store the window needs, real, on temporary folders; the engine
// updater is the fake one, waiting for a release file when asked to.
class Console {
public:
    // Writes the engine versions file before any store is built, because the stores are given the
    // resources folder. The stores are then built in dependency order, with the view last, since
    // it takes references to all of them.
    explicit Console(WorkspacePage page = WorkspacePage::download)
        : m_skinSettings(std::make_unique<QSettings>(m_dir.filePath(u"skins.ini"_s), QSettings::IniFormat)) {
        // A fresh temporary folder has no resources subfolder. Without mkpath the open below fails
        // and qFatal aborts the run.
        QDir().mkpath(resources());
        QFile versions(resources() + u"/engine-versions.json"_s);
        if (!versions.open(QIODevice::WriteOnly))
            qFatal("cannot write engine versions");
        versions.write(R"({"yt-dlp": {"version": "2023.03.04"}})");
        versions.close();

        Toolchain::Environment environment;
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        // Copies the whole system environment so the child process keeps it, then adds the two
        // fake-updater variables on top.
        for (const QString& key : system.keys())
            environment.insert(key, system.value(key));
        // With the "wait" scenario the fake updater blocks until the file at release() exists.
        // Only releaseUpdate creates that file.
        environment.insert(u"TAPEWELL_FAKE_SCENARIO"_s, u"wait"_s);
        environment.insert(u"TAPEWELL_FAKE_RELEASE"_s, release());
        const Toolchain tools{TestSupport::python(), resources(), u"/usr/bin/ffmpeg"_s,
                              resources() + u"/download.py"_s, environment};

        // The toolchain lambda ignores its optional argument and returns the same Toolchain every
        // time.
        updates = std::make_unique<EngineUpdateStore>(
            resources(), TestSupport::fixture(u"engine_fake_updater.py"_s),
            [tools](const std::optional<QString>&) { return std::optional<Toolchain>(tools); });
        catalog = std::make_unique<PlatformCatalog>(
            std::nullopt, PlatformCatalog::Folders{resources(), m_dir.filePath(u"support"_s)});
        skins = std::make_unique<SkinStore>(m_skinSettings.get(), SkinStore::defaultBuiltInFolder(),
                                            m_dir.filePath(u"support/Skins"_s));
        view = std::make_unique<ContentView>(*harness.store, *catalog, *updates, *skins, page);
    }

    // The view is reset first so it never outlives the stores it shows. If a check is still
    // running, the release file is created and the test waits up to 60 s so the updater is not
    // destroyed while busy. After this body, members are destroyed in reverse declaration order:
    // skins before m_skinSettings, which it points to, and m_dir before harness.
    ~Console() {
        // The window goes before the stores it shows.
        view.reset();
        if (updates && updates->busy()) {
            releaseUpdate();
            QTRY_VERIFY_WITH_TIMEOUT(!updates->busy(), 60000);
        }
    }

    Q_DISABLE_COPY_MOVE(Console)

    // Shows the window at `size` and waits until it is the active window.
    bool showActive(const QSize& size = QSize(1040, 821)) {
        view->resize(size);
        view->show();
        view->activateWindow();
        // Returns false if the window is not active within QTest's default timeout. Callers wrap
        // the call in QVERIFY.
        return QTest::qWaitForWindowActive(view.get());
    }

    QString resources() const { return m_dir.filePath(u"resources"_s); }
    QString release() const { return m_dir.filePath(u"release"_s); }
    // Opening with WriteOnly creates an empty file. Its existence alone releases the waiting
    // updater, and the file closes when it leaves scope.
    void releaseUpdate() const {
        QFile file(release());
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot release the updater");
    }
    // Reads the "skin" key of the ini settings handed to SkinStore, so a test can see that a skin
    // choice was written back.
    QString rememberedSkin() const { return m_skinSettings->value(u"skin"_s).toString(); }

    DownloadStore& store() const { return *harness.store; }
    ConsoleControls& controls() const { return *view->controls(); }

    // The window point at a canvas point, by the layout's own numbers.
    QPoint windowPoint(const QPointF& canvas) const {
        // toPoint rounds to whole pixels, so the click lands in the pixel holding the canvas
        // point.
        return view->context()->transform().toWindow(canvas).toPoint();
    }

    // Declared first, so it is built before every other member and destroyed last. store() and the
    // view refer to its store.
    StoreHarness harness;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_skinSettings;

public:
    std::unique_ptr<EngineUpdateStore> updates;
    std::unique_ptr<PlatformCatalog> catalog;
    std::unique_ptr<SkinStore> skins;
    std::unique_ptr<ContentView> view;
};

// Which widgets a mouse press reached.
class PressLog final : public QObject {
public:
    QList<QObject*> pressed;

protected:
    // Always returns false, so the press still reaches the widget; the filter only records it.
    // `watched` is the widget the filter is installed on, not the press's final receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            pressed.append(watched);
        return false;
    }
};

// The regions of a widget's paint events.
class PaintLog final : public QObject {
public:
    QList<QRegion> regions;

protected:
    // Records each paint event's region and lets the event through unchanged.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// Returns the queue's URLs in queue order, so comparisons also check the order in which items were
// added.
QStringList itemUrls(const DownloadStore& store) {
    QStringList urls;
    for (const QueueItem& item : store.items())
        urls.append(item.url);
    return urls;
}

// Sends enter and then drop directly with sendEvent at the target's centre, with no real drag
// session. The caller keeps ownership of `mime`.
void sendDrop(QWidget* target, QMimeData* mime) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Searches every QShortcut descendant of `view` and returns the first whose key list holds `keys`.
// Returns nullptr when none matches.
QShortcut* shortcut(const QWidget* view, const QKeySequence& keys) {
    for (QShortcut* candidate : view->findChildren<QShortcut*>()) {
        if (candidate->keys().contains(keys))
            return candidate;
    }
    return nullptr;
}

} // namespace

class TestContentView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before every test function. Parking the cursor off-screen keeps hover
    // state out of paints and clicks.
    void init() {
        // No stray hover from where an earlier test left the pointer.
        QCursor::setPos(-500, -500);
    }
    void scaling_data();
    void scaling();
    void clicksReachControls_data();
    void clicksReachControls();
    void tabFollowsReadingOrder();
    void pagesCoverTheConsole_data();
    void pagesCoverTheConsole();
    void nudgeWhenNothingStarts();
    void startsWhatCanStart();
    void engineUpdateHoldsTheKey();
    void derivedState();
    void drops_data();
    void drops();
    void shortcuts();
    void contextMenuPicksSkins();
    void lightsClock_data();
    void lightsClock();
    void lightFramesRepaintOnlyLights();
    void lightFramesLeaveWhatAFullPaintShows();
    void keyLabelsFollowTheirText();
};

// The rows imply a 1376×1086 chassis, fitted whole and centred on the axis with slack. For "half
// width, tall", scale 0.5 gives a 543-high chassis in 1086 rows, so (1086 − 543) / 2 = 271.5. For
// "twice as wide", the height limits the scale to 1, and 2752 − 1376 leaves 688 on each side.
void TestContentView::scaling_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("chassisAt");

    QTest::addRow("chassis size") << QSize(1376, 1086) << 1.0 << QPointF(0, 0);
    QTest::addRow("twice as wide") << QSize(2752, 1086) << 1.0 << QPointF(688, 0);
    QTest::addRow("half height, wide") << QSize(1376, 543) << 0.5 << QPointF(344, 0);
    QTest::addRow("half width, tall") << QSize(688, 1086) << 0.5 << QPointF(0, 271.5);
    QTest::addRow("default window") << QSize(1040, 821) << 1040.0 / 1376
                                    << QPointF(0, (821 - 1086 * 1040.0 / 1376) / 2);
}

void TestContentView::scaling() {
    QFETCH(QSize, window);
    QFETCH(double, scale);
    QFETCH(QPointF, chassisAt);

    Console console;
    ContentView& view = *console.view;
    view.resize(window);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.size(), window);

    const CanvasTransform& t = view.context()->transform();
    QCOMPARE(t.scale, scale);
    const QPointF chassis = t.toWindow(AMPLayout::chassis.topLeft());
    // The +1 on both sides is needed because QCOMPARE on doubles uses qFuzzyCompare, which fails
    // when one side is exactly 0.
    QCOMPARE(chassis.x() + 1, chassisAt.x() + 1);
    QCOMPARE(chassis.y() + 1, chassisAt.y() + 1);

    // Every control sits where the canvas puts it, edges rounded to pixels.
    auto expected = [&](const QRectF& canvas) {
        const QRectF r((canvas.topLeft() - AMPLayout::chassis.topLeft()) * scale + chassisAt,
                       canvas.size() * scale);
        return QRect(QPoint(qRound(r.left()), qRound(r.top())),
                     QPoint(qRound(r.right()) - 1, qRound(r.bottom()) - 1));
    };
    for (QWidget* control : console.controls().inReadingOrder())
        QCOMPARE(control->geometry(), expected(console.controls().canvasRect(control)));
    QCOMPARE(view.statusStrip()->geometry(), expected(AMPLayout::statusStrip));

    // The page panel's back button: top-left inside the panel's padding.
    view.setPage(WorkspacePage::sites);
    // The back button's top-left in view coordinates must equal the panel rect inset by 18 canvas
    // units on every side, mapped the same way.
    const QPoint back = view.pagePanel()->backButton()->mapTo(&view, QPoint(0, 0));
    QCOMPARE(back, expected(AMPLayout::pagePanel.adjusted(18, 18, -18, -18)).topLeft());

    // Hit tests undo the same transform.
    const QPointF canvas(1000.5, 700.25);
    const QPointF there = view.toCanvas(t.toWindow(canvas));
    QVERIFY(qAbs(there.x() - canvas.x()) < 1e-9 && qAbs(there.y() - canvas.y()) < 1e-9);
}

void TestContentView::clicksReachControls_data() {
    QTest::addColumn<QSize>("window");
    QTest::addRow("default") << QSize(1040, 821);
    // A window much wider than the chassis ratio, so the chassis is centred with horizontal slack
    // and scaled below 1.
    QTest::addRow("wide and low") << QSize(1500, 620);
}

void TestContentView::clicksReachControls() {
    QFETCH(QSize, window);
    Console console;
    QVERIFY(console.showActive(window));
    ContentView& view = *console.view;

    // Every control gets the same log. After each click, exactly that control must appear, so no
    // neighbour took the press and the click was not lost.
    PressLog log;
    const QList<QWidget*> controls = console.controls().inReadingOrder();
    for (QWidget* control : controls)
        control->installEventFilter(&log);

    bool optionsOpened = false;
    bool detailsOpened = false;
    for (QWidget* control : controls) {
        log.pressed.clear();
        const QPoint at = console.windowPoint(console.controls().canvasRect(control).center());
        // The click goes to the window handle, so Qt's own hit testing chooses the widget. A
        // widget covering the control would show up as a missing press.
        QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, at);
        QVERIFY2(log.pressed == QList<QObject*>{control}, qPrintable(control->objectName()));
        // Pages and sheets cover the console: away with them for the next click.
        optionsOpened |= view.showOptions();
        detailsOpened |= view.showDetails();
        view.setShowOptions(false);
        view.setShowDetails(false);
        view.setPage(WorkspacePage::download);
    }
    QVERIFY(optionsOpened);
    QVERIFY(detailsOpened);
}

void TestContentView::tabFollowsReadingOrder() {
    Console console;
    QVERIFY(console.showActive());
    const QList<QWidget*> order = console.controls().inReadingOrder();
    QStringList expected;
    for (const QWidget* control : order)
        expected << control->objectName();
    // After the last control, one more Tab must wrap focus back to the first.
    expected << order.first()->objectName(); // round again

    console.view->focusLink();
    // Focus may change after an event round, so QTRY_COMPARE retries until it settles.
    QTRY_COMPARE(QApplication::focusWidget(), order.first());
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Starts at 1 because the first entry was recorded before any Tab. Each Tab then adds one
    // name, so visited ends with the same length as expected.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
}

void TestContentView::pagesCoverTheConsole_data() {
    QTest::addColumn<WorkspacePage>("page");
    // The objectName of the console button that opens the page in that row.
    QTest::addColumn<QString>("pageButton");
    QTest::addRow("sites") << WorkspacePage::sites << u"sites"_s;
    QTest::addRow("updates") << WorkspacePage::updates << u"updates"_s;
}

void TestContentView::pagesCoverTheConsole() {
    QFETCH(WorkspacePage, page);
    QFETCH(QString, pageButton);

    Console console;
    QVERIFY(console.showActive());
    ContentView& view = *console.view;
    QWidget* button = view.findChild<QWidget*>(pageButton);
    QVERIFY(button);
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {},
                      console.windowPoint(console.controls().canvasRect(button).center()));

    QCOMPARE(view.page(), page);
    QVERIFY(view.pagePanel()->isVisible());
    QVERIFY(view.pageArea(page)->isVisible());
    // The other page's area must be hidden. The download page has no area at all: pageArea returns
    // null for it.
    QVERIFY(!view.pageArea(page == WorkspacePage::sites ? WorkspacePage::updates : WorkspacePage::sites)
                 ->isVisible());
    QVERIFY(!view.pageArea(WorkspacePage::download));

    // The keyboard stays on the page: the console beneath takes no focus.
    QAbstractButton* back = view.pagePanel()->backButton();
    QTRY_COMPARE(QApplication::focusWidget(), back);
    QCOMPARE(view.focusedControl(), std::optional(u"back"_s));
    // Tab walks the page's own controls and never reaches the console.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(view.pagePanel()->isAncestorOf(QApplication::focusWidget()));
    }

    // A click lands on the panel, not on the control beneath it.
    PressLog log;
    // Only the download key is watched. The click at its canvas centre must be taken by the panel
    // above it, leaving the page unchanged.
    console.controls().download()->installEventFilter(&log);
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {},
                      console.windowPoint(AMPLayout::download.center()));
    QVERIFY(log.pressed.isEmpty());
    QCOMPARE(view.page(), page);

    // Going back hides the panel and returns focus to the button that opened the page. A Tab from
    // there must move on, so the console is back in the tab chain.
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, back->mapTo(&view, back->rect().center()));
    QCOMPARE(view.page(), WorkspacePage::download);
    QVERIFY(!view.pagePanel()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), button);
    QCOMPARE(view.focusedControl(), std::optional(pageButton));
    QTest::keyClick(button, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != button);
}

void TestContentView::nudgeWhenNothingStarts() {
    Console console(WorkspacePage::sites);
    QVERIFY(console.showActive());
    ContentView& view = *console.view;
    // The store starts empty, so nothing can start and startOrNudge has to nudge instead.
    QVERIFY(!console.store().canStart());

    QSignalSpy nudges(&view, &ContentView::linkNudgeChanged);
    // From the sites page, a nudge switches to download, sets linkNudge, focuses the link field,
    // and then clears linkNudge on its own. That makes exactly two change signals, with nothing
    // queued.
    view.startOrNudge();
    QCOMPARE(view.page(), WorkspacePage::download);
    QCOMPARE(view.linkNudge(), true);
    QTRY_COMPARE(QApplication::focusWidget(), console.controls().linkField());
    QCOMPARE(view.linkFocused(), true);
    QTRY_COMPARE(view.linkNudge(), false);
    QCOMPARE(nudges.count(), 2);
    QVERIFY(console.store().items().isEmpty());

    // Return in the empty link field nudges the same way.
    QTest::keyClick(console.controls().linkField(), Qt::Key_Return);
    QCOMPARE(view.linkNudge(), true);
    QTRY_COMPARE(view.linkNudge(), false);
}

void TestContentView::startsWhatCanStart() {
    Console console;
    QVERIFY(console.showActive());
    ContentView& view = *console.view;
    // The link is set but not added, so canStart is true and the download key has something to
    // start.
    const QString link = console.harness.link(holds());
    console.store().setLink(link);
    QVERIFY(console.store().canStart());

    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {},
                      console.windowPoint(AMPLayout::download.center()));
    // One click adds exactly the typed link. linkNudge stays false because something could start.
    QCOMPARE(itemUrls(console.store()), QStringList{link});
    QCOMPARE(view.linkNudge(), false);
    QTRY_VERIFY(console.store().busy());
}

void TestContentView::engineUpdateHoldsTheKey() {
    Console console(WorkspacePage::sites);
    QVERIFY(console.showActive());
    ContentView& view = *console.view;
    const QString link = console.harness.link(holds());
    console.store().setLink(link);
    QVERIFY(console.store().canStart());

    // Starts the fake updater, which blocks on the release file, so busy() stays true until
    // releaseUpdate.
    console.updates->run(u"check"_s);
    QVERIFY(console.updates->busy());
    QShortcut* start = shortcut(&view, QKeySequence(Qt::CTRL | Qt::Key_Return));
    QVERIFY(start);
    // While an update runs, both the Ctrl+Return shortcut and the download key are disabled.
    QVERIFY(!start->isEnabled());
    QVERIFY(!console.controls().download()->isEnabled());

    // Neither path may act while the update is busy. The page stays on sites, no nudge fires, and
    // the queue stays empty.
    view.startOrNudge();
    QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(view.page(), WorkspacePage::sites);
    QCOMPARE(view.linkNudge(), false);
    QVERIFY(console.store().items().isEmpty());

    console.releaseUpdate();
    // The updater may take a while to notice the file, hence the 60 s limit. Afterwards the same
    // shortcut is enabled again and adds the link.
    QTRY_VERIFY_WITH_TIMEOUT(!console.updates->busy(), 60000);
    QVERIFY(start->isEnabled());
    QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(itemUrls(console.store()), QStringList{link});
}

void TestContentView::derivedState() {
    Console console;
    QVERIFY(console.showActive());
    ContentView& view = *console.view;
    QCOMPARE(view.idleStatus(), true);
    QVERIFY(!view.statusStrip()->isVisible());
    QCOMPARE(view.resumesQueue(), false);

    // Two distinct held links, so one item runs while the other waits, giving waiting() == 1
    // below.
    const QString first = console.harness.link(holds(), u"/one"_s);
    const QString second = console.harness.link(holds(), u"/two"_s);
    console.store().add(first);
    console.store().add(second);
    QTRY_VERIFY(console.store().busy());
    QCOMPARE(view.idleStatus(), false);
    QVERIFY(view.statusStrip()->isVisible());

    // Resuming needs an empty field (white space and newlines count as empty) and a waiting item.
    QCOMPARE(console.store().waiting(), 1);
    QCOMPARE(view.resumesQueue(), true);
    console.store().setLink(u"https://example.com/next"_s);
    QCOMPARE(view.resumesQueue(), false);
    // Only white space, tabs and a newline count as empty, so resumesQueue turns true again.
    console.store().setLink(u" \n\t"_s);
    QCOMPARE(view.resumesQueue(), true);
}

void TestContentView::drops_data() {
    QTest::addColumn<QStringList>("uris"); // dropped as a URL list; "%1" is a held scenario's query
    QTest::addColumn<QString>("text");     // dropped as plain text when there are no URIs
    QTest::addColumn<QList<int>>("added"); // indices of the links that reach the queue, in order

    QTest::addRow("file url") << QStringList{u"file:///tmp/clip.mp4"_s} << QString() << QList<int>{};
    // The ports and paths only need to parse as web links; "%1" gets the held query so added items
    // stay in the queue.
    QTest::addRow("two web links") << QStringList{u"http://127.0.0.1:9/one?%1"_s,
                                                  u"https://127.0.0.1:9/two?%1"_s}
                                   << QString() << QList<int>{0, 1};
    // ftp and mailto are left out, and the upper-case HTTP scheme is still accepted, so only index
    // 1 reaches the queue.
    QTest::addRow("other schemes skipped")
        << QStringList{u"ftp://127.0.0.1/a"_s, u"HTTP://127.0.0.1:9/one?%1"_s,
                       u"mailto:someone@example.com"_s}
        << QString() << QList<int>{1};
    QTest::addRow("plain text") << QStringList{}
                                << u" http://127.0.0.1:9/one?%1\nnot a link\nhttps://127.0.0.1:9/two?%1 "_s
                                << QList<int>{0, 2};
}

void TestContentView::drops() {
    QFETCH(QStringList, uris);
    QFETCH(QString, text);
    QFETCH(QList<int>, added);

    Console console;
    QVERIFY(console.showActive());
    // Fully encoded, so the query can be pasted into other URL strings and parse back the same.
    const QString query = QUrl(console.harness.link(holds())).query(QUrl::FullyEncoded);

    auto* mime = new QMimeData;
    QStringList dropped;
    if (!uris.isEmpty()) {
        QList<QUrl> urls;
        for (const QString& uri : uris)
            urls.append(QUrl(QString(uri).replace(u"%1"_s, query)));
        mime->setUrls(urls);
        for (const QUrl& url : urls)
            dropped.append(url.toString(QUrl::FullyEncoded));
    } else {
        const QString words = QString(text).replace(u"%1"_s, query);
        mime->setText(words);
        // Mirrors the split and trimming applied to dropped text, so the indices in `added` refer
        // to these lines.
        dropped = words.split(u'\n');
        for (QString& line : dropped)
            line = line.trimmed();
    }
    // Takes ownership once setup is done, so the mime data is freed when the test returns,
    // including after a failing QCOMPARE.
    std::unique_ptr<QMimeData> owner(mime);
    sendDrop(console.view.get(), mime);

    QStringList expected;
    for (int index : added)
        expected.append(dropped.at(index));
    QCOMPARE(itemUrls(console.store()), expected);
}

void TestContentView::shortcuts() {
    Console console(WorkspacePage::updates);
    QVERIFY(console.showActive());
    ContentView& view = *console.view;
    DownloadStore& store = console.store();

    // Ctrl+2 turns compact into audio and Ctrl+1 turns mp3 into maxQuality. The starting modes are
    // set directly so each key is seen changing the mode.
    store.setMode(DownloadMode::compact);
    QTest::keyClick(&view, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(store.mode(), DownloadMode::audio);
    store.setMode(DownloadMode::mp3);
    QTest::keyClick(&view, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(store.mode(), DownloadMode::maxQuality);

    QCOMPARE(view.page(), WorkspacePage::updates);
    // Ctrl+L leaves the updates page for download and puts focus in the link field.
    QTest::keyClick(&view, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(view.page(), WorkspacePage::download);
    QTRY_COMPARE(QApplication::focusWidget(), console.controls().linkField());

    const QString chosen = console.harness.dir.filePath(u"chosen"_s);
    QStringList asked;
    // A stub chooser records the start folder it is asked with and answers at once with `chosen`,
    // so no dialog opens.
    store.desktop.chooseFolder = [&asked, chosen](const Desktop::FolderRequest& request,
                                                  Desktop::FolderDone done) {
        asked.append(request.start);
        done(chosen);
    };
    QTest::keyClick(&view, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(asked, QStringList{console.harness.destination});
    QCOMPARE(store.destination(), chosen);

    const QList<SkinEntry> entries = console.skins->entries();
    // At least two skins are needed, or Ctrl+Alt+S could not change the current one.
    QVERIFY(entries.size() >= 2);
    const QString before = console.skins->currentID();
    QTest::keyClick(&view, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(console.skins->currentID() != before);
    // The context's theme must follow the newly chosen skin.
    QCOMPARE(view.context()->theme(), console.skins->current().theme);
}

void TestContentView::contextMenuPicksSkins() {
    Console console;
    QVERIFY(console.showActive());
    ContentView& view = *console.view;
    connect(&view, &ContentView::contextMenuAboutToShow, this,
            [](QMenu* menu) { menu->addAction(u"From the shell"_s); });

    // Sent straight to the view at (40, 40). The menu is then found as the view's child named
    // "skinMenu".
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(40, 40), view.mapToGlobal(QPoint(40, 40)));
    QApplication::sendEvent(&view, &request);
    auto* menu = view.findChild<QMenu*>(u"skinMenu"_s);
    QVERIFY(menu);
    // The action added from contextMenuAboutToShow must come first, before the view's own entries.
    QCOMPARE(menu->actions().first()->text(), u"From the shell"_s);

    // One checkable entry per skin, by name, the current one checked.
    QList<QAction*> skinActions;
    for (QAction* action : menu->actions()) {
        if (action->isCheckable())
            skinActions.append(action);
    }
    const QList<SkinEntry> entries = console.skins->entries();
    QCOMPARE(skinActions.size(), entries.size());
    qsizetype other = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Each & in a skin name is doubled, since QAction reads a single & as a mnemonic marker.
        QCOMPARE(skinActions.at(i)->text(), QString(entries.at(i).name).replace(u'&', u"&&"_s));
        QCOMPARE(skinActions.at(i)->isChecked(), entries.at(i).id == console.skins->currentID());
        // Picks the first skin that is not current, so triggering it must change the current ID.
        if (entries.at(i).id != console.skins->currentID() && other < 0)
            other = i;
    }
    QVERIFY(other >= 0);
    skinActions.at(other)->trigger();
    QCOMPARE(console.skins->currentID(), entries.at(other).id);
    // The choice must also be written to the skin settings, not only applied.
    QCOMPARE(console.rememberedSkin(), entries.at(other).id);
    QCOMPARE(view.context()->theme(), console.skins->current().theme);

    // The sheets' entries set their flags.
    for (QAction* action : menu->actions()) {
        // Matched by visible text, which ends in a single ellipsis character, not three dots.
        if (action->text() == u"Browser Login Options…"_s || action->text() == u"Download Details…"_s)
            action->trigger();
    }
    QCOMPARE(view.showOptions(), true);
    QCOMPARE(view.showDetails(), true);
    // Closed so no open menu carries over into later tests.
    menu->close();
}

void TestContentView::lightsClock_data() {
    QTest::addColumn<QString>("condition");
    QTest::addRow("another window active") << u"inactive"_s;
    QTest::addRow("minimised") << u"minimised"_s;
    QTest::addRow("reduce motion") << u"reduce"_s;
}

void TestContentView::lightsClock() {
    QFETCH(QString, condition);
    // The shared clock must have no timer at the start, so an earlier test that left one behind
    // fails here.
    QVERIFY(!LightClock::shared().timer());

    if (condition == u"reduce"_s) {
        // The variable is set only while the Console is built and unset before the window shows,
        // so it is read at construction and later tests never see it.
        qputenv("TAPEWELL_REDUCE_MOTION", "1");
        Console console;
        qunsetenv("TAPEWELL_REDUCE_MOTION");
        QVERIFY(console.showActive());
        QCOMPARE(console.view->animateLights(), false);
        QCOMPARE(console.view->context()->animate(), false);
        QVERIFY(!LightClock::shared().timer());
        return;
    }

    {
        Console console;
        QVERIFY(console.showActive());
        ContentView& view = *console.view;
        QCOMPARE(view.animateLights(), true);
        QCOMPARE(view.context()->animate(), true);
        QVERIFY(LightClock::shared().timer());

        // Declared inside the block, so it is destroyed with the Console before the final check
        // below.
        QWidget other;
        if (condition == u"inactive"_s) {
            other.resize(200, 200);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else {
            view.showMinimized();
            QTRY_VERIFY(view.isMinimized());
        }
        QCOMPARE(view.animateLights(), false);
        QCOMPARE(view.context()->animate(), false);
        // Losing activation or being minimised must stop the lights and drop the clock's timer,
        // not just pause painting.
        QVERIFY(!LightClock::shared().timer());

        // And back.
        view.showNormal();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QCOMPARE(view.animateLights(), true);
        QVERIFY(LightClock::shared().timer());
    }
    // A closed window leaves no clock behind.
    QVERIFY(!LightClock::shared().timer());
}

void TestContentView::lightFramesRepaintOnlyLights() {
    Console console;
    QVERIFY(console.showActive());
    ContentView& view = *console.view;
    QVERIFY(view.animateLights());

    QSignalSpy ticks(&LightClock::shared(), &LightClock::timeChanged);
    // Waits for a first tick before logging, so the paints of showing the window are not counted
    // as light frames.
    QVERIFY(ticks.wait());
    PaintLog paints;
    view.installEventFilter(&paints);
    QTRY_VERIFY(ticks.count() >= 4);
    QTRY_VERIFY(!paints.regions.isEmpty());

    // The header beside the wordmark holds no light: a frame never repaints it.
    const QRect dark = view.context()->transform().toWindow(QRectF(100, 60, 540, 150)).toRect();
    for (const QRegion& region : std::as_const(paints.regions))
        QVERIFY(!region.intersects(dark));
}

void TestContentView::lightFramesLeaveWhatAFullPaintShows() {
    Console console;
    QVERIFY(console.showActive());
    ContentView& view = *console.view;
    QVERIFY(view.animateLights());
    // On raster backends the backing store paints into a QImage, which the pixel comparison below
    // needs.
    auto* image = dynamic_cast<QImage*>(view.backingStore()->paintDevice());
    if (!image)
        QSKIP("the platform's backing store is not an image");

    ConsoleButton* video = console.controls().video();
    PaintLog labels;
    video->installEventFilter(&labels);
    // Long enough for every light to step many times.
    QSignalSpy ticks(&LightClock::shared(), &LightClock::timeChanged);
    // Forty ticks within 20 s, so every light has stepped several times and any stale pixels have
    // had time to build up.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 40, 20000);
    video->removeEventFilter(&labels);

    // What the ticks left on screen, then the same moment painted afresh.
    view.repaint(QRect(0, 0, 1, 1));
    const QImage ticked = image->copy();
    view.repaint();
    const QImage whole = image->copy();
    QCOMPARE(ticked.size(), whole.size());
    int stale = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x)
            stale += ticked.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
    }
    // Any pixel that differs was left behind by a partial tick repaint.
    QCOMPARE(stale, 0);

    // A lit key's halo lies around it: its ticks leave the label's middle alone.
    const QPoint middle = video->rect().center();
    for (const QRegion& region : std::as_const(labels.regions))
        QVERIFY(!region.contains(middle));
}

void TestContentView::keyLabelsFollowTheirText() {
    Console console;
    QVERIFY(console.showActive());
    ConsoleButton* key = console.controls().download();
    // Grabs the key as it is drawn now, to compare after the mode changes.
    const QImage mp4 = key->grab().toImage();
    // "Download audio": the drawn label is made afresh, not the one kept from before.
    console.store().setMode(DownloadMode::audio);
    const QImage audio = key->grab().toImage();
    QVERIFY(audio != mp4);
    console.store().setMode(DownloadMode::maxQuality);
    // Back in maxQuality, the key must render pixel for pixel as it did at first.
    QCOMPARE(key->grab().toImage(), mp4);
}

TAPEWELL_WIDGETS_TEST_MAIN(TestContentView)
#include "tst_contentview.moc"
