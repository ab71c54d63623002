/*
 * Mirrors the DownloadStore queue as a list model. The constructor copies the items and thumbnail
 * cache keys, then connects the store's signals. syncItems diffs the store's new list against the
 * old one and emits removals, insertions and changes, or a reset. syncThumbnails compares images
 * by cache key. The job signals refresh only the active row. m_rows (id to row) and m_activeRow
 * are kept in step with m_items, and announce emits dataChanged one row at a time or in runs.
 */
#include "ui/QueueListModel.h"

#include "platform/DesktopWords.h"
#include "queue/DownloadStore.h"
#include "ui/ScreenFormat.h"

#include <QImage>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What changes about the running row when only the store's job fields move.
const QList<int> jobRoles{QueueListModel::InfoRole, QueueListModel::StateTextRole,
                          QueueListModel::ProgressRole, Qt::AccessibleDescriptionRole};

} // namespace

QueueListModel::QueueListModel(DownloadStore& store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store) {
    // The copy is taken before any signal is connected, so the first syncItems diffs against this
    // state.
    m_items = store.items();
    rebuildIndex();
    // Recording each image's cache key lets syncThumbnails tell a replaced picture from an
    // unchanged one.
    for (auto it = store.thumbnails().cbegin(); it != store.thumbnails().cend(); ++it)
        m_pictures.insert(it.key(), it.value().cacheKey());

    DownloadStore* source = &store;
    connect(source, &DownloadStore::itemsChanged, this, &QueueListModel::syncItems);
    connect(source, &DownloadStore::thumbnailsChanged, this, &QueueListModel::syncThumbnails);
    // These three signals only move the store's job fields, so only the running row's jobRoles are
    // refreshed.
    for (const auto signal :
         {&DownloadStore::progressChanged, &DownloadStore::transferChanged, &DownloadStore::statusChanged})
        connect(source, signal, this, &QueueListModel::activeChanged);
}

int QueueListModel::rowCount(const QModelIndex& parent) const {
    // A list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

Qt::ItemFlags QueueListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> QueueListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{IdRole, "id"},
                  {NumberRole, "number"},
                  {StateRole, "state"},
                  {InfoRole, "info"},
                  {StateTextRole, "stateText"},
                  {ProgressRole, "progress"},
                  {ThumbnailRole, "thumbnail"},
                  {AudioRole, "audio"},
                  {UrlRole, "url"},
                  {FileRole, "file"},
                  {RevealsRole, "reveals"},
                  {ActionLabelRole, "actionLabel"},
                  {ActionHelpRole, "actionHelp"},
                  {RemoveLabelRole, "removeLabel"}});
    return names;
}

QVariant QueueListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QueueItem& item = m_items.at(index.row());
    const bool active = item.state == QueueItem::State::active;
    const bool reveals = item.state == QueueItem::State::saved && item.file.has_value();
    // A non-running item shows its state word. A running one shows a percentage when the store has
    // a fraction, such as "45%" for 0.45, and an empty string otherwise.
    const auto stateText = [&]() -> QString {
        if (!active)
            return ScreenFormat::stateWord(item.state);
        return m_store.progress() ? ScreenFormat::percent(*m_store.progress()) : QString();
    };

    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return ScreenFormat::title(item);
    // The info line and the state are joined with a comma. An empty state while running reads
    // "Downloading", and an empty info line is dropped, so no stray comma appears.
    case Qt::AccessibleDescriptionRole: {
        QString state = stateText();
        if (state.isEmpty())
            state = tr("Downloading");
        QStringList parts{ScreenFormat::info(item, m_store.transfer(), m_store.status()), state};
        parts.removeAll(QString());
        return parts.join(u", "_s);
    }
    case IdRole:
        return item.id();
    case NumberRole:
        // Numbers are 1-based: row 0 shows number(1).
        return ScreenFormat::number(index.row() + 1);
    case StateRole:
        return static_cast<int>(item.state);
    case InfoRole:
        return ScreenFormat::info(item, m_store.transfer(), m_store.status());
    case StateTextRole:
        return stateText();
    case ProgressRole:
        // Clamped so a fraction outside 0…1 cannot overfill the bar.
        if (active && m_store.progress())
            return std::clamp(*m_store.progress(), 0.0, 1.0);
        return {};
    case ThumbnailRole:
        return m_store.thumbnails().value(item.id());
    case AudioRole:
        return item.mode.isAudio();
    case UrlRole:
        return item.url;
    case FileRole:
        return item.file ? QVariant(*item.file) : QVariant();
    case RevealsRole:
        return reveals;
    // Only a saved item with a file shows it in the file manager; every other row's button removes
    // the item.
    case ActionLabelRole:
        if (reveals)
            return DesktopWords::text(DesktopWords::Phrase::showItemInFileManager).arg(item.title);
        return ScreenFormat::removeLabel(item.state);
    case ActionHelpRole:
        if (reveals)
            return DesktopWords::text(DesktopWords::Phrase::showInFileManager);
        return ScreenFormat::removeHelp(item.state);
    case RemoveLabelRole:
        return ScreenFormat::removeLabel(item.state);
    default:
        return {};
    }
}

