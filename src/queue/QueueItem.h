#pragma once

#include "bridge/BrowserSession.h"
#include "bridge/DownloadMode.h"

#include <QString>
#include <QUuid>

#include <optional>

// One link waiting in, running in or finished in the download queue. It
// carries everything its job needs, so later changes to the store's options
// leave queued items alone. A plain value; only the store changes items.
struct QueueItem {
    enum class State { waiting, active, saved, failed, stopped };

    // An item with a new id and empty fields (for containers).
    QueueItem() = default;
    // Every field but the id, in declaration order; the id is always new.
    QueueItem(QString url, QString title, QString creator, std::optional<double> duration,
              std::optional<QString> thumbnail, DownloadMode mode, BrowserSession browser,
              QString destination, bool keepAV1, State state = State::waiting,
              std::optional<QString> file = std::nullopt, std::optional<qint64> bytes = std::nullopt,
              std::optional<qint64> height = std::nullopt, std::optional<QString> message = std::nullopt,
              bool hasInfo = false);

    [[nodiscard]] const QUuid& id() const { return m_id; }

private:
    QUuid m_id = QUuid::createUuid();

public:
    QString url;
    // Equal to `url` until a real title is known.
    QString title;
    QString creator;
    std::optional<double> duration;
    std::optional<QString> thumbnail;
    DownloadMode mode;
    BrowserSession browser;
    QString destination;
    bool keepAV1 = false;
    State state = State::waiting;
    std::optional<QString> file;
    std::optional<qint64> bytes;
    std::optional<qint64> height;
    std::optional<QString> message;
    bool hasInfo = false;

    bool operator==(const QueueItem&) const = default;
};
