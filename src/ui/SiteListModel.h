#pragma once

#include "catalogue/FeaturedSite.h"
#include "ui/FilteredListModel.h"

#include <QList>
#include <QUrl>

// The catalogue's popular sources that match the search, in the catalogue's
// order. A row whose home page is a web link opens it; the others only show.
class SiteListModel final : public FilteredListModel {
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

    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const FeaturedSite& site(int row) const;

    // The site's home page when it is a web page a browser can open; invalid otherwise.
    [[nodiscard]] static QUrl link(const FeaturedSite& site);

private:
    QList<FeaturedSite> m_sites;
    QList<QUrl> m_links;
};
