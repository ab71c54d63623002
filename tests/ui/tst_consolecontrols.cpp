/*
 * Exercises the console's controls inside a ConsoleHost window, against a DownloadStore built by
 * StoreHarness. The tests cover several things: the icon font's glyphs, that a button's cached
 * key-cap matches the kit's drawing, the accessible names and tab order, and how the video/audio
 * switch and the quality row drive the store's mode. Other tests check the download button's
 * states and shading, the paste and link field bindings, the details alert, path display and the
 * requests the controls emit to the window. Tests that add a link wait through QTRY macros until
 * the store turns busy or fails, because the store answers asynchronously. Test slots that end in
 * _data supply the rows for the slot of the same name.
 */
#include "../queue/StoreHarness.h"
#include "ConsoleHost.h"
#include "TestMain.h"
#include "kit/ActionElement.h"
#include "kit/ButtonElement.h"
#include "ui/AmpLayout.h"
#include "ui/ConsoleButton.h"
#include "ui/ConsoleControls.h"
#include "ui/LinkField.h"
#include "ui/RevealButton.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QGlyphRun>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

using namespace Qt::StringLiterals;

// Registering these types lets QFETCH and QSignalSpy's value<WorkspacePage>() carry them.
Q_DECLARE_METATYPE(WorkspacePage)
Q_DECLARE_METATYPE(ConsoleButton::Kind)

namespace {

// Milliseconds (60 s) that each QTRY wait allows the store to reach the state under test.
constexpr int timeout = 60000;

// The modes the quality row shows, by their raw values.
QStringList qualityKeys(const ConsoleControls& controls) {
    // The row always holds three buttons, read in their on-screen order.
    QStringList keys;
    for (int i = 0; i < 3; ++i)
        keys << controls.quality(i)->objectName();
    return keys;
}

// The checked state of each of the three quality buttons, left to right.
QList<bool> qualityChecks(const ConsoleControls& controls) {
    QList<bool> checks;
    for (int i = 0; i < 3; ++i)
        checks << controls.quality(i)->isChecked();
    return checks;
}

// The controls in a stand-in window at half the canvas size.
struct Console {
    // The controls are placed first and fit() is called last, so fit() re-places every control at
    // the scaled geometry once the transform is set.
    explicit Console(DownloadStore& store)
        : controls(store, &host.context, &host) {
        for (QWidget* control : controls.inReadingOrder())
            host.place(control, controls.canvasRect(control));
        host.fit(QSize(688, 543));
    }
    // The order of these members matters: the host must exist before the controls take its context
    // and parent, and the controls are destroyed before the host.
    ConsoleHost host;
    ConsoleControls controls;
};

// Each value is one setup that downloadButton() builds before it reads the button.
enum class Situation { idleVideo, idleAudio, resumes, busy, stopping, engineBusy };

} // namespace

// Needed so that QFETCH can read a Situation column.
Q_DECLARE_METATYPE(Situation)

class TestConsoleControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void symbolsAreGlyphsOfTheIconFont();
    void keyCapIsTheKitsDrawing_data();
    void keyCapIsTheKitsDrawing();
    void everyControlIsNamedAndReachable();
    void familySwitchAndQualityRow();
    void downloadButton_data();
    void downloadButton();
    void downloadButtonShadesAndLights();
    void paste_data();
    void paste();
    void linkFieldIsTheStoresLink();
    void detailsAlertWhileAnErrorStands();
    void displayPath_data();
    void displayPath();
    void folderButtonShowsTheDestination();
    void pageAndSheetButtonsAskTheWindow();
};

