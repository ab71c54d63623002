// The application's menus and commands on the real console window: the
// three menus in the context menu and behind F10, the skin entries, the
// windows they open, About, the temporary folder and every way of quitting.
#include "TestMain.h"
#include "app/AboutPanel.h"
#include "app/AppMenus.h"
#include "app/QuitConfirmation.h"
#include "app/TapewellApp.h"
#include "bridge/AppFolders.h"
#include "bridge/DownloadFiles.h"
#include "ui/ConsoleButton.h"
#include "ui/ConsoleControls.h"
#include "ui/ContentView.h"
#include "ui/LinkField.h"
#include "ui/SkinEditorView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The whole application on a settings file of its own.
class Shell {
public:
    // Each Shell gets a fresh temporary folder holding its settings file. Members are built in
    // declaration order (folder, settings, then app) and destroyed in reverse, so the app goes
    // before the settings and the folder it uses.
    Shell()
        : m_settings(m_dir.filePath(u"settings.ini"_s), QSettings::IniFormat)
        , app(std::make_unique<TapewellApp>(m_settings)) {}

    Q_DISABLE_COPY_MOVE(Shell)

    bool showActive() {
        app->show();
        app->window().activateWindow();
        return QTest::qWaitForWindowActive(&app->window());
    }
    // Reads the "skin" key straight from the settings file the app writes to.
    [[nodiscard]] QString rememberedSkin() const { return m_settings.value(u"skin"_s).toString(); }

private:
    QTemporaryDir m_dir;
    QSettings m_settings;

public:
    std::unique_ptr<TapewellApp> app;
};

// A menu's entries as read: separators as "—", shortcuts after a tab.
QStringList entries(const QMenu* menu) {
    // For example, a Quit action with Ctrl+Q reads "Quit\tCtrl+Q"; PortableText keeps the spelling
    // the same on every desktop.
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            texts.append(u"—"_s);
            continue;
        }
        QString text = action->text();
        if (!action->shortcut().isEmpty())
            text += u'\t' + action->shortcut().toString(QKeySequence::PortableText);
        texts.append(text);
    }
    return texts;
}

