#pragma once

#include <QAbstractItemDelegate>
#include <QFont>

// Paints a popular source: its symbol on a tile, its name and what its links
// look like; a row that opens a page shows so under the pointer and the
// keyboard. Rows are painted, never built of widgets.
class SiteRowDelegate final : public QAbstractItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteRowDelegate)

public:
    explicit SiteRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Canvas units to pixels; views lay their rows out again.
    void setScale(double scale);

private:
    double m_scale = 1;
    QFont m_nameFont;
    QFont m_exampleFont;
};
