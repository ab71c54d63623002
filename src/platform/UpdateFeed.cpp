/*
 * Picks the update feed address: the environment variable when set, even to blank, else the
 * build-time value; blank gives an empty URL.
 */
#include "platform/UpdateFeed.h"

namespace UpdateFeed {

QUrl address() {
    const QString address = qEnvironmentVariableIsSet("TAPEWELL_APPCAST_URL")
                                ? qEnvironmentVariable("TAPEWELL_APPCAST_URL")
                                : QStringLiteral(TAPEWELL_APPCAST_URL);
    if (address.trimmed().isEmpty())
        return {};
    return QUrl(address.trimmed(), QUrl::StrictMode);
}

} // namespace UpdateFeed