// Matches the raw action text, including any doubled '&', and returns the first match, or null
// when there is none.
QAction* entry(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Only the checkable actions, which the tests treat as the skin choices; the fixed entries below
// the separator are not counted.
QList<QAction*> picker(const QMenu* skins) {
    QList<QAction*> actions;
    for (QAction* action : skins->actions()) {
        if (action->isCheckable())
            actions.append(action);
    }
    return actions;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Truncate replaces any earlier content, so a later write of the good bytes fully restores a
    // file.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestAppMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void menusHoldTheirEntries();
    void contextMenuStartsWithTheMenus_data();
    void contextMenuStartsWithTheMenus();
    void f10OpensTheMenus();
    void nextSkinWalksTheSkins();
    void skinsMenuFollowsTheProblem();
    void toolWindowsOpenOnce_data();
    void toolWindowsOpenOnce();
    void showTemporaryFiles_data();
    void showTemporaryFiles();
    void aboutOffersTheLicences_data();
    void aboutOffersTheLicences();
    void everyQuitAsks_data();
    void everyQuitAsks();
};

// Runs after each test function and each data row, so every Shell starts without personal skins.
void TestAppMenus::cleanup() {
    // Personal skins made by one test would change the list the next one walks.
    QDir(SkinStore::personalFolder()).removeRecursively();
}

void TestAppMenus::menusHoldTheirEntries() {
    Shell shell;
    const AppMenus& menus = shell.app->menus();
    QCOMPARE(entries(menus.applicationMenu()),
             QStringList({u"About Tapewell"_s, u"Check for Updates…"_s, u"Settings…\tCtrl+,"_s, u"—"_s,
                          u"Quit\tCtrl+Q"_s}));
    QCOMPARE(entries(menus.downloadMenu()), QStringList({u"Browser Login Options…"_s, u"Download Details…"_s,
                                                         u"—"_s, u"Show Temporary Files"_s}));

    // The skins by name in the store's order, the current one checked, then the fixed entries.
    const QList<SkinEntry> skins = shell.app->skins().entries();
    QStringList expected;
    for (const SkinEntry& skin : skins)
        expected.append(QString(skin.name).replace(u'&', u"&&"_s));
    expected += {u"—"_s,
                 u"Next Skin\tCtrl+Alt+S"_s,
                 u"Edit Skin Colours…\tCtrl+Alt+E"_s,
                 u"New Skin from Current…"_s,
                 u"Open Skins Folder"_s,
                 u"Reload Skins"_s};
    QCOMPARE(entries(menus.skinsMenu()), expected);
    const QList<QAction*> pickerActions = picker(menus.skinsMenu());
    // Compared by index, which also proves the picker keeps the store's order.
    for (qsizetype i = 0; i < skins.size(); ++i)
        QCOMPARE(pickerActions.at(i)->isChecked(), skins.at(i).id == shell.app->skins().currentID());

    // Choosing an entry selects that skin and remembers it.
    QAction* last = pickerActions.last();
    // trigger() goes through the same path as a click: the skin changes and is written to
    // settings.
    last->trigger();
    QCOMPARE(shell.app->skins().currentID(), skins.last().id);
    QCOMPARE(shell.rememberedSkin(), skins.last().id);
    QVERIFY(last->isChecked());
}

void TestAppMenus::contextMenuStartsWithTheMenus_data() {
    QTest::addColumn<bool>("keyboard");
    QTest::addRow("pointer") << false;
    QTest::addRow("Menu key on a console control") << true;
}

void TestAppMenus::contextMenuStartsWithTheMenus() {
    QFETCH(bool, keyboard);
    Shell shell;
    // Small enough for the test screen, so no menu need move to fit it.
    shell.app->window().resize(shell.app->window().minimumSize());
    QVERIFY(shell.showActive());
    ContentView& content = shell.app->content();
    QWidget* control = content.controls()->video();
    control->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), control);

    // What the desktop sends for a right click, or for the Menu key (the pointer is elsewhere then).
    QWidget* target = keyboard ? control : &content;
    const QPoint pointer = keyboard ? QPoint(0, 0) : QPoint(40, 40);
    QContextMenuEvent request(keyboard ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, pointer,
                              target->mapToGlobal(pointer));
    QApplication::sendEvent(target, &request);
    // The popup is a child of the content named "skinMenu"; the size check guarantees indexes 0 to
    // 3 exist before they are read.
    auto* menu = content.findChild<QMenu*>(u"skinMenu"_s);
    QVERIFY(menu);
    const QList<QAction*> actions = menu->actions();
    QVERIFY(actions.size() > 4);
    QCOMPARE(actions.at(0)->menu(), shell.app->menus().applicationMenu());
    QCOMPARE(actions.at(1)->menu(), shell.app->menus().downloadMenu());
    QCOMPARE(actions.at(2)->menu(), shell.app->menus().skinsMenu());
    QCOMPARE(actions.at(0)->text(), u"Tapewell"_s);
    QCOMPARE(actions.at(1)->text(), u"Download"_s);
    QCOMPARE(actions.at(2)->text(), u"Skins"_s);
    // The console's own entries follow.
    QVERIFY(actions.at(3)->isSeparator());
    QVERIFY(entry(menu, u"Browser Login Options…"_s));
    // From the keyboard the menu opens at the control's bottom-left corner; from the pointer it
    // opens where the click was. Both are allowed 2 pixels of difference.
    const QPoint expected =
        keyboard ? control->mapToGlobal(QPoint(0, control->height())) : content.mapToGlobal(pointer);
    QVERIFY2((menu->pos() - expected).manhattanLength() <= 2, "the menu opens where it was asked for");

    // The menu goes; the application's menus stay for the next one.
    menu->close();
    // The popup is deleted once closed, while the application's shared skins menu survives intact.
    QTRY_VERIFY(!content.findChild<QMenu*>(u"skinMenu"_s));
    QCOMPARE(entries(shell.app->menus().skinsMenu()).last(), u"Reload Skins"_s);
}

