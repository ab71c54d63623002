/*
 * Tests the login options sheet and the download details sheet over StoreHarness stores. Tests
 * find widgets by object name ("browserPicker", "messageText", "originals"), drive them with keys
 * and clicks, and read the results back from the store. They also check that store changes reach
 * the widgets. The details test feeds a gated scenario of long log lines past the store's details
 * limit while the sheet is open, then checks the selection and the originals button. The last test
 * scans every readable text for macOS words on other desktops.
 */
#include "../queue/StoreHarness.h"
#include "ui/DownloadDetailsSheet.h"
#include "ui/LoginOptionsSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Waits on Python children, which may take seconds just to start on a loaded machine.
constexpr int timeout = 60000;

// Finds the widget by object name, or returns null if the sheet has none by that name.
QComboBox* picker(QWidget* sheet) {
    return sheet->findChild<QComboBox*>(u"browserPicker"_s);
}

QPlainTextEdit* messages(QWidget* sheet) {
    return sheet->findChild<QPlainTextEdit*>(u"messageText"_s);
}

QPushButton* originals(QWidget* sheet) {
    return sheet->findChild<QPushButton*>(u"originals"_s);
}

// Every text a user can read in `sheet`.
QStringList readable(QWidget* sheet) {
    QStringList texts{sheet->windowTitle()};
    for (const QLabel* label : sheet->findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
        texts << button->text() << button->accessibleName();
    for (const QComboBox* box : sheet->findChildren<QComboBox*>()) {
        texts << box->accessibleName();
        for (int index = 0; index < box->count(); ++index)
            texts << box->itemText(index);
    }
    return texts;
}

// A log line of its own number, long enough that a few dozen pass the store's limit.
QString longLine(int number) {
    return u"line %1 "_s.arg(number, 2, 10, QChar(u'0')) + QString(990, u'.');
}

// Any kind other than "login" gives a details sheet.
std::unique_ptr<QDialog> makeSheet(const QString& kind, DownloadStore& store) {
    if (kind == u"login"_s)
        return std::make_unique<LoginOptionsSheet>(store);
    return std::make_unique<DownloadDetailsSheet>(store);
}

} // namespace

// The login and details sheets over real stores, driven through their widgets.
class SheetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginPickerListsEveryBrowserAndWritesAtOnce() {
        StoreHarness h;
        LoginOptionsSheet sheet(*h.store);
        sheet.show();
        QComboBox* box = picker(&sheet);
        QVERIFY(box && box->isEnabled());

        QStringList titles;
        // The expected titles, in allCases order, leaving out Safari except on macOS.
        for (const BrowserSession session : BrowserSession::allCases()) {
#ifndef Q_OS_MACOS
            // Safari's cookies can be read only on macOS.
            if (session == BrowserSession::safari)
                continue;
#endif
            titles << session.title();
        }
        QStringList shown;
        for (int index = 0; index < box->count(); ++index)
            shown << box->itemText(index);
        QCOMPARE(shown, titles);
        // A new store starts with no browser chosen.
        QCOMPARE(box->currentText(), BrowserSession(BrowserSession::none).title());

        // No confirmation: the store has the choice as soon as the picker does.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(h.store->browser().title(), titles.at(1));
        box->setCurrentIndex(box->findText(u"Firefox"_s));
        QCOMPARE(h.store->browser(), BrowserSession(BrowserSession::firefox));
        // And the other way round.
        h.store->setBrowser(BrowserSession::chrome);
        QCOMPARE(box->currentText(), u"Chrome"_s);

