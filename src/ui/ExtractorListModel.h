#pragma once

#include "catalogue/PlatformExtractor.h"
#include "ui/FilteredListModel.h"

#include <QList>
#include <QString>

class PlatformCatalog;

// The engine's extractors that match the search, in the catalogue's order.
// The catalogue's texts are folded once per load; a new catalogue (an engine
// update) replaces the list and keeps the search.
class ExtractorListModel final : public FilteredListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtractorListModel)

public:
    enum Role {
        NameRole = Qt::UserRole + 1, // QString
        DescriptionRole,             // QString, often empty
        WorkingRole,                 // bool: false when the engine marks it as not working
    };

    explicit ExtractorListModel(PlatformCatalog& catalog, QObject* parent = nullptr);

    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const PlatformExtractor& extractor(int row) const;

    // The mark of an extractor the engine says does not work.
    [[nodiscard]] static QString notWorkingMark();

private:
    void load();

    PlatformCatalog& m_catalog;
    QList<PlatformExtractor> m_extractors;
};
