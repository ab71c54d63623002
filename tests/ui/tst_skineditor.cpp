/*
 * Exercises the skin editor window against a real SkinStore built over temporary folders. Fixture
 * writes three built-in skins, one personal skin and an INI settings file. Editing builds the
 * store on those folders and opens the editor over it, with helpers that click swatches, drive the
 * colour dialog and type into the name field. Each slot makes its own Fixture before its Editing,
 * because the store keeps a pointer to the fixture's settings. Edits land in the editor's draft at
 * once, but reach the store's current theme only after a coalesced frame, so those checks use QTRY
 * or letFramesPass.
 */
#include "TestMain.h"
#include "skins/SkinPalette.h"
#include "skins/SkinStore.h"
#include "ui/ColorSwatch.h"
#include "ui/SkinEditorView.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// mkpath also creates the builtin or user folder on the first call, so callers need not make them.
// A failed QVERIFY here returns only from this helper, and the caller goes on with a missing file.
void writeSkin(const QString& folder, const QString& id, const QByteArray& json) {
    QDir().mkpath(folder + u'/' + id + u".twskin"_s);
    QFile file(folder + u'/' + id + u".twskin/skin.json"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
}

// Returns an empty object when the file cannot be opened or does not hold a JSON object, so a
// comparison against the expected contents fails instead of crashing.
QJsonObject readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A built-in folder with three skins, a personal folder with one, and the
// settings, all temporary.
struct Fixture {
    // Declared first because the members below are initialised in declaration order and all build
    // their paths from it. Destroying the Fixture removes every file the test wrote.
    QTemporaryDir dir;
    QString builtIn = dir.filePath(u"builtin"_s);
    QString user = dir.filePath(u"user"_s);
    // The settings live in the temporary folder, so selecting or saving a skin in a test never
    // touches the user's real settings.
    QSettings settings{dir.filePath(u"settings.ini"_s), QSettings::IniFormat};

    // slate is based on rir-uveruro and overrides the accent, a brushed metal and a button corner
    // of 14. grain names a texture file of its own. desk is the only personal skin, so only it
    // starts out editable in place.
    Fixture() {
        writeSkin(builtIn, u"rir-uveruro"_s, R"({"format": 2, "name": "RIR Uveruro"})");
        writeSkin(builtIn, u"slate"_s, R"({"format": 2, "name": "Slate", "base": "rir-uveruro",
            "colors": {"accent": "#3D8BFF"},
            "materials": {"metal": {"texture": "brushed", "strength": 0.8}},
            "button": {"corner": 14}})");
        writeSkin(builtIn, u"grain"_s, R"({"format": 2, "name": "Grain",
            "materials": {"metal": {"texture": "grain.png", "strength": 0.5}}})");
        writeSkin(user, u"desk"_s, R"({"format": 2, "name": "Desk", "base": "rir-uveruro",
            "colors": {"accent": "#22CC88"}})");
    }
};

// A real store on the fixture's folders and the editor over it, shown and active.
struct Editing {
    // The editor takes the store by reference, so the store must exist first. It is declared
    // before the editor, so member initialisation runs in that order.
    Editing(Fixture& fixture, const QString& skin)
        : store(std::make_unique<SkinStore>(&fixture.settings, fixture.builtIn, fixture.user, skin))
        , editor(std::make_unique<SkinEditorView>(*store)) {
        editor->show();
        // Showing and activating the window lets keyboard tests wait with qWaitForWindowActive
        // before they send keys.
        editor->activateWindow();
    }
    // Destroys the editor explicitly while the store it refers to is still alive.
    ~Editing() { editor.reset(); }
    Q_DISABLE_COPY_MOVE(Editing)

    template <typename T>
    T* find(const QString& name) const {
        // Looks children up by object name and returns null when none matches. Most callers
        // dereference the result directly, so a renamed widget shows up as a crash in that test.
        return editor->findChild<T*>(name);
    }

    // Opens the picker behind `swatch` by clicking it and moves the dialog to `colour`.
    QColorDialog* openPicker(const QString& swatch, const QColor& colour) const {
        // Returns null when the swatch is missing or the click opened no dialog named
        // colourDialog. The click returns with the dialog still open, so the colour is set on a
        // live dialog. That lets a test watch the preview before accepting or rejecting.
        auto* button = find<ColorSwatch>(swatch);
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        auto* dialog = find<QColorDialog>(u"colourDialog"_s);
        if (dialog)
            dialog->setCurrentColor(colour);
        return dialog;
    }

