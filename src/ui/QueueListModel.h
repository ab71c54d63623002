#pragma once

#include "queue/QueueItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUuid>

class DownloadStore;

// The download store's queue as a list model, one row per item in queue
// order. The store announces its whole list at once; the model works out
// which rows came, went or changed and tells the view exactly that, so a
// progress step repaints the running row and nothing else.
class QueueListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueListModel)

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // QUuid
        NumberRole,                // "01"
        StateRole,                 // int of QueueItem::State
        InfoRole,                  // the information line
        StateTextRole,             // "WAITING", "45%"; empty while running without a fraction
        ProgressRole,              // double 0…1, only for the running item with a fraction
        ThumbnailRole,             // QImage, null until the picture arrives
        AudioRole,                 // bool: the item's mode is an audio mode
        UrlRole,                   // QString
        FileRole,                  // QString, invalid without a finished file
        RevealsRole,               // bool: the trailing button shows the file instead of removing
        ActionLabelRole,           // the trailing button's accessible name
        ActionHelpRole,            // the trailing button's help text
        RemoveLabelRole,           // the removal entry of the row's menu
    };

    explicit QueueListModel(DownloadStore& store, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    [[nodiscard]] const QueueItem& item(int row) const { return m_items.at(row); }
    // The row of an item, -1 when it is not in the queue.
    [[nodiscard]] int rowOf(const QUuid& id) const { return m_rows.value(id, -1); }
    // The running item's row, -1 while none runs.
    [[nodiscard]] int activeRow() const { return m_activeRow; }

private:
    void syncItems();
    void syncThumbnails();
    void activeChanged();
    void rebuildIndex();
    void findActive();
    void announce(const QList<int>& rows, const QList<int>& roles = {});

    DownloadStore& m_store;
    QList<QueueItem> m_items;
    QHash<QUuid, int> m_rows;
    // Which picture each row showed last, by the image's cache key.
    QHash<QUuid, qint64> m_pictures;
    int m_activeRow = -1;
};