// Each name the console uses must be in the symbol table, and each table entry must shape into one
// glyph from the icon font.
void TestConsoleControls::symbolsAreGlyphsOfTheIconFont() {
    // What the console and its strip draw; a name missing from the table would draw nothing.
    const QStringList used{u"link"_s,
                           u"arrow.right"_s,
                           u"text.badge.plus"_s,
                           u"video.fill"_s,
                           u"folder"_s,
                           u"folder.fill"_s,
                           u"globe"_s,
                           u"gearshape"_s,
                           u"chevron.right"_s,
                           u"stop.fill"_s,
                           u"arrow.down.to.line"_s,
                           u"slider.horizontal.3"_s,
                           u"list.bullet.rectangle"_s,
                           u"exclamationmark.circle"_s,
                           u"checkmark.circle.fill"_s,
                           u"arrow.down.circle"_s,
                           u"arrow.left"_s};
    for (const QString& name : used)
        QVERIFY2(Symbols::names().contains(name), qPrintable(name));
    // An unknown name yields an empty ligature, and an empty ligature draws nothing.
    QVERIFY(Symbols::ligature(u"no.such.symbol").isEmpty());

    const QFont font = Symbols::font(40);
    // QFontInfo reports the family that was actually resolved, so a missing font shows up here as
    // a fallback family.
    QCOMPARE(QFontInfo(font).family(), u"Material Icons"_s);
    for (const QString& name : Symbols::names()) {
        // A ligature the font knows shapes into exactly one glyph of the icon font.
        QTextLayout layout(Symbols::ligature(name), font);
        // Laying out a single line makes Qt shape the ligature text into glyphs.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // Exactly one run with one glyph means the ligature text collapsed into a single icon
        // instead of one glyph per letter.
        QVERIFY2(runs.size() == 1 && runs.first().glyphIndexes().size() == 1, qPrintable(name));
        // The run's raw font shows that the glyph came from the icon font itself, not from a
        // fallback font.
        QCOMPARE(runs.first().rawFont().familyName(), u"Material Icons"_s);
    }
}

// The rows mix whole and fractional scales and offsets. The action kind uses a larger frame, as in
// the test below.
void TestConsoleControls::keyCapIsTheKitsDrawing_data() {
    QTest::addColumn<ConsoleButton::Kind>("kind");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("at");

    QTest::addRow("normal, whole pixels") << ConsoleButton::Kind::normal << 1.0 << QPointF(20, 30);
    QTest::addRow("normal, between pixels") << ConsoleButton::Kind::normal << 0.62 << QPointF(20.3, 30.55);
    QTest::addRow("selected, between pixels") << ConsoleButton::Kind::selected << 0.81 << QPointF(17.9, 41.2);
    QTest::addRow("action, whole pixels") << ConsoleButton::Kind::action << 1.0 << QPointF(44, 52);
    QTest::addRow("action, between pixels") << ConsoleButton::Kind::action << 0.62 << QPointF(44.45, 52.7);
}

