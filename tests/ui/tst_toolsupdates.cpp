/*
 * Drives the engine-updates page through its widgets, over a real download store from the store
 * harness and a real EngineUpdateStore whose updater is a Python fixture script. Each test builds
 * a Page. The Page writes an engine-versions file into a temporary resources folder, passes the
 * updater a log path, a release path and a shared scenario string through its environment, and
 * owns the view. Tests read the updater's log back to learn which actions ran, and creating the
 * release file lets a waiting run end. The Page destructor drops the view first and, if an update
 * is still busy, releases it and waits, so the update store is idle before it is destroyed.
 */
#include "../queue/StoreHarness.h"
#include "engine/EngineUpdateStore.h"
#include "platform/DesktopWords.h"
#include "ui/ToolsMenuButton.h"
#include "ui/ToolsPortability.h"
#include "ui/ToolsSpinner.h"
#include "ui/ToolsUpdatesView.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Waits on Python children, which may take seconds just to start on a loaded machine.
constexpr int timeout = 60000;

// The page over real stores: downloads by the fake backend, engine updates
// by the fake updater, whose scenario can change between runs.
class Page {
public:
    // The scenario sits behind a shared pointer because the toolchain lambda keeps its own copy of
    // the pointer. Each run then reads whatever setScenario last wrote, not the value at
    // construction.
    Page()
        : m_scenario(std::make_shared<QString>(u"current"_s)) {
        // The resources folder must exist before the versions file can be opened for writing.
        QDir().mkpath(resources());
        QFile versions(resources() + u"/engine-versions.json"_s);
        if (!versions.open(QIODevice::WriteOnly))
            qFatal("cannot write engine versions");
        // Seeds the installed engine version that afterARun expects to see on the installed label
        // before any run.
        versions.write(R"({"yt-dlp": {"version": "2023.03.04"}})");
        versions.close();

        // Starts from the whole system environment so the Python child keeps PATH and the like,
        // then adds the log and release paths the fixture reads.
        Toolchain::Environment environment;
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString& key : system.keys())
            environment.insert(key, system.value(key));
        environment.insert(u"TAPEWELL_FAKE_LOG"_s, log());
        environment.insert(u"TAPEWELL_FAKE_RELEASE"_s, release());
        // Built positionally as interpreter, resources folder, ffmpeg path, download script and
        // environment; the portability test below uses the same order.
        const Toolchain tools{TestSupport::python(), resources(), u"/usr/bin/ffmpeg"_s,
                              resources() + u"/download.py"_s, environment};
        updates = std::make_unique<EngineUpdateStore>(
            resources(), TestSupport::fixture(u"engine_fake_updater.py"_s),
            [tools, scenario = m_scenario](const std::optional<QString>&) {
                Toolchain run = tools;
                run.environment.insert(u"TAPEWELL_FAKE_SCENARIO"_s, *scenario);
                return std::optional<Toolchain>(run);
            });
        // The view holds references to both stores, so it has to go before them; the destructor
        // resets it first for that reason.
        view = std::make_unique<ToolsUpdatesView>(*updates, *harness.store);
    }

    ~Page() {
        view.reset();
        // Only a busy store needs releasing: writing the release file lets a waiting fixture
        // finish, and the wait is bounded by the shared timeout.
        if (updates->busy()) {
            releaseUpdate();
            QTRY_VERIFY_WITH_TIMEOUT(!updates->busy(), timeout);
        }
    }

    // Each Page owns its temporary folder and its stores, so it is neither copied nor moved.
    Q_DISABLE_COPY_MOVE(Page)

    void setScenario(const QString& scenario) { *m_scenario = scenario; }

    // At the size the page has in the default window.
    bool showActive(const QSize& size = QSize(940, 554)) {
        // Callers wrap this in QVERIFY, so a window that never becomes active fails the test. The
        // focus checks in later tests depend on an active window.
        view->resize(size);
        view->show();
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get());
    }

    // findChild searches every descendant by object name and returns null when nothing matches;
    // the tests dereference the result directly.
    QPushButton* button(const QString& name) const { return view->findChild<QPushButton*>(name); }
    QLabel* label(const QString& name) const { return view->findChild<QLabel*>(name); }
    bool shows(const QString& name) const {
        // Visibility is judged relative to the view, so the answer does not depend on whether the
        // top-level window is shown. A missing widget counts as hidden.
        const auto* widget = view->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(view.get());
    }

    // The engine buttons the user sees, left to right.
    QStringList engineButtons() const {
        // The fixed order of names sets the order of the returned texts. Hidden buttons add
        // nothing, so during a run only the stop button's text appears.
        QStringList shown;
        for (const QString& name :
             {u"checkUpdates"_s, u"installEngine"_s, u"restoreEngine"_s, u"stopUpdate"_s}) {
            if (shows(name))
                shown << button(name)->text();
        }
        return shown;
    }

    // The action word of every updater run so far.
    QStringList actions() const {
        QStringList words;
        QFile file(log());
        // No log file yet means no run has happened, which gives an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return words;
        // Each log line is a JSON array of one run's arguments. A blank or unparsable line becomes
        // an empty list and adds nothing, because --action is not found in it.
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QStringList arguments = QJsonDocument::fromJson(line).toVariant().toStringList();
            // The word after --action is taken, so ["--action", "check"] gives "check". value()
            // yields an empty string if --action is the last argument.
            const qsizetype at = arguments.indexOf(u"--action"_s);
            if (at >= 0)
                words << arguments.value(at + 1);
        }
        return words;
    }

    void releaseUpdate() const {
        // Opening for writing creates the empty file and writes nothing, so only the file's
        // existence can act as the signal. The file closes when it leaves scope.
        QFile file(release());
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot release the updater");
    }

    StoreHarness harness;