void TestAppMenus::f10OpensTheMenus() {
    Shell shell;
    shell.app->window().resize(shell.app->window().minimumSize());
    QVERIFY(shell.showActive());
    LinkField* field = shell.app->content().controls()->linkField();
    field->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), field);

    QTest::keyClick(field, Qt::Key_F10);
    QMenu* popup = shell.app->menus().menusPopup();
    QTRY_VERIFY(popup->isVisible());
    const QList<QAction*> actions = popup->actions();
    // Exactly the three submenus, with no console entries, unlike the context menu.
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0)->menu(), shell.app->menus().applicationMenu());
    QCOMPARE(actions.at(1)->menu(), shell.app->menus().downloadMenu());
    QCOMPARE(actions.at(2)->menu(), shell.app->menus().skinsMenu());
    // Ready for the arrows, at the control that had the focus.
    QCOMPARE(popup->activeAction(), actions.at(0));
    const QRect control(field->mapToGlobal(QPoint(0, 0)), field->size());
    // The control's rectangle is extended by one pixel at the bottom, since the popup may start
    // just below the field.
    QVERIFY2(control.adjusted(0, 0, 0, 1).contains(popup->pos()), "the menus open at the focused control");
    popup->close();
}

void TestAppMenus::nextSkinWalksTheSkins() {
    Shell shell;
    QVERIFY(shell.showActive());
    SkinStore& skins = shell.app->skins();
    const QList<SkinEntry> list = skins.entries();
    QVERIFY(list.size() >= 2);
    // Index of the current skin; the test assumes it is in the list.
    const qsizetype start = list.indexOf(*std::find_if(
        list.begin(), list.end(), [&skins](const SkinEntry& e) { return e.id == skins.currentID(); }));

    // Once round and back to the start: one step per press, remembered at every step.
    for (qsizetype step = 1; step <= list.size(); ++step) {
        // Sent to whatever has focus so the window-level shortcut reaches the application.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        const QString expected = list.at((start + step) % list.size()).id;
        QCOMPARE(skins.currentID(), expected);
        QCOMPARE(shell.rememberedSkin(), expected);
        const QList<QAction*> pickerActions = picker(shell.app->menus().skinsMenu());
        QCOMPARE(pickerActions.at((start + step) % list.size())->isChecked(), true);
    }
}

void TestAppMenus::skinsMenuFollowsTheProblem() {
    Shell shell;
    SkinStore& skins = shell.app->skins();
    QMenu* menu = shell.app->menus().skinsMenu();
    QCOMPARE(entries(menu).last(), u"Reload Skins"_s);

    // A personal skin in use, then edited by hand into something unreadable.
    skins.makeOwnCopy();
    QVERIFY(skins.current().folder);
    const QString file = *skins.current().folder + u"/skin.json"_s;
    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray good = original.readAll();
    original.close();
    // Cut-off JSON; QTRY is used because the store notices the change only after a delay.
    writeFile(file, "{ \"name\": ");
    QTRY_VERIFY(skins.problem());
    QStringList shown = entries(menu);
    // The error line follows its own separator and is disabled; "Skin error: " is 12 characters,
    // so size > 12 requires some message after it.
    QCOMPARE(shown.at(shown.size() - 2), u"—"_s);
    QVERIFY2(shown.last().startsWith(u"Skin error: "_s) && shown.last().size() > 12,
             qPrintable(shown.last()));
    QVERIFY(!menu->actions().last()->isEnabled());

    // Mended: the line goes, and only it.
    writeFile(file, good);
    QTRY_VERIFY(!skins.problem());
    shown = entries(menu);
    QCOMPARE(shown.last(), u"Reload Skins"_s);
    // Only the fixed separator remains, proving the problem's own separator went with it.
    QCOMPARE(shown.count(u"—"_s), 1);
}

