/*
 * Edits a copy of the store's current skin and shows every change live on the console. Each
 * control writes into m_draft and calls draftChanged. That runs sync, which pushes the draft back
 * into every control under m_syncing so their signals don't write again. It also runs
 * schedulePreview, which sends the draft to the store's preview at most about once per frame.
 * begin starts a fresh draft from the current skin; save writes through the store and begins
 * again, while cancel, closing or destruction revert a preview already shown.
 */
#include "ui/SkinEditorView.h"

#include "bridge/FileError.h"
#include "platform/DesktopWords.h"
#include "skins/SkinStore.h"
#include "ui/ColorSwatch.h"
#include "ui/DarkPalette.h"
#include "ui/TWTheme.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The Surface picker's choices: each sets the "metal" material.
struct SurfaceChoice {
    // Untranslated source text; tr() translates it when the picker is filled.
    const char* label;
    QLatin1StringView tag;
    QLatin1StringView texture;
    double strength;
};

// Smooth keeps a texture but sets strength zero, which surfaceTag reads back as "none".
constexpr std::array<SurfaceChoice, 4> surfaceChoices{{
    {QT_TRANSLATE_NOOP("SkinEditorView", "Gunmetal"), "gunmetal"_L1, "gunmetal"_L1, 0.9},
    {QT_TRANSLATE_NOOP("SkinEditorView", "Brushed"), "brushed"_L1, "brushed"_L1, 0.75},
    {QT_TRANSLATE_NOOP("SkinEditorView", "Painted"), "paint"_L1, "paint"_L1, 0.6},
    {QT_TRANSLATE_NOOP("SkinEditorView", "Smooth"), "none"_L1, "gunmetal"_L1, 0.0},
}};

const QString metalKey = u"metal"_s;

// How the Surface picker reads the draft's "metal" material.
QString surfaceTag(const SkinTheme& theme) {
    // A theme with no metal material shows as Gunmetal.
    const auto metal = theme.materials.constFind(metalKey);
    if (metal == theme.materials.cend())
        return u"gunmetal"_s;
    if (metal->strength == 0)
        return u"none"_s;
    QString texture = metal->texture;
    // The texture is compared without its .png extension, so "brushed.png" reads as "brushed".
    if (texture.endsWith(".png"_L1))
        texture.chop(4);
    return texture;
}

bool isInside(const QString& path, const QString& folder) {
    // Both paths are cleaned first, so "a/b/../c" compares as "a/c". The added slash keeps a
    // sibling folder "skins2" from counting as inside "skins".
    const QString inner = QDir::cleanPath(path);
    const QString outer = QDir::cleanPath(folder);
    return inner == outer || inner.startsWith(outer + u'/');
}

QColor errorRed() {
    return QColor(255, 95, 87);
}

// The form layout is handed back through the reference so the caller can add rows to the box.
QGroupBox* group(const QString& title, QFormLayout*& form) {
    auto* box = new QGroupBox(title);
    form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return box;
}

} // namespace

SkinEditorView::SkinEditorView(SkinStore& skins, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_skins(skins)
    , m_store(&skins) {
    setWindowTitle(tr("Skin Editor"));
    setObjectName(u"skinEditor"_s);
    DarkPalette::apply(this);
    setMinimumSize(420, 560);
    resize(sizeHint());

    m_previewTimer.setSingleShot(true);
    m_previewTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_previewTimer, &QTimer::timeout, this, &SkinEditorView::showPreview);

    build();

    // When another skin becomes current, the draft is dropped. The id check keeps a signal that
    // leaves the same skin current from wiping the edits.
    connect(&m_skins, &SkinStore::currentChanged, this, [this] {
        if (m_skins.currentID() != m_editingID)
            begin();
    });
    begin();
}

SkinEditorView::~SkinEditorView() {
    // Gone without being closed (the application is quitting or its owner
    // deleted it): the console must not keep showing an unsaved draft.
    if (!m_closed && !m_saved && m_previewed && m_store)
        m_store->revert();
}

// MARK: building

