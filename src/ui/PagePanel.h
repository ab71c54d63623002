#pragma once

#include "kit/StaticLayer.h"
#include "ui/WorkspacePage.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

class BackButton;
class ConsoleContext;

// The raised plate of the sites and updates pages, drawn over the console: a
// "Back to download" button at its top-left and, below it, the page's area.
// The content view places it and its parts; the panel paints its plate and
// the key-caps of console buttons inside it.
class PagePanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PagePanel)

public:
    static constexpr double padding = 18;
    static constexpr double spacing = 16;
    // Room around the plate for its drop shadow, in canvas units.
    static constexpr double shadowMargin = 8;

    PagePanel(ConsoleContext* context, QWidget* parent = nullptr);

    [[nodiscard]] BackButton* backButton() const { return m_back; }
    // The container a page's view goes into; none for the download page.
    [[nodiscard]] QWidget* pageArea(WorkspacePage page) const;
    // Shows the area of `page`.
    void setPage(WorkspacePage page);

    // Canvas rectangles: the widget (the plate and its shadow), the back
    // button and the page area.
    [[nodiscard]] static QRectF frame();
    [[nodiscard]] QRectF backRect() const;
    [[nodiscard]] QRectF areaRect() const;
    // What the plate covers for certain: the console beneath needs no repaint there.
    [[nodiscard]] static QRectF opaqueRect();

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPlate(QPainter& painter) const;

    QPointer<ConsoleContext> m_context;
    BackButton* m_back = nullptr;
    QWidget* m_sites = nullptr;
    QWidget* m_updates = nullptr;
    StaticLayer m_plate;
    QString m_themeKey;
};