        // A Safari login chosen before stays shown as it is, never silently replaced.
        h.store->setBrowser(BrowserSession::safari);
        LoginOptionsSheet again(*h.store);
        QCOMPARE(picker(&again)->currentText(), u"Safari"_s);
        QCOMPARE(h.store->browser(), BrowserSession(BrowserSession::safari));
    }

    void loginPickerLockedWhileADownloadRuns() {
        StoreHarness h;
        h.store->setBrowser(BrowserSession::chrome);
        h.store->add(h.link(holds()));
        // The held download keeps the store busy while the sheet is built.
        QTRY_VERIFY_WITH_TIMEOUT(h.store->busy(), timeout);

        LoginOptionsSheet sheet(*h.store);
        sheet.show();
        QComboBox* box = picker(&sheet);
        // The picker is disabled but still shows the current choice.
        QVERIFY(!box->isEnabled());
        QCOMPARE(box->currentText(), u"Chrome"_s);

        h.store->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!h.store->busy(), timeout);
        // Once the job ends, the open sheet enables the picker again, and the choice is unchanged.
        QVERIFY(box->isEnabled());
        QCOMPARE(h.store->browser(), BrowserSession(BrowserSession::chrome));
    }

    // Keys and results are stored as ints, and the test casts them back to Qt::Key when it sends
    // them.
    void returnAndEscapeDismiss_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");

        // Return is the default action, Done, even from the picker or the log.
        QTest::addRow("login, Return in the picker")
            << u"login"_s << u"browserPicker"_s << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::addRow("login, Escape")
            << u"login"_s << u"browserPicker"_s << int(Qt::Key_Escape) << int(QDialog::Rejected);
        QTest::addRow("details, Return in the log")
            << u"details"_s << u"messageText"_s << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::addRow("details, Escape")
            << u"details"_s << u"messageText"_s << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }

    void returnAndEscapeDismiss() {
        QFETCH(QString, kind);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, result);

        StoreHarness h;
        const std::unique_ptr<QDialog> sheet = makeSheet(kind, *h.store);
        // The spy is attached before opening, so the dialog's single finished signal is caught.
        QSignalSpy finished(sheet.get(), &QDialog::finished);
        sheet->open();
        // Waits for the window to be active so key events reach the focused widget.
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        auto* target = sheet->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), target);

        QTest::keyClick(target, Qt::Key(key));
        // The dialog finished exactly once, with Accepted or Rejected as its first argument.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
        QVERIFY(!sheet->isVisible());
        // The choice stays as it was; there is nothing to undo.
        QCOMPARE(h.store->browser(), BrowserSession(BrowserSession::none));
    }

    void detailsBeforeAnyJob() {
        StoreHarness h;
        DownloadDetailsSheet sheet(*h.store);
        sheet.show();
        // With no job run yet, the log shows a fixed placeholder.
        QCOMPARE(messages(&sheet)->toPlainText(), u"No messages."_s);
        QVERIFY(!originals(&sheet)->isVisibleTo(&sheet));
    }

    // The log grows while the sheet is open, past the store's limit, without
    // losing what the user selected; the originals come once the job is over.
    void detailsFollowTheRunningJob() {
        StoreHarness h;
        QList<QUrl> opened;
        // Records URLs the sheet asks to open instead of opening them.
        h.store->desktop.open = [&opened](const QUrl& url) { opened << url; };
        DownloadDetailsSheet sheet(*h.store);
        sheet.show();
        QPlainTextEdit* text = messages(&sheet);

        QJsonArray lines;
        // 25 lines come before the gate and 15 after, and the job exits with status 2.
        for (int number = 0; number < 25; ++number)
            lines << longLine(number);
        lines << QJsonObject{{u"waitFor"_s, h.gate(u"more"_s)}};
        for (int number = 25; number < 40; ++number)
            lines << longLine(number);
        h.store->add(h.link({{u"download"_s, QJsonObject{{u"lines"_s, lines}, {u"status"_s, 2}}}}));

        QTRY_VERIFY_WITH_TIMEOUT(text->toPlainText().contains(longLine(24)), timeout);
        QCOMPARE(text->toPlainText(), h.store->details());
        QVERIFY(h.store->busy());
        QVERIFY(!originals(&sheet)->isVisibleTo(&sheet));

        // The user selects the last line so far; the store then drops the log's start.
        const qsizetype at = text->toPlainText().indexOf(u"line 24"_s);
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + 7), QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);

        // Opening the gate releases the last 15 lines; by then the store's details text has
        // reached its limit.
        h.open(u"more"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!h.store->busy(), timeout);
        QCOMPARE(h.store->details().size(), DownloadStore::detailsLimit);
        // The earliest line is cut once the limit is reached.
        QVERIFY(!h.store->details().contains(longLine(0)));
        QCOMPARE(text->toPlainText(), h.store->details());
        QCOMPARE(text->textCursor().selectedText(), u"line 24"_s);

        // After the job, the store reports a work path, and the originals button opens it as a
        // local file URL.
        QVERIFY(h.store->work());
        QVERIFY(originals(&sheet)->isVisibleTo(&sheet));
        QTest::mouseClick(originals(&sheet), Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(*h.store->work())});
    }

    void noMacWordsOnThisDesktop() {
#ifdef Q_OS_MACOS
        // QSKIP ends the test here on macOS.
        QSKIP("macOS keeps its own words");
#endif
        StoreHarness h;
        // Matches a word starting with "mac", or "finder" or "nsworkspace" anywhere, ignoring
        // case.
        const QRegularExpression macWords(u"\\bmac|finder|nsworkspace"_s,
                                          QRegularExpression::CaseInsensitiveOption);
        for (const QString& kind : {u"login"_s, u"details"_s}) {
            const std::unique_ptr<QDialog> sheet = makeSheet(kind, *h.store);
            for (const QString& text : readable(sheet.get()))
                QVERIFY2(!macWords.match(text).hasMatch(), qPrintable(text));
        }
    }
};

TAPEWELL_WIDGETS_TEST_MAIN(SheetsTest)
#include "tst_sheets.moc"
