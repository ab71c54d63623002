// The running job: its start, its event lines, and the details log.
#include "bridge/DownloadFiles.h"
#include "bridge/FileError.h"
#include "bridge/LinkError.h"
#include "bridge/MainThread.h"
#include "bridge/ProcessRunner.h"
#include "preview/PreviewStore.h"
#include "queue/DownloadStore.h"

#include <QDir>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A whole count that fits a signed 64-bit integer, or nothing.
std::optional<qint64> wholeNumber(double value) {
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
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype count = 0;
    while (count < limit && finder.toPreviousBoundary() >= 0)
        ++count;
    const qsizetype start = finder.position() < 0 ? 0 : finder.position();
    return text.mid(start);
}

} // namespace

QString DownloadStore::transferText(const BackendEvent& event) {
    QStringList parts;
    if (event.speed && *event.speed > 0) {
        if (const std::optional<qint64> speed = wholeNumber(*event.speed))
            parts << QLocale().formattedDataSize(*speed, 1, QLocale::DataSizeSIFormat) + u"/s"_s;
    }
    if (event.eta && *event.eta >= 0) {
        if (const std::optional<qint64> seconds = wholeNumber(*event.eta)) {
            const qint64 n = *seconds;
            if (n < 60)
                parts << QString::number(n) + u" sec left"_s;
            else
                parts << QString::number(n / 60) + u" min "_s + QString::number(n % 60) + u" sec left"_s;
        }
    }
    return parts.join(u" · "_s);
}

void DownloadStore::begin(const QueueItem& item) {
    setResult(std::nullopt);
    setErrorMessage(std::nullopt);
    setProgress(std::nullopt);
    setDetails(QString());
    setWork(std::nullopt);
    m_finalFile.reset();

    const auto failToStart = [this](const QString& message) {
        setErrorMessage(message);
        setStatus(u"Download not started"_s);
        complete(QueueItem::State::failed, std::nullopt, message);
    };

    setTools(detect());
    if (!m_tools) {
        failToStart(LinkError(LinkError::missingTools).errorDescription());
        return;
    }
    QString work;
    try {
        work = DownloadFiles::createWork(item.destination, m_temporaryRoot);
    } catch (const LinkError& error) {
        failToStart(error.errorDescription());
        return;
    } catch (const FileError& error) {
        failToStart(error.message());
        return;
    }

    setWork(work);
    m_jobDestination = item.destination;
    setTitle(item.title == item.url ? u"Fetching video…"_s : item.title);
    setStatus(u"Reading link…"_s);
    setTransfer(QString());
    setStopping(false);
    setBusy(true);

    if (m_items.size() == 1 && m_preview->source() != item.url)
        m_preview->schedule(item.url, item.browser, true);

    Toolchain::Environment environment = m_tools->environment;
    environment.insert(u"TMPDIR"_s, QDir(work).filePath(u"tmp"_s));
    const QStringList arguments = m_tools->arguments(item.url, item.mode, work, item.browser, item.keepAV1);

    m_runner = std::make_unique<ProcessRunner>();
    const QPointer<DownloadStore> self(this);
    m_runner->run(
        m_tools->python, arguments, environment,
        [self](const QString& line) {
            postToMain(self, [line](DownloadStore* store) { store->receive(line); });
        },
        [self](int status) {
            postToMain(self, [status](DownloadStore* store) { store->finished(status); });
        });
}

void DownloadStore::receive(const QString& line) {
    const std::optional<BackendEvent> decoded = BackendEvent::decode(line);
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
        if (m_stopping)
            return;
        if (event.height) {
            const qint64 height = *event.height;
            updateActive([height](QueueItem& item) { item.height = height; });
        }
        if (event.status == u"downloading"_s) {
            setStatus(event.height ? u"Downloading · "_s + QString::number(*event.height) + u"p"_s
                                   : u"Downloading"_s);
            std::optional<double> fraction;
            if (event.total && *event.total > 0 && event.downloaded)
                fraction = std::clamp(*event.downloaded / *event.total, 0.0, 1.0);
            setProgress(fraction);
            setTransfer(transferText(event));
        } else {
            setStatus(u"Download received · finishing…"_s);
            setProgress(std::nullopt);
            setTransfer(QString());
        }
    } else if (name == u"processing"_s) {
        if (m_stopping)
            return;
        setStatus(u"Merging files or converting audio…"_s);
        setProgress(std::nullopt);
        setTransfer(QString());
    } else if (name == u"converting"_s) {
        if (m_stopping)
            return;
        setStatus(event.message.value_or(u"Creating MP4…"_s));
        setProgress(event.progress);
        setTransfer(u"Converting with your Mac’s video encoder"_s);
    } else if (name == u"retry"_s) {
        setErrorMessage(std::nullopt);
        setStatus(event.message.value_or(u"Trying again…"_s));
        setProgress(std::nullopt);
        setTransfer(QString());
        if (event.message)
            appendDetail(*event.message);
    } else if (name == u"file"_s) {
        m_finalFile = event.path;
    } else if (name == u"error"_s) {
        if (event.message) {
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
    setDetails(lastCharacters(m_details + text + u'\n', detailsLimit));
}

void DownloadStore::syncScreen() {
    if (!m_link.trimmed().isEmpty())
        return;
    if (m_items.isEmpty()) {
        m_preview->schedule(QString(), m_browser, false);
        setResult(std::nullopt);
        setErrorMessage(std::nullopt);
        setStatus(u"Ready for your link"_s);
    } else if (m_items.size() == 1 && m_preview->source() != m_items.first().url) {
        const QueueItem& item = m_items.first();
        m_preview->schedule(item.url, item.browser, true);
    }
}
