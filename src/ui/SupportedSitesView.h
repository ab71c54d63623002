#pragma once

#include <QString>
#include <QWidget>

class PlatformCatalog;

// The sites page: popular sources and the engine's complete list of
// extractors, both filtered by one search field.
class SupportedSitesView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportedSitesView)

public:
    explicit SupportedSitesView(PlatformCatalog& catalog, const QString& initialSearch = {},
                                bool initialShowAll = false, QWidget* parent = nullptr);

private:
    PlatformCatalog& m_catalog;
};
