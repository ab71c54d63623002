// The running job: its start, its event lines, and the details log.
#include "bridge/BackendRun.h"
#include "bridge/FileError.h"
#include "bridge/LinkError.h"
#include "platform/DesktopWords.h"
#include "preview/PreviewStore.h"
#include "queue/DownloadStore.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A whole count that fits a signed 64-bit integer, or nothing.
std::optional<qint64> wholeNumber(double value) {
    // NaN and infinities give nothing.
    if (!std::isfinite(value))
        return std::nullopt;
    const double truncated = std::trunc(value);
    // 2^63 is the first double past the range.
    if (truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0)
        return std::nullopt;
    return qint64(truncated);
}

// The last `limit` user-visible characters of `text`.
QString lastCharacters(const QString& text, qsizetype limit) {
    // size() counts UTF-16 units, never fewer than graphemes, so a text within the limit needs no
    // cut.
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype count = 0;
    // Steps back one grapheme boundary at a time from the end, up to limit steps; a step with no
    // earlier boundary ends the walk.
    while (count < limit && finder.toPreviousBoundary() >= 0)
        ++count;
    // When the walk ran past the start, the position is negative and the whole text is kept.
    const qsizetype start = finder.position() < 0 ? 0 : finder.position();
    return text.mid(start);
}

} // namespace

// Builds the transfer line from speed and ETA, each only when present, in range and
// whole-numbered. For example, a speed of 1500000 gives "1.5 MB/s" in SI units, and an ETA of 125
// gives "2 min 5 sec left". The parts are joined by " · ".
QString DownloadStore::transferText(const BackendEvent& event) {
    QStringList parts;
    if (event.speed && *event.speed > 0) {
        if (const std::optional<qint64> speed = wholeNumber(*event.speed))
            parts << tr("%1/s").arg(QLocale().formattedDataSize(*speed, 1, QLocale::DataSizeSIFormat));
    }
    if (event.eta && *event.eta >= 0) {
        if (const std::optional<qint64> seconds = wholeNumber(*event.eta)) {
            const qint64 n = *seconds;
            if (n < 60)
                parts << tr("%1 sec left").arg(n);
            else
                parts << tr("%1 min %2 sec left").arg(n / 60).arg(n % 60);
        }
    }
    return parts.join(u" · "_s);
}

// Starts the job of an item that runNext() has just made active; the reason
// when it cannot start.
std::optional<QString> DownloadStore::begin(const QueueItem& item) {
    // The last job's result, error, progress, details and work folder are cleared before anything
    // can fail, so none of it shows for this item. The tools are detected again at each start.
    setResult(std::nullopt);
    setErrorMessage(std::nullopt);
    setProgress(std::nullopt);
    setDetails(QString());
    setWork(std::nullopt);
    m_finalFile.reset();

    setTools(detect());
    // On failure the reason is only returned; the caller decides what to do with it.
    if (!m_tools)
        return LinkError(LinkError::missingTools).errorDescription();
    std::unique_ptr<BackendRun> run;
    try {
        run = BackendRun::create(
            *m_tools, {item.url, item.mode, item.browser, item.keepAV1, BackendRun::Kind::download},
            item.destination, m_temporaryRoot);
    } catch (const LinkError& error) {
        return error.errorDescription();
    } catch (const FileError& error) {
        return error.message();
    }

    // The work folder is recorded here so that closeActive() can later write details.txt into it.
    setWork(run->work());
    m_jobDestination = item.destination;
    setTitle(item.title == item.url ? tr("Fetching video…") : item.title);
    setStatus(tr("Reading link…"));
    setTransfer(QString());
    setPhase(JobPhase::downloading);

    // A one-item queue shows its item in the preview, unless the preview already has that link.
    if (m_items.size() == 1 && m_preview->source() != item.url)
        m_preview->schedule(item.url, item.browser, true);

    m_run = std::move(run);
    connect(m_run.get(), &BackendRun::lineReceived, this, &DownloadStore::receive);
    connect(m_run.get(), &BackendRun::finished, this, &DownloadStore::finished);
    m_run->start();
    return std::nullopt;
}

