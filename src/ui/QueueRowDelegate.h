#pragma once

#include <QAbstractItemDelegate>
#include <QCache>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSize>

class ConsoleContext;
class SkinTheme;

// Paints one queue row in canvas units: number, thumbnail, title and
// information line, the state column and the trailing button, with the
// running row's highlight. Rows are painted, never built of widgets, so a
// queue of thousands costs only the rows on screen.
class QueueRowDelegate final : public QAbstractItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueRowDelegate)

public:
    static constexpr double rowHeight = 76;
    static constexpr double dividerHeight = 1;

    // Where the pieces of a row of `width` canvas units go, from the row's
    // top-left; the number column is at least 30 wide.
    struct Layout {
        QRectF number;
        QRectF thumbnail;
        QRectF title;
        QRectF info;
        QRectF state;
        QRectF button;
    };
    [[nodiscard]] static Layout layout(double width, double numberWidth = 0);

    explicit QueueRowDelegate(ConsoleContext* context, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // A row's height in view pixels at the current scale, divider included.
    [[nodiscard]] int rowPixels() const;
    // The trailing button of a row, in view pixels.
    [[nodiscard]] QRect buttonRect(const QRect& row) const;
    // The state column of a row, in view pixels (where the spinner turns).
    [[nodiscard]] QRect stateRect(const QRect& row) const;
    // The row height changed with the canvas scale: views lay their rows out again.
    void scaleChanged();

Q_SIGNALS:
    // The trailing button of this row was clicked.
    void buttonClicked(const QModelIndex& index);

private:
    [[nodiscard]] double scale() const;
    [[nodiscard]] const SkinTheme& theme() const;
    // The width of the widest row number of a queue of `rows` items.
    [[nodiscard]] double numberWidth(int rows) const;
    void paintHighlight(QPainter& painter, const QRectF& row, const QVariant& progress) const;
    void paintThumbnail(QPainter& painter, const QRectF& frame, const QModelIndex& index, bool active) const;
    void paintState(QPainter& painter, const QRectF& frame, const QModelIndex& index) const;

    QPointer<ConsoleContext> m_context;
    QFont m_numberFont;
    QFont m_titleFont;
    QFont m_infoFont;
    QFont m_percentFont;
    QFont m_stateFont;
    QFont m_stateBoldFont;
    // Thumbnails cut to their rounded frame at the current device size, by picture.
    mutable QCache<qint64, QImage> m_thumbnails;
    mutable QSize m_thumbnailSize;
    mutable int m_numberRows = -1;
    mutable double m_numberWidth = 0;
};
