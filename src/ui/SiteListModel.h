#pragma once

#include "catalogue/FeaturedSite.h"
#include "ui/SiteFilter.h"

#include <QAbstractListModel>
#include <QList>
#include <QUrl>

// The catalogue's popular sources that match the search, in the catalogue's
// order. A row whose home page is a web link opens it; the others only show.
class SiteListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteListModel)

public:
    enum Role {
        NameRole = Qt::UserRole + 1, // QString
        ExampleRole,                 // QString
        SymbolRole,                  // QString, the symbol's name
        HomeRole,                    // QUrl, invalid when the row is no link
    };

    explicit SiteListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setSearch(const QString& search);
    [[nodiscard]] const FeaturedSite& site(int row) const;

    // The site's home page when it is a web page a browser can open; invalid otherwise.
    [[nodiscard]] static QUrl link(const FeaturedSite& site);

private:
    QList<FeaturedSite> m_sites;
    QList<QUrl> m_links;
    SiteFilter m_filter;
    // Positions in m_sites of the rows shown.
    QList<int> m_rows;
};
