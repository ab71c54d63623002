#pragma once

#include "bridge/Desktop.h"
#include "bridge/Toolchain.h"

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <optional>

// The About panel: the version, what Tapewell uses on this computer and
// where it keeps things, with a way to the open-source licences.
class AboutPanel final {
    Q_DECLARE_TR_FUNCTIONS(AboutPanel)

public:
    // The index of "Open-source licences" among the panel's buttons.
    static constexpr int licencesButton = 1;

    // What the text tells about this computer.
    struct Facts {
        std::optional<Toolchain> tools;
        // The engine in use, "Unknown" when it cannot tell.
        QString engineVersion;
        // Where earlier engines are kept.
        QString engines;
        // Whether this build reads an update feed.
        bool checksForUpdates = false;
    };

    // The facts of this run: the runtime found now, `engineVersion` as the updates page shows it.
    [[nodiscard]] static Facts facts(const QString& engineVersion);
    [[nodiscard]] static Desktop::Question question(const Facts& facts);
    // The licences page in the resources, when it is there.
    [[nodiscard]] static std::optional<QUrl> licences();
    // Asks through `desktop.ask`; the second button opens the licences through `desktop.open`.
    static void show(const Desktop& desktop, const QString& engineVersion);
};