void TestAppMenus::toolWindowsOpenOnce_data() {
    QTest::addColumn<QString>("window");
    QTest::addRow("skin editor by Ctrl+Alt+E") << u"editor"_s;
    QTest::addRow("skin editor from a new skin") << u"new skin"_s;
    QTest::addRow("settings by Ctrl+,") << u"settings"_s;
}

void TestAppMenus::toolWindowsOpenOnce() {
    QFETCH(QString, window);
    Shell shell;
    QVERIFY(shell.showActive());
    TapewellApp& app = *shell.app;
    const QString before = app.skins().currentID();
    QVERIFY(!app.skinEditor() && !app.settingsWindow());

    // Each data row opens its window in a different way: a shortcut, Ctrl+, or the New Skin menu
    // entry.
    const auto open = [&] {
        if (window == u"editor"_s)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
        else if (window == u"settings"_s)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Comma, Qt::ControlModifier);
        else
            entry(app.menus().skinsMenu(), u"New Skin from Current…"_s)->trigger();
    };
    const auto shown = [&]() -> QWidget* {
        return window == u"settings"_s ? app.settingsWindow() : static_cast<QWidget*>(app.skinEditor());
    };

    open();
    // Held in a QPointer so the test can see the window being deleted after it is closed.
    const QPointer<QWidget> first = shown();
    QVERIFY(first && first->isVisible() && first->isWindow());
    if (window == u"new skin"_s) {
        QVERIFY(app.skins().currentID() != before);
        QVERIFY(app.skins().current().folder->startsWith(SkinStore::personalFolder()));
    }
    // In left-to-right layouts the skin editor opens against the right edge of the console's
    // screen.
    if (window != u"settings"_s && !QGuiApplication::isRightToLeft()) {
        const QRect area = app.window().screen()->availableGeometry();
        QCOMPARE(first->frameGeometry().right(), area.right());
    }

    // Asked again, the open window comes forward: there is never a second.
    app.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app.window()));
    open();
    QCOMPARE(shown(), first.data());

    // Closed, it is gone, and the next request makes a new one.
    first->close();
    // The pointer turning null shows that closing deletes the window rather than hiding it.
    QTRY_VERIFY(!first);
    QVERIFY(!shown());
    app.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app.window()));
    open();
    QVERIFY(shown() && shown()->isVisible());
    // The console stays: closing a tool window never quits.
    QVERIFY(app.window().isVisible());
}

void TestAppMenus::showTemporaryFiles_data() {
    QTest::addColumn<bool>("blocked");
    QTest::addRow("created") << false;
    QTest::addRow("cannot be created") << true;
}

void TestAppMenus::showTemporaryFiles() {
    QFETCH(bool, blocked);
    Shell shell;
    QList<QUrl> opened;
    // Replaces the desktop's open call, so folders are recorded instead of opened.
    shell.app->desktop.open = [&opened](const QUrl& url) { opened.append(url); };
    const QString root = DownloadFiles::temporaryRoot();
    QDir(root).removeRecursively();
    if (blocked) {
        // A file where the folder goes.
        QDir().mkpath(QFileInfo(root).path());
        writeFile(root, "not a folder");
    }

    entry(shell.app->menus().downloadMenu(), u"Show Temporary Files"_s)->trigger();
    // The folder is asked to open whether or not it could be created; only its existence differs.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(root)});
    QCOMPARE(QFileInfo(root).isDir(), !blocked);
    QFile::remove(root);
}

void TestAppMenus::aboutOffersTheLicences_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("licencesPresent");
    QTest::addColumn<bool>("opens");
    QTest::addRow("licences chosen") << AboutPanel::licencesButton << true << true;
    QTest::addRow("OK") << 0 << true << false;
    QTest::addRow("licences missing") << AboutPanel::licencesButton << false << false;
}