void TestConsoleControls::keyCapIsTheKitsDrawing() {
    QFETCH(ConsoleButton::Kind, kind);
    QFETCH(double, scale);
    QFETCH(QPointF, at);

    // The cached key-cap must land where the kit would draw it, at any scale and offset.
    ConsoleContext context;
    ConsoleButton button(&context);
    button.setKind(kind);
    const SkinTheme theme;
    // Action key-caps use a 300×120 frame, the others 156×77.
    const QRectF frame(at, kind == ConsoleButton::Kind::action ? QSizeF(300, 120) : QSizeF(156, 77));
    const auto render = [&](const std::function<void(QPainter&)>& draw) {
        // The image is 400×220 canvas units at the row's scale. The largest frame ends at
        // 344.45×172.7, so it always fits.
        QImage image(QSize(int(400 * scale), int(220 * scale)), QImage::Format_ARGB32_Premultiplied);
        // Both the kit's drawing and the button's drawing start from the same black, so only the
        // key-cap's pixels can differ.
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(scale, scale);
        draw(painter);
        return image;
    };
    const QImage kit = render([&](QPainter& painter) {
        if (kind == ConsoleButton::Kind::action)
            ActionElement{theme, theme.action}.paint(painter, frame);
        else
            ButtonElement{theme, kind == ConsoleButton::Kind::selected ? theme.selected : theme.button}.paint(
                painter, frame);
    });
    // Painting twice must give identical images; the second paint goes through the button's cached
    // key-cap.
    const QImage first = render([&](QPainter& painter) { button.paintBackground(painter, frame); });
    const QImage again = render([&](QPainter& painter) { button.paintBackground(painter, frame); });
    QCOMPARE(again, first);

    // The largest difference in any one colour channel over the whole image; alpha is not
    // compared.
    int worst = 0;
    for (int y = 0; y < kit.height(); ++y) {
        for (int x = 0; x < kit.width(); ++x) {
            const QRgb a = kit.pixel(x, y);
            const QRgb b = first.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    // Sub-pixel sampling of the face's texture differs a little; a misplaced key-cap differs by far more.
    QVERIFY2(worst <= 40, qPrintable(QString::number(worst)));
}

// Every control must have an object name, an accessible name, tab focus and a canvas rectangle, in
// reading order. The test also checks how the focus ring follows keyboard focus but not mouse
// clicks.
void TestConsoleControls::everyControlIsNamedAndReachable() {
    StoreHarness h;
    Console console(*h.store);
    ConsoleControls& controls = console.controls;
    const QList<QWidget*> order = controls.inReadingOrder();
    // These are the 14 controls, matching the 14 keys below.
    QCOMPARE(order.size(), 14);

    const QStringList keys{u"link"_s,          u"paste"_s,       u"video"_s,
                           u"audio"_s,         u"quality-max"_s, u"quality-balanced"_s,
                           u"quality-small"_s, u"folder"_s,      u"folder-change"_s,
                           u"sites"_s,         u"updates"_s,     u"options"_s,
                           u"download"_s,      u"details"_s};
    QStringList seen;
    for (QWidget* control : order) {
        seen << control->objectName();
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        QVERIFY(control->focusPolicy() & Qt::TabFocus);
        QVERIFY(!controls.canvasRect(control).isEmpty());
    }
    QCOMPARE(seen, keys);
    QCOMPARE(controls.canvasRect(controls.quality(2)), AMPLayout::quality[2]);
    QCOMPARE(controls.canvasRect(controls.linkField()), AMPLayout::link);
    // A widget that is not one of the controls gets an empty rectangle.
    QCOMPARE(controls.canvasRect(&console.host), QRectF());

    // Tab walks the controls in reading order; keyboard focus lights the ring.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    // Keyboard events reach the focus widget only in an active window, so the test waits until the
    // window is active.
    console.host.show();
    console.host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console.host));
    // Tabbing starts from the link field, the first control in reading order.
    controls.linkField()->setFocus(Qt::OtherFocusReason);
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.at(i));
    }
    // After the loop, focus sits on details, the last control, so download, one step before it,
    // shows no ring yet.
    QVERIFY(controls.download()->focusRingShown() == false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), controls.download());
    QVERIFY(controls.download()->focusRingShown());
    // A click focuses without the ring.
    QTest::mouseClick(controls.sites(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), controls.sites());
    QVERIFY(!controls.sites()->focusRingShown());
}