    // Accepting commits the colour set by openPicker. false means no swatch or no dialog was
    // found.
    bool pick(const QString& swatch, const QColor& colour) const {
        QColorDialog* dialog = openPicker(swatch, colour);
        if (!dialog)
            return false;
        dialog->accept();
        return true;
    }

    // Types `text` into the name field as the user would, replacing what is there.
    void typeName(const QString& text) const {
        // Ctrl+A selects everything and Backspace clears it. Typing character by character then
        // sends the same key events a user makes, unlike setText.
        auto* field = find<QLineEdit>(u"skinName"_s);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // What the console shows has caught up with the draft.
    [[nodiscard]] bool previewShown() const { return store->current().theme.toJson() == editor->draft().toJson(); }

    // Owned here; the editor holds only a reference to it.
    std::unique_ptr<SkinStore> store;
    std::unique_ptr<SkinEditorView> editor;
};

// Long enough for any coalesced preview to have fired.
void letFramesPass() {
    // Four frame periods leave room for a pending coalesced preview to fire, or to show that none
    // is still waiting.
    QTest::qWait(SkinEditorView::frameMs * 4);
}

// Every member of `expected` is in `actual` with the same value.
bool holds(const QJsonObject& actual, const QJsonObject& expected) {
    // With expected passed first, keys found only in actual, such as the rest of the draft, do not
    // count against the match.
    return SkinStore::difference(expected, actual).isEmpty();
}

// Home goes to the first item, then Down moves at most count times until the text matches. Keys
// make the change arrive as a user choice. If the text is absent, the combo stops on its last item
// and the caller's comparison fails.
void chooseInCombo(QComboBox* combo, const QString& text) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

} // namespace

// Each slot builds its own Fixture and Editing, so no test sees another's files, settings or
// edits. The _data slots feed rows to the slot of the same name.
class TestSkinEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void familyAndSinglePicks_data();
    void familyAndSinglePicks();
    void thePickerWritesOnlyRealChanges();
    void surface_data();
    void surface();
    void opensWithNameAndNote_data();
    void opensWithNameAndNote();
    void saveNeedsAName_data();
    void saveNeedsAName();
    void numericLooks_data();
    void numericLooks();
    void leavingWithoutSavingRestoresTheSkin_data();
    void leavingWithoutSavingRestoresTheSkin();
    void savingWritesOnlyTheDifferences();
    void aFailedSaveKeepsEverything_data();
    void aFailedSaveKeepsEverything();
    void aSkinChosenElsewhereStartsAfresh();
    void startOver();
    void rapidEditsShareOnePreview();
    void everyControlIsNamedAndReachable();
    void theFormScrollsWhenTheWindowIsShort();
};

// Swatches named family-<key> write a set of related colours from one pick; for example, red on
// the accent also sets glow and fieldEdge to #FF0000, lampGlass to #BF0000 and lampCore to
// #FFA18D. Swatches named colour-<key> or all-<key> write only their own key.
void TestSkinEditor::familyAndSinglePicks_data() {
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QJsonObject>("written");

    QTest::addRow("light colour, red") << u"family-accent"_s << QColor(Qt::red)
                                       << QJsonObject{{u"accent"_s, u"#FF0000"_s},
                                                      {u"glow"_s, u"#FF0000"_s},
                                                      {u"fieldEdge"_s, u"#FF0000"_s},
                                                      {u"lampGlass"_s, u"#BF0000"_s},
                                                      {u"lampCore"_s, u"#FFA18D"_s}};
    QTest::addRow("chosen button, red") << u"family-selTop"_s << QColor(Qt::red)
                                        << QJsonObject{{u"selTop"_s, u"#FF0F0F"_s},
                                                       {u"selBottom"_s, u"#F50000"_s},
                                                       {u"selRimTop"_s, u"#FF5959"_s},
                                                       {u"selRimBottom"_s, u"#FF2626"_s}};
    QTest::addRow("logo alone") << u"colour-wordmark"_s << QColor(0x12, 0x34, 0x56)
                                << QJsonObject{{u"wordmark"_s, u"#123456"_s}};
    QTest::addRow("one of all colours") << u"all-led"_s << QColor(0x00, 0xFF, 0x80)
                                        << QJsonObject{{u"led"_s, u"#00FF80"_s}};
}

