// The settings window over the same settings the download store reads: the
// AV1 toggle reaches the backend's arguments, and the status line tells the
// truth about this computer.
#include "../queue/StoreHarness.h"
#include "TestMain.h"
#include "app/SettingsView.h"
#include "platform/DesktopWords.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeout = 60000;

// Builds a probe that calls the answer at once, inside the same call, with plays, so the view
// learns whether AV1 plays without a real check.
AV1Setting::Probe answering(bool plays) {
    return [plays](QObject*, const AV1Setting::Answer& answer) { answer(plays); };
}

// True when the recorded backend call's "args" array holds "--keep-av1", the flag the toggle adds
// to a download.
bool keepsAV1(const QJsonObject& call) {
    return call.value(u"args"_s).toArray().contains(u"--keep-av1"_s);
}

} // namespace

class TestSettingsView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toggleReachesTheNextDownload();
    void statusLine_data();
    void statusLine();
    void everyControlIsNamedAndReachable();
};

void TestSettingsView::toggleReachesTheNextDownload() {
    StoreHarness h;
    SettingsView view(*h.settings, nullptr, answering(true));
    auto* toggle = view.findChild<QCheckBox*>(u"keepAV1"_s);
    QVERIFY(toggle);
    // A fresh harness starts with the toggle off.
    QVERIFY(!toggle->isChecked());

    const QString first = h.link(saves(u"first.mp4"_s));
    h.store->add(first);
    QTRY_COMPARE_WITH_TIMEOUT(h.calls(u"download"_s).size(), 1, timeout);
    QVERIFY(!h.item(first)->keepAV1);
    QVERIFY(!keepsAV1(h.calls(u"download"_s).first()));
    // Waits for the store to go idle before the toggle changes, so the first call has finished
    // under the old setting.
    QTRY_VERIFY_WITH_TIMEOUT(!h.store->busy(), timeout);

    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    toggle->setFocus();
    // Pressed by key, as a user would, so the change travels through the view into the shared
    // settings.
    QTest::keyClick(toggle, Qt::Key_Space);
    QVERIFY(toggle->isChecked());
    const QString second = h.link(saves(u"second.mp4"_s));
    h.store->add(second);
    QTRY_COMPARE_WITH_TIMEOUT(h.calls(u"download"_s).size(), 2, timeout);
    QVERIFY(h.item(second)->keepAV1);
    // The new item records keepAV1 and its backend call carries the flag; the first call, made
    // earlier, never had it.
    QVERIFY(keepsAV1(h.calls(u"download"_s).last()));

    // A new window shows what was chosen.
    SettingsView again(*h.settings, nullptr, answering(true));
    QVERIFY(again.findChild<QCheckBox*>(u"keepAV1"_s)->isChecked());
}

void TestSettingsView::statusLine_data() {
    QTest::addColumn<bool>("plays");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("text");
    QTest::addColumn<bool>("orange");
    QTest::newRow("plays") << true << false << u"checkmark.circle"_s << int(DesktopWords::Phrase::av1Plays)
                           << false;
    QTest::newRow("cannot play, kept")
        << false << true << u"exclamationmark.triangle"_s << int(DesktopWords::Phrase::av1CannotPlay) << true;
    QTest::newRow("cannot play, not kept") << false << false << u"exclamationmark.triangle"_s
                                           << int(DesktopWords::Phrase::av1CannotPlay) << true;
}

void TestSettingsView::statusLine() {
    QFETCH(bool, plays);
    QFETCH(bool, keep);
    QFETCH(QString, symbol);
    QFETCH(int, text);
    QFETCH(bool, orange);
    StoreHarness h;
    // The setting is written before the view is built, so the view reads it at construction.
    h.settings->setValue(AV1Setting::key, keep);
    SettingsView view(*h.settings, nullptr, answering(plays));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.playsAV1(), std::optional(plays));

    auto* status = view.findChild<QLabel*>(u"status"_s);
    auto* icon = view.findChild<QLabel*>(u"statusSymbol"_s);
    QVERIFY(status && icon);
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), DesktopWords::text(DesktopWords::Phrase(text)));
    QCOMPARE(icon->text(), Symbols::ligature(symbol));
    const QColor color = status->palette().color(QPalette::WindowText);
    QCOMPARE(icon->palette().color(QPalette::WindowText), color);
    // Orange: red well above blue; the secondary colour is a grey.
    QCOMPARE(color.red() - color.blue() > 100, orange);

    // The explanation is never cut short.
    auto* explanation = view.findChild<QLabel*>(u"explanation"_s);
    QVERIFY(explanation->wordWrap());
    QCOMPARE(explanation->text(), DesktopWords::text(DesktopWords::Phrase::av1Explanation));
    // heightForWidth at the label's width is the height its wrapped text needs; any less height
    // would clip lines.
    QVERIFY(explanation->height() >= explanation->heightForWidth(explanation->width()));
}

void TestSettingsView::everyControlIsNamedAndReachable() {
    StoreHarness h;
    SettingsView view(*h.settings, nullptr, answering(false));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.windowTitle(), u"Settings"_s);
    QCOMPARE(view.findChild<QGroupBox*>(u"video"_s)->title(), u"Video"_s);
    auto* toggle = view.findChild<QCheckBox*>(u"keepAV1"_s);
    QCOMPARE(toggle->text(), u"Keep AV1 video when available"_s);
    // Every visible widget, the window itself included, must carry an accessible name; a failure
    // reports the widget's class.
    for (QWidget* widget : view.findChildren<QWidget*>()) {
        if (widget->isVisible())
            QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());
    }
    QVERIFY(toggle->focusPolicy() & Qt::TabFocus);
    // Escape closes the window.
    QTest::keyClick(&view, Qt::Key_Escape);
    QTRY_VERIFY(!view.isVisible());
}

TAPEWELL_WIDGETS_TEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
