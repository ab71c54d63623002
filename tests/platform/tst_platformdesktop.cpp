/*
 * Tests the platform desktop helpers: questions in window-modal message boxes that never block the
 * caller, folder choosing in a file dialog, clipboard reading, and revealing files. Files are
 * revealed either through a file manager on D-Bus or by opening their folder. Each dialog is found
 * among the visible top-level widgets after the asking call returns, then driven by clicks and key
 * presses. Each test checks that the callback runs exactly once, with the chosen button or folder,
 * or with the cancel answer when the parent window goes. The reveal tests use a bus that cannot
 * connect, and a private dbus-daemon carrying a fake file manager.
 */
#include "TestMain.h"
#include "platform/PlatformDesktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds for every daemon wait and QTRY wait in this file.
constexpr int timeout = 20000;

// Returns the first visible top-level widget of type T, or nullptr; hidden ones are passed over,
// so a closed dialog is not found again.
template <class T> T* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The buttons as the user sees them, left to right.
QStringList shownButtons(QMessageBox* box) {
    // Sorted by each button's x offset within the box, so the list is compared in the order the
    // user sees, not the order buttons() returns.
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    QStringList texts;
    for (const QAbstractButton* button : buttons)
        texts << button->text();
    return texts;
}

// A file manager on a private bus, recording what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;
    QStringList startupIds;

public Q_SLOTS:
    // One entry per call in both lists, so shown and startupIds stay the same length.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        shown << uris;
        startupIds << startupId;
    }
};

} // namespace

class TestPlatformDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void asksWithoutWaiting_data();
    void asksWithoutWaiting();
    void answersOnceWhenTheWindowGoes();
    void choosesFolders_data();
    void choosesFolders();
    void readsTheClipboard();
    void revealsWithoutASessionBus();
    void revealsThroughTheFileManager();
};

void TestPlatformDesktop::asksWithoutWaiting_data() {
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("cancelButton");
    // Escape and closing must both give cancelButton's index. The last row puts Cancel first, so
    // the answer must come from the index rather than from the button's position.
    QTest::addColumn<int>("press"); // a button, or -1 for Escape, -2 for closing the window
    QTest::addColumn<int>("answer");

    const QStringList three{u"Whole Playlist (12)"_s, u"Only This Video"_s, u"Cancel"_s};
    QTest::newRow("first button") << three << 2 << 0 << 0;
    QTest::newRow("middle button") << three << 2 << 1 << 1;
    QTest::newRow("escape") << three << 2 << -1 << 2;
    QTest::newRow("closed") << three << 2 << -2 << 2;
    const QStringList two{u"Add 3 Videos"_s, u"Cancel"_s};
    QTest::newRow("cancel button") << two << 1 << 1 << 1;
    QTest::newRow("escape, cancel first") << QStringList{u"Cancel"_s, u"Stop and quit"_s} << 0 << -1 << 0;
}

void TestPlatformDesktop::asksWithoutWaiting() {
    QFETCH(QStringList, buttons);
    QFETCH(int, cancelButton);
    QFETCH(int, press);
    QFETCH(int, answer);

    // A desktop with no parent window; the box is still expected to be window-modal.
    const Desktop desktop = platformDesktop(nullptr);
    Desktop::Question question;
    question.message = u"This video is part of a playlist"_s;
    // Website text, shown as it is.
    question.informative = u"“<b>Road Trip</b>” has 12 videos."_s;
    question.buttons = buttons;
    question.defaultButton = 0;
    question.cancelButton = cancelButton;

    // A nested event loop inside ask() would run this before ask() returns.
    bool asking = true;
    bool loopInsideAsk = false;
    // A zero timer fires only from an event loop. If ask() ran one before returning, asking is
    // still true here, and the box is closed so ask() can finish.
    QTimer::singleShot(0, this, [&] {
        if (!asking)
            return;
        loopInsideAsk = true;
        if (auto* box = openDialog<QMessageBox>())
            box->close();
    });
    QList<int> answers;
    desktop.ask(question, [&answers](int button) { answers << button; });
    // Cleared as soon as ask() returns, so when the timer fires later, during the test's own
    // waits, it does nothing.
    asking = false;
    QVERIFY(!loopInsideAsk);
    QVERIFY(answers.isEmpty());

    QPointer<QMessageBox> box = openDialog<QMessageBox>();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->text(), question.message);
    QCOMPARE(box->informativeText(), question.informative);
    // Both labels must be plain text, so the tags in the website text show literally instead of as
    // bold.
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == question.message || label->text() == question.informative)
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(shownButtons(box), buttons);
    // defaultButton 0 names the first button in the list.
    QCOMPARE(box->defaultButton()->text(), buttons.first());

    if (press == -1) {
        QTest::keyClick(box, Qt::Key_Escape);
    } else if (press == -2) {
        box->close();
    } else {
        // Buttons are matched by text, since buttons() order says nothing about the row's index.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == buttons.at(press))
                button->click();
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(answers, QList<int>{answer}, timeout);
    // Gone once answered; its end gives no second answer.
    QTRY_VERIFY_WITH_TIMEOUT(!box, timeout);
    QCOMPARE(answers, QList<int>{answer});
}