void TestSkinEditor::familyAndSinglePicks() {
    QFETCH(QString, swatch);
    QFETCH(QColor, colour);
    QFETCH(QJsonObject, written);

    Fixture fixture;
    Editing editing(fixture, u"slate"_s);
    // A copy of the colours before the pick, so the test can show that nothing outside the row's
    // keys changed.
    const QMap<QString, QString> before = editing.editor->draft().colors;
    QVERIFY(editing.pick(swatch, colour));

    // The picked keys and nothing else.
    QMap<QString, QString> expected = before;
    // Overlays the row's written keys on the snapshot; insert replaces existing keys, so slate's
    // own accent is overwritten by the pick.
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        expected.insert(it.key(), it->toString());
    QCOMPARE(editing.editor->draft().colors, expected);
    // section(u'-', 1) keeps the part after the first dash, so "family-selTop" gives "selTop". The
    // swatch must show the colour stored under its own key.
    const QString key = swatch.section(u'-', 1);
    QCOMPARE(SkinPalette::hex(editing.find<ColorSwatch>(swatch)->color()), written.value(key).toString());
    // The draft changes at once, but the preview arrives later, hence the retrying check.
    QTRY_VERIFY(editing.previewShown());
    // Editing colours never switches the store to another skin.
    QCOMPARE(editing.store->currentID(), u"slate"_s);
}

void TestSkinEditor::thePickerWritesOnlyRealChanges() {
    Fixture fixture;
    Editing editing(fixture, u"slate"_s);
    const SkinTheme before = editing.editor->draft();

    // Confirming the colour already shown rewrites none of the family.
    QColorDialog* unchanged = editing.openPicker(u"family-accent"_s, QColor(0x3D, 0x8B, 0xFF));
    QVERIFY(unchanged);
    unchanged->accept();
    // The whole draft is compared, not just the colours, so even a rewrite to equal values of
    // derived keys would pass only if it leaves the draft equal.
    QCOMPARE(editing.editor->draft(), before);

    QColorDialog* dialog = editing.openPicker(u"family-accent"_s, Qt::red);
    QVERIFY(dialog);
    // The dialog is window-modal and hides the alpha channel, so picks are always opaque.
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QVERIFY(!dialog->testOption(QColorDialog::ShowAlphaChannel));
    // The console follows while the dialog is still open.
    QTRY_COMPARE(editing.store->current().theme.colors.value(u"lampGlass"_s), u"#BF0000"_s);

    // Rejecting restores both the draft and the preview to the state before the dialog opened.
    // Start Over then stays disabled, because nothing differs from the original.
    dialog->reject();
    QCOMPARE(editing.editor->draft(), before);
    QTRY_VERIFY(editing.previewShown());
    QCOMPARE(editing.find<ColorSwatch>(u"family-accent"_s)->color(), QColor(0x3D, 0x8B, 0xFF));
    QVERIFY(!editing.find<QPushButton>(u"startOver"_s)->isEnabled());
}

// Rows with an empty choice check only the label shown on opening. rir-uveruro has no metal
// material and reads Gunmetal, and grain's own "grain.png" reads as "grain". Rows with a choice
// expect the whole metal object, scale included, and it replaces whatever texture the skin had.
void TestSkinEditor::surface_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QJsonObject>("metal");

    QTest::addRow("no metal material reads Gunmetal") << u"rir-uveruro"_s << QString() << u"Gunmetal"_s
                                                      << QJsonObject();
    QTest::addRow("a brushed skin reads Brushed") << u"slate"_s << QString() << u"Brushed"_s << QJsonObject();
    QTest::addRow("a texture of its own reads by name") << u"grain"_s << QString() << u"grain"_s
                                                        << QJsonObject();
    QTest::addRow("Smooth") << u"slate"_s << u"Smooth"_s << u"Smooth"_s
                            << QJsonObject{{u"texture"_s, u"gunmetal"_s}, {u"strength"_s, 0}, {u"scale"_s, 1}};
    QTest::addRow("Brushed") << u"rir-uveruro"_s << u"Brushed"_s << u"Brushed"_s
                             << QJsonObject{{u"texture"_s, u"brushed"_s}, {u"strength"_s, 0.75}, {u"scale"_s, 1}};
    QTest::addRow("Painted over an own texture")
        << u"grain"_s << u"Painted"_s << u"Painted"_s
        << QJsonObject{{u"texture"_s, u"paint"_s}, {u"strength"_s, 0.6}, {u"scale"_s, 1}};
}

