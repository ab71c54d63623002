#include "app/WindowChrome.h"

#include "app/AmpWindowMetrics.h"
#include "kit/RoundedShape.h"
#include "skins/SkinStore.h"
#include "ui/AmpLayout.h"
#include "ui/CanvasTransform.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// macOS keeps its own title bar and buttons; elsewhere the artwork is the frame.
#ifdef Q_OS_MACOS
constexpr bool drawnFrame = false;
#else
constexpr bool drawnFrame = true;
#endif

// How long a resize on an edge must rest before the proportion is restored,
// and how long a press on an edge may wait before the drag begins.
constexpr int settleDelay = 400;
constexpr int patience = 5000;

// Where the artwork's top strip, which holds the window buttons, ends (canvas units).
constexpr double titleStripBottom = 57.0;

std::size_t slot(WindowButton::Role role) {
    return static_cast<std::size_t>(role);
}

Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool left = edges.testFlag(Qt::LeftEdge), right = edges.testFlag(Qt::RightEdge);
    const bool top = edges.testFlag(Qt::TopEdge), bottom = edges.testFlag(Qt::BottomEdge);
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    return left || right ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

WindowChrome::WindowChrome(SkinStore* skins, QWidget* parent)
    : QWidget(parent) {
    setWindowTitle(tr("Tapewell"));
    setMinimumSize(AMPWindowMetrics::minimumWidth, AMPWindowMetrics::minimumHeight);
    resize(AMPWindowMetrics::defaultWidth, AMPWindowMetrics::defaultHeight);
    if constexpr (drawnFrame) {
        setWindowFlag(Qt::FramelessWindowHint);
        // Where the desktop composites, the chassis's rounded corners blend
        // with it; the mask below covers the desktops that do not.
        setAttribute(Qt::WA_TranslucentBackground);
    }

    for (const WindowButton::Role role :
         {WindowButton::Role::close, WindowButton::Role::minimize, WindowButton::Role::zoom}) {
        auto* button = new WindowButton(role, this);
        button->setVisible(drawnFrame);
        m_buttons[slot(role)] = button;
        connect(button, &WindowButton::hoverChanged, this, [this] {
            const bool any = std::any_of(m_buttons.begin(), m_buttons.end(),
                                         [](const WindowButton* b) { return b->hovered(); });
            for (WindowButton* b : m_buttons)
                b->setGroupHover(any);
        });
    }
    connect(button(WindowButton::Role::close), &QAbstractButton::clicked, this, &QWidget::close);
    connect(button(WindowButton::Role::minimize), &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(button(WindowButton::Role::zoom), &QAbstractButton::clicked, this, &WindowChrome::toggleZoom);

    m_settle.setSingleShot(true);
    m_settle.setInterval(settleDelay);
    connect(&m_settle, &QTimer::timeout, this, &WindowChrome::settle);

    if (skins) {
        setTheme(skins->current().theme);
        m_skinsChanged = connect(skins, &SkinStore::currentChanged, this,
                                 [this, skins] { setTheme(skins->current().theme); });
    } else {
        setTheme(SkinTheme());
    }
    alignControls();
    updateMask();
}

WindowChrome::~WindowChrome() {
    // A child going away (the skin editor) may still change the skin: by then
    // this window is half gone and must not restyle itself.
    disconnect(m_skinsChanged);
    setEdgeCursor({});
}

void WindowChrome::setContent(QWidget* content) {
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
        content->lower();
        // Reparenting puts a widget at the end of the focus chain: the window
        // buttons come after the console's controls, and the first control,
        // not Close, takes the focus when the window opens.
        for (WindowButton* b : m_buttons) {
            b->setParent(nullptr);
            b->setParent(this);
            b->setVisible(drawnFrame);
        }
        alignControls();
    }
}

void WindowChrome::setTheme(const SkinTheme& theme) {
    for (WindowButton* b : m_buttons)
        b->setLook(WindowButton::look(theme, b->role()));
    const double corner = theme.chassis.corner.value_or(14.0);
    if (corner != m_corner) {
        m_corner = corner;
        updateMask();
    }
}