private:
    // All three paths lie inside the temporary folder, so every Page starts with no log and no
    // release file.
    QString resources() const { return m_dir.filePath(u"resources"_s); }
    QString log() const { return m_dir.filePath(u"updater.log"_s); }
    QString release() const { return m_dir.filePath(u"release"_s); }

    QTemporaryDir m_dir;
    std::shared_ptr<QString> m_scenario;

public:
    // Declared after the harness and m_dir, so both are destroyed before those members, and the
    // view is declared last.
    std::unique_ptr<EngineUpdateStore> updates;
    std::unique_ptr<ToolsUpdatesView> view;
};

} // namespace

// The tools page over real stores and the fake updater, driven through its widgets.
class ToolsUpdatesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row picks the fixture scenario, the button to press, and what the page must show
    // afterwards. An empty latest or error string means that line must stay hidden.
    void afterARun_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("engineButton");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("error");

        QTest::addRow("newer engine") << u"available"_s << u"checkUpdates"_s << u"Update yt-dlp"_s << true
                                      << u"Latest version: 2099.01.01"_s << QString();
        QTest::addRow("up to date") << u"current"_s << u"checkUpdates"_s << u"Reinstall"_s << false
                                    << u"Latest version: 2023.03.04"_s << QString();
        // A failed install shows no latest-version line, only the error text, and the install
        // button keeps offering a reinstall.
        QTest::addRow("failed install")
            << u"error"_s << u"installEngine"_s << u"Reinstall"_s << false << QString()
            << u"The package index could not be reached (timed out)."_s;
    }

    void afterARun() {
        QFETCH(QString, scenario);
        QFETCH(QString, press);
        QFETCH(QString, engineButton);
        QFETCH(bool, available);
        QFETCH(QString, latest);
        QFETCH(QString, error);

        Page page;
        page.setScenario(scenario);
        QVERIFY(page.showActive());
        // Before any run the page shows the seeded installed version and the default status, with
        // none of the result lines.
        QCOMPARE(page.label(u"installed"_s)->text(), u"Installed: 2023.03.04"_s);
        QCOMPARE(page.label(u"status"_s)->text(),
                 u"The download engine updates independently from the app."_s);
        QVERIFY(!page.shows(u"updateAvailable"_s) && !page.shows(u"latest"_s) && !page.shows(u"error"_s));

        // The test waits on the store, not on the view, because busy ends only when the updater
        // child is done.
        QTest::mouseClick(page.button(press), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page.updates->busy(), timeout);

        // Text and accessible name must change together: a newer version turns the button into an
        // update offer, otherwise it offers a reinstall.
        QCOMPARE(page.button(u"installEngine"_s)->text(), engineButton);
        QCOMPARE(page.button(u"installEngine"_s)->accessibleName(), engineButton);
        QCOMPARE(page.shows(u"updateAvailable"_s), available);
        QCOMPARE(page.shows(u"latest"_s), !latest.isEmpty());
        if (!latest.isEmpty())
            QCOMPARE(page.label(u"latest"_s)->text(), latest);
        QCOMPARE(page.shows(u"error"_s), !error.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(page.label(u"error"_s)->text(), error);
            // Orange, apart from every other text of the panel.
            const QColor ink = page.label(u"error"_s)->palette().color(QPalette::WindowText);
            // Accepts hues from 25 to 45 with saturation above 200 out of 255, which covers orange
            // shades. The colour name is printed on failure.
            QVERIFY2(ink.hue() >= 25 && ink.hue() <= 45 && ink.saturation() > 200, qPrintable(ink.name()));
        }
        // After the run, the status label must mirror the store's own status text.
        QCOMPARE(page.label(u"status"_s)->text(), page.updates->status());
    }

    // An empty menuEntry means the button acts at once. Otherwise the button opens a menu, and the
    // entry with exactly that text is chosen.
    void controlsRunTheirAction_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menuEntry");
        QTest::addColumn<QString>("action");

        QTest::addRow("check") << u"checkUpdates"_s << QString() << u"check"_s;
        QTest::addRow("reinstall") << u"installEngine"_s << QString() << u"install"_s;
        QTest::addRow("previous version") << u"restoreEngine"_s << u"Previous version"_s << u"rollback"_s;
        QTest::addRow("bundled version") << u"restoreEngine"_s << u"Bundled version"_s << u"bundled"_s;
    }

    void controlsRunTheirAction() {
        QFETCH(QString, button);
        QFETCH(QString, menuEntry);
        QFETCH(QString, action);

        Page page;
        QVERIFY(page.showActive());
        QPushButton* pressed = page.button(button);
        // Focus, then Space, presses the button the way a keyboard user would.
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, Qt::Key_Space);
        if (!menuEntry.isEmpty()) {
            // The menu opens without a loop of its own: the test goes on while it is up.
            QMenu* menu = static_cast<ToolsMenuButton*>(pressed)->popupMenu();
            QTRY_VERIFY(menu->isVisible());
            // Opening the menu by itself must not start a run.
            QVERIFY(!page.updates->busy());
            QAction* entry = nullptr;
            // If several entries match, the last one wins. If none matches, entry stays null and
            // the next check fails.
            for (QAction* candidate : menu->actions()) {
                if (candidate->text() == menuEntry)
                    entry = candidate;
            }
            QVERIFY(entry);
            // Return on the highlighted entry triggers it.
            menu->setActiveAction(entry);
            QTest::keyClick(menu, Qt::Key_Return);
        }
        // This check comes straight after the key press, so the run must start within the handling
        // of that press.
        QVERIFY(page.updates->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!page.updates->busy(), timeout);
        // Exactly one updater run with the expected action word, so a single press never starts
        // two runs.
        QCOMPARE(page.actions(), QStringList{action});
    }

    void onlyStopWhileUpdating() {
        Page page;
        // The wait scenario keeps the updater running until the stop button is pressed or the page
        // releases it.
        page.setScenario(u"wait"_s);
        QVERIFY(page.showActive());
        const QStringList idle{u"Check for updates"_s, u"Reinstall"_s, u"Restore download engine"_s};
        QCOMPARE(page.engineButtons(), idle);
        QVERIFY(!page.shows(u"spinner"_s));

        QPushButton* check = page.button(u"checkUpdates"_s);
        check->setFocus(Qt::TabFocusReason);
        QTest::keyClick(check, Qt::Key_Space);
        QVERIFY(page.updates->busy());
        // While running, the three idle buttons give way to the stop button alone, and the spinner
        // is both shown and spinning.
        QCOMPARE(page.engineButtons(), QStringList{u"Stop update"_s});
        QVERIFY(page.shows(u"spinner"_s));
        QVERIFY(page.view->findChild<ToolsSpinner*>()->spinning());
        // The keyboard stays on the engine's button that replaced the pressed one.
        QCOMPARE(QApplication::focusWidget(), page.button(u"stopUpdate"_s));
        // The status changes once the fixture reports; the long timeout covers Python start-up.
        QTRY_COMPARE_WITH_TIMEOUT(page.label(u"status"_s)->text(), u"Waiting…"_s, timeout);

        QTest::keyClick(page.button(u"stopUpdate"_s), Qt::Key_Space);
        // The stopping text appears synchronously on the press, before the child has ended.
        QCOMPARE(page.label(u"status"_s)->text(), u"Stopping update…"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!page.updates->busy(), timeout);
        QCOMPARE(page.label(u"status"_s)->text(), u"Update stopped. Existing versions are retained."_s);
        QCOMPARE(page.engineButtons(), idle);
        QVERIFY(!page.shows(u"spinner"_s) && !page.shows(u"error"_s));
        // Focus goes back to the check button that started the run.
        QCOMPARE(QApplication::focusWidget(), check);
    }

    void downloadHoldsTheEngineActions() {
        Page page;
        QVERIFY(page.showActive());
        const QStringList actions{u"checkUpdates"_s, u"installEngine"_s, u"restoreEngine"_s};
        QVERIFY(!page.shows(u"downloadNote"_s));

        // Waiting for the download store to report busy ensures the page has seen the download
        // before the buttons are checked.
        page.harness.store->add(page.harness.link(holds()));
        QTRY_VERIFY_WITH_TIMEOUT(page.harness.store->busy(), timeout);
        for (const QString& name : actions)
            QVERIFY2(!page.button(name)->isEnabled(), qPrintable(name));
        QVERIFY(page.shows(u"downloadNote"_s));
        QCOMPARE(page.label(u"downloadNote"_s)->text(), u"Wait for the active download to finish."_s);
        // A click on a disabled button does nothing, so no update run starts.
        QTest::mouseClick(page.button(u"checkUpdates"_s), Qt::LeftButton);
        QVERIFY(!page.updates->busy());

        page.harness.store->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!page.harness.store->busy(), timeout);
        for (const QString& name : actions)
            QVERIFY2(page.button(name)->isEnabled(), qPrintable(name));
        QVERIFY(!page.shows(u"downloadNote"_s));
        // The log holds no action word, so no updater ran during the whole test.
        QVERIFY(page.actions().isEmpty());
    }

    // In the smallest window, with every engine line shown, no text is cut or
    // too small to read; Tab reaches every control, each with a name, scrolling
    // it into view.
    void keyboardReachesEverythingInTheSmallestWindow() {
        Page page;
        // The page area of a 760 x 600 window.
        QVERIFY(page.showActive(QSize(687, 405)));
        // Direct runs, bypassing the buttons: a check finding a newer version, then a failing
        // install. Together they bring up the update-available, latest and error lines at once; a
        // held download then adds the note.
        page.setScenario(u"available"_s);
        page.updates->run(u"check"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!page.updates->busy(), timeout);
        page.setScenario(u"error"_s);
        page.updates->run(u"install"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!page.updates->busy(), timeout);
        page.harness.store->add(page.harness.link(holds()));
        QTRY_VERIFY_WITH_TIMEOUT(page.harness.store->busy(), timeout);
        for (const QString& line : {u"updateAvailable"_s, u"latest"_s, u"error"_s, u"downloadNote"_s})
            QVERIFY2(page.shows(line), qPrintable(line));
        // Handles pending events such as layout requests before any widget sizes are read.
        QCoreApplication::processEvents();

        auto* scroll = page.view->findChild<QScrollArea*>();
        // Every visible label and button must meet the view's minimum pixel size. A label shorter
        // than heightForWidth at its own width would clip wrapped text.
        for (const QWidget* widget : page.view->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(page.view.get()))
                continue;
            const auto* label = qobject_cast<const QLabel*>(widget);
            if (label || qobject_cast<const QAbstractButton*>(widget))
                QVERIFY2(widget->font().pixelSize() >= ToolsUpdatesView::minimumPixelSize,
                         qPrintable(widget->objectName()));
            if (label && !label->text().isEmpty())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(label->objectName()));
        }
        // Cancelling the download re-enables the engine buttons; disabled buttons could not take
        // focus in the Tab walk below.
        page.harness.store->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!page.harness.store->busy(), timeout);

        QSignalSpy appUpdates(page.view.get(), &ToolsUpdatesView::checkAppUpdatesRequested);
        QPushButton* first = page.button(u"checkUpdates"_s);
        first->setFocus(Qt::TabFocusReason);
        QStringList reached;
        // Tabs until focus is lost or lands on a name already reached, so the list holds one full
        // cycle.
        for (QWidget* focused = first; focused && !reached.contains(focused->objectName());
             focused = QApplication::focusWidget()) {
            reached << focused->objectName();
            QVERIFY2(!focused->accessibleName().isEmpty(), qPrintable(focused->objectName()));
            // The control's rectangle, mapped into the scroll viewport, must lie wholly inside it,
            // so focusing scrolled it into view.
            const QRect shown(focused->mapTo(scroll->viewport(), QPoint(0, 0)), focused->size());
            QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(focused->objectName()));
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // The stop button is hidden and the labels are not reached, so the cycle holds exactly
        // these four.
        QCOMPARE(reached, (QStringList{u"checkUpdates"_s, u"installEngine"_s, u"restoreEngine"_s,
                                       u"checkAppUpdates"_s}));

        // The app-update button only emits its signal, once, and starts no engine run.
        QTest::keyClick(page.button(u"checkAppUpdates"_s), Qt::Key_Space);
        QCOMPARE(appUpdates.count(), 1);
        QVERIFY(!page.updates->busy());
    }

    // The interpreter path and the updater flag decide the engine line's wording. With resources
    // at /res, the test expects an interpreter under /res to count as included.
    void portabilitySaysWhatRuns_data() {
        QTest::addColumn<QString>("python");
        QTest::addColumn<bool>("updaterEngine");
        QTest::addColumn<QString>("engine");

        QTest::addRow("this computer's tools")
            << u"/usr/bin/python3"_s << false
            << u"Download engine: yt-dlp 2024.04.09, installed on this computer"_s;
        QTest::addRow("engine from the updater")
            << u"/usr/bin/python3"_s << true
            << u"Download engine: yt-dlp 2024.04.09, installed by the updater"_s;
        QTest::addRow("packaged runtime") << u"/res/runtime/python/bin/python3"_s << false
                                          << u"Download engine: yt-dlp 2024.04.09, included"_s;
    }

    void portabilitySaysWhatRuns() {
        QFETCH(QString, python);
        QFETCH(bool, updaterEngine);
        QFETCH(QString, engine);

        const Toolchain tools{python, u"/res"_s, u"/usr/bin/ffmpeg"_s, u"/res/download.py"_s, {}};
        const ToolsPortability portability =
            ToolsPortability::describe(tools, u"2024.04.09"_s, updaterEngine);
        QCOMPARE(portability.title, DesktopWords::text(DesktopWords::Phrase::portabilityTitle));
        // The lines come in a fixed order: general text, engine, Python path, ffmpeg path.
        QCOMPARE(portability.lines,
                 (QStringList{DesktopWords::text(DesktopWords::Phrase::portabilityText), engine,
                              u"Python: "_s + python, u"ffmpeg: /usr/bin/ffmpeg"_s}));

        // With no toolchain at all, the title reports missing tools whatever the version and flag.
        const ToolsPortability missing =
            ToolsPortability::describe(std::nullopt, u"2024.04.09"_s, updaterEngine);
        QCOMPARE(missing.title, u"Download tools missing"_s);
    }

    void noMacWordsOnThisDesktop() {
#ifdef Q_OS_MACOS
        QSKIP("macOS keeps its own words");
#endif
        Page page;
        QVERIFY(page.showActive());
        // The page names the interpreter that detection really found.
        const std::optional<Toolchain> found = Toolchain::detect();
        QVERIFY(found);
        QVERIFY(page.label(u"portabilityText"_s)->text().contains(u"Python: "_s + found->python));

        // Collects every label text, every button's text and accessible name, and the entries of
        // the restore menu.
        QStringList texts;
        for (const QLabel* label : page.view->findChildren<QLabel*>())
            texts << label->text();
        for (const QAbstractButton* button : page.view->findChildren<QAbstractButton*>())
            texts << button->text() << button->accessibleName();
        for (const QAction* action : page.view->findChild<ToolsMenuButton*>()->popupMenu()->actions())
            texts << action->text();
        // The \b anchors only the first alternative, so "mac" must begin a word while the other
        // two may match anywhere. The match ignores case.
        const QRegularExpression macWords(u"\\bmac|finder|nsworkspace"_s,
                                          QRegularExpression::CaseInsensitiveOption);
        for (const QString& text : std::as_const(texts))
            QVERIFY2(!macWords.match(text).hasMatch(), qPrintable(text));
    }

    // The daily check is promised only by a build that has a feed to check.
    void versionLineFollowsTheFeed() {
        // Cleared first so the result does not depend on the environment the tests were started
        // in.
        qunsetenv("TAPEWELL_APPCAST_URL");
        {
            // The inner scope ends the first Page before the variable is set for the second one.
            Page page;
            QCOMPARE(page.label(u"applicationVersion"_s)->text(),
                     u"Version "_s + QStringLiteral(TAPEWELL_VERSION) +
                         u" · new versions come with your package manager"_s);
        }
        // With a feed address set, the version line promises the daily check.
        qputenv("TAPEWELL_APPCAST_URL", "https://updates.example/appcast.xml");
        Page page;
        QCOMPARE(page.label(u"applicationVersion"_s)->text(),
                 u"Version "_s + QStringLiteral(TAPEWELL_VERSION) +
                     u" · checks for a new version once a day"_s);
        // Unset again so later tests see no feed.
        qunsetenv("TAPEWELL_APPCAST_URL");
    }
};

TAPEWELL_WIDGETS_TEST_MAIN(ToolsUpdatesTest)
#include "tst_toolsupdates.moc"