void TestSkinEditor::surface() {
    QFETCH(QString, skin);
    QFETCH(QString, choice);
    QFETCH(QString, shown);
    QFETCH(QJsonObject, metal);

    Fixture fixture;
    Editing editing(fixture, skin);
    auto* picker = editing.find<QComboBox>(u"surface"_s);
    // With no choice, only the label shown for the skin as loaded is compared.
    if (!choice.isEmpty()) {
        chooseInCombo(picker, choice);
        // The metal object is compared exactly, so a leftover key from the skin's old material
        // fails the row.
        const QJsonObject materials = editing.editor->draft().toJson().value(u"materials"_s).toObject();
        QCOMPARE(materials.value(u"metal"_s).toObject(), metal);
        QTRY_VERIFY(editing.previewShown());
    }
    QCOMPARE(picker->currentText(), shown);
}

// A built-in skin is offered under a new name with a "My " prefix and has no file to show. A
// personal skin keeps its name and can reveal its file.
void TestSkinEditor::opensWithNameAndNote_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("showFile");

    QTest::addRow("built-in") << u"rir-uveruro"_s << u"My RIR Uveruro"_s
                              << u"Saving makes a new skin of your own, based on RIR Uveruro."_s << false;
    QTest::addRow("personal") << u"desk"_s << u"Desk"_s << u"Saving updates this skin."_s << true;
}

void TestSkinEditor::opensWithNameAndNote() {
    QFETCH(QString, skin);
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(bool, showFile);

    Fixture fixture;
    Editing editing(fixture, skin);
    QStringList revealed;
    // Replaces the store's reveal hook, so clicking Show File records the paths instead of
    // reaching the desktop.
    editing.store->desktop.reveal = [&revealed](const QStringList& files) { revealed += files; };

    QCOMPARE(editing.editor->windowTitle(), u"Skin Editor"_s);
    QCOMPARE(editing.editor->name(), name);
    QCOMPARE(editing.find<QLineEdit>(u"skinName"_s)->text(), name);
    QCOMPARE(editing.find<QLabel>(u"nameNote"_s)->text(), note);
    auto* button = editing.find<QPushButton>(u"showFile"_s);
    // isVisibleTo checks the button's own visibility within the editor, whatever the window's
    // state.
    QCOMPARE(button->isVisibleTo(editing.editor.get()), showFile);
    QVERIFY(!button->toolTip().contains(u"Finder"_s));
    if (showFile) {
        QTest::mouseClick(button, Qt::LeftButton);
        // Only the personal skin's skin.json is revealed, as the single entry.
        QCOMPARE(revealed, QStringList{fixture.user + u"/desk.twskin/skin.json"_s});
    }
}

// Empty and whitespace-only names keep Save disabled. A name with spaces around it enables Save
// and is trimmed on saving, so "  Ember " is stored as "Ember".
void TestSkinEditor::saveNeedsAName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");

    QTest::addRow("empty") << QString() << false;
    QTest::addRow("only spaces") << u"   "_s << false;
    QTest::addRow("spaces around a name") << u"  Ember "_s << true;
}

void TestSkinEditor::saveNeedsAName() {
    QFETCH(QString, typed);
    QFETCH(bool, enabled);

    Fixture fixture;
    Editing editing(fixture, u"rir-uveruro"_s);
    // typeName needs keyboard focus, which only an active window gives.
    QVERIFY(QTest::qWaitForWindowActive(editing.editor.get()));
    editing.typeName(typed);
    // name() reports the text as typed, spaces included; trimming happens only when saving.
    QCOMPARE(editing.editor->name(), typed);
    QCOMPARE(editing.find<QPushButton>(u"saveSkin"_s)->isEnabled(), enabled);

    // Return is Save's shortcut: it saves exactly when the button could.
    const qsizetype skins = editing.store->entries().size();
    QTest::keyClick(editing.find<QLineEdit>(u"skinName"_s), Qt::Key_Return);
    QCOMPARE(editing.store->entries().size(), skins + (enabled ? 1 : 0));
    if (enabled)
        QCOMPARE(editing.store->current().name, u"Ember"_s);
}