// Destroying the parent while both dialogs are open must give the question its cancel index, 1,
// and the folder request nullopt.
void TestPlatformDesktop::answersOnceWhenTheWindowGoes() {
    auto window = std::make_unique<QWidget>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const Desktop desktop = platformDesktop(window.get());

    QList<int> answers;
    desktop.ask(
        Desktop::Question{u"Add the whole playlist?"_s, QString(), {u"Add 3 Videos"_s, u"Cancel"_s}, 0, 1},
        [&answers](int button) { answers << button; });
    QList<std::optional<QString>> folders;
    desktop.chooseFolder(Desktop::FolderRequest{u"Where?"_s, u"Choose"_s, QDir::tempPath()},
                         [&folders](std::optional<QString> chosen) { folders << chosen; });
    QPointer<QMessageBox> box = openDialog<QMessageBox>();
    QVERIFY(box);
    QCOMPARE(box->parentWidget(), window.get());

    // Destroying the parent deletes the box at once, and both callbacks have already run by the
    // next lines, with no event loop in between.
    window.reset();
    QVERIFY(!box);
    QCOMPARE(answers, QList<int>{1});
    QCOMPARE(folders, QList<std::optional<QString>>{std::nullopt});

    // A desktop whose window has gone opens its dialogs on their own.
    QPointer<QMessageBox> alone;
    desktop.ask(Desktop::Question{u"Still there?"_s, QString(), {u"Yes"_s}, 0, -1},
                [&answers](int button) { answers << button; });
    alone = openDialog<QMessageBox>();
    QVERIFY(alone);
    // After the window has gone, the new box opens with no parent at all.
    QCOMPARE(alone->parentWidget(), nullptr);
    alone->buttons().first()->click();
    // Answers accumulate: 1 from the destroyed window's question, then 0 from clicking Yes.
    QTRY_COMPARE_WITH_TIMEOUT(answers, (QList<int>{1, 0}), timeout);
}

void TestPlatformDesktop::choosesFolders_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TestPlatformDesktop::choosesFolders() {
    QFETCH(bool, accept);
    QTemporaryDir root;
    const QString start = root.filePath(u"start"_s);
    const QString other = root.filePath(u"other"_s);
    QVERIFY(QDir().mkpath(start) && QDir().mkpath(other));

    const Desktop desktop = platformDesktop(nullptr);
    QList<std::optional<QString>> answers;
    desktop.chooseFolder(Desktop::FolderRequest{u"Where would you like to save the download?"_s,
                                                u"Choose this folder"_s, start},
                         [&answers](std::optional<QString> folder) { answers << folder; });
    QVERIFY(answers.isEmpty());

    QPointer<QFileDialog> dialog = openDialog<QFileDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Where would you like to save the download?"_s);
    QCOMPARE(dialog->labelText(QFileDialog::Accept), u"Choose this folder"_s);
    QCOMPARE(dialog->directory().absolutePath(), QDir(start).absolutePath());
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);

    if (accept) {
        // Moving to another folder first checks that the answer is the dialog's current folder,
        // not the starting one.
        dialog->setDirectory(other);
        QPushButton* confirm = nullptr;
        // The accept button is found by the label the request gave it.
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == u"Choose this folder"_s)
                confirm = button;
        }
        QVERIFY(confirm);
        // The button may enable only once the dialog has taken in the new folder, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(confirm->isEnabled(), timeout);
        confirm->click();
    } else {
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, timeout);
    // The absolute path of the folder shown when accepted, or nullopt when Escape cancelled.
    QCOMPARE(answers.first(), accept ? std::optional(QDir(other).absolutePath()) : std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, timeout);
    // Still one after the dialog is gone: its destruction gives no second answer.
    QCOMPARE(answers.size(), 1);
}

