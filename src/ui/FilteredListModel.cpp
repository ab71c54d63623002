/*
 * Keeps the list of source rows that match the search, and resets the model whenever that list or
 * the source texts change.
 */
#include "ui/FilteredListModel.h"

FilteredListModel::FilteredListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int FilteredListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

Qt::ItemFlags FilteredListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void FilteredListModel::setSearch(const QString& search) {
    m_search = search;
    QList<int> rows = m_filter.matching(search);
    // An unchanged match list skips the reset, so typing that keeps the same rows leaves views and
    // their selections alone.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void FilteredListModel::setTexts(const QStringList& texts, const std::function<void()>& replace) {
    beginResetModel();
    if (replace)
        replace();
    m_filter.setTexts(texts);
    m_rows = m_filter.matching(m_search);
    endResetModel();
}
