#pragma once

#include "bridge/Toolchain.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

// What the tools page says about the programs the application runs with: the
// desktop's general words, then the engine, Python and ffmpeg that detection
// found, so that the page never claims a tool is included when it is not.
struct ToolsPortability {
    Q_DECLARE_TR_FUNCTIONS(ToolsPortability)

public:
    QString title;
    QStringList lines;

    // `tools` as detected, `engineVersion` the version in use, `updaterEngine`
    // whether an engine the updater installed is selected.
    [[nodiscard]] static ToolsPortability describe(const std::optional<Toolchain>& tools,
                                                   const QString& engineVersion, bool updaterEngine);
    // Whether `tools` is the runtime shipped in the resources folder.
    [[nodiscard]] static bool isResourceRuntime(const Toolchain& tools);

    bool operator==(const ToolsPortability&) const = default;
};