void TestPlatformDesktop::readsTheClipboard() {
    const Desktop desktop = platformDesktop(nullptr);
    // Leading spaces and the newline must come back unchanged, and an empty clipboard gives
    // nullopt rather than an empty string.
    QGuiApplication::clipboard()->setText(u"  https://example.com/watch?v=1\n"_s);
    QCOMPARE(desktop.clipboardText(), std::optional(u"  https://example.com/watch?v=1\n"_s));
    QGuiApplication::clipboard()->clear();
    QCOMPARE(desktop.clipboardText(), std::nullopt);
}

void TestPlatformDesktop::revealsWithoutASessionBus() {
    QTemporaryDir dir;
    // A socket path that does not exist gives a connection that stays disconnected, so no file
    // manager can be reached.
    const QDBusConnection noBus =
        QDBusConnection::connectToBus(u"unix:path="_s + dir.filePath(u"no-bus"_s), u"no-bus"_s);
    QVERIFY(!noBus.isConnected());
    QList<QUrl> opened;
    const auto open = [&opened](const QUrl& url) { opened << url; };

    // No files: nothing is opened.
    revealFiles({}, noBus, open);
    QVERIFY(opened.isEmpty());
    // Files in two different folders: only the first file's folder is opened.
    revealFiles({dir.filePath(u"clip.mp4"_s), u"/elsewhere/other.mp4"_s}, noBus, open);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    // Named connections stay registered until removed, so this one is dropped for later tests.
    QDBusConnection::disconnectFromBus(u"no-bus"_s);
}

void TestPlatformDesktop::revealsThroughTheFileManager() {
    const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");

    // A bus of our own, with no services to activate: nothing real ever opens.
    QTemporaryDir dir;
    const QString config = dir.filePath(u"bus.conf"_s);
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path=" +
               dir.filePath(u"bus"_s).toUtf8() +
               "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    QProcess bus;
    bus.start(daemon, {u"--config-file="_s + config, u"--nofork"_s, u"--print-address=1"_s});
    QVERIFY(bus.waitForStarted(timeout));
    QVERIFY(bus.waitForReadyRead(timeout));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    // Runs on every exit from the test, including a failed QVERIFY, so both connections drop and
    // the daemon is killed.
    const auto stopBus = qScopeGuard([&bus] {
        QDBusConnection::disconnectFromBus(u"caller"_s);
        QDBusConnection::disconnectFromBus(u"file-manager"_s);
        bus.kill();
        bus.waitForFinished(timeout);
    });

    // The fake and the caller use separate connections, so the call has to travel through the
    // daemon.
    QDBusConnection fileManager = QDBusConnection::connectToBus(address, u"file-manager"_s);
    const QDBusConnection caller = QDBusConnection::connectToBus(address, u"caller"_s);
    QVERIFY(fileManager.isConnected() && caller.isConnected());
    FakeFileManager fake;
    QVERIFY(fileManager.registerObject(u"/org/freedesktop/FileManager1"_s, &fake,
                                       QDBusConnection::ExportAllSlots));
    QVERIFY(fileManager.registerService(u"org.freedesktop.FileManager1"_s));

    QList<QUrl> opened;
    const auto open = [&opened](const QUrl& url) { opened << url; };
    const QString first = dir.filePath(u"first clip.mp4"_s);
    const QString second = dir.filePath(u"second.mp4"_s);
    revealFiles({first, second}, caller, open);
    QTRY_COMPARE_WITH_TIMEOUT(fake.shown.size(), 1, timeout);
    // All files go in one call as fully encoded file URLs, so the space in the first name is
    // percent-encoded; the startup id is empty.
    QCOMPARE(fake.shown.first(), (QStringList{QUrl::fromLocalFile(first).toString(QUrl::FullyEncoded),
                                              QUrl::fromLocalFile(second).toString(QUrl::FullyEncoded)}));
    QCOMPARE(fake.startupIds, QStringList{QString()});

    // Without the file manager the folder opens. Its failure reaches us after
    // the first call's answer, so by then that answer opened nothing.
    QVERIFY(fileManager.unregisterService(u"org.freedesktop.FileManager1"_s));
    // Its folder is never created on disk, yet that folder is what must be opened.
    const QString moved = dir.filePath(u"later/third.mp4"_s);
    revealFiles({moved}, caller, open);
    QTRY_COMPARE_WITH_TIMEOUT(opened, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(u"later"_s))}, timeout);
    // The fake got no second call once its name was released.
    QCOMPARE(fake.shown.size(), 1);
}

TAPEWELL_WIDGETS_TEST_MAIN(TestPlatformDesktop)
#include "tst_platformdesktop.moc"