// Sliders carry scaled integers: glowStrength 25 gives 0.25 and glowSpeed 300 gives 3, a hundredth
// of the position. buttonCorners writes the same corner to both the button and selected sections.
// lampSegments is taken as is.
void TestSkinEditor::numericLooks_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("position");
    QTest::addColumn<QJsonObject>("expected");

    QTest::addRow("button corners set both corners")
        << u"buttonCorners"_s << 10
        << QJsonObject{{u"button"_s, QJsonObject{{u"corner"_s, 10}}},
                       {u"selected"_s, QJsonObject{{u"corner"_s, 10}}}};
    QTest::addRow("glow strength") << u"glowStrength"_s << 25
                                   << QJsonObject{{u"glow"_s, QJsonObject{{u"strength"_s, 0.25}}}};
    QTest::addRow("breathing speed at its top") << u"glowSpeed"_s << 300
                                                << QJsonObject{{u"glow"_s, QJsonObject{{u"speed"_s, 3}}}};
    QTest::addRow("lamp segments") << u"lampSegments"_s << 6
                                   << QJsonObject{{u"lamp"_s, QJsonObject{{u"segments"_s, 6}}}};
}

void TestSkinEditor::numericLooks() {
    QFETCH(QString, control);
    QFETCH(int, position);
    QFETCH(QJsonObject, expected);

    Fixture fixture;
    Editing editing(fixture, u"slate"_s);
    // Controls that are not sliders are looked up as spin boxes.
    if (auto* slider = editing.find<QSlider>(control))
        slider->setValue(position);
    else
        editing.find<QSpinBox>(control)->setValue(position);
    // On failure, the message prints the whole draft as JSON to show which key was written.
    QVERIFY2(holds(editing.editor->draft().toJson(), expected),
             QJsonDocument(editing.editor->draft().toJson()).toJson().constData());
    QTRY_VERIFY(editing.previewShown());
}

// Each row leaves in a different way. The row that closes before the preview showed checks that a
// pending preview cannot land after the editor is gone.
void TestSkinEditor::leavingWithoutSavingRestoresTheSkin_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("previewFirst");

    QTest::addRow("closing after the preview") << u"close"_s << true;
    QTest::addRow("closing before the preview showed") << u"close"_s << false;
    QTest::addRow("Cancel") << u"cancel"_s << true;
    QTest::addRow("Escape") << u"escape"_s << true;
}

void TestSkinEditor::leavingWithoutSavingRestoresTheSkin() {
    QFETCH(QString, how);
    QFETCH(bool, previewFirst);

    Fixture fixture;
    Editing editing(fixture, u"desk"_s);
    QVERIFY(QTest::qWaitForWindowActive(editing.editor.get()));
    // The skin as loaded, before any edit, is what every way of leaving must restore.
    const LoadedSkin before = editing.store->current();
    QVERIFY(editing.pick(u"family-accent"_s, Qt::red));
    // Adds a non-colour edit, so the restore covers more than the palette.
    editing.find<QSlider>(u"glowStrength"_s)->setValue(100);
    if (previewFirst)
        QTRY_VERIFY(editing.previewShown());

    if (how == u"close"_s)
        editing.editor->close();
    else if (how == u"cancel"_s)
        QTest::mouseClick(editing.find<QPushButton>(u"cancel"_s), Qt::LeftButton);
    else {
        // A desktop hands the keyboard back once the colour dialog closes; offscreen, the test does.
        editing.editor->activateWindow();
        // Escape only reaches the editor once it is the active window again after the colour
        // dialog.
        QVERIFY(QTest::qWaitForWindowActive(editing.editor.get()));
        QTest::keyClick(editing.editor.get(), Qt::Key_Escape);
    }

    // Every way of leaving hides the editor.
    QVERIFY(!editing.editor->isVisible());
    // Waits past any frame still pending, so a late preview would have replaced the restored skin
    // by now.
    letFramesPass();
    QCOMPARE(editing.store->current(), before);
}

