#include "kit/StaticLayer.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <cstring>

namespace {

// Device pixels painted around each repainted part and dropped.
constexpr int kPartMargin = 4;

} // namespace

QString StaticLayer::fullKey(const QString& key, const QSize& deviceSize, double dpr) {
    return key + u'@' + QString::number(deviceSize.width()) + u'x' + QString::number(deviceSize.height()) +
           u'@' + QString::number(dpr);
}

const QImage& StaticLayer::image(const QString& key, const QSize& deviceSize, double dpr,
                                 const Paint& paint) {
    const QString full = fullKey(key, deviceSize, dpr);
    if (full == m_key && !m_image.isNull())
        return m_image;
    m_image = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(Qt::transparent);
    {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        paint(painter);
    }
    m_key = full;
    ++m_renders;
    return m_image;
}

bool StaticLayer::repaint(const QString& from, const QString& key, const QSize& deviceSize, double dpr,
                          const QList<QRect>& rects, const PartPaint& paint) {
    if (m_image.isNull() || m_key != fullKey(from, deviceSize, dpr))
        return false;
    for (const QRect& dirty : rects) {
        const QRect rect = dirty & m_image.rect();
        if (rect.isEmpty())
            continue;
        // Each part is painted into an image of its own and copied in: the
        // rasteriser then works on the part alone, where a clip would still
        // have it walk every row of the window-sized outlines. The offset is
        // whole device pixels, so only sampling rounds differently (a level or
        // two); the margin keeps the stroker's trimming at the image's edge
        // away from the pixels copied.
        const QRect padded = rect.adjusted(-kPartMargin, -kPartMargin, kPartMargin, kPartMargin);
        QImage part(padded.size(), QImage::Format_ARGB32_Premultiplied);
        part.setDevicePixelRatio(dpr);
        part.fill(Qt::transparent);
        {
            QPainter painter(&part);
            painter.setRenderHint(QPainter::Antialiasing, true);
            const QPointF origin = QPointF(padded.topLeft()) / dpr;
            painter.translate(-origin);
            paint(painter, QRectF(origin, QSizeF(padded.size()) / dpr));
        }
        const auto rowBytes = static_cast<size_t>(rect.width()) * 4;
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(m_image.scanLine(rect.top() + y) + static_cast<size_t>(rect.left()) * 4,
                        part.constScanLine(y + kPartMargin) + static_cast<size_t>(kPartMargin) * 4, rowBytes);
    }
    m_key = fullKey(key, deviceSize, dpr);
    ++m_renders;
    return true;
}

QString StaticLayer::themeKey(const SkinTheme& theme) {
    QByteArray text = QJsonDocument(theme.toJson()).toJson(QJsonDocument::Compact);
    text += '|';
    text += theme.textureFolder.value_or(QString()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}