// Undecoded lines go to the details. A title event updates the title shown, and the item's title
// while that is still the link or no lookup has filled it. Progress, processing and converting are
// ignored while stopping, so they cannot overwrite the stop.
void DownloadStore::receive(const QString& line, const std::optional<BackendEvent>& decoded) {
    // Plain output of the tools belongs in the details log.
    if (!decoded) {
        appendDetail(line);
        return;
    }
    const BackendEvent& event = *decoded;

    if (event.title && !event.title->isEmpty()) {
        const QString title = *event.title;
        setTitle(title);
        updateActive([&title](QueueItem& item) {
            if (item.title == item.url || !item.hasInfo)
                item.title = title;
        });
    }

    const QString& name = event.event;
    if (name == u"progress"_s) {
        if (stopping())
            return;
        if (event.height) {
            const qint64 height = *event.height;
            updateActive([height](QueueItem& item) { item.height = height; });
        }
        if (event.status == u"downloading"_s) {
            setStatus(event.height ? tr("Downloading · %1p").arg(*event.height) : tr("Downloading"));
            std::optional<double> fraction;
            // Example: 25 of 100 bytes gives 0.25. Without a positive total, progress stays
            // indeterminate.
            if (event.total && *event.total > 0 && event.downloaded)
                fraction = std::clamp(*event.downloaded / *event.total, 0.0, 1.0);
            setProgress(fraction);
            setTransfer(transferText(event));
        } else {
            setStatus(tr("Download received · finishing…"));
            setProgress(std::nullopt);
            setTransfer(QString());
        }
    } else if (name == u"processing"_s) {
        if (stopping())
            return;
        setStatus(tr("Merging files or converting audio…"));
        setProgress(std::nullopt);
        setTransfer(QString());
    } else if (name == u"converting"_s) {
        if (stopping())
            return;
        setStatus(event.message.value_or(tr("Creating MP4…")));
        setProgress(event.progress);
        setTransfer(DesktopWords::text(DesktopWords::Phrase::convertingOnComputer));
    } else if (name == u"retry"_s) {
        // A retry clears the error, so the message of the failed attempt does not stay on screen.
        setErrorMessage(std::nullopt);
        setStatus(event.message.value_or(tr("Trying again…")));
        setProgress(std::nullopt);
        setTransfer(QString());
        if (event.message)
            appendDetail(*event.message);
    } else if (name == u"file"_s) {
        // The last file event wins; finished() needs this path to place the file.
        m_finalFile = event.path;
    } else if (name == u"error"_s) {
        if (event.message) {
            // The user sees friendlyError()'s text; the raw message is kept in the details.
            setErrorMessage(friendlyError(*event.message));
            appendDetail(*event.message);
        }
    } else if (name == u"warning"_s || name == u"log"_s) {
        if (event.message)
            appendDetail(*event.message);
    }
}

void DownloadStore::updateActive(const std::function<void(QueueItem&)>& change) {
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        if (m_items.at(index).state != QueueItem::State::active)
            continue;
        // Change the one item in place: copying a long queue for every
        // progress line would cost the main thread more than the line itself.
        QueueItem item = m_items.at(index);
        change(item);
        // An unchanged item returns before itemsChanged(), so repeated identical lines cause no
        // refresh.
        if (item == m_items.at(index))
            return;
        m_items[index] = std::move(item);
        Q_EMIT itemsChanged();
        refreshDerived();
        return;
    }
}

void DownloadStore::appendDetail(const QString& text) {
    if (text.isEmpty())
        return;
    // Each entry ends with a newline. Only the last detailsLimit characters are kept, so the
    // oldest text goes first.
    setDetails(lastCharacters(m_details + text + u'\n', detailsLimit));
}

void DownloadStore::syncScreen() {
    // Acts only while the link field is blank, so a link being typed keeps its own preview. An
    // empty queue resets the screen; a one-item queue shows its item.
    if (!m_link.trimmed().isEmpty())
        return;
    if (m_items.isEmpty()) {
        m_preview->schedule(QString(), m_browser, false);
        setResult(std::nullopt);
        setErrorMessage(std::nullopt);
        setStatus(tr("Ready for your link"));
    } else if (m_items.size() == 1 && m_preview->source() != m_items.first().url) {
        const QueueItem& item = m_items.first();
        m_preview->schedule(item.url, item.browser, true);
    }
}