// Saving an edited built-in skin creates a personal skin that records only what differs from its
// base. Later saves rewrite that same file.
void TestSkinEditor::savingWritesOnlyTheDifferences() {
    Fixture fixture;
    Editing editing(fixture, u"rir-uveruro"_s);
    QVERIFY(QTest::qWaitForWindowActive(editing.editor.get()));
    QVERIFY(editing.pick(u"family-accent"_s, Qt::red));
    editing.typeName(u"  Red Desk "_s);
    QTest::keyClick(editing.find<QLineEdit>(u"skinName"_s), Qt::Key_Return);

    // The folder the first save of this built-in skin is expected to create in the personal
    // folder.
    const QString folder = fixture.user + u"/my-skin.twskin"_s;
    // Only format, name, base and the five changed colours are expected. Nothing the edit left as
    // in rir-uveruro is written, and the name is stored trimmed.
    const QJsonObject expected{
        {u"format"_s, 2},
        {u"name"_s, u"Red Desk"_s},
        {u"base"_s, u"rir-uveruro"_s},
        {u"colors"_s, QJsonObject{{u"accent"_s, u"#FF0000"_s},
                                  {u"glow"_s, u"#FF0000"_s},
                                  {u"fieldEdge"_s, u"#FF0000"_s},
                                  {u"lampGlass"_s, u"#BF0000"_s},
                                  {u"lampCore"_s, u"#FFA18D"_s}}},
    };
    // Exact equality, so any extra key in the file fails the test.
    QCOMPARE(readJson(folder + u"/skin.json"_s), expected);
    QCOMPARE(editing.store->currentID(), u"my-skin"_s);
    // The new skin is selected and that choice is persisted under the "skin" key in the settings.
    QCOMPARE(fixture.settings.value(u"skin"_s).toString(), u"my-skin"_s);
    QVERIFY(std::any_of(editing.store->entries().cbegin(), editing.store->entries().cend(),
                        [](const SkinEntry& entry) { return entry.id == u"my-skin"_s && !entry.builtIn; }));

    // Editing goes on from the saved skin, which is now the user's own.
    QCOMPARE(editing.editor->editingID(), u"my-skin"_s);
    QCOMPARE(editing.editor->name(), u"Red Desk"_s);
    QCOMPARE(editing.find<QLabel>(u"nameNote"_s)->text(), u"Saving updates this skin."_s);
    QVERIFY(!editing.find<QPushButton>(u"startOver"_s)->isEnabled());
    QVERIFY(editing.find<QPushButton>(u"showFile"_s)->isVisibleTo(editing.editor.get()));

    // A second save updates that skin in place.
    const qsizetype skins = editing.store->entries().size();
    // One corner slider writes both the button and selected corners, as numericLooks shows.
    editing.find<QSlider>(u"buttonCorners"_s)->setValue(12);
    QTest::mouseClick(editing.find<QPushButton>(u"saveSkin"_s), Qt::LeftButton);
    const QJsonObject again = readJson(folder + u"/skin.json"_s);
    // The second save still carries the colours from the first edit, since the file holds the full
    // difference from the base.
    QCOMPARE(again.value(u"colors"_s), expected.value(u"colors"_s));
    QCOMPARE(again.value(u"button"_s).toObject(), (QJsonObject{{u"corner"_s, 12}}));
    QCOMPARE(again.value(u"selected"_s).toObject(), (QJsonObject{{u"corner"_s, 12}}));
    // Updating in place adds no entry.
    QCOMPARE(editing.store->entries().size(), skins);
    QCOMPARE(editing.store->currentID(), u"my-skin"_s);
}

// Two ways to make saving fail: the personal folder made read-only, or a plain file standing where
// the folder should be.
void TestSkinEditor::aFailedSaveKeepsEverything_data() {
    QTest::addColumn<bool>("readOnly");

    QTest::addRow("personal folder read-only") << true;
    QTest::addRow("a file where the personal folder goes") << false;
}

