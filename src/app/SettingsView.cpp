/*
 * Builds the settings window: a Video group holding a checkbox bound to the AV1 setting, an
 * explanation, and a status row that stays hidden until the probe answers. Toggling the box writes
 * the setting to the shared QSettings and syncs it; keepAV1 reads it back whether the store kept a
 * bool or the text "true". Each show starts the probe unless one is still outstanding. Its answer
 * fills and colours the status row and refits the window, whose width is fixed and whose height
 * follows the wrapped texts.
 */
#include "app/SettingsView.h"

#include "platform/DesktopWords.h"
#include "ui/CanvasText.h"
#include "ui/DarkPalette.h"
#include "ui/Symbols.h"
#include "ui/TWTheme.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QShortcut>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWidth = 480;
constexpr int kBodySize = 13;
constexpr int kCalloutSize = 12;
constexpr int kSymbolSize = 16;
// The desktop's warning orange, readable on the dark page.
const QColor kOrange(255, 159, 10);

// Only WindowText changes, the role a QLabel draws its text with, so the rest of the dark palette
// is kept.
void paint(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

// Qt::Window makes this a window of its own while `parent` still owns it.
SettingsView::SettingsView(QSettings& settings, QWidget* parent, AV1Setting::Probe probe)
    : QWidget(parent, Qt::Window)
    , m_settings(settings)
    , m_probe(std::move(probe)) {
    setObjectName(u"settings"_s);
    setWindowTitle(tr("Settings"));
    setAccessibleName(tr("Settings"));
    DarkPalette::apply(this);
    setFont(CanvasText::font(kBodySize));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(TWTheme::padding), int(TWTheme::padding), int(TWTheme::padding),
                               int(TWTheme::padding));

    auto* video = new QGroupBox(tr("Video"), this);
    video->setObjectName(u"video"_s);
    video->setAccessibleName(tr("Video"));
    auto* section = new QVBoxLayout(video);
    section->setSpacing(10);

    m_toggle = new QCheckBox(tr("Keep AV1 video when available"), video);
    m_toggle->setObjectName(u"keepAV1"_s);
    m_toggle->setAccessibleName(m_toggle->text());
    // Checked from the stored value before the toggled connection exists, so this first check does
    // not write the setting back.
    m_toggle->setChecked(keepAV1());
    // The field colour of the dark palette all but hides the box on the page.
    QPalette togglePalette = m_toggle->palette();
    togglePalette.setColor(QPalette::Base, TWTheme::surface().lighter(170));
    m_toggle->setPalette(togglePalette);
    connect(m_toggle, &QCheckBox::toggled, this, &SettingsView::setKeepAV1);
    section->addWidget(m_toggle);

    auto* explanation = new QLabel(DesktopWords::text(DesktopWords::Phrase::av1Explanation), video);
    explanation->setObjectName(u"explanation"_s);
    // Plain text, so the phrase is never read as rich text markup.
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    explanation->setAccessibleName(explanation->text());
    section->addWidget(explanation);

    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    m_statusSymbol = new QLabel(video);
    m_statusSymbol->setObjectName(u"statusSymbol"_s);
    m_statusSymbol->setFont(Symbols::font(kSymbolSize));
    m_statusSymbol->setAlignment(Qt::AlignTop);
    m_statusText = new QLabel(video);
    m_statusText->setObjectName(u"status"_s);
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusText->setWordWrap(true);
    m_statusText->setFont(CanvasText::font(kCalloutSize));
    // The symbol keeps its own width; the text, with stretch 1, takes the rest of the row and
    // wraps in it.
    status->addWidget(m_statusSymbol, 0, Qt::AlignTop);
    status->addWidget(m_statusText, 1);
    section->addLayout(status);
    // Until the probe answers there is nothing true to say.
    m_statusSymbol->hide();
    m_statusText->hide();

    layout->addWidget(video);
    layout->addStretch(1);

    // Escape and the platform's Close shortcut both close the window.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);

    // Sized with the status row hidden; showSupport sizes it again once the row appears.
    fit();
}

// A fixed width, and the height the wrapped texts need at it.
void SettingsView::fit() {
    // Activated first so the layout accounts for widgets just shown or relabelled before it is
    // asked for a height.
    layout()->activate();
    // The height the layout needs at kWidth, wrapped labels and margins included.
    setFixedSize(kWidth, layout()->totalHeightForWidth(kWidth));
}

bool SettingsView::keepAV1() const {
    // As the download store reads it: text-based stores keep "true" / "false".
    const QVariant value = m_settings.value(AV1Setting::key);
    // A missing key or any other type reads as false, and a string counts only when it is exactly
    // "true": "True" or "1" give false.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString)
        return value.toString() == u"true"_s;
    return false;
}

void SettingsView::setKeepAV1(bool keep) {
    // Stored as a bool; sync writes it out now rather than whenever QSettings next saves.
    m_settings.setValue(AV1Setting::key, keep);
    m_settings.sync();
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show while a probe is outstanding starts no second one. With no probe, the status row
    // stays hidden.
    if (m_probing || !m_probe)
        return;
    m_probing = true;
    // The probe may answer after the window was closed and deleted; the QPointer turns that answer
    // into a no-op.
    const QPointer<SettingsView> self(this);
    m_probe(this, [self](bool plays) {
        if (!self)
            return;
        // Cleared before the status is shown, so the next show probes again.
        self->m_probing = false;
        self->showSupport(plays);
    });
}

void SettingsView::showSupport(bool plays) {
    m_plays = plays;
    using DesktopWords::Phrase;
    m_statusSymbol->setText(Symbols::ligature(plays ? u"checkmark.circle" : u"exclamationmark.triangle"));
    m_statusSymbol->setAccessibleName(plays ? tr("Supported") : tr("Warning"));
    m_statusText->setText(DesktopWords::text(plays ? Phrase::av1Plays : Phrase::av1CannotPlay));
    m_statusText->setAccessibleName(m_statusText->text());
    // A supported result is shown in the quiet colour and a missing one in warning orange, on both
    // symbol and text.
    const QColor color = plays ? TWTheme::quiet() : kOrange;
    paint(m_statusSymbol, color);
    paint(m_statusText, color);
    m_statusSymbol->show();
    m_statusText->show();
    // The row is now visible, so the window grows to the wrapped text's height.
    fit();
}