// The video/audio switch selects which three modes the quality row offers. Clicking the family or
// the quality that is already chosen leaves the store's mode alone.
void TestConsoleControls::familySwitchAndQualityRow() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    // The mode is set before the controls exist, so they must pick it up when they are built.
    store.setMode(DownloadMode::balanced);
    Console console(store);
    ConsoleControls& controls = console.controls;
    // The spy is created after construction, so it counts only the mode changes caused by clicks.
    QSignalSpy modes(&store, &DownloadStore::modeChanged);
    using Kind = ConsoleButton::Kind;

    QCOMPARE(qualityKeys(controls),
             (QStringList{u"quality-max"_s, u"quality-balanced"_s, u"quality-small"_s}));
    // Balanced is the middle button of the video row.
    QCOMPARE(qualityChecks(controls), (QList<bool>{false, true, false}));
    QCOMPARE(controls.quality(1)->kind(), Kind::selected);
    QCOMPARE(controls.quality(0)->kind(), Kind::normal);
    QCOMPARE(controls.quality(1)->toolTip(), DownloadMode(DownloadMode::balanced).explanation());
    QCOMPARE(controls.quality(1)->accessibleName(), u"Medium"_s);
    QCOMPARE(controls.video()->kind(), Kind::selected);
    QCOMPARE(controls.audio()->kind(), Kind::normal);
    // Assistive technology reads the chosen mode as checked.
    QAccessibleInterface* chosen = QAccessible::queryAccessibleInterface(controls.quality(1));
    QVERIFY(chosen && chosen->state().checkable && chosen->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(controls.quality(0))->state().checked);

    // Video again in a video mode changes nothing, not even the chosen quality.
    controls.video()->click();
    QCOMPARE(store.mode(), DownloadMode::balanced);
    QCOMPARE(modes.count(), 0);
    QVERIFY(controls.video()->isChecked());
    // Nor does the chosen quality again; its check stays.
    controls.quality(1)->click();
    QCOMPARE(modes.count(), 0);
    QCOMPARE(qualityChecks(controls), (QList<bool>{false, true, false}));

    // Switching to audio chooses the first audio mode, and the row swaps to the three audio keys.
    controls.audio()->click();
    QCOMPARE(store.mode(), DownloadMode::audio);
    QCOMPARE(qualityKeys(controls), (QStringList{u"quality-audio"_s, u"quality-mp3"_s, u"quality-m4a"_s}));
    QCOMPARE(qualityChecks(controls), (QList<bool>{true, false, false}));
    QCOMPARE(controls.audio()->kind(), Kind::selected);
    QVERIFY(controls.audio()->isChecked());
    QCOMPARE(controls.video()->kind(), Kind::normal);
    QVERIFY(!controls.video()->isChecked());
    // qualityMode() maps a row position to its mode; position 2 of the audio row is m4a.
    QCOMPARE(controls.qualityMode(2), DownloadMode::m4a);

    controls.quality(1)->click();
    QCOMPARE(store.mode(), DownloadMode::mp3);
    QCOMPARE(controls.quality(1)->kind(), Kind::selected);
    QCOMPARE(controls.quality(0)->kind(), Kind::normal);
    // Clicking audio again while mp3 is chosen keeps mp3.
    controls.audio()->click();
    QCOMPARE(store.mode(), DownloadMode::mp3);

    // Back to video: the best quality, whatever video mode was chosen before.
    controls.video()->click();
    QCOMPARE(store.mode(), DownloadMode::maxQuality);
    QCOMPARE(qualityChecks(controls), (QList<bool>{true, false, false}));
    QCOMPARE(qualityKeys(controls).first(), u"quality-max"_s);
}

