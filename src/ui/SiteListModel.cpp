/*
 * Gives views the catalogue's featured sites through the filtered base model. Each site's name and
 * example are joined into one search text, and its checked web link is worked out once, alongside.
 * View rows become catalogue positions through sourceRow, so m_sites and m_links must stay aligned
 * index for index.
 */
#include "ui/SiteListModel.h"

#include "catalogue/PlatformCatalog.h"

using namespace Qt::StringLiterals;

SiteListModel::SiteListModel(QObject* parent)
    : FilteredListModel(parent)
    , m_sites(PlatformCatalog::featured()) {
    QStringList texts;
    texts.reserve(m_sites.size());
    for (const FeaturedSite& site : std::as_const(m_sites)) {
        // The space stops a search from matching across the join: "ab" finds nothing when the name
        // ends in "a" and the example starts with "b".
        texts.append(site.name + u' ' + site.example);
        m_links.append(link(site));
    }
    setTexts(texts);
}

QUrl SiteListModel::link(const FeaturedSite& site) {
    const QUrl url(site.home, QUrl::StrictMode);
    // Only web pages go to the browser; anything else would start whatever handles its scheme.
    const QString scheme = url.scheme().toLower();
    // A URL with no host, or with a scheme other than http or https in any letter case, gives an
    // empty QUrl, which HomeRole passes on as invalid.
    if (!url.isValid() || url.host().isEmpty() || (scheme != "https"_L1 && scheme != "http"_L1))
        return {};
    return url;
}

const FeaturedSite& SiteListModel::site(int row) const {
    return m_sites.at(sourceRow(row));
}

QVariant SiteListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int at = sourceRow(index.row());
    const FeaturedSite& shown = m_sites.at(at);
    const QUrl& home = m_links.at(at);
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return shown.name;
    case ExampleRole:
    case Qt::AccessibleDescriptionRole:
        return shown.example;
    case SymbolRole:
        return shown.symbol;
    case HomeRole:
        return home;
    case Qt::ToolTipRole:
        if (home.isValid())
            return tr("Open %1").arg(shown.name);
        return {};
    case Qt::AccessibleTextRole:
        return home.isValid() ? tr("Open %1").arg(shown.name) : shown.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> SiteListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(NameRole, "name");
    names.insert(ExampleRole, "example");
    names.insert(SymbolRole, "symbol");
    names.insert(HomeRole, "home");
    return names;
}