void TestSkinEditor::aFailedSaveKeepsEverything() {
    QFETCH(bool, readOnly);
    // The superuser ignores the read-only bit, so that row cannot fail the save and is skipped.
    if (readOnly && ::geteuid() == 0)
        QSKIP("Permissions do not bind the superuser, so the folder stays writable.");

    Fixture fixture;
    if (!readOnly) {
        // Done before the store is built, so the store starts with a file, not a folder, at the
        // personal path.
        QVERIFY(QDir(fixture.user).removeRecursively());
        // Opening for writing creates an empty file; it is closed when blocker leaves this scope.
        QFile blocker(fixture.user);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    Editing editing(fixture, u"rir-uveruro"_s);
    const qsizetype skins = editing.store->entries().size();
    // Saved so the folder's permissions can be put back for the retry.
    const auto permissions = QFile::permissions(fixture.user);
    if (readOnly)
        QVERIFY(QFile::setPermissions(fixture.user, QFile::ReadOwner | QFile::ExeOwner));

    QVERIFY(editing.pick(u"family-accent"_s, Qt::red));
    editing.typeName(u"Ember"_s);
    // A copy of the draft as it stood before the failed save, compared against afterwards.
    const SkinTheme draft = editing.editor->draft();
    QTest::mouseClick(editing.find<QPushButton>(u"saveSkin"_s), Qt::LeftButton);

    QVERIFY(editing.editor->error().has_value());
    auto* error = editing.find<QLabel>(u"error"_s);
    QVERIFY(error->isVisibleTo(editing.editor.get()));
    QCOMPARE(error->text(), *editing.editor->error());
    QVERIFY(!error->text().isEmpty());
    // The error is drawn in a strongly red ink: red above 200, green and blue below 120.
    const QColor ink = error->palette().color(QPalette::WindowText);
    QVERIFY(ink.red() > 200 && ink.green() < 120 && ink.blue() < 120);

    // A failed save loses none of the edit and changes nothing in the store: same draft, name,
    // selection and entry count.
    QCOMPARE(editing.editor->draft().colors, draft.colors);
    QCOMPARE(editing.editor->name(), u"Ember"_s);
    QVERIFY(!editing.editor->saved());
    QCOMPARE(editing.store->currentID(), u"rir-uveruro"_s);
    QCOMPARE(editing.store->entries().size(), skins);
    QTRY_VERIFY(editing.previewShown());

    // Once the folder can be written the same draft saves, and the error goes.
    if (readOnly)
        QVERIFY(QFile::setPermissions(fixture.user, permissions));
    else
        QVERIFY(QFile::remove(fixture.user));
    // The same draft saves now, which clears the error, hides the label and selects the new skin.
    QTest::mouseClick(editing.find<QPushButton>(u"saveSkin"_s), Qt::LeftButton);
    QVERIFY(!editing.editor->error());
    QVERIFY(!editing.find<QLabel>(u"error"_s)->isVisibleTo(editing.editor.get()));
    QCOMPARE(editing.store->current().name, u"Ember"_s);
    QCOMPARE(editing.store->current().theme.colors.value(u"accent"_s), u"#FF0000"_s);
}

void TestSkinEditor::aSkinChosenElsewhereStartsAfresh() {
    Fixture fixture;
    Editing editing(fixture, u"rir-uveruro"_s);
    QVERIFY(editing.pick(u"family-accent"_s, Qt::red));
    // Still waiting for its frame when the other skin arrives.
    editing.find<QSlider>(u"glowStrength"_s)->setValue(5);

    // Selecting slate from outside the editor discards the unsaved draft and loads slate.
    editing.store->select(u"slate"_s, true);
    const LoadedSkin slate = editing.store->current();
    QCOMPARE(editing.editor->editingID(), u"slate"_s);
    // slate is built in, so it is offered as a new skin with the "My " prefix.
    QCOMPARE(editing.editor->name(), u"My Slate"_s);
    QCOMPARE(editing.editor->draft(), slate.theme);
    // 14 is slate's button corner from the fixture, so the controls were reloaded as well as the
    // draft.
    QCOMPARE(editing.find<QSlider>(u"buttonCorners"_s)->value(), 14);
    QVERIFY(!editing.find<QPushButton>(u"startOver"_s)->isEnabled());
    // The glow frame queued before the switch must not overwrite slate in the store.
    letFramesPass();
    QCOMPARE(editing.store->current(), slate);
}

void TestSkinEditor::startOver() {
    Fixture fixture;
    Editing editing(fixture, u"desk"_s);
    auto* button = editing.find<QPushButton>(u"startOver"_s);
    QVERIFY(!button->isEnabled());
    // Any edit enables Start Over.
    QVERIFY(editing.pick(u"family-chassisTop"_s, QColor(0x40, 0x30, 0x20)));
    QVERIFY(button->isEnabled());
    QTRY_VERIFY(editing.previewShown());

    QTest::mouseClick(button, Qt::LeftButton);
    // Start Over puts the draft back to the skin as opened and disables the button again.
    QCOMPARE(editing.editor->draft(), editing.editor->original());
    QVERIFY(!button->isEnabled());
    // The preview returns to the original only after its frame, hence the retry.
    QTRY_COMPARE(editing.store->current().theme, editing.editor->original());
}

void TestSkinEditor::rapidEditsShareOnePreview() {
    Fixture fixture;
    Editing editing(fixture, u"rir-uveruro"_s);
    // Counts every change of the store's current skin, so each preview that fires is seen.
    QSignalSpy shown(editing.store.get(), &SkinStore::currentChanged);
    auto* slider = editing.find<QSlider>(u"glowStrength"_s);
    // A drag delivers many positions before the next frame.
    for (int position = 10; position <= 40; ++position)
        slider->setValue(position);
    // All of them share one preview; the later check shows no second one follows.
    QTRY_COMPARE(shown.size(), 1);
    letFramesPass();
    QCOMPARE(shown.size(), 1);
    // The one preview carries the last position: 40 gives 0.4.
    QCOMPARE(editing.store->current().theme.glow.strength, 0.4);
}

void TestSkinEditor::everyControlIsNamedAndReachable() {
    Fixture fixture;
    Editing editing(fixture, u"desk"_s);
    // The all-colours button turns on showAll, which reveals one swatch per default colour.
    QTest::mouseClick(editing.find<QToolButton>(u"allColours"_s), Qt::LeftButton);
    QVERIFY(editing.editor->showAll());
    QCOMPARE(editing.editor->findChildren<ColorSwatch*>(QRegularExpression(u"^all-"_s)).size(),
             SkinTheme::defaultColors().size());

    int controls = 0;
    // Counts visible controls, skipping scroll bars and parts inside spin boxes and combo boxes,
    // since those are reached through their owner. Each counted control needs an accessible name
    // and must accept Tab focus.
    for (QWidget* widget : editing.editor->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
                             qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget) ||
                             qobject_cast<QLineEdit*>(widget);
        // Parts of other controls speak through their owner.
        const QWidget* owner = widget->parentWidget();
        if (!control || qobject_cast<QScrollBar*>(widget) || qobject_cast<const QAbstractSpinBox*>(owner) ||
            qobject_cast<const QComboBox*>(owner) || !widget->isVisibleTo(editing.editor.get()))
            continue;
        ++controls;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
        // The failure message names the control by its object name.
        QVERIFY2(widget->focusPolicy() & Qt::TabFocus, qPrintable(widget->objectName()));
    }
    // More than 50 counted controls shows the loop actually walked the full form, not an empty or
    // hidden one.
    QVERIFY(controls > 50);
}