// The title and the accessible name can differ: when the field is empty and the queue is waiting,
// the accessible name keeps the plain download label.
void TestConsoleControls::downloadButton_data() {
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("accessible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("busy");

    QTest::addRow("idle, video") << Situation::idleVideo << u"Download MP4"_s << u"Download MP4"_s << true
                                 << false;
    QTest::addRow("idle, audio") << Situation::idleAudio << u"Download audio"_s << u"Download audio"_s << true
                                 << false;
    QTest::addRow("waiting queue, empty field")
        << Situation::resumes << u"Resume queue"_s << u"Download MP4"_s << true << false;
    QTest::addRow("running") << Situation::busy << u"Stop download"_s << u"Stop download"_s << true << true;
    // While stopping, the button stays busy but is disabled.
    QTest::addRow("stopping") << Situation::stopping << u"Stopping…"_s << u"Stop download"_s << false << true;
    // An engine update disables the button but keeps the idle title.
    QTest::addRow("engine update") << Situation::engineBusy << u"Download MP4"_s << u"Download MP4"_s << false
                                   << false;
}

// Builds the row's situation, then reads the download button's text, accessible name, enabled
// state, busy flag and kind.
void TestConsoleControls::downloadButton() {
    QFETCH(Situation, situation);
    QFETCH(QString, title);
    QFETCH(QString, accessible);
    QFETCH(bool, enabled);
    QFETCH(bool, busy);

    StoreHarness h;
    DownloadStore& store = *h.store;
    Console console(store);
    ConsoleControls& controls = console.controls;
    switch (situation) {
    case Situation::idleVideo:
        break;
    case Situation::idleAudio:
        // Choosing the third audio quality checks that the audio title does not depend on the
        // quality.
        controls.audio()->click();
        controls.quality(2)->click();
        break;
    case Situation::resumes:
        controls.setResumesQueue(true);
        break;
    case Situation::busy:
        store.add(h.link(holds()));
        // The test waits until the store actually reports busy.
        QTRY_VERIFY_WITH_TIMEOUT(store.busy(), timeout);
        break;
    case Situation::stopping:
        // A backend that ignores the stop keeps the store stopping until it is killed.
        store.add(h.link(holds(true)));
        // Waiting for the backend's single download call means the stop click hits a running
        // download.
        QTRY_COMPARE_WITH_TIMEOUT(h.calls(u"download"_s).size(), 1, timeout);
        // While a download runs, the click puts the store into stopping at once.
        controls.download()->click();
        QVERIFY(store.stopping());
        break;
    case Situation::engineBusy:
        controls.setEngineBusy(true);
        break;
    }
    ConsoleButton* download = controls.download();
    QCOMPARE(download->text(), title);
    QCOMPARE(download->accessibleName(), accessible);
    QCOMPARE(download->isEnabled(), enabled);
    QCOMPARE(download->busy(), busy);
    // The button keeps the action kind in every row.
    QCOMPARE(download->kind(), ConsoleButton::Kind::action);
}

// Samples one spot of the download key in its normal, hovered, pressed and disabled states, and
// checks each colour against the lit colour.
void TestConsoleControls::downloadButtonShadesAndLights() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    Console console(store);
    ConsoleControls& controls = console.controls;
    ConsoleButton* download = controls.download();
    QSignalSpy starts(&controls, &ConsoleControls::startOrNudgeRequested);
    QSignalSpy hovers(download, &ConsoleButton::hoverChanged);
    console.host.show();
    // grab() can read pixels only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&console.host));

    // A spot of the key away from its label, and what it shows in a state.
    const QRectF spot(AMPLayout::download.left() + 60, AMPLayout::download.center().y() - 5, 10, 10);
    const auto shows = [&] { return console.host.snapshot(spot).pixelColor(5, 5); };
    // A tolerance of 3 colour levels for rounding in the blend.
    const auto near = [](int value, double expected) { return std::abs(value - expected) <= 3; };
    const QColor lit = shows();

    // Hover adds white at 0.06, blended additively.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(download, &enter);
    QVERIFY(download->hovered());
    QCOMPARE(hovers.count(), 1);
    const QColor hovered = shows();
    // With a lit green of 100, the hovered green must be near 100 + 0.06·255 = 115.3.
    QVERIFY2(near(hovered.green(), lit.green() + 0.06 * 255), qPrintable(QString::number(hovered.green())));

    // Pressed: black at 0.3, and no hover light.
    QTest::mousePress(download, Qt::LeftButton);
    // With a lit green of 100, the pressed green must be near 70.
    QVERIFY2(near(shows().green(), lit.green() * 0.7), qPrintable(QString::number(shows().green())));
    QTest::mouseRelease(download, Qt::LeftButton);
    // The release completes the click, which emits one start request.
    QCOMPARE(starts.count(), 1);
    // Starting is the window's call: the button only asks.
    QVERIFY(!store.busy());

    // An engine update dims it by black at 0.4 and it does not react.
    controls.setEngineBusy(true);
    QVERIFY(!download->isEnabled());
    // A click on the disabled button emits nothing more.
    QTest::mouseClick(download, Qt::LeftButton);
    QCOMPARE(starts.count(), 1);
    const QColor dim = shows();
    // 0.6 is what a black layer at 0.4 leaves: a lit red of 100 dims to 60.
    QVERIFY2(near(dim.red(), lit.red() * 0.6), qPrintable(u"%1 vs %2"_s.arg(dim.red()).arg(lit.red())));
    QVERIFY(near(dim.green(), lit.green() * 0.6));

    controls.setEngineBusy(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(download, &leave);
    QVERIFY(!download->hovered());
    // After re-enabling and leaving, the spot must match the lit colour exactly.
    QCOMPARE(shows(), lit);
}

// The paste button's help and accessible name depend on whether a download runs.
void TestConsoleControls::paste_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("accessible");

    QTest::addRow("idle: pastes only") << false << u"Paste from clipboard"_s << u"Paste link"_s;
    QTest::addRow("running: pastes and queues")
        << true << u"Paste and add to the queue"_s << u"Paste link into the queue"_s;
}

