/*
 * Builds the console's link field and buttons as children of the given widget, wires them to the
 * download store, and keeps each control's text, kind, check state and drawn label in step with
 * the store. The constructor runs build, then bind, then every refresh once, so each control shows
 * the store's state before any store signal arrives. After that, each store signal calls only the
 * refreshes its change touches. A label is a closure passed to setLabel that captures what to show
 * and lays it out inside the frame it is given. canvasRect, inReadingOrder and buttons give the
 * content view the fixed rectangles, the keyboard order and the key-caps to draw.
 */
#include "ui/ConsoleControls.h"

#include "queue/DownloadStore.h"
#include "ui/AmpLayout.h"
#include "ui/CanvasText.h"
#include "ui/ConsoleButton.h"
#include "ui/ConsoleContext.h"
#include "ui/LinkField.h"
#include "ui/RevealButton.h"
#include "ui/Symbols.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Gap in canvas units between the pieces of a row, and between a ring or icon and its title.
constexpr double kSpacing = 8;
// Inner margin on each side of a frame, subtracted twice when a label works out how much room its
// text has.
constexpr double kPadding = 12;

// One piece of a label row: a text in its font, in a slot of fixed width or its own width.
struct Piece {
    QString text;
    QFont font;
    double slot = 0;
    // A piece with a slot keeps that width whatever its glyph measures, so icons of different
    // widths still line the titles up; otherwise the text's own measured width is used.
    double width() const { return slot > 0 ? slot : CanvasText::width(font, text); }
};

