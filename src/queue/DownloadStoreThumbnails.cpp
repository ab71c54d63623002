// Pictures for queued items, fetched one at a time.
#include "preview/ThumbnailLoader.h"
#include "queue/DownloadStore.h"

#include <QPainter>

void DownloadStore::loadThumbnails() {
    if (m_thumbnailTask)
        return;
    m_thumbnailTask = true;
    fetchNextThumbnail();
}

void DownloadStore::fetchNextThumbnail() {
    const auto next = std::find_if(m_items.cbegin(), m_items.cend(), [this](const QueueItem& item) {
        return item.thumbnail && !m_thumbnails.contains(item.id()) && !m_thumbnailTried.contains(item.id());
    });
    if (next == m_items.cend()) {
        m_thumbnailTask = false;
        return;
    }
    const QUuid id = next->id();
    m_thumbnailTried.insert(id);
    // The fetch is our child: it dies with the store and never reports to a dead one.
    m_thumbnailFetch =
        ThumbnailLoader::fetch(*next->thumbnail, this, [this, id](const ThumbnailLoader::Result& result) {
            // An item removed meanwhile gets no picture: nothing would ever drop it again.
            const bool queued = std::any_of(m_items.cbegin(), m_items.cend(),
                                            [&id](const QueueItem& item) { return item.id() == id; });
            if (queued && result.succeeded()) {
                const QImage image = ThumbnailLoader::decodeImage(result.bytes);
                if (!image.isNull() && image.width() > 0) {
                    QHash<QUuid, QImage> thumbnails = m_thumbnails;
                    thumbnails.insert(id, queueThumbnail(image));
                    setThumbnails(thumbnails);
                }
            }
            fetchNextThumbnail();
        });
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
