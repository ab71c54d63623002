/*
 * Moves each string and optional argument into its field; the id is no parameter, so its member
 * initialiser gives every constructed item a fresh id.
 */
#include "queue/QueueItem.h"

#include <utility>

QueueItem::QueueItem(QString url, QString title, QString creator, std::optional<double> duration,
                     std::optional<QString> thumbnail, DownloadMode mode, BrowserSession browser,
                     QString destination, bool keepAV1, State state, std::optional<QString> file,
                     std::optional<qint64> bytes, std::optional<qint64> height,
                     std::optional<QString> message, bool hasInfo)
    : url(std::move(url))
    , title(std::move(title))
    , creator(std::move(creator))
    , duration(duration)
    , thumbnail(std::move(thumbnail))
    , mode(mode)
    , browser(browser)
    , destination(std::move(destination))
    , keepAV1(keepAV1)
    , state(state)
    , file(std::move(file))
    , bytes(bytes)
    , height(height)
    , message(std::move(message))
    , hasInfo(hasInfo) {}
