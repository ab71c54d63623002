/*
 * Shows the store's details log in a dialog and, once a job has finished, offers a button that
 * opens that job's work folder through the store's desktop hook. The constructor lays out a
 * heading, the log view and a button row, then ties three store signals to refresh(), which
 * re-reads the details, the work folder and the busy flag each time, so the sheet stays current
 * while it is open. openOriginals() reads the work folder again at the moment of the click instead
 * of keeping one from the last refresh.
 */
#include "ui/DownloadDetailsSheet.h"

#include "queue/DownloadStore.h"
#include "ui/SheetLogView.h"
#include "ui/SheetStyle.h"
#include "ui/UiLog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Spacing in pixels between the heading, the log and the button row.
constexpr int kGap = 14;

} // namespace

DownloadDetailsSheet::DownloadDetailsSheet(DownloadStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store) {
    setObjectName(u"downloadDetailsSheet"_s);
    setWindowTitle(tr("Download Details"));
    SheetStyle::prepare(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(SheetStyle::padding, SheetStyle::padding, SheetStyle::padding,
                               SheetStyle::padding);
    layout->setSpacing(kGap);

    QLabel* heading =
        SheetStyle::label(this, tr("Download details"), SheetStyle::headingSize, QFont::DemiBold);
    heading->setObjectName(u"heading"_s);
    layout->addWidget(heading);

    m_log = new SheetLogView(tr("No messages."), this);
    m_log->setObjectName(u"messages"_s);
    m_log->textView()->setObjectName(u"messageText"_s);
    m_log->textView()->setAccessibleName(tr("Download messages"));
    layout->addWidget(m_log, 1);

    auto* buttons = new QHBoxLayout;
    m_originals = SheetStyle::button(this, tr("Originals (kept 7 days)"));
    m_originals->setObjectName(u"originals"_s);
    // Not auto-default, so pressing Return in the sheet triggers Done, the default button, and
    // never opens the folder.
    m_originals->setAutoDefault(false);
    connect(m_originals, &QPushButton::clicked, this, &DownloadDetailsSheet::openOriginals);
    QPushButton* done = SheetStyle::button(this, tr("Done"));
    done->setObjectName(u"done"_s);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_originals);
    buttons->addStretch(1);
    buttons->addWidget(done);
    layout->addLayout(buttons);

    // The log keeps growing while the sheet is open.
    connect(&m_store, &DownloadStore::detailsChanged, this, &DownloadDetailsSheet::refresh);
    connect(&m_store, &DownloadStore::workChanged, this, &DownloadDetailsSheet::refresh);
    connect(&m_store, &DownloadStore::busyChanged, this, &DownloadDetailsSheet::refresh);
    // The first refresh fills the log and sets the button's visibility before any store signal
    // arrives.
    refresh();

    resize(sheetWidth, sheetHeight);
    // The minimum is two thirds of the default size each way, 413 by 253 for 620 by 380, unless
    // the layout's own hint asks for more.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(sheetWidth * 2 / 3, sheetHeight * 2 / 3)));
    done->setFocus(Qt::OtherFocusReason);
}

void DownloadDetailsSheet::refresh() {
    m_log->setLog(m_store.details());
    // Only a finished job's folder: a running one is still being written.
    m_originals->setVisible(m_store.work().has_value() && !m_store.busy());
}

void DownloadDetailsSheet::openOriginals() {
    const std::optional<QString> work = m_store.work();
    // The work folder can be gone by the time of the click; with none there is nothing to open.
    if (!work)
        return;
    // The desktop hook is a callable that may be empty; the request is then only logged at info
    // level.
    if (!m_store.desktop.open) {
        qCInfo(lcUi) << "no desktop to open the originals folder" << *work;
        return;
    }
    m_store.desktop.open(QUrl::fromLocalFile(*work));
}