void SkinEditorView::build() {
    auto* form = new QWidget;
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(16, 16, 16, 12);
    sections->setSpacing(12);
    sections->addWidget(buildName());
    sections->addWidget(buildLight());
    sections->addWidget(buildButtons());
    sections->addWidget(buildBody());
    sections->addWidget(buildText());
    sections->addWidget(buildAllColours());
    sections->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"form"_s);
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes no focus itself, so Tab moves straight between the form's controls.
    scroll->setFocusPolicy(Qt::NoFocus);

    // Below the form, always in sight, so a failed save is never scrolled away.
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(u"error"_s);
    m_errorLabel->setWordWrap(true);
    // Selectable so that a failure message can be copied.
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red = m_errorLabel->palette();
    red.setColor(QPalette::WindowText, errorRed());
    m_errorLabel->setPalette(red);
    m_errorLabel->hide();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll, 1);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->setSpacing(8);
    bottom->addWidget(m_errorLabel);
    bottom->addWidget(buildButtonRow());
    outer->addLayout(bottom);

    // Escape cancels, and Return or Enter saves, anywhere in the window, since shortcuts default
    // to the window's context.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &SkinEditorView::cancel);
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, &SkinEditorView::save);
    }
}

QWidget* SkinEditorView::buildName() {
    QFormLayout* form = nullptr;
    QGroupBox* box = group(tr("Name"), form);
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(u"skinName"_s);
    m_nameField->setAccessibleName(tr("Skin name"));
    m_nameField->setPlaceholderText(tr("Skin name"));
    // textEdited fires only when the user types, unlike textChanged, so the setText in sync does
    // not loop back here.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_name = text;
        sync();
    });
    auto* label = new QLabel(tr("Skin name"));
    label->setBuddy(m_nameField);
    form->addRow(label, m_nameField);

    m_note = new QLabel;
    m_note->setObjectName(u"nameNote"_s);
    m_note->setWordWrap(true);
    QPalette quiet = m_note->palette();
    quiet.setColor(QPalette::WindowText, TWTheme::quiet());
    m_note->setPalette(quiet);
    form->addRow(m_note);
    return box;
}

QWidget* SkinEditorView::buildLight() {
    QFormLayout* form = nullptr;
    QGroupBox* box = group(tr("Light"), form);
    addSwatch(form, u"accent"_s, tr("Light colour"), tr("Lamps, glow, link field and logo mark"),
              u"family-accent"_s, SkinPalette::light);
    const QLocale locale;
    // The slider holds hundredths: position 85 shows as 0.85 and sets a glow strength of 0.85.
    m_strength = addSlider(
        form, tr("Glow strength"), u"glowStrength"_s, 0, 100,
        [locale](int value) { return locale.toString(value / 100.0, 'f', 2); },
        [this](int value) { m_draft.glow.strength = value / 100.0; });
    // A range of 25 to 300 gives speeds from 0.25 to 3.00.
    m_speed = addSlider(
        form, tr("Breathing speed"), u"glowSpeed"_s, 25, 300,
        [locale](int value) { return locale.toString(value / 100.0, 'f', 2); },
        [this](int value) { m_draft.glow.speed = value / 100.0; });
    return box;
}

QWidget* SkinEditorView::buildButtons() {
    QFormLayout* form = nullptr;
    QGroupBox* box = group(tr("Buttons"), form);
    addSwatch(form, u"selTop"_s, tr("Chosen button"), tr("Video/Audio and quality when selected"),
              u"family-selTop"_s, SkinPalette::selected);
    addSwatch(form, u"actionTop"_s, tr("Download button"), tr("The big button and its bevel"),
              u"family-actionTop"_s, SkinPalette::action);

    m_segments = new QSpinBox;
    m_segments->setObjectName(u"lampSegments"_s);
    m_segments->setAccessibleName(tr("Lamp segments"));
    m_segments->setRange(1, 6);
    m_segments->setSingleStep(1);
    // The stepper reads as one sentence with its number in place.
    const QString sentence = tr("Lamp segments: %1");
    // The translation decides where the number sits: "Lamp segments: %1" becomes the prefix "Lamp
    // segments: " and an empty suffix.
    const qsizetype at = sentence.indexOf("%1"_L1);
    m_segments->setPrefix(sentence.left(at));
    m_segments->setSuffix(sentence.mid(at + 2));
    connect(m_segments, &QSpinBox::valueChanged, this, [this](int value) {
        // Values pushed in by sync are not edits.
        if (m_syncing)
            return;
        m_draft.lamp.segments = value;
        draftChanged();
    });
    m_segments->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    form->addRow(m_segments);

    m_corners = addSlider(
        form, tr("Button corners"), u"buttonCorners"_s, 2, 24, [](int value) { return QString::number(value); },
        [this](int value) {
            m_draft.button.corner = value;
            m_draft.selected.corner = value;
        });
    return box;
}

