#pragma once

#include "skins/SkinTheme.h"
#include "ui/ConsoleButton.h"
#include "ui/ConsoleContext.h"
#include "ui/LinkField.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

#include <cmath>

// A stand-in for the content view: a plain background, the key-caps of every
// visible console button under the controls, and the controls placed at their
// canvas rectangles through the canvas transform.
class ConsoleHost final : public QWidget {
public:
    explicit ConsoleHost(QColor background = QColor(0x30, 0x32, 0x36))
        : m_background(background) {}

    ConsoleContext context;

    void place(QWidget* widget, const QRectF& canvas) {
        m_places.append({widget, canvas});
        placeOne(widget, canvas);
    }

    // The whole canvas fitted into `size` window pixels.
    void fit(const QSize& size) {
        resize(size);
        context.setTransform(CanvasTransform::fitting(QSizeF(size)));
        for (const auto& [widget, canvas] : m_places) {
            if (widget)
                placeOne(widget, canvas);
        }
    }

    // The window's pixels of a canvas rectangle.
    [[nodiscard]] QImage snapshot(const QRectF& canvas) {
        const QRect area = context.transform().toWindow(canvas).toAlignedRect();
        return grab(area).toImage();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(context.transform().matrix());
        for (const ConsoleButton* button : findChildren<ConsoleButton*>()) {
            if (button->isVisibleTo(this))
                button->paintBackground(painter, button->canvasFrame(this));
        }
    }

private:
    void placeOne(QWidget* widget, const QRectF& canvas) {
        const QRectF window = context.transform().toWindow(canvas);
        const QPoint topLeft(int(std::lround(window.left())), int(std::lround(window.top())));
        const QPoint bottomRight(int(std::lround(window.right())), int(std::lround(window.bottom())));
        widget->setGeometry(QRect(topLeft, bottomRight - QPoint(1, 1)));
        if (auto* field = qobject_cast<LinkField*>(widget)) {
            QFont font = field->font();
            font.setPixelSize(std::max(1, int(std::lround(LinkField::fontSize * context.scale()))));
            field->setFont(font);
        }
    }

    QColor m_background;
    QList<QPair<QPointer<QWidget>, QRectF>> m_places;
};