void TestConsoleControls::paste() {
    QFETCH(bool, running);
    QFETCH(QString, help);
    QFETCH(QString, accessible);

    StoreHarness h;
    DownloadStore& store = *h.store;
    // The link is built with the path /pasted, so it differs from the link that keeps the store
    // busy.
    const QString pasted = h.link(holds(), u"/pasted"_s);
    // The clipboard text has surrounding spaces and a newline, so the checks below show that it is
    // trimmed.
    store.desktop.clipboardText = [pasted] { return std::optional<QString>(u"  "_s + pasted + u"\n"_s); };
    Console console(store);
    ConsoleControls& controls = console.controls;
    QSignalSpy focus(&controls, &ConsoleControls::focusLinkRequested);
    if (running) {
        store.add(h.link(holds()));
        QTRY_VERIFY_WITH_TIMEOUT(store.busy(), timeout);
    }
    QCOMPARE(controls.paste()->toolTip(), help);
    QCOMPARE(controls.paste()->accessibleName(), accessible);

    controls.paste()->click();
    // Pasting asks the window to focus the link field in both cases.
    QCOMPARE(focus.count(), 1);
    if (running) {
        // While running, the pasted link joins the queue as a second, waiting item, and the field
        // stays empty.
        QCOMPARE(store.items().size(), 2);
        QCOMPARE(h.state(pasted), QueueItem::State::waiting);
        QCOMPARE(controls.linkField()->text(), QString());
    } else {
        // While idle, the paste only fills in the store's link; nothing is queued.
        QVERIFY(store.items().isEmpty());
        QCOMPARE(store.link(), pasted);
        QCOMPARE(controls.linkField()->text(), pasted);
    }
}

// The field and the store's link follow each other both ways. Return only asks the window, and the
// accessible name changes while the queue runs.
void TestConsoleControls::linkFieldIsTheStoresLink() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    Console console(store);
    ConsoleControls& controls = console.controls;
    LinkField* field = controls.linkField();
    QSignalSpy starts(&controls, &ConsoleControls::startOrNudgeRequested);
    console.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console.host));

    QCOMPARE(field->placeholderText(), u"Paste your link here…"_s);
    QCOMPARE(field->accessibleName(), u"Video or audio link"_s);
    // Typing into the field updates the store's link as the keys arrive.
    QTest::keyClicks(field, u"https://example.com/a"_s);
    QCOMPARE(store.link(), u"https://example.com/a"_s);
    store.setLink(u"https://example.com/b"_s);
    QCOMPARE(field->text(), u"https://example.com/b"_s);

    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(starts.count(), 1);
    // The window decides what Return does; the field starts nothing itself.
    QVERIFY(store.items().isEmpty());

    // The link is cleared first, so the field is empty while the queue runs.
    store.setLink(QString());
    store.add(h.link(holds()));
    QTRY_VERIFY_WITH_TIMEOUT(store.busy(), timeout);
    QCOMPARE(field->accessibleName(), u"Next link for the queue"_s);
}

// A failing download lights the details button's alert and reveals it; clearing the finished items
// removes the alert again.
void TestConsoleControls::detailsAlertWhileAnErrorStands() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    Console console(store);
    RevealButton* details = console.controls.details();
    QVERIFY(!details->alert());
    QVERIFY(!details->revealed());
    QCOMPARE(details->accessibleName(), u"Download details"_s);
    QCOMPARE(details->toolTip(), u"Download details and retained source files"_s);

    // The backend's download call is answered with status 1, which the store reports as an error
    // message.
    store.add(h.link({{u"download"_s, QJsonObject{{u"status"_s, 1}}}}));
    QTRY_VERIFY_WITH_TIMEOUT(store.errorMessage().has_value(), timeout);
    // The test also waits for the store to stop being busy, so the alert is checked after the run
    // has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
    QVERIFY(details->alert());
    QVERIFY(details->revealed());
    QCOMPARE(details->accessibleName(), u"Download failed. Open details"_s);

    // clearFinished() drops the error, and the alert and its accessible name go back to normal.
    store.clearFinished();
    QCOMPARE(store.errorMessage(), std::nullopt);
    QVERIFY(!details->alert());
    QCOMPARE(details->accessibleName(), u"Download details"_s);
}

