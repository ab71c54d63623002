/*
 * Gives sheet dialogs their dark palette and body font, and builds their push buttons and
 * plain-text labels at the sheets' fixed sizes.
 */
#include "ui/SheetStyle.h"

#include "ui/CanvasText.h"
#include "ui/DarkPalette.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace SheetStyle {

void prepare(QDialog* sheet) {
    DarkPalette::apply(sheet);
    sheet->setFont(CanvasText::font(bodySize));
}

QPushButton* button(QWidget* parent, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setMinimumHeight(buttonHeight);
    // Sixteen units are added to the button's natural width, which keeps its text from touching
    // the edges.
    button->setMinimumWidth(button->sizeHint().width() + 16);
    return button;
}

QLabel* label(QWidget* parent, const QString& text, int pixelSize, QFont::Weight weight,
              const QColor& color) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps any markup in the text from being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(CanvasText::font(pixelSize, weight));
    // With an invalid colour the label keeps the palette it inherits.
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

} // namespace SheetStyle