QWidget* SkinEditorView::buildBody() {
    QFormLayout* form = nullptr;
    QGroupBox* box = group(tr("Body"), form);
    addSwatch(form, u"chassisTop"_s, tr("Metal"), tr("Body, modules, wells, rims and screws"),
              u"family-chassisTop"_s, SkinPalette::metal);

    m_surface = new QComboBox;
    m_surface->setObjectName(u"surface"_s);
    m_surface->setAccessibleName(tr("Surface"));
    for (const SurfaceChoice& choice : surfaceChoices)
        m_surface->addItem(tr(choice.label), QString(choice.tag));
    // activated fires only when the user chooses, not on the setCurrentIndex in sync, so it needs
    // no m_syncing check.
    connect(m_surface, &QComboBox::activated, this, &SkinEditorView::chooseSurface);
    auto* label = new QLabel(tr("Surface"));
    label->setBuddy(m_surface);
    form->addRow(label, m_surface);
    return box;
}

QWidget* SkinEditorView::buildText() {
    QFormLayout* form = nullptr;
    QGroupBox* box = group(tr("Text"), form);
    const std::array<std::pair<QString, QString>, 5> singles{{
        {u"wordmark"_s, tr("Logo")},
        {u"label"_s, tr("Headings")},
        {u"ink"_s, tr("Button text")},
        {u"inkOnAccent"_s, tr("Text on lit buttons")},
        {u"inkMono"_s, tr("Small print")},
    }};
    for (const auto& [key, label] : singles)
        addSwatch(form, key, label, {}, u"colour-"_s + key, {});
    return box;
}

QWidget* SkinEditorView::buildAllColours() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    m_allToggle = new QToolButton;
    m_allToggle->setObjectName(u"allColours"_s);
    m_allToggle->setText(tr("All colours"));
    m_allToggle->setAccessibleName(tr("All colours"));
    m_allToggle->setCheckable(true);
    m_allToggle->setAutoRaise(true);
    m_allToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_allToggle->setArrowType(Qt::RightArrow);
    m_allToggle->setFocusPolicy(Qt::StrongFocus);
    connect(m_allToggle, &QToolButton::toggled, this, &SkinEditorView::setShowAll);
    column->addWidget(m_allToggle);

    m_allColours = new QWidget;
    auto* form = new QFormLayout(m_allColours);
    form->setContentsMargins(20, 0, 12, 0);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // QMap keeps the keys sorted.
    const QMap<QString, QString>& colours = SkinTheme::defaultColors();
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        addSwatch(form, it.key(), it.key(), {}, u"all-"_s + it.key(), {});
    // Follows m_showAll when built; after that, setShowAll keeps the toggle, its arrow and the
    // section together.
    m_allColours->setVisible(m_showAll);
    column->addWidget(m_allColours);
    return section;
}

QWidget* SkinEditorView::buildButtonRow() {
    auto* row = new QWidget;
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);

    m_startOver = new QPushButton(tr("Start Over"));
    m_startOver->setObjectName(u"startOver"_s);
    connect(m_startOver, &QPushButton::clicked, this, &SkinEditorView::startOver);

    m_showFile = new QPushButton(tr("Show File"));
    m_showFile->setObjectName(u"showFile"_s);
    m_showFile->setToolTip(DesktopWords::text(DesktopWords::Phrase::selectSkinFile));
    m_showFile->setAccessibleDescription(m_showFile->toolTip());
    connect(m_showFile, &QPushButton::clicked, this, [this] { m_skins.revealCurrentFile(); });

    m_cancel = new QPushButton(tr("Cancel"));
    m_cancel->setObjectName(u"cancel"_s);
    connect(m_cancel, &QPushButton::clicked, this, &SkinEditorView::cancel);

    m_saveButton = new QPushButton(tr("Save Skin"));
    m_saveButton->setObjectName(u"saveSkin"_s);
    // The default button; the window-wide Return shortcut saves as well.
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, this, &SkinEditorView::save);

    for (QPushButton* button : {m_startOver, m_showFile, m_cancel, m_saveButton})
        button->setAccessibleName(button->text());

    buttons->addWidget(m_startOver);
    buttons->addWidget(m_showFile);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_saveButton);
    return row;
}