void TestAppMenus::aboutOffersTheLicences() {
    QFETCH(int, button);
    QFETCH(bool, licencesPresent);
    QFETCH(bool, opens);
    Shell shell;
    std::optional<Desktop::Question> asked;
    Desktop::Answer answer;
    QList<QUrl> opened;
    // The question is recorded and its reply callback kept, so the test can answer it later with
    // any button.
    shell.app->desktop.ask = [&](const Desktop::Question& question, Desktop::Answer reply) {
        asked = question;
        answer = std::move(reply);
    };
    shell.app->desktop.open = [&opened](const QUrl& url) { opened.append(url); };

    entry(shell.app->menus().applicationMenu(), u"About Tapewell"_s)->trigger();
    QVERIFY(asked && answer);
    QCOMPARE(asked->message, u"Tapewell 1.10.0"_s);
    QCOMPARE(asked->buttons, QStringList({u"OK"_s, u"Open-source licences"_s}));
    // Paragraphs are separated by blank lines; there must be exactly ten.
    QCOMPARE(asked->informative.split(u"\n\n"_s).size(), 10);
    QVERIFY(asked->informative.startsWith(u"A native downloader for yt-dlp-supported links."_s));
    // True on this desktop: nothing of another one's.
    for (const QString& word : {u"Mac"_s, u"Finder"_s, u"Apple"_s, u"NSWorkspace"_s})
        QVERIFY2(!asked->informative.contains(word), qPrintable(word));

    const std::optional<QString> resources = AppFolders::resources();
    QVERIFY(resources);
    const QString page = QFileInfo(QDir(*resources).filePath(u"ThirdParty.html"_s)).absoluteFilePath();
    QVERIFY2(QFileInfo(page).isFile(), "the build copies the licences page into the resources");
    QTemporaryDir empty;
    // Pointing the resources variable at an empty folder makes the licences page missing; the old
    // value is restored right after answering.
    const QByteArray saved = qgetenv("TAPEWELL_RESOURCES");
    if (!licencesPresent)
        qputenv("TAPEWELL_RESOURCES", empty.path().toUtf8());
    // Button 0 is OK, which must open nothing; the licences button opens the page only when it
    // exists.
    answer(button);
    qputenv("TAPEWELL_RESOURCES", saved);
    QCOMPARE(opened, opens ? QList<QUrl>{QUrl::fromLocalFile(page)} : QList<QUrl>{});
}

void TestAppMenus::everyQuitAsks_data() {
    QTest::addColumn<QString>("way");
    QTest::addRow("close button") << u"close"_s;
    QTest::addRow("Ctrl+Q") << u"keys"_s;
    QTest::addRow("Quit entry") << u"menu"_s;
}

void TestAppMenus::everyQuitAsks() {
    QFETCH(QString, way);
    Shell shell;
    QVERIFY(shell.showActive());
    TapewellApp& app = *shell.app;
    int quits = 0;
    // The quit is counted instead of ending the process, and asked questions are recorded but
    // never answered.
    app.quitConfirmation().quit = [&quits] { ++quits; };
    std::optional<Desktop::Question> asked;
    app.quitConfirmation().desktop.ask = [&asked](const Desktop::Question& question, Desktop::Answer) {
        asked = question;
    };

    const auto quit = [&] {
        if (way == u"close"_s)
            app.window().button(WindowButton::Role::close)->click();
        else if (way == u"keys"_s)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        else
            entry(app.menus().applicationMenu(), u"Quit"_s)->trigger();
    };

    // Nothing runs: the quit goes ahead at once, and the window was not closed under it.
    quit();
    QCOMPARE(quits, 1);
    QVERIFY(!asked);
    QVERIFY(app.window().isVisible());
}

TAPEWELL_WIDGETS_TEST_MAIN(TestAppMenus)
#include "tst_appmenus.moc"
