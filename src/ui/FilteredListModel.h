#pragma once

#include "ui/SiteFilter.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A flat list shown through the sites page's search: each source row has one
// searchable text, and the model shows the matching rows in source order.
class FilteredListModel : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilteredListModel)

public:
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setSearch(const QString& search);

protected:
    explicit FilteredListModel(QObject* parent = nullptr);

    // New source rows with their texts, keeping the search. `replace` swaps
    // the subclass's own rows while the views are told to wait.
    void setTexts(const QStringList& texts, const std::function<void()>& replace = {});
    // The source row behind a shown row.
    [[nodiscard]] int sourceRow(int row) const { return m_rows.at(row); }

private:
    SiteFilter m_filter;
    QString m_search;
    QList<int> m_rows;
};
