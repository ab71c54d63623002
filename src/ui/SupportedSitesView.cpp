#include "ui/SupportedSitesView.h"

#include "catalogue/PlatformCatalog.h"

SupportedSitesView::SupportedSitesView(PlatformCatalog& catalog, const QString& initialSearch, bool initialShowAll,
                                       QWidget* parent)
    : QWidget(parent)
    , m_catalog(catalog) {
    Q_UNUSED(initialSearch);
    Q_UNUSED(initialShowAll);
}
