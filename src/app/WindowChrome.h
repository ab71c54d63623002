#pragma once

#include "app/WindowButton.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

class SkinStore;
class SkinTheme;
class QWindow;

// The console's top-level window. The artwork is the window: on Linux it has
// no frame, its close, minimise and zoom buttons are lamps at the places the
// artwork leaves for them, the background drags the window and the edges
// resize it. The window keeps the chassis's proportion and is cut to the
// chassis outline, so no square corners show where the desktop does not
// composite. On macOS the system's title bar stays.
class WindowChrome final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowChrome)

public:
    // How close to an edge (device-independent pixels) a press resizes rather than drags.
    static constexpr int resizeBand = 6;
    // Along an edge, how far from a corner a press still takes both edges.
    static constexpr int cornerReach = 18;

    // Follows the current skin of `skins` when given (not owned).
    explicit WindowChrome(SkinStore* skins = nullptr, QWidget* parent = nullptr);
    ~WindowChrome() override;

    // Puts `content` under the window buttons, filling the window; the window owns it.
    void setContent(QWidget* content);
    [[nodiscard]] QWidget* content() const { return m_content; }
    void setTheme(const SkinTheme& theme);
    [[nodiscard]] WindowButton* button(WindowButton::Role role) const;
    // The chassis outline the window is cut to, in window coordinates.
    [[nodiscard]] const QRegion& outline() const { return m_outline; }

    // The height that gives a window of `size` the chassis's proportion, or
    // none when it is already within the tolerance.
    [[nodiscard]] static std::optional<int> correctedHeight(const QSize& size);
    // The frame that restores the chassis's proportion after the user dragged
    // `edges` from `start` to `now`: the dragged side wins, the opposite edges stay.
    [[nodiscard]] static QRect settledGeometry(const QRect& now, const QSize& start, Qt::Edges edges);
    // Where a window button's centre lies in a window of `size`.
    [[nodiscard]] static QPointF buttonCentre(WindowButton::Role role, const QSizeF& size);
    // The chassis outline in a window of `size`, for a chassis corner radius in canvas units.
    [[nodiscard]] static QRegion chassisRegion(const QSize& size, double corner);
    // The edges a window point is close enough to resize, none inside.
    [[nodiscard]] static Qt::Edges edgesAt(const QPoint& point, const QSize& size);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void alignControls();
    void updateMask();
    void toggleZoom();
    void settle();
    [[nodiscard]] bool framed() const;
    void setEdgeCursor(Qt::Edges edges);
    void watchWindow();

    QPointer<QWidget> m_content;
    QMetaObject::Connection m_skinsChanged;
    std::array<WindowButton*, 3> m_buttons{};
    double m_corner = 14.0;
    QRegion m_outline;
    bool m_shown = false;
    QPointer<QWindow> m_watchedWindow;
    std::optional<Qt::CursorShape> m_edgeCursor;

    // A resize the user started on an edge; the proportion is restored once it settles.
    Qt::Edges m_resizeEdges;
    QSize m_resizeStart;
    QElapsedTimer m_resizeClock;
    QTimer m_settle;
};