// The pieces side by side, centred in the frame.
void drawRow(QPainter& painter, const QRectF& frame, const QList<Piece>& pieces, const QColor& ink) {
    // The row's total width is every piece's width plus one gap between neighbours: widths 44, 60
    // and 19 give 123 + 2 × 8 = 139, so drawing starts 69.5 units left of the frame's centre.
    double total = 0;
    for (const Piece& piece : pieces)
        total += piece.width();
    total += kSpacing * double(pieces.size() - 1);
    double x = frame.center().x() - total / 2;
    painter.setPen(ink);
    for (const Piece& piece : pieces) {
        const double w = piece.width();
        painter.setFont(piece.font);
        // A little overhang keeps the last letter's tracking from clipping it.
        painter.drawText(QRectF(x, frame.top(), w + 2, frame.height()),
                         (piece.slot > 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter |
                             Qt::TextSingleLine,
                         piece.text);
        // Advances by the same width the total used, so the drawn row stays centred.
        x += w + kSpacing;
    }
}

// A symbol piece uses the symbol font and ligature; with no slot it takes a square of its own
// size, so symbol("chevron.right", 19) spans 19 units.
Piece symbol(const QString& name, double size, double slot = 0) {
    const QFont font = Symbols::font(size);
    return {Symbols::ligature(name), font, slot > 0 ? slot : size};
}

// The mode's radio ring with its title shrunk to fit.
ConsoleButton::Label qualityLabel(const QString& title, bool selected) {
    // The ring and title are laid out afresh on each call from the frame given, so one closure
    // fits any frame width.
    return [title, selected](QPainter& painter, const QRectF& frame, const QColor& ink) {
        constexpr double ring = 26;
        constexpr double stroke = 2.8;
        constexpr double dot = 13;
        const QFont font = CanvasText::font(23, QFont::ExtraBold);
        // Room for the title: a 200-unit frame leaves 200 − 24 − 26 − 8 = 142.
        const double room = frame.width() - 2 * kPadding - ring - kSpacing;
        const double natural = CanvasText::width(font, title);
        // A title that fits keeps its natural width; one wider than the room comes out at exactly
        // the room, since natural × max(room / natural, 0.6) is never below room: natural 160 or
        // 300 both give 142 in a 142-unit room.
        const double shown = std::min(natural * (natural > room ? std::max(room / natural, 0.6) : 1.0), room);
        // The ring, the gap and the shown title are centred together as one group.
        const double left = frame.center().x() - (ring + kSpacing + shown) / 2;
        const QRectF ringRect(left, frame.center().y() - ring / 2, ring, ring);

        painter.setPen(QPen(ink, stroke));
        painter.setBrush(Qt::NoBrush);
        // Insets the ellipse by half the stroke so the stroke's outer edge stays inside the
        // 26-unit ring box.
        painter.drawEllipse(ringRect.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            // The selected mode gets a filled 13-unit dot centred in the ring.
            painter.drawEllipse(QRectF(ringRect.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
        }
        painter.setPen(ink);
        painter.setFont(font);
        // The title's box starts one gap right of the ring and is one unit wider than its shown
        // width.
        CanvasText::drawFitted(painter,
                               QRectF(ringRect.right() + kSpacing, frame.top(), shown + 1, frame.height()),
                               title, Qt::AlignLeft, 0.6);
    };
}

// The pieces are moved into the closure once; every paint lays them out again with drawRow.
ConsoleButton::Label rowLabel(QList<Piece> pieces) {
    return [pieces = std::move(pieces)](QPainter& painter, const QRectF& frame, const QColor& ink) {
        drawRow(painter, frame, pieces, ink);
    };
}

} // namespace

ConsoleControls::ConsoleControls(DownloadStore& store, ConsoleContext* context, QWidget* parent)
    : QObject(parent)
    , m_store(store)
    , m_context(context) {
    // build must come before bind, since bind connects to the widgets build creates; the refreshes
    // then set every control's first state from the store.
    build(parent);
    bind();
    refreshLink();
    refreshPaste();
    refreshModes();
    refreshFolder();
    refreshDownload();
    refreshDetails();
}

ConsoleButton* ConsoleControls::quality(int i) const {
    // Out-of-range indexes give nullptr rather than touching the three-slot array.
    return i >= 0 && i < int(m_quality.size()) ? m_quality.at(std::size_t(i)) : nullptr;
}

DownloadMode ConsoleControls::qualityMode(int i) const {
    // Out-of-range indexes give a default-constructed mode.
    return i >= 0 && i < int(m_qualityModes.size()) ? m_qualityModes.at(std::size_t(i)) : DownloadMode();
}

void ConsoleControls::build(QWidget* parent) {
    // Each button is created with the parent widget and named by key.
    const auto button = [&](const QString& key, ConsoleButton::Kind kind) {
        auto* made = new ConsoleButton(m_context, parent);
        made->setObjectName(key);
        made->setKind(kind);
        return made;
    };

    m_link = new LinkField(m_context, parent);
    m_link->setObjectName(u"link"_s);

    // The paste button gets its label, tooltip and accessible name from refreshPaste, which
    // depends on whether the store is busy.
    m_paste = button(u"paste"_s, ConsoleButton::Kind::selected);
    // The kinds given to video and audio here are replaced by refreshModes in the constructor,
    // which sets them from the store's mode.
    m_video = button(u"video"_s, ConsoleButton::Kind::selected);
    m_video->setText(tr("Video"));
    m_video->setAccessibleName(tr("Video with sound"));
    // Checkable, so a click toggles the check; the click handlers then call refreshModes to set it
    // back from the store.
    m_video->setCheckable(true);
    m_audio = button(u"audio"_s, ConsoleButton::Kind::normal);
    m_audio->setText(tr("Audio"));
    m_audio->setAccessibleName(tr("Audio only"));
    m_audio->setCheckable(true);
    // Quality buttons start with no name, text or label; refreshModes fills these from the current
    // family's modes.
    for (ConsoleButton*& quality : m_quality) {
        quality = button(QString(), ConsoleButton::Kind::normal);
        quality->setCheckable(true);
    }

    m_folder = button(u"folder"_s, ConsoleButton::Kind::normal);
    m_folder->setAccessibleName(tr("Choose download folder"));
    m_change = button(u"folder-change"_s, ConsoleButton::Kind::normal);
    m_change->setText(tr("Change…"));
    m_change->setAccessibleName(tr("Change…"));
    // Change, Sites and Updates never change their labels, so theirs are set once here.
    m_change->setLabel(rowLabel({{tr("Change…"), CanvasText::font(20.5)}}));

    const auto pageLabel = [](const QString& symbolName, const QString& title) {
        // The page icon sits in a 44-unit slot so the globe and gear icons line the two titles up;
        // a chevron follows each title.
        return rowLabel({symbol(symbolName, 34, 44),
                         {title, CanvasText::font(25, QFont::Medium)},
                         symbol(u"chevron.right"_s, 19)});
    };
    m_sites = button(u"sites"_s, ConsoleButton::Kind::normal);
    m_sites->setText(tr("Sites"));
    m_sites->setAccessibleName(tr("Sites"));
    m_sites->setLabel(pageLabel(u"globe"_s, tr("Sites")));
    m_updates = button(u"updates"_s, ConsoleButton::Kind::normal);
    m_updates->setText(tr("Updates"));
    m_updates->setAccessibleName(tr("Updates"));
    m_updates->setLabel(pageLabel(u"gearshape"_s, tr("Updates")));

    // The download button's label, text and busy state come from refreshDownload.
    m_download = button(u"download"_s, ConsoleButton::Kind::action);

    m_options = new RevealButton(m_context, parent);
    m_options->setObjectName(u"options"_s);
    m_options->setDecor(tr("TW-001\nBUILT\nFOR\nCURIOUS\nMINDS"));
    m_options->setSymbol(u"slider.horizontal.3"_s);
    m_options->setTitle(tr("OPTIONS"));
    m_options->setToolTip(tr("Browser login options"));
    m_options->setAccessibleName(tr("More options and browser login"));

    m_details = new RevealButton(m_context, parent);
    m_details->setObjectName(u"details"_s);
    m_details->setDecor(tr("DOWNLOAD\nEXPLORE\nKEEP\nREPEAT"));
    m_details->setSymbol(u"list.bullet.rectangle"_s);
    m_details->setTitle(tr("DETAILS"));
    m_details->setToolTip(tr("Download details and retained source files"));
}

void ConsoleControls::bind() {
    DownloadStore* store = &m_store;
    connect(store, &DownloadStore::linkChanged, this, &ConsoleControls::refreshLink);
    // Busy changes the link field's accessible name, the paste icon and the download button's
    // title, so all three refresh.
    connect(store, &DownloadStore::busyChanged, this, [this] {
        refreshLink();
        refreshPaste();
        refreshDownload();
    });
    connect(store, &DownloadStore::stoppingChanged, this, &ConsoleControls::refreshDownload);
    // A new mode can switch the family, which changes the download button's title too.
    connect(store, &DownloadStore::modeChanged, this, [this] {
        refreshModes();
        refreshDownload();
    });
    connect(store, &DownloadStore::destinationChanged, this, &ConsoleControls::refreshFolder);
    connect(store, &DownloadStore::errorMessageChanged, this, &ConsoleControls::refreshDetails);

    // textEdited fires only for the user's edits, not for setText, so refreshLink writing the
    // store's link back cannot loop into setLink.
    connect(m_link, &QLineEdit::textEdited, this, [this](const QString& text) { m_store.setLink(text); });
    connect(m_link, &QLineEdit::returnPressed, this, &ConsoleControls::startOrNudgeRequested);

    connect(m_paste, &QAbstractButton::clicked, this, [this] {
        // The store is asked to paste first, so the busy check and the focus request follow the
        // pasted link.
        m_store.paste();
        // While a download runs the pasted link joins the queue at once.
        if (m_store.busy())
            m_store.start();
        Q_EMIT focusLinkRequested();
    });
    connect(m_video, &QAbstractButton::clicked, this, [this] {
        // Only a switch of family changes the mode; a click on the family already chosen leaves
        // the mode as it is and only restores the check.
        if (m_store.mode().isAudio())
            m_store.setMode(DownloadMode::maxQuality);
        refreshModes();
    });
    connect(m_audio, &QAbstractButton::clicked, this, [this] {
        if (!m_store.mode().isAudio())
            m_store.setMode(DownloadMode::audio);
        refreshModes();
    });
    // Each connection captures its own index, so a click maps to the mode that slot holds at that
    // moment.
    for (int i = 0; i < int(m_quality.size()); ++i)
        connect(m_quality.at(std::size_t(i)), &QAbstractButton::clicked, this,
                [this, i] { chooseQuality(i); });
    connect(m_folder, &QAbstractButton::clicked, this, [this] { m_store.chooseFolder(); });
    connect(m_change, &QAbstractButton::clicked, this, [this] { m_store.chooseFolder(); });
    connect(m_sites, &QAbstractButton::clicked, this, [this] { Q_EMIT pageRequested(WorkspacePage::sites); });
    connect(m_updates, &QAbstractButton::clicked, this,
            [this] { Q_EMIT pageRequested(WorkspacePage::updates); });
    connect(m_download, &QAbstractButton::clicked, this, [this] {
        // While busy the same button stops; while idle the window decides between starting and
        // nudging.
        if (m_store.busy())
            m_store.cancel();
        else
            Q_EMIT startOrNudgeRequested();
    });
    connect(m_options, &QAbstractButton::clicked, this, &ConsoleControls::optionsRequested);
    connect(m_details, &QAbstractButton::clicked, this, &ConsoleControls::detailsRequested);
}

void ConsoleControls::chooseQuality(int i) {
    m_store.setMode(qualityMode(i));
    // A click on the chosen mode toggled its check away; the store's mode is the truth.
    refreshModes();
}

void ConsoleControls::refreshLink() {
    // Comparing first skips setText when the store only echoes what the user typed, since setText
    // would move the cursor to the end and clear the field's undo history.
    if (m_link->text() != m_store.link())
        m_link->setText(m_store.link());
    m_link->setAccessibleName(m_store.busy() ? tr("Next link for the queue") : tr("Video or audio link"));
}

void ConsoleControls::refreshPaste() {
    const bool busy = m_store.busy();
    // While busy the paste icon shows adding to the queue, matching the click handler that starts
    // the pasted link at once.
    m_paste->setLabel(rowLabel({symbol(busy ? u"text.badge.plus"_s : u"arrow.right"_s, 34)}));
    m_paste->setToolTip(busy ? tr("Paste and add to the queue") : tr("Paste from clipboard"));
    m_paste->setAccessibleName(busy ? tr("Paste link into the queue") : tr("Paste link"));
}

void ConsoleControls::refreshModes() {
    const DownloadMode mode = m_store.mode();
    const bool audio = mode.isAudio();

    // Sets a family button's kind, check and label together; the chosen one gets a heavier title
    // weight.
    const auto family = [](ConsoleButton* button, bool chosen, Piece icon, const QString& title) {
        button->setKind(chosen ? ConsoleButton::Kind::selected : ConsoleButton::Kind::normal);
        button->setChecked(chosen);
        button->setLabel(rowLabel(
            {std::move(icon), {title, CanvasText::font(25, chosen ? QFont::DemiBold : QFont::Medium)}}));
    };
    family(m_video, !audio, symbol(u"video.fill"_s, 30, 44), tr("Video"));
    // The audio icon is a plain text glyph at 36 units, not a symbol-font ligature, in the same
    // 44-unit slot as the video icon.
    family(m_audio, audio, Piece{u"♫"_s, CanvasText::font(36), 44}, tr("Audio"));

    // The current family's modes, in the order allCases gives them.
    QList<DownloadMode> modes;
    for (const DownloadMode candidate : DownloadMode::allCases()) {
        if (candidate.isAudio() == audio)
            modes.append(candidate);
    }
    // Slot i shows the i-th mode of the family; a family of two hides the third button and leaves
    // its stored mode as it was.
    for (std::size_t i = 0; i < m_quality.size(); ++i) {
        ConsoleButton* button = m_quality.at(i);
        const bool present = qsizetype(i) < modes.size();
        // setHidden is called only when the visibility has to change.
        if (button->isHidden() == present)
            button->setHidden(!present);
        if (!present)
            continue;
        const DownloadMode choice = modes.at(qsizetype(i));
        const bool chosen = choice == mode;
        // Records which mode this slot stands for, so chooseQuality sets the store to what the
        // button shows.
        m_qualityModes.at(i) = choice;
        button->setObjectName(u"quality-"_s + choice.rawValue());
        button->setText(choice.shortTitle());
        button->setToolTip(choice.explanation());
        button->setAccessibleName(choice.shortTitle());
        button->setKind(chosen ? ConsoleButton::Kind::selected : ConsoleButton::Kind::normal);
        button->setChecked(chosen);
        button->setLabel(qualityLabel(choice.shortTitle(), chosen));
    }
}

// Both paths are cleaned first, so trailing slashes and "." parts do not defeat the comparisons.
QString ConsoleControls::displayPath(const QString& path, const QString& home) {
    const QString base = QDir::cleanPath(home);
    const QString clean = QDir::cleanPath(path);
    // An empty home or a root home is not shortened, which would otherwise turn every absolute
    // path into "~…".
    if (base.isEmpty() || base == u"/"_s)
        return clean;
    if (clean == base)
        return u"~"_s;
    // Needs a slash after the home, so with home "/home/a", "/home/a/Downloads" becomes
    // "~/Downloads" while "/home/ab" stays as it is; mid keeps the leading slash.
    if (clean.startsWith(base + u'/'))
        return u"~"_s + clean.mid(base.size());
    return clean;
}

void ConsoleControls::refreshFolder() {
    const QString path = m_store.destination();
    const QString shown = displayPath(path, QDir::homePath());
    // Button texts treat "&" as a shortcut marker; a folder name means it literally.
    m_folder->setText(QString(shown).replace(u'&', u"&&"_s));
    m_folder->setToolTip(path);
    m_folder->setAccessibleDescription(path);
    // The tooltip and accessible description keep the full path; only the drawn label is
    // shortened.
    m_folder->setLabel([shown](QPainter& painter, const QRectF& frame, const QColor& ink) {
        constexpr double slot = 40;
        const QFont font = CanvasText::font(20, QFont::Light);
        const double room = frame.width() - 2 * kPadding - slot - kSpacing;
        // The path is elided in the middle to the room left after padding, a 40-unit icon slot and
        // a gap, so both its start and its last folder stay visible.
        const QString text = QFontMetricsF(font).elidedText(shown, Qt::ElideMiddle, room);
        drawRow(painter, frame, {symbol(u"folder"_s, 30, slot), {text, font}}, ink);
    });
}

void ConsoleControls::refreshDownload() {
    const bool busy = m_store.busy();
    const bool audio = m_store.mode().isAudio();
    QString title;
    // Busy takes precedence over a waiting queue, and stopping over the plain stop title.
    if (busy)
        title = m_store.stopping() ? tr("Stopping…") : tr("Stop download");
    else if (m_resumesQueue)
        title = tr("Resume queue");
    else
        title = audio ? tr("Download audio") : tr("Download MP4");

    m_download->setBusy(busy);
    // The button rests while a stop is in progress or an engine update runs, whatever the title
    // says.
    m_download->setEnabled(!m_store.stopping() && !m_engineBusy);
    m_download->setText(title);
    // The accessible name leaves out the stopping and resume-queue titles and says only stop or
    // which family downloads.
    m_download->setAccessibleName(busy    ? tr("Stop download")
                                  : audio ? tr("Download audio")
                                          : tr("Download MP4"));
    const QString symbolName = busy ? u"stop.fill"_s : u"arrow.down.to.line"_s;
    m_download->setLabel([title, symbolName](QPainter& painter, const QRectF& frame, const QColor& ink) {
        constexpr double iconSize = 52;
        constexpr double gap = 18;
        constexpr double padding = 40;
        const QFont font = CanvasText::font(54, QFont::Bold);
        // Same fitting as the quality label at a larger size: room is the frame width less 2 × 40
        // padding, the 52-unit icon and an 18-unit gap.
        const double room = frame.width() - 2 * padding - iconSize - gap;
        const double natural = CanvasText::width(font, title);
        const double shown = std::min(natural * (natural > room ? std::max(room / natural, 0.6) : 1.0), room);
        const double left = frame.center().x() - (iconSize + gap + shown) / 2;
        painter.setPen(ink);
        painter.setFont(Symbols::font(iconSize));
        // The icon is centred in a 52-unit square at the left of the centred group.
        painter.drawText(QRectF(left, frame.top(), iconSize, frame.height()), Qt::AlignCenter,
                         Symbols::ligature(symbolName));
        painter.setFont(font);
        CanvasText::drawFitted(painter, QRectF(left + iconSize + gap, frame.top(), shown + 1, frame.height()),
                               title, Qt::AlignLeft, 0.6);
    });
}

void ConsoleControls::refreshDetails() {
    // Any error message, empty or not, counts as a failure.
    const bool failed = m_store.errorMessage().has_value();
    m_details->setAlert(failed);
    m_details->setAccessibleName(failed ? tr("Download failed. Open details") : tr("Download details"));
}

void ConsoleControls::setEngineBusy(bool busy) {
    // Repeated calls with the same value do not refresh the download button.
    if (m_engineBusy == busy)
        return;
    m_engineBusy = busy;
    refreshDownload();
}

void ConsoleControls::setResumesQueue(bool resumes) {
    // Repeated calls with the same value do not refresh the download button.
    if (m_resumesQueue == resumes)
        return;
    m_resumesQueue = resumes;
    refreshDownload();
}

QRectF ConsoleControls::canvasRect(const QWidget* control) const {
    // A null control gets an empty rectangle, as does any widget not in the table.
    if (!control)
        return {};
    // Pairs each control with its fixed layout rectangle; the table is built on each call and
    // searched in order.
    const std::array<std::pair<const QWidget*, QRectF>, 14> places{{
        {m_link, AMPLayout::link},
        {m_paste, AMPLayout::paste},
        {m_video, AMPLayout::video},
        {m_audio, AMPLayout::audio},
        {m_quality[0], AMPLayout::quality[0]},
        {m_quality[1], AMPLayout::quality[1]},
        {m_quality[2], AMPLayout::quality[2]},
        {m_folder, AMPLayout::folder},
        {m_change, AMPLayout::change},
        {m_sites, AMPLayout::sites},
        {m_updates, AMPLayout::updates},
        {m_download, AMPLayout::download},
        {m_options, AMPLayout::options},
        {m_details, AMPLayout::details},
    }};
    for (const auto& [widget, rect] : places) {
        if (widget == control)
            return rect;
    }
    return {};
}

QList<QWidget*> ConsoleControls::inReadingOrder() const {
    // Top to bottom, left to right; the footer reads options, download, details.
    return {m_link,   m_paste,  m_video, m_audio,   m_quality[0], m_quality[1], m_quality[2],
            m_folder, m_change, m_sites, m_updates, m_options,    m_download,   m_details};
}

QList<ConsoleButton*> ConsoleControls::buttons() const {
    // Only ConsoleButtons: the link field and the two reveal buttons are left out, giving 11
    // entries.
    return {m_paste,  m_video,  m_audio, m_quality[0], m_quality[1], m_quality[2],
            m_folder, m_change, m_sites, m_updates,    m_download};
}
