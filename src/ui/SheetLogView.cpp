#include "ui/SheetLogView.h"

#include "ui/TWTheme.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

namespace {

// How much of the shown log's end is looked for in the new one.
constexpr qsizetype kProbe = 64;
// The scroll bar sits this far inside the rounded box; the text keeps the rest of the padding.
constexpr int kInset = 4;

} // namespace

SheetLogView::SheetLogView(const QString& emptyText, QWidget* parent)
    : QFrame(parent)
    , m_text(new QPlainTextEdit(this))
    , m_emptyText(emptyText) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->addWidget(m_text);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(fontSize);
    m_text->setFont(mono);
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setTabChangesFocus(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->document()->setDocumentMargin(padding - kInset);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setAutoFillBackground(false);
    m_text->setPlainText(m_emptyText);
}

void SheetLogView::setLog(const QString& log) {
    if (log == m_log)
        return;
    QScrollBar* bar = m_text->verticalScrollBar();
    const bool followEnd = bar->value() >= bar->maximum();
    const bool patched = !m_log.isEmpty() && !log.isEmpty() && patch(log);
    m_log = log;
    if (!patched) {
        const int position = bar->value();
        m_text->setPlainText(m_log.isEmpty() ? m_emptyText : m_log);
        bar->setValue(position);
    }
    if (followEnd)
        bar->setValue(bar->maximum());
}

bool SheetLogView::patch(const QString& log) {
    // The store keeps the last characters of a growing text: the new log is
    // the shown one, perhaps without its start, followed by new lines.
    qsizetype cut = -1;
    if (log.startsWith(m_log)) {
        cut = 0;
    } else {
        const QString probe = m_log.right(kProbe);
        for (qsizetype at = log.indexOf(probe); at >= 0 && cut < 0; at = log.indexOf(probe, at + 1)) {
            const qsizetype kept = at + probe.size();
            const qsizetype start = m_log.size() - kept;
            if (start >= 0 && QStringView(m_log).sliced(start) == QStringView(log).first(kept))
                cut = start;
        }
    }
    if (cut < 0)
        return false;

    QTextCursor cursor(m_text->document());
    cursor.beginEditBlock();
    if (cut > 0) {
        cursor.setPosition(0);
        cursor.setPosition(int(cut), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(log.sliced(m_log.size() - cut));
    cursor.endEditBlock();
    // Characters the document stores otherwise (a lone carriage return, say)
    // shift its positions: then it is shown afresh.
    return m_text->toPlainText() == log;
}

void SheetLogView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(box, TWTheme::rail());
}
