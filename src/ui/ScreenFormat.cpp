/*
 * Turns queue items and their numbers into the short strings the queue screen shows. info chooses
 * its pieces by the item's state and joins the non-empty ones with a middle dot. stateWord,
 * removeLabel and removeHelp map each state to fixed translated words.
 */
#include "ui/ScreenFormat.h"

#include "preview/VideoMetadata.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

QString ScreenFormat::number(int number) {
    // The number is padded with zeros to two digits: 7 gives "07", while 100 stays "100".
    return u"%1"_s.arg(number, 2, 10, QLatin1Char('0'));
}

QString ScreenFormat::title(const QueueItem& item) {
    if (item.title != item.url)
        return item.title;
    const QUrl url(item.url);
    // A link with no host is shown unchanged; otherwise the scheme and any query are dropped and
    // only the host followed by the path remains.
    if (url.host().isEmpty())
        return item.url;
    return url.host() + url.path();
}

QString ScreenFormat::duration(std::optional<double> seconds) {
    // Not-a-number and endless durations come from sites too; they show nothing.
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        return {};
    // The checks above ensure that only finite positive values reach durationLabel; an empty
    // optional from it also gives an empty string.
    return VideoMetadata::durationLabel(seconds).value_or(QString());
}

QString ScreenFormat::byteSize(qint64 bytes) {
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString ScreenFormat::info(const QueueItem& item, const QString& transfer, const QString& status) {
    QStringList parts;
    switch (item.state) {
    case QueueItem::State::failed:
        // A failed item shows its own message when it has a non-empty one, and the generic text
        // otherwise.
        parts << (item.message && !item.message->isEmpty() ? *item.message : tr("Download failed"));
        break;
    case QueueItem::State::saved:
        if (item.height)
            parts << tr("%1p").arg(*item.height);
        if (item.bytes)
            parts << byteSize(*item.bytes);
        if (item.file) {
            const QString extension = QFileInfo(*item.file).suffix().toUpper();
            if (!extension.isEmpty())
                parts << extension;
        }
        break;
    case QueueItem::State::active:
        // A running item shows the transfer text, and falls back to the status only when that text
        // is empty.
        parts << (transfer.isEmpty() ? status : transfer);
        break;
    case QueueItem::State::waiting:
    case QueueItem::State::stopped:
        if (!item.creator.isEmpty())
            parts << item.creator;
        if (const QString length = duration(item.duration); !length.isEmpty())
            parts << length;
        parts << item.mode.shortTitle().toUpper();
        break;
    }
    // Removing empty strings drops pieces such as an empty status or creator, so the join never
    // produces a doubled separator.
    parts.removeAll(QString());
    return parts.join(u" · "_s);
}

QString ScreenFormat::percent(double fraction) {
    // The fraction is clamped before rounding, so 1.3 gives "100%", a negative value gives "0%",
    // and 0.456 rounds to "46%".
    return tr("%1%").arg(std::lround(std::clamp(fraction, 0.0, 1.0) * 100));
}

QString ScreenFormat::stateWord(QueueItem::State state) {
    switch (state) {
    case QueueItem::State::waiting:
        return tr("WAITING");
    case QueueItem::State::active:
        return {};
    case QueueItem::State::saved:
        return tr("SAVED");
    case QueueItem::State::failed:
        return tr("FAILED");
    case QueueItem::State::stopped:
        return tr("STOPPED");
    }
    // This return is reached only for a value outside the listed states.
    return {};
}

QString ScreenFormat::removeLabel(QueueItem::State state) {
    switch (state) {
    case QueueItem::State::active:
        return tr("Stop and Remove");
    case QueueItem::State::waiting:
        return tr("Remove from Queue");
    case QueueItem::State::saved:
    case QueueItem::State::failed:
    case QueueItem::State::stopped:
        break;
    }
    // Saved, failed and stopped items all fall through to the list wording.
    return tr("Remove from List");
}

QString ScreenFormat::removeHelp(QueueItem::State state) {
    switch (state) {
    case QueueItem::State::active:
        return tr("Stop this download and go on with the next");
    case QueueItem::State::waiting:
        return tr("Remove from the queue");
    case QueueItem::State::saved:
    case QueueItem::State::failed:
    case QueueItem::State::stopped:
        break;
    }
    return tr("Remove from the list. The file stays where it is.");
}