ColorSwatch* SkinEditorView::addSwatch(QFormLayout* form, const QString& key, const QString& label,
                                       const QString& help, const QString& objectName, Family family) {
    auto* swatch = new ColorSwatch(label, help);
    swatch->setObjectName(objectName);
    swatch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(swatch, &ColorSwatch::clicked, this,
            [this, key, label, family = std::move(family)] { pickColour(key, label, family); });
    auto* text = new QLabel(label);
    text->setBuddy(swatch);
    if (!help.isEmpty())
        text->setToolTip(help);
    // Swatches line up at the right edge, whatever the labels' widths.
    auto* field = new QWidget;
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(swatch);
    form->addRow(text, field);
    // Both maps are keyed by object name, which is unique per swatch, so the same colour key can
    // sit under several swatches.
    m_swatches.insert(objectName, swatch);
    m_swatchKeys.insert(objectName, key);
    return swatch;
}

QSlider* SkinEditorView::addSlider(QFormLayout* form, const QString& label, const QString& objectName,
                                   int minimum, int maximum, std::function<QString(int)> valueText,
                                   std::function<void(int)> apply) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(objectName);
    slider->setAccessibleName(label);
    slider->setRange(minimum, maximum);
    // A page step is a tenth of the range, at least 1: 0 to 100 steps by 10, and 2 to 24 by 2.
    slider->setPageStep(std::max(1, (maximum - minimum) / 10));
    slider->setFocusPolicy(Qt::StrongFocus);

    auto* value = new QLabel;
    // Wide enough for "00.00", so the label keeps its width as the value changes.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(u"00.00"_s));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto show = [slider, value, valueText = std::move(valueText)](int position) {
        const QString text = valueText(position);
        value->setText(text);
        slider->setAccessibleDescription(text);
    };
    // The label is filled once for the slider's first value; later values arrive through
    // valueChanged.
    show(slider->value());
    connect(slider, &QSlider::valueChanged, this, [this, show, apply = std::move(apply)](int position) {
        show(position);
        // The label and accessible description update even during sync; only the write to the
        // draft is skipped.
        if (m_syncing)
            return;
        apply(position);
        draftChanged();
    });

    auto* field = new QWidget;
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(slider, 1);
    row->addWidget(value);
    auto* text = new QLabel(label);
    text->setBuddy(slider);
    form->addRow(text, field);
    return slider;
}

// MARK: state

QString SkinEditorView::note() const {
    if (editsPersonalSkin())
        return tr("Saving updates this skin.");
    return tr("Saving makes a new skin of your own, based on %1.").arg(m_skins.current().name);
}

bool SkinEditorView::editsPersonalSkin() const {
    const auto& folder = m_skins.current().folder;
    // Only a skin whose folder lies inside the user's skin folder counts as personal; a skin
    // without a folder never does.
    return folder && isInside(*folder, m_skins.userFolder());
}

void SkinEditorView::setShowAll(bool show) {
    // Returning early when nothing changes also ends the round trip when setChecked emits toggled
    // back into this method.
    if (m_showAll == show)
        return;
    m_showAll = show;
    m_allToggle->setChecked(show);
    m_allToggle->setArrowType(show ? Qt::DownArrow : Qt::RightArrow);
    m_allColours->setVisible(show);
}

void SkinEditorView::begin() {
    // The open dialog edits the draft being replaced, so it closes first.
    closeColourDialog();
    // A preview still waiting belongs to the draft being dropped.
    cancelPreview();
    const LoadedSkin& current = m_skins.current();
    m_editingID = current.id;
    m_draft = current.theme;
    m_original = m_draft;
    m_saved = false;
    m_previewed = false;
    setError(std::nullopt);
    // A personal skin keeps its name; a copy of any other skin is offered as "My <name>".
    m_name = editsPersonalSkin() ? m_draft.name : tr("My %1").arg(m_draft.name);
    sync();
}

