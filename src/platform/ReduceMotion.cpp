/*
 * Tracks whether the user wants less motion. The constructor either takes the environment override
 * and stops there, or subscribes to the portal's SettingChanged signal and then asks once with
 * ReadOne, falling back to Read when the portal lacks ReadOne. The first reply and every later
 * change signal go through unwrapped() and setReduce(). setReduce() inverts enable-animations and
 * emits reduceChanged only on a real change. Values that are not booleans are ignored, so reduce
 * keeps its last value, which starts as false.
 */
#include "platform/ReduceMotion.h"

#include "platform/PlatformLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString interfaceGroup = u"org.gnome.desktop.interface"_s;
const QString animationsKey = u"enable-animations"_s;

// The older Read wraps the value in a second variant; ReadOne does not.
QVariant unwrapped(QVariant value) {
    // Loops rather than unwrapping once, so any depth of nesting ends at the inner value; a value
    // that is not a QDBusVariant comes back unchanged.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

ReduceMotion::ReduceMotion(QObject* parent)
    : ReduceMotion(QDBusConnection::sessionBus(), parent) {}

ReduceMotion::ReduceMotion(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus) {
    // Only exactly "1" turns the override on; any other value, "0" included, falls through to the
    // portal, which may still turn reduce on. Returning here means no portal signal is ever
    // followed.
    if (qEnvironmentVariable("TAPEWELL_REDUCE_MOTION") == u"1"_s) {
        m_reduce = true;
        return;
    }
    // Without a connected bus there is neither a subscription nor a read, so reduce stays false.
    if (!m_bus.isConnected())
        return;
    // QtDBus finds the slot by its exact signature, and its argument types by
    // name: QDBusVariant's name is known only once the type is registered.
    qRegisterMetaType<QDBusVariant>();
    const QByteArray slot =
        QMetaObject::normalizedSignature(SLOT(settingChanged(QString, QString, QDBusVariant)));
    // A failed subscription is only logged: the one-time read below still runs, so the first value
    // can arrive but later changes will not.
    if (!m_bus.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, this,
                       slot.constData()))
        qCInfo(lcPlatform) << "cannot follow the portal's settings:" << m_bus.lastError().message();
    // The subscription is set up before the read is sent.
    read(u"ReadOne"_s);
}

void ReduceMotion::read(const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    call << interfaceGroup << animationsKey;
    // The watcher is parented to this object so it goes with it; the handler's deleteLater frees
    // it once answered. `method` is captured by value so the handler knows which call failed.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        if (reply.isError()) {
            // Portals before ReadOne only know Read.
            if (method == u"ReadOne"_s && reply.error().type() == QDBusError::UnknownMethod) {
                read(u"Read"_s);
                return;
            }
            qCInfo(lcPlatform) << "no animation setting from the portal:" << reply.error().message();
            return;
        }
        const QVariant value = unwrapped(reply.argumentAt(0));
        // Inverted: enable-animations false gives reduce true.
        if (value.metaType() == QMetaType::fromType<bool>())
            setReduce(!value.toBool());
    });
}

void ReduceMotion::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    // The portal sends this signal for every group and key; only the one setting is ours.
    if (group != interfaceGroup || key != animationsKey)
        return;
    const QVariant setting = unwrapped(value.variant());
    if (setting.metaType() == QMetaType::fromType<bool>())
        setReduce(!setting.toBool());
}

void ReduceMotion::setReduce(bool reduce) {
    // No signal when nothing changes, e.g. a portal reporting animations on at start leaves reduce
    // false and emits nothing.
    if (m_reduce == reduce)
        return;
    m_reduce = reduce;
    Q_EMIT reduceChanged();
}