// The home prefix becomes "~" only when it ends at a path separator; trailing slashes on either
// side are ignored.
void TestConsoleControls::displayPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("shown");

    QTest::addRow("home itself") << u"/home/ada"_s << u"/home/ada"_s << u"~"_s;
    QTest::addRow("inside home") << u"/home/ada/Downloads/Tapewell"_s << u"/home/ada"_s
                                 << u"~/Downloads/Tapewell"_s;
    QTest::addRow("trailing slash") << u"/home/ada/Downloads/"_s << u"/home/ada/"_s << u"~/Downloads"_s;
    // "/home/adam" starts with "/home/ada", but it is not inside that folder, so it is shown in
    // full.
    QTest::addRow("a sibling sharing the prefix")
        << u"/home/adam/Music"_s << u"/home/ada"_s << u"/home/adam/Music"_s;
    QTest::addRow("elsewhere") << u"/media/disk/Clips"_s << u"/home/ada"_s << u"/media/disk/Clips"_s;
    // With "/" as home, paths are not abbreviated.
    QTest::addRow("home is the root") << u"/srv/clips"_s << u"/"_s << u"/srv/clips"_s;
}

void TestConsoleControls::displayPath() {
    QFETCH(QString, path);
    QFETCH(QString, home);
    QFETCH(QString, shown);
    QCOMPARE(ConsoleControls::displayPath(path, home), shown);
}

// Choosing a folder updates the store's destination and the folder button's tooltip, description
// and shortened text.
void TestConsoleControls::folderButtonShowsTheDestination() {
    StoreHarness h;
    DownloadStore& store = *h.store;
    // QDir::homePath() is the private HOME set by TestSupport::isolate(), so the folder is made
    // there.
    const QString chosen = QDir::homePath() + u"/Clips & Songs"_s;
    QVERIFY(QDir().mkpath(chosen));
    // The chooser answers at once with the prepared folder, so the change is complete when click()
    // returns.
    store.desktop.chooseFolder = [chosen](const Desktop::FolderRequest&, Desktop::FolderDone done) {
        done(chosen);
    };
    Console console(store);
    ConsoleButton* folder = console.controls.folder();
    // Before any change, the button shows the harness's destination.
    QCOMPARE(folder->toolTip(), h.destination);
    QCOMPARE(folder->accessibleName(), u"Choose download folder"_s);
    QCOMPARE(folder->accessibleDescription(), h.destination);

    console.controls.change()->click();
    QCOMPARE(store.destination(), chosen);
    QCOMPARE(folder->toolTip(), chosen);
    QCOMPARE(folder->accessibleDescription(), chosen);
    // The "&" stays a letter, not a keyboard shortcut.
    QCOMPARE(folder->text(), u"~/Clips && Songs"_s);
}

// The page, options and details buttons only emit requests for the window; the page requests carry
// the page to open.
void TestConsoleControls::pageAndSheetButtonsAskTheWindow() {
    StoreHarness h;
    Console console(*h.store);
    ConsoleControls& controls = console.controls;
    QSignalSpy pages(&controls, &ConsoleControls::pageRequested);
    QSignalSpy options(&controls, &ConsoleControls::optionsRequested);
    QSignalSpy details(&controls, &ConsoleControls::detailsRequested);

    controls.sites()->click();
    controls.updates()->click();
    // Each page button emits pageRequested once, with its own page as the argument.
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.at(0).at(0).value<WorkspacePage>(), WorkspacePage::sites);
    QCOMPARE(pages.at(1).at(0).value<WorkspacePage>(), WorkspacePage::updates);
    QCOMPARE(controls.options()->accessibleName(), u"More options and browser login"_s);
    QCOMPARE(controls.options()->toolTip(), u"Browser login options"_s);
    // At rest a reveal button shows its decor; the pointer reveals its symbol and title.
    QVERIFY(!controls.options()->revealed());
    // The test sends an enter event straight to the button, as hovering the pointer over it would.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(controls.options(), &enter);
    QVERIFY(controls.options()->revealed());
    controls.options()->click();
    controls.details()->click();
    QCOMPARE(options.count(), 1);
    QCOMPARE(details.count(), 1);
}

// A QApplication is needed for widgets, focus and the clipboard, and the private HOME is set up
// before it is created.
TAPEWELL_WIDGETS_TEST_MAIN(TestConsoleControls)
#include "tst_consolecontrols.moc"
