/*
 * Shows the catalogue's extractors through the search filter of FilteredListModel. Each load gives
 * every extractor one search text, its name followed by its description, and swaps in the new list
 * inside the base class's model reset. Each shown row is mapped to its source row before an
 * extractor is read.
 */
#include "ui/ExtractorListModel.h"

#include "catalogue/PlatformCatalog.h"

ExtractorListModel::ExtractorListModel(PlatformCatalog& catalog, QObject* parent)
    : FilteredListModel(parent)
    , m_catalog(catalog) {
    // Every catalogue change reloads the whole list, and the current search still applies to the
    // new rows.
    connect(&m_catalog, &PlatformCatalog::extractorsChanged, this, &ExtractorListModel::load);
    load();
}

QString ExtractorListModel::notWorkingMark() {
    return tr("Marked as not working");
}

void ExtractorListModel::load() {
    QList<PlatformExtractor> extractors = m_catalog.extractors();
    QStringList texts;
    texts.reserve(extractors.size());
    for (const PlatformExtractor& extractor : std::as_const(extractors))
        texts.append(extractor.name + u' ' + extractor.description);
    // The list is moved into the model only after the base class has begun its reset, so views
    // never see the rows change outside a reset.
    setTexts(texts, [this, &extractors] { m_extractors = std::move(extractors); });
}

const PlatformExtractor& ExtractorListModel::extractor(int row) const {
    return m_extractors.at(sourceRow(row));
}

QVariant ExtractorListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PlatformExtractor& shown = extractor(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return shown.name;
    case DescriptionRole:
        return shown.description;
    case WorkingRole:
        return shown.working;
    case Qt::ToolTipRole:
        // Long descriptions are cut short in the row. As rich text the tip wraps
        // instead of running off the screen.
        if (shown.description.isEmpty())
            return {};
        return QString(u"<p>" + shown.description.toHtmlEscaped() + u"</p>");
    case Qt::AccessibleDescriptionRole: {
        if (shown.working)
            return shown.description;
        if (shown.description.isEmpty())
            return notWorkingMark();
        // For example, a description "Clips" is read out as "Clips · Marked as not working".
        return QString(shown.description + u" · " + notWorkingMark());
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ExtractorListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(NameRole, "name");
    names.insert(DescriptionRole, "description");
    names.insert(WorkingRole, "working");
    return names;
}
