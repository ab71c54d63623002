#pragma once

#include "queue/QueueItem.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

// The words and numbers the queue screen shows for an item.
class ScreenFormat final {
    Q_DECLARE_TR_FUNCTIONS(ScreenFormat)

public:
    // The row number: "01", "02", … "100".
    [[nodiscard]] static QString number(int number);
    // The item's title; a title that is still the link shows the link's host and path.
    [[nodiscard]] static QString title(const QueueItem& item);
    // "m:ss" below an hour, "h:mm:ss" from an hour on; empty unless above 0.
    [[nodiscard]] static QString duration(std::optional<double> seconds);
    // Decimal units with one decimal: "1.2 MB".
    [[nodiscard]] static QString byteSize(qint64 bytes);
    // The information line. The running item shows the store's transfer text,
    // else its status.
    [[nodiscard]] static QString info(const QueueItem& item, const QString& transfer, const QString& status);
    // "45%" for a fraction of 0.45.
    [[nodiscard]] static QString percent(double fraction);
    // The state column's word ("WAITING", "SAVED", …); empty for the running item.
    [[nodiscard]] static QString stateWord(QueueItem::State state);
    // The removal action's name and its help text for an item in this state.
    [[nodiscard]] static QString removeLabel(QueueItem::State state);
    [[nodiscard]] static QString removeHelp(QueueItem::State state);
};