WindowButton* WindowChrome::button(WindowButton::Role role) const {
    return m_buttons[slot(role)];
}

std::optional<int> WindowChrome::correctedHeight(const QSize& size) {
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    const double ratio = static_cast<double>(size.width()) / size.height();
    if (std::abs(ratio - AMPWindowMetrics::aspect) <= AMPWindowMetrics::aspectTolerance)
        return std::nullopt;
    return qRound(size.width() / AMPWindowMetrics::aspect);
}

QRect WindowChrome::settledGeometry(const QRect& now, const QSize& start, Qt::Edges edges) {
    if (!correctedHeight(now.size()))
        return now;
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    bool keepWidth = horizontal;
    if (horizontal && vertical && start.isValid()) {
        // A corner: the side that moved most, relative to its length.
        const double dw =
            std::abs(now.width() - start.width()) / static_cast<double>(std::max(1, start.width()));
        const double dh =
            std::abs(now.height() - start.height()) / static_cast<double>(std::max(1, start.height()));
        keepWidth = dw >= dh;
    }
    QSize size = keepWidth ? QSize(now.width(), qRound(now.width() / AMPWindowMetrics::aspect))
                           : QSize(qRound(now.height() * AMPWindowMetrics::aspect), now.height());
    if (size.width() < AMPWindowMetrics::minimumWidth || size.height() < AMPWindowMetrics::minimumHeight)
        size = QSize(AMPWindowMetrics::minimumWidth, AMPWindowMetrics::minimumHeight);

    // The edges opposite the dragged ones stay where they are.
    QRect result(now.topLeft(), size);
    if (edges.testFlag(Qt::LeftEdge))
        result.moveRight(now.right());
    if (edges.testFlag(Qt::TopEdge))
        result.moveBottom(now.bottom());
    return result;
}

QPointF WindowChrome::buttonCentre(WindowButton::Role role, const QSizeF& size) {
    const CanvasTransform transform = CanvasTransform::fitting(size);
    return transform.toWindow(QPointF(AMPLayout::windowButtonX.at(slot(role)), AMPLayout::windowButtonY));
}

QRegion WindowChrome::chassisRegion(const QSize& size, double corner) {
    const CanvasTransform transform = CanvasTransform::fitting(QSizeF(size));
    const QPainterPath outline =
        RoundedShape{corner * transform.scale}.path(transform.toWindow(AMPLayout::chassis));
    return QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill);
}

Qt::Edges WindowChrome::edgesAt(const QPoint& point, const QSize& size) {
    if (!QRect(QPoint(0, 0), size).contains(point))
        return {};
    const int x = point.x(), y = point.y();
    const int right = size.width() - 1 - x, bottom = size.height() - 1 - y;
    Qt::Edges edges;
    const bool nearLeft = x < resizeBand, nearRight = right < resizeBand;
    const bool nearTop = y < resizeBand, nearBottom = bottom < resizeBand;
    if (!nearLeft && !nearRight && !nearTop && !nearBottom)
        return {};
    // Near a corner, a press on either edge takes both.
    if (nearLeft || (x < cornerReach && (nearTop || nearBottom)))
        edges |= Qt::LeftEdge;
    if (nearRight || (right < cornerReach && (nearTop || nearBottom)))
        edges |= Qt::RightEdge;
    if (nearTop || (y < cornerReach && (nearLeft || nearRight)))
        edges |= Qt::TopEdge;
    if (nearBottom || (bottom < cornerReach && (nearLeft || nearRight)))
        edges |= Qt::BottomEdge;
    return edges;
}

void WindowChrome::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchWindow();
    if (m_shown)
        return;
    m_shown = true;
    // Once, before the window reaches the screen: a window restored or asked
    // for at another proportion gets the chassis's, its top edge kept.
    if (framed()) {
        if (const std::optional<int> height = correctedHeight(size()))
            resize(width(), std::max(*height, minimumHeight()));
    }
    // A window nobody placed opens in the middle of its screen.
    if (!testAttribute(Qt::WA_Moved) && screen()) {
        QRect frame = geometry();
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
}

void WindowChrome::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
    alignControls();
    updateMask();
    if (m_resizeEdges)
        m_settle.start();
}

