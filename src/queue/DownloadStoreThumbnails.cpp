// Pictures for queued items, fetched one at a time.
#include "preview/ThumbnailLoader.h"
#include "queue/DownloadStore.h"
#include "queue/QueueLog.h"

#include <QPainter>

void DownloadStore::loadThumbnails() {
    // New work may lie anywhere: an item may just have learnt its picture's address.
    m_thumbnailPassed = QUuid();
    if (m_thumbnailTask)
        return;
    m_thumbnailTask = true;
    fetchNextThumbnail();
}

void DownloadStore::fetchNextThumbnail() {
    // A long playlist is walked once, not from the top for every picture.
    auto from = m_items.cbegin();
    if (!m_thumbnailPassed.isNull()) {
        const auto passed = std::find_if(m_items.cbegin(), m_items.cend(), [this](const QueueItem& item) {
            return item.id() == m_thumbnailPassed;
        });
        if (passed != m_items.cend())
            from = passed + 1;
    }
    const auto next = std::find_if(from, m_items.cend(), [this](const QueueItem& item) {
        return item.thumbnail && !m_thumbnails.contains(item.id()) && !m_thumbnailTried.contains(item.id());
    });
    if (next == m_items.cend()) {
        m_thumbnailTask = false;
        return;
    }
    const QUuid id = next->id();
    m_thumbnailTried.insert(id);
    m_thumbnailPassed = id;
    // The fetch is our child: it dies with the store and never reports to a dead one. The
    // picture is decoded and cut to size on the thread pool; only the small one comes back.
    m_thumbnailFetch = ThumbnailLoader::fetch(
        *next->thumbnail, this,
        [this, id](const ThumbnailLoader::Result& result) {
            // An item removed meanwhile gets no picture: nothing would ever drop it again.
            const bool queued = std::any_of(m_items.cbegin(), m_items.cend(),
                                            [&id](const QueueItem& item) { return item.id() == id; });
            if (!queued && !result.image.isNull())
                qCInfo(lcQueue) << "Dropped the picture of a removed queue item" << id;
            if (queued && result.succeeded() && !result.image.isNull()) {
                // In place: copying the whole table for each picture costs a long queue dearly.
                // A fresh picture always changes the table.
                m_thumbnails.insert(id, result.image);
                Q_EMIT thumbnailsChanged();
            }
            fetchNextThumbnail();
        },
        &DownloadStore::queueThumbnail);
}

QImage DownloadStore::queueThumbnail(const QImage& image) {
    if (image.width() <= 0 || image.height() <= 0)
        return image;
    QImage canvas(thumbnailWidth, thumbnailHeight, QImage::Format_RGBA8888);
    if (canvas.isNull())
        return image;
    canvas.fill(Qt::transparent);

    const double width = image.width();
    const double height = image.height();
    const double scale = std::max(thumbnailWidth / width, thumbnailHeight / height);
    const QRectF target((thumbnailWidth - width * scale) / 2.0, (thumbnailHeight - height * scale) / 2.0,
                        width * scale, height * scale);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    }
    // Double density: shown at 160 x 90.
    canvas.setDevicePixelRatio(2.0);
    return canvas;
}