void SkinEditorView::save() {
    // A blank name or an open colour dialog blocks saving. This check matters because the Return
    // shortcut reaches this method even while the button is disabled.
    if (m_name.trimmed().isEmpty() || m_colourDialog)
        return;
    m_draft.name = m_name.trimmed();
    try {
        m_skins.save(m_draft);
    } catch (const FileError& failure) {
        setError(failure.message());
        // The draft stays as edited so that the save can be tried again; sync refreshes the
        // controls.
        sync();
        return;
    } catch (const std::exception& failure) {
        setError(QString::fromUtf8(failure.what()));
        sync();
        return;
    }
    m_saved = true;
    // begin then takes the store's current skin as the new original and clears the previewed flag.
    begin();
}

void SkinEditorView::startOver() {
    // Goes back to the draft that begin took; draftChanged previews it like any other edit.
    m_draft = m_original;
    draftChanged();
}

void SkinEditorView::cancel() {
    closeColourDialog();
    cancelPreview();
    if (m_previewed)
        m_skins.revert();
    // Marked as saved so that the closeEvent raised by close() does not revert a second time.
    m_saved = true;
    close();
}

void SkinEditorView::closeEvent(QCloseEvent* event) {
    closeColourDialog();
    cancelPreview();
    // Only a shown preview needs undoing; reloading an untouched skin gains nothing.
    if (!m_saved && m_previewed)
        m_skins.revert();
    m_closed = true;
    QWidget::closeEvent(event);
}

void SkinEditorView::showEvent(QShowEvent* event) {
    // Kept after closing and shown again: a fresh pass over the current skin.
    if (m_closed) {
        m_closed = false;
        begin();
    }
    QWidget::showEvent(event);
}

// MARK: pickers

void SkinEditorView::pickColour(const QString& key, const QString& title, const Family& family) {
    closeColourDialog();
    const QColor initial = m_draft.color(key);
    auto* dialog = new QColorDialog(initial, this);
    dialog->setObjectName(u"colourDialog"_s);
    dialog->setWindowTitle(title);
    // Qt's own dialog: it reports every colour the user passes through, so the
    // console follows live, and it takes the editor's dark palette.
    dialog->setOption(QColorDialog::DontUseNativeDialog, true);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    // Window-modal and shown with open(), so the call returns at once and the editor keeps running
    // while the dialog is up.
    dialog->setWindowModality(Qt::WindowModal);
    DarkPalette::apply(dialog);

    // Cancel puts back the whole draft: a family pick wrote several keys.
    const SkinTheme before = m_draft;
    // Shared by both connections, so a colour already applied through currentColorChanged is not
    // applied again on colorSelected.
    auto last = std::make_shared<QString>(SkinPalette::hex(initial));
    const auto apply = [this, key, family, last](const QColor& colour) {
        // Opening and confirming without a change writes nothing.
        const QString hex = SkinPalette::hex(colour);
        if (hex == *last)
            return;
        *last = hex;
        if (family) {
            // A family turns one chosen colour into several keys, each inserted into the draft.
            const SkinPalette::Family values = family(colour);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                m_draft.colors.insert(it.key(), it.value());
        } else {
            m_draft.colors.insert(key, hex);
        }
        draftChanged();
    };
    connect(dialog, &QColorDialog::currentColorChanged, this, apply);
    connect(dialog, &QColorDialog::colorSelected, this, apply);
    // Rejecting restores the snapshot taken before the dialog opened, even after live edits have
    // been previewed.
    connect(dialog, &QDialog::rejected, this, [this, before] {
        m_draft = before;
        draftChanged();
    });
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // Clears the pointer only if no newer dialog has replaced this one.
        if (m_colourDialog == dialog)
            m_colourDialog = nullptr;
        // Clearing the name keeps a dialog that is waiting to be deleted from being found by its
        // object name.
        dialog->setObjectName(QString());
        dialog->deleteLater();
    });
    m_colourDialog = dialog;
    dialog->open();
}

void SkinEditorView::closeColourDialog() {
    if (!m_colourDialog)
        return;
    QColorDialog* dialog = m_colourDialog;
    m_colourDialog = nullptr;
    // Whatever it still reports belongs to a draft that is gone.
    dialog->disconnect(this);
    dialog->setObjectName(QString());
    dialog->close();
    dialog->deleteLater();
}