void QueueListModel::syncItems() {
    const QList<QueueItem> next = m_store.items();

    // Match the old rows against the new list in order: the store only drops
    // items, appends them and changes them in place. Anything else resets.
    QList<int> removed;
    // kept counts how many old rows reappear, in order, as a prefix of the new list. For old
    // [A,B,C] and new [A,C,D]: A matches (kept 1); B fails against C and is removed (row 1); C
    // matches (kept 2). D is then appended.
    qsizetype kept = 0;
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (kept < next.size() && next.at(kept).id() == m_items.at(row).id())
            ++kept;
        else
            removed.append(static_cast<int>(row));
    }
    bool inOrder = true;
    // A removed id turning up among the appended rows means the item moved rather than left, and
    // the diff cannot express that. For old [A,B] and new [B,A], A is removed and B kept, but A
    // sits in the tail, so the model resets.
    if (!removed.isEmpty() && kept < next.size()) {
        QSet<QUuid> gone;
        for (const int row : removed)
            gone.insert(m_items.at(row).id());
        for (qsizetype row = kept; row < next.size() && inOrder; ++row)
            inOrder = !gone.contains(next.at(row).id());
    }
    if (!inOrder) {
        beginResetModel();
        m_items = next;
        rebuildIndex();
        endResetModel();
        return;
    }

    // Removals, last run first, so the earlier rows keep their numbers meanwhile.
    for (qsizetype at = removed.size() - 1; at >= 0;) {
        const int last = removed.at(at);
        int first = last;
        while (at > 0 && removed.at(at - 1) == first - 1)
            first = removed.at(--at);
        --at;
        beginRemoveRows({}, first, last);
        m_items.remove(first, last - first + 1);
        endRemoveRows();
    }

    QList<int> changed;
    // After the removals, m_items holds exactly the kept rows, so row r lines up with next[r].
    // Only that prefix can have changed in place.
    for (qsizetype row = 0; row < kept; ++row) {
        if (!(m_items.at(row) == next.at(row)))
            changed.append(static_cast<int>(row));
    }
    const bool grows = kept < next.size();
    // Qt needs beginInsertRows before m_items changes and endInsertRows after. The new rows run
    // from kept to the end of next.
    if (grows)
        beginInsertRows({}, static_cast<int>(kept), static_cast<int>(next.size() - 1));
    m_items = next;
    // Row numbers shift only when rows came or went; otherwise the id index stays valid, and only
    // the active row is searched again.
    if (!removed.isEmpty() || grows)
        rebuildIndex();
    else
        findActive();
    if (grows)
        endInsertRows();
    // Changes are announced after the structural signals, so their rows refer to the new list.
    announce(changed);
}

// findActive runs last because it reads the rebuilt m_items.
void QueueListModel::rebuildIndex() {
    m_rows.clear();
    m_rows.reserve(m_items.size());
    for (qsizetype row = 0; row < m_items.size(); ++row)
        m_rows.insert(m_items.at(row).id(), static_cast<int>(row));
    findActive();
}

void QueueListModel::findActive() {
    const auto active = std::find_if(m_items.cbegin(), m_items.cend(), [](const QueueItem& item) {
        return item.state == QueueItem::State::active;
    });
    // The first active item wins, and the row is -1 when none is active.
    m_activeRow = active == m_items.cend() ? -1 : static_cast<int>(active - m_items.cbegin());
}

void QueueListModel::syncThumbnails() {
    const QHash<QUuid, QImage>& pictures = m_store.thumbnails();
    QList<int> changed;
    QHash<QUuid, qint64> now;
    now.reserve(pictures.size());
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        now.insert(it.key(), it.value().cacheKey());
        // An id missing from m_pictures reads as 0, so a new picture counts as changed too. Ids
        // without a row in the queue are skipped.
        if (m_pictures.value(it.key(), 0) != it.value().cacheKey() && m_rows.contains(it.key()))
            changed.append(m_rows.value(it.key()));
    }
    // Pictures the store dropped also change their row, back to the placeholder.
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it) {
        if (!now.contains(it.key()) && m_rows.contains(it.key()))
            changed.append(m_rows.value(it.key()));
    }
    m_pictures = std::move(now);
    // Each row appears at most once, because the second loop only takes ids absent from the store.
    // Sorting lets announce merge neighbours into runs.
    std::sort(changed.begin(), changed.end());
    announce(changed, {ThumbnailRole});
}

void QueueListModel::activeChanged() {
    if (m_activeRow >= 0)
        announce({m_activeRow}, jobRoles);
}

void QueueListModel::announce(const QList<int>& rows, const QList<int>& roles) {
    // A view repaints one changed row alone but the whole view for a range: a
    // few rows go out one by one, many as ranges of neighbours.
    constexpr qsizetype oneByOne = 64;
    if (rows.size() <= oneByOne) {
        for (const int row : rows)
            Q_EMIT dataChanged(index(row), index(row), roles);
        return;
    }
    // Rows must be ascending to merge; for [3,4,5,9] this emits 3–5, then 9. Empty roles mean
    // every role changed.
    for (qsizetype at = 0; at < rows.size();) {
        const int first = rows.at(at);
        int last = first;
        while (++at < rows.size() && rows.at(at) == last + 1)
            last = rows.at(at);
        Q_EMIT dataChanged(index(first), index(last), roles);
    }
}
