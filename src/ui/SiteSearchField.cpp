/*
 * Builds a composite search field: a frameless QLineEdit and a painted clear button sit inside a
 * widget that draws its own rounded frame and magnifying glass. Every change to the line edit's
 * text shows or hides the clear button and is passed on as textChanged. setScale resets the fonts
 * and the child geometry, and layoutChildren runs again on every resize. An event filter on the
 * line edit repaints the frame when focus changes and lets Escape clear a field that has text.
 */
#include "ui/SiteSearchField.h"

#include "ui/SitePageMetrics.h"
#include "ui/Symbols.h"
#include "ui/TWTheme.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kHeight = 46;
constexpr double kRadius = 10;
constexpr double kPadX = 14;
constexpr double kGlass = 20;
constexpr double kGap = 10;
constexpr double kClear = 30;
constexpr double kClearSymbol = 18;
constexpr double kTextSize = 14;

// The clear button: the filled cross, brighter under the pointer, with a ring for keyboard focus.
class ClearButton final : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent)
        : QAbstractButton(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::ArrowCursor);
        // Makes the pointer entering and leaving repaint the button, which the underMouse shading
        // in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
    }

    double scale = 1;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double symbol = std::max(kClearSymbol * scale, SitePageMetrics::minimumPixels);
        painter.setFont(Symbols::font(symbol));
        QColor ink = TWTheme::quiet();
        if (!underMouse())
            ink.setAlphaF(0.75f);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, Symbols::ligature(u"xmark.circle.fill"));
        if (hasFocus() && m_keyboardFocus) {
            painter.setPen(QPen(TWTheme::signal(), std::max(1.5, 2 * scale)));
            painter.setBrush(Qt::NoBrush);
            const double d = symbol + 6;
            painter.drawEllipse(QRectF(rect()).center(), d / 2, d / 2);
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Return and Enter click the button as well, besides the keys the base class already
        // handles.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            event->accept();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        // Focus for any reason except a mouse click counts as keyboard focus, so clicking the
        // button shows no ring.
        m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
        QAbstractButton::focusInEvent(event);
    }

private:
    bool m_keyboardFocus = false;
};

} // namespace

SiteSearchField::SiteSearchField(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_clear(new ClearButton(this)) {
    setCursor(Qt::IBeamCursor);
    m_edit->setObjectName(u"sites-search"_s);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(tr("Search a site or platform…"));
    m_edit->setAccessibleName(tr("Search supported sites"));
    // The line edit's built-in clear action stays off, because ClearButton takes its place.
    m_edit->setClearButtonEnabled(false);
    // The field paints its own ground and outline.
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    // The filter lets this widget see the line edit's focus and key events, handled in
    // eventFilter.
    m_edit->installEventFilter(this);
    // Focus given to the field goes on to the text.
    setFocusProxy(m_edit);

    m_clear->setObjectName(u"sites-clear"_s);
    m_clear->setAccessibleName(tr("Clear search"));
    m_clear->setToolTip(tr("Clear search"));
    m_clear->hide();
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        // Read before clearing, because clear() hides the button through textChanged, and a hidden
        // button loses focus.
        const bool hadFocus = m_clear->hasFocus();
        m_edit->clear();
        // The button goes away with the text; the search keeps the keyboard.
        if (hadFocus)
            m_edit->setFocus(Qt::OtherFocusReason);
    });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
    setScale(1);
}

QString SiteSearchField::text() const {
    return m_edit->text();
}

void SiteSearchField::setText(const QString& text) {
    // Setting the same text again would still clear the selection and undo history and move the
    // cursor to the end.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void SiteSearchField::setScale(double scale) {
    m_scale = scale;
    m_edit->setFont(SitePageMetrics::font(kTextSize, scale));
    // The cast holds because m_clear is always constructed as a ClearButton.
    static_cast<ClearButton*>(m_clear)->scale = scale;
    // updateGeometry reports the changed size hint to the layout; layoutChildren places the
    // children at the current size straight away.
    updateGeometry();
    layoutChildren();
    update();
}

QSize SiteSearchField::sizeHint() const {
    // At least 46 units tall, or the font's line height plus 16 pixels when minimum-size text
    // outgrows that.
    const double height = std::max(kHeight * m_scale, QFontMetricsF(m_edit->font()).height() + 16);
    return {static_cast<int>(std::ceil(400 * m_scale)), static_cast<int>(std::ceil(height))};
}

void SiteSearchField::layoutChildren() {
    const double s = m_scale;
    const double glass = std::max(kGlass * s, SitePageMetrics::minimumPixels);
    // The text starts after the padding, the glass and a gap: at scale 1 that is 14 + 20 + 10 = 44
    // pixels.
    const int left = static_cast<int>(std::lround(kPadX * s + glass + kGap * s));
    const int clear = static_cast<int>(std::lround(std::max(kClear * s, SitePageMetrics::minimumPixels + 8)));
    const int right = static_cast<int>(std::lround(kPadX * s * 0.5));
    m_clear->setGeometry(width() - right - clear, (height() - clear) / 2, clear, clear);
    const int editHeight = static_cast<int>(std::ceil(QFontMetricsF(m_edit->font()).height() + 6));
    // Four more pixels separate the text from the clear button, and the width clamps at zero in a
    // very narrow field.
    m_edit->setGeometry(left, (height() - editHeight) / 2, std::max(0, width() - left - right - clear - 4),
                        editHeight);
}

void SiteSearchField::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void SiteSearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool focused = m_edit->hasFocus();
    // A focused outline is at least 1.5 pixels wide. The frame is inset by half the pen plus half
    // a pixel so the whole stroke stays inside the widget.
    const double edge = focused ? std::max(1.5, 2 * m_scale) : 1.0;
    const QRectF frame =
        QRectF(rect()).adjusted(edge / 2 + 0.5, edge / 2 + 0.5, -edge / 2 - 0.5, -edge / 2 - 0.5);
    painter.setPen(QPen(focused ? TWTheme::signal() : TWTheme::line(), edge));
    painter.setBrush(TWTheme::rail());
    const double radius = kRadius * m_scale;
    painter.drawRoundedRect(frame, radius, radius);

    const double glass = std::max(kGlass * m_scale, SitePageMetrics::minimumPixels);
    painter.setFont(Symbols::font(glass));
    painter.setPen(TWTheme::quiet());
    painter.drawText(QRectF(kPadX * m_scale, 0, glass, height()), Qt::AlignCenter,
                     Symbols::ligature(u"magnifyingglass"));
}

void SiteSearchField::mousePressEvent(QMouseEvent* event) {
    // The whole field is the text's target, the glass and the margins too.
    m_edit->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

bool SiteSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            update();
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
                !m_edit->text().isEmpty()) {
                m_edit->clear();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
