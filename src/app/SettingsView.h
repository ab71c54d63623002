#pragma once

#include "platform/AV1Support.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QSettings;

// The settings window: whether to keep AV1 video as the site sends it, and
// whether this computer can play such files. The toggle writes the setting
// at once; the next submitted download reads it.
class SettingsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsView)

public:
    // `settings` (not owned) is the one the download store reads. `probe`
    // answers whether this computer plays AV1; it is asked each time the
    // window is shown.
    explicit SettingsView(QSettings& settings, QWidget* parent = nullptr,
                          AV1Setting::Probe probe = AV1Setting::probe);

    [[nodiscard]] bool keepAV1() const;
    // The probe's last answer; nothing before the first.
    [[nodiscard]] std::optional<bool> playsAV1() const { return m_plays; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setKeepAV1(bool keep);
    void showSupport(bool plays);
    void fit();

    QSettings& m_settings;
    AV1Setting::Probe m_probe;
    std::optional<bool> m_plays;
    bool m_probing = false;
    QCheckBox* m_toggle = nullptr;
    QLabel* m_statusSymbol = nullptr;
    QLabel* m_statusText = nullptr;
};