void TestSkinEditor::theFormScrollsWhenTheWindowIsShort() {
    Fixture fixture;
    Editing editing(fixture, u"rir-uveruro"_s);
    // The editor cannot be made smaller than 420 by 560.
    QCOMPARE(editing.editor->minimumSize(), QSize(420, 560));
    // Showing all colours makes the form as tall as it gets before shrinking the window.
    editing.editor->setShowAll(true);
    editing.editor->resize(editing.editor->minimumSize());
    // A scroll bar maximum above zero means the form is taller than its viewport and scrolls.
    QTRY_VERIFY(editing.find<QScrollArea>(u"form"_s)->verticalScrollBar()->maximum() > 0);
    // The buttons stay in the window, under the scrolling form.
    auto* save = editing.find<QPushButton>(u"saveSkin"_s);
    // Maps Save's origin into editor coordinates, so the rectangle check proves the whole button
    // lies inside the window and not inside the scrolled area.
    const QRect inWindow(save->mapTo(editing.editor.get(), QPoint(0, 0)), save->size());
    QVERIFY(editing.editor->rect().contains(inWindow));
}

// Defines main for this widget test; the moc include is needed because the Q_OBJECT class is
// declared in this source file.
TAPEWELL_WIDGETS_TEST_MAIN(TestSkinEditor)
#include "tst_skineditor.moc"
