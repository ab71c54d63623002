/*
 * Throttles dock and taskbar progress to one D-Bus signal per interval. show() records the wanted
 * state and sends it at once only when no interval is running, and the single-shot timer sends the
 * latest wanted state when it fires. clear() and the destructor send an empty state immediately.
 */
#include "platform/LauncherEntry.h"

#include "platform/AppId.h"
#include "platform/PlatformLog.h"

#include <QDBusMessage>
#include <QVariantMap>

using namespace Qt::StringLiterals;

LauncherEntry::LauncherEntry(const QDBusConnection& bus, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
    , m_bus(bus) {
    m_interval.setSingleShot(true);
    m_interval.setInterval(interval);
    connect(&m_interval, &QTimer::timeout, this, &LauncherEntry::sendWanted);
}

LauncherEntry::~LauncherEntry() {
    clear();
}

// With a 250 ms interval, calls at 0, 100 and 200 ms send the first one at once and the third at
// 250 ms; the second is never sent.
void LauncherEntry::show(std::optional<double> progress, qint64 count) {
    m_wanted = State{progress, count};
    if (!m_interval.isActive())
        sendWanted();
}

void LauncherEntry::clear() {
    m_interval.stop();
    m_wanted = State{};
    sendWanted();
}

void LauncherEntry::sendWanted() {
    if (m_wanted == m_sent)
        return;
    m_sent = m_wanted;
    const QVariantMap properties{
        {u"progress"_s, m_sent.progress.value_or(0.0)},
        {u"progress-visible"_s, m_sent.progress.has_value()},
        {u"count"_s, m_sent.count},
        {u"count-visible"_s, m_sent.count > 0},
    };
    QDBusMessage update = QDBusMessage::createSignal(u"/io/tapewell/Tapewell/LauncherEntry"_s,
                                                     u"com.canonical.Unity.LauncherEntry"_s, u"Update"_s);
    update << u"application://%1.desktop"_s.arg(QLatin1StringView(AppId::id)) << properties;
    if (!m_bus.send(update))
        qCDebug(lcPlatform) << "The launcher entry was not updated:" << m_bus.lastError().message();
    // Whatever is asked for next waits for the interval.
    if (m_sent != State{})
        m_interval.start();
}
