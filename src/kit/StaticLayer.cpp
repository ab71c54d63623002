#include "kit/StaticLayer.h"

#include <QCryptographicHash>
#include <QJsonDocument>

const QImage& StaticLayer::image(const QString& key, const QSize& deviceSize, double dpr,
                                 const Paint& paint) {
    const QString full = key + u'@' + QString::number(deviceSize.width()) + u'x' +
                         QString::number(deviceSize.height()) + u'@' + QString::number(dpr);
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

QString StaticLayer::themeKey(const SkinTheme& theme) {
    QByteArray text = QJsonDocument(theme.toJson()).toJson(QJsonDocument::Compact);
    text += '|';
    text += theme.textureFolder.value_or(QString()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}
