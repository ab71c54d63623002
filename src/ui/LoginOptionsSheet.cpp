/*
 * Builds a dialog where the user picks which browser's login downloads use. The picker writes
 * straight into DownloadStore. refresh pulls the store's choice and busy state back into the
 * picker whenever either one changes, so the dialog never holds a choice of its own. Done only
 * closes the dialog.
 */
#include "ui/LoginOptionsSheet.h"

#include "platform/DesktopWords.h"
#include "queue/DownloadStore.h"
#include "ui/SheetStyle.h"
#include "ui/TWTheme.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSubtitleSize = 14;
constexpr int kNoteSize = 12;
constexpr int kGap = 14;

} // namespace

LoginOptionsSheet::LoginOptionsSheet(DownloadStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store) {
    setObjectName(u"loginOptionsSheet"_s);
    setWindowTitle(tr("Browser Login Options"));
    SheetStyle::prepare(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(SheetStyle::padding, SheetStyle::padding, SheetStyle::padding,
                               SheetStyle::padding);
    layout->setSpacing(kGap);

    QLabel* title =
        SheetStyle::label(this, tr("Videos with a login"), SheetStyle::headingSize, QFont::DemiBold);
    title->setObjectName(u"title"_s);
    layout->addWidget(title);
    QLabel* subtitle = SheetStyle::label(
        this, tr("Use the account you are already signed into in your browser."), kSubtitleSize);
    layout->addWidget(subtitle);

    auto* pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(10);
    QLabel* pickerLabel = SheetStyle::label(this, tr("Use login from"), SheetStyle::bodySize);
    pickerLabel->setWordWrap(false);
    m_picker = new QComboBox(this);
    m_picker->setObjectName(u"browserPicker"_s);
    m_picker->setAccessibleName(tr("Use login from"));
    // Each item carries its session's raw value as data. Both the lookup in refresh and the change
    // handler below rely on it.
    for (const BrowserSession session : BrowserSession::allCases()) {
#ifndef Q_OS_MACOS
        // The engine reads Safari's cookies only on macOS: offered here, it could only fail.
        // A choice stored before stays visible so the picker never lies about it.
        if (session == BrowserSession::safari && m_store.browser() != session)
            continue;
#endif
        m_picker->addItem(session.title(), session.rawValue());
    }
    pickerLabel->setBuddy(m_picker);
    pickerRow->addWidget(pickerLabel);
    pickerRow->addWidget(m_picker, 1);
    layout->addLayout(pickerRow);

    QLabel* note = SheetStyle::label(this, DesktopWords::text(DesktopWords::Phrase::loginOptionsNote),
                                     kNoteSize, QFont::Normal, TWTheme::quiet());
    note->setObjectName(u"note"_s);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* done = SheetStyle::button(this, tr("Done"));
    done->setObjectName(u"done"_s);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    // The choice reaches the store at once; there is nothing to cancel.
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An item whose raw value does not parse as a session is ignored rather than stored.
        if (const auto session = BrowserSession::fromRawValue(m_picker->itemData(index).toString()))
            m_store.setBrowser(*session);
    });
    connect(&m_store, &DownloadStore::browserChanged, this, &LoginOptionsSheet::refresh);
    connect(&m_store, &DownloadStore::busyChanged, this, &LoginOptionsSheet::refresh);
    // Selects the stored choice before the dialog is shown.
    refresh();

    setFixedWidth(sheetWidth);
    // When the layout supports height-for-width, the height follows the wrapped labels at the
    // fixed width.
    resize(sheetWidth,
           layout->hasHeightForWidth() ? layout->totalHeightForWidth(sheetWidth) : sizeHint().height());
    // Focus starts on the picker so the keyboard can change the choice at once.
    m_picker->setFocus(Qt::OtherFocusReason);
}

void LoginOptionsSheet::refresh() {
    {
        // Blocking signals stops this programmatic selection from writing the same choice back to
        // the store through the change handler.
        const QSignalBlocker quiet(m_picker);
        // If the stored browser has no item, findData returns -1 and the picker shows no
        // selection.
        m_picker->setCurrentIndex(m_picker->findData(m_store.browser().rawValue()));
    }
    // A running job keeps the login it started with.
    m_picker->setEnabled(!m_store.busy());
}