void SkinEditorView::chooseSurface(int index) {
    const QString tag = m_surface->itemData(index).toString();
    for (const SurfaceChoice& choice : surfaceChoices) {
        if (tag != choice.tag)
            continue;
        const SkinTheme::Material material{QString(choice.texture), choice.strength, 1.0};
        // Choosing what the draft already has writes nothing. The contains check stops the default
        // Material that value() returns for a missing key from counting as a match.
        if (m_draft.materials.value(metalKey) == material && m_draft.materials.contains(metalKey))
            return;
        m_draft.materials.insert(metalKey, material);
        draftChanged();
        return;
    }
}

// MARK: draft and preview

void SkinEditorView::draftChanged() {
    sync();
    schedulePreview();
}

void SkinEditorView::schedulePreview() {
    // One timer holds the latest draft: edits within a frame share one
    // preview, and the first edit after a quiet spell shows at once.
    if (m_previewTimer.isActive())
        return;
    // With no preview yet, the elapsed time counts as a whole frame, so the first preview goes out
    // at once; 5 ms after a preview, the timer waits frameMs minus 5.
    const qint64 since = m_sincePreview.isValid() ? m_sincePreview.elapsed() : frameMs;
    m_previewTimer.start(since >= frameMs ? 0 : static_cast<int>(frameMs - since));
}

void SkinEditorView::showPreview() {
    // Timed from the moment the preview is sent, which is what the next schedulePreview measures
    // against.
    m_sincePreview.start();
    // Marks that the console now shows a draft, which cancel, closing and the destructor undo
    // through revert().
    m_previewed = true;
    m_skins.preview(m_draft);
}

void SkinEditorView::cancelPreview() {
    // Stopping drops only a pending preview; one already shown stays until it is reverted.
    m_previewTimer.stop();
}

void SkinEditorView::setError(const std::optional<QString>& error) {
    m_error = error;
    m_errorLabel->setText(error.value_or(QString()));
    // std::nullopt hides the label, but an empty message still shows it.
    m_errorLabel->setVisible(error.has_value());
}

void SkinEditorView::sync() {
    // Set for the whole pass so the controls' change signals, which setValue can emit, don't write
    // back into the draft.
    m_syncing = true;
    if (m_nameField->text() != m_name)
        m_nameField->setText(m_name);
    m_note->setText(note());

    for (auto it = m_swatches.cbegin(); it != m_swatches.cend(); ++it)
        (*it)->setColor(m_draft.color(m_swatchKeys.value(it.key())));

    // Draft values become slider positions: strength 0.85 becomes 85, and a corner of 9.6 rounds
    // to 10.
    m_strength->setValue(static_cast<int>(std::lround(m_draft.glow.strength * 100)));
    m_speed->setValue(static_cast<int>(std::lround(m_draft.glow.speed * 100)));
    m_corners->setValue(static_cast<int>(std::lround(m_draft.button.corner)));
    m_segments->setValue(m_draft.lamp.segments);
    syncSurface();

    m_showFile->setVisible(editsPersonalSkin());
    // Compared as JSON so that any field counts, including ones no control shows.
    m_startOver->setEnabled(m_draft.toJson() != m_original.toJson());
    m_saveButton->setEnabled(!m_name.trimmed().isEmpty());
    m_syncing = false;
}

void SkinEditorView::syncSurface() {
    const QString tag = surfaceTag(m_draft);
    // A texture of the skin's own has no choice of its own: it shows by name
    // until another surface is chosen.
    const int builtIn = static_cast<int>(surfaceChoices.size());
    // Searching past the built-in choices would find the extra entry itself, so any index at or
    // beyond builtIn counts as not found.
    int index = m_surface->findData(tag);
    if (index < 0 || index >= builtIn) {
        // There is at most one extra entry: it is added once and then relabelled in place.
        if (m_surface->count() == builtIn)
            m_surface->addItem(tag, tag);
        m_surface->setItemText(builtIn, tag);
        m_surface->setItemData(builtIn, tag);
        index = builtIn;
    } else if (m_surface->count() > builtIn) {
        // Back on a built-in choice, so the extra entry goes away.
        m_surface->removeItem(builtIn);
    }
    m_surface->setCurrentIndex(index);
}