void WindowChrome::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        setEdgeCursor({});
        m_resizeEdges = {};
        m_settle.stop();
    }
}

void WindowChrome::mousePressEvent(QMouseEvent* event) {
    // Reached only by presses that nothing in the content took: the background.
    if (drawnFrame && event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WindowChrome::mouseDoubleClickEvent(QMouseEvent* event) {
    // Like a title bar: only the strip along the top zooms, not the whole background.
    const CanvasTransform transform = CanvasTransform::fitting(QSizeF(size()));
    const bool onTopStrip = transform.toCanvas(event->position()).y() < titleStripBottom;
    if (drawnFrame && event->button() == Qt::LeftButton && onTopStrip) {
        toggleZoom();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

bool WindowChrome::eventFilter(QObject* watched, QEvent* event) {
    // The window's own events arrive here before any widget sees them, so the
    // resize band works over the content and its controls alike.
    if (watched != m_watchedWindow || !drawnFrame)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton)
            setEdgeCursor(framed() ? edgesAt(mouse->position().toPoint(), size()) : Qt::Edges());
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = framed() ? edgesAt(mouse->position().toPoint(), size()) : Qt::Edges();
        if (mouse->button() == Qt::LeftButton && edges && m_watchedWindow->startSystemResize(edges)) {
            m_resizeEdges = edges;
            m_resizeStart = size();
            m_resizeClock.start();
            m_settle.start();
            return true;
        }
        break;
    }
    case QEvent::Leave:
        setEdgeCursor({});
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WindowChrome::alignControls() {
    const QSizeF area(size());
    const double scale = CanvasTransform::fitting(area).scale;
    const int side = std::max(10, qRound(WindowButton::diameter * scale));
    for (WindowButton* b : m_buttons) {
        const QPointF centre = buttonCentre(b->role(), area);
        // Never outside the window, however small it gets.
        const int x = std::clamp(qRound(centre.x() - side / 2.0), 0, std::max(0, width() - side));
        const int y = std::clamp(qRound(centre.y() - side / 2.0), 0, std::max(0, height() - side));
        b->setGeometry(x, y, side, side);
        b->raise();
    }
}

void WindowChrome::updateMask() {
    m_outline = chassisRegion(size(), m_corner);
    if constexpr (drawnFrame) {
        // Wayland always composites, and a mask there would only cut the
        // antialiased corners; offscreen there is no desktop to show through.
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("wayland") && platform != QLatin1String("offscreen"))
            setMask(m_outline);
    }
}

void WindowChrome::toggleZoom() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

bool WindowChrome::framed() const {
    return !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

void WindowChrome::settle() {
    if (!m_resizeEdges)
        return;
    // The press has not turned into a resize yet: the user may still be holding it.
    if (size() == m_resizeStart && m_resizeClock.elapsed() < patience) {
        m_settle.start();
        return;
    }
    const Qt::Edges edges = m_resizeEdges;
    m_resizeEdges = {};
    if (!framed())
        return;
    QRect target = settledGeometry(geometry(), m_resizeStart, edges);
    if (target == geometry())
        return;
    if (const QScreen* display = screen()) {
        const QRect room = display->availableGeometry();
        if (target.height() > room.height() || target.width() > room.width()) {
            const QSize fitted = target.size().scaled(room.size(), Qt::KeepAspectRatio);
            target.setSize(fitted.expandedTo(minimumSize()));
        }
    }
    setGeometry(target);
}

void WindowChrome::setEdgeCursor(Qt::Edges edges) {
    const std::optional<Qt::CursorShape> shape = edges ? std::optional(cursorFor(edges)) : std::nullopt;
    if (shape == m_edgeCursor)
        return;
    // An override, because the widget under the band has a cursor of its own.
    if (m_edgeCursor && shape)
        QGuiApplication::changeOverrideCursor(*shape);
    else if (shape)
        QGuiApplication::setOverrideCursor(*shape);
    else
        QGuiApplication::restoreOverrideCursor();
    m_edgeCursor = shape;
}

void WindowChrome::watchWindow() {
    QWindow* window = windowHandle();
    if (!window || window == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    window->installEventFilter(this);
}
