#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

// Whether the user asked for less motion: TAPEWELL_REDUCE_MOTION=1, else the
// desktop's "enable-animations" setting read from the settings portal. The
// portal answers later, if at all; until then, and without one, animations
// stay on.
class ReduceMotion final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReduceMotion)
    Q_PROPERTY(bool reduce READ reduce NOTIFY reduceChanged)

public:
    // Asks the session bus's portal.
    explicit ReduceMotion(QObject* parent = nullptr);
    // Asks the portal on `bus`.
    explicit ReduceMotion(const QDBusConnection& bus, QObject* parent = nullptr);

    [[nodiscard]] bool reduce() const { return m_reduce; }

Q_SIGNALS:
    void reduceChanged();

private Q_SLOTS:
    // The portal's SettingChanged signal.
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method);
    void setReduce(bool reduce);

    QDBusConnection m_bus;
    bool m_reduce = false;
};
