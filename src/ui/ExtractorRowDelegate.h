#pragma once

#include <QAbstractItemDelegate>
#include <QFont>

// Paints one extractor of the complete list: its name and description, and
// the mark of one the engine says does not work. Rows are painted, never
// built of widgets, so the whole list costs only the rows on screen.
class ExtractorRowDelegate final : public QAbstractItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtractorRowDelegate)

public:
    explicit ExtractorRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Canvas units to pixels; views lay their rows out again.
    void setScale(double scale);

private:
    double m_scale = 1;
    QFont m_nameFont;
    QFont m_descriptionFont;
    QFont m_markFont;
    QString m_mark;
    double m_markWidth = 0;
};
