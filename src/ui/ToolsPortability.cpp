/*
 * Builds the title and text lines the tools page shows about the detected toolchain. Without tools
 * it returns a fixed warning. Otherwise it starts from the desktop's general portability words,
 * appends one engine line chosen by where the engine comes from, and then adds the Python and
 * ffmpeg paths in native separators.
 */
#include "ui/ToolsPortability.h"

#include "platform/DesktopWords.h"

#include <QDir>

using namespace Qt::StringLiterals;

bool ToolsPortability::isResourceRuntime(const Toolchain& tools) {
    // Both paths go through cleanPath, so a doubled slash or a ./ segment does not break the
    // match. Apart from that the comparison is exact and case-sensitive text, and symlinks are not
    // resolved. A linked or differently spelled path therefore counts as not included.
    return QDir::cleanPath(tools.python) ==
           QDir::cleanPath(tools.resources + u"/runtime/python/bin/python3"_s);
}

ToolsPortability ToolsPortability::describe(const std::optional<Toolchain>& tools,
                                            const QString& engineVersion, bool updaterEngine) {
    if (!tools) {
        return {
            tr("Download tools missing"),
            {tr("yt-dlp or ffmpeg was not found in the usual program folders. Install both, then open this "
                "page again.")}};
    }
    // The desktop's general words, then what this copy really runs.
    ToolsPortability portability{DesktopWords::text(DesktopWords::Phrase::portabilityTitle),
                                 {DesktopWords::text(DesktopWords::Phrase::portabilityText)}};
    // The updater's engine is checked first. When it is selected, the line says so even if Python
    // is the bundled runtime.
    if (updaterEngine)
        portability.lines.append(
            tr("Download engine: yt-dlp %1, installed by the updater").arg(engineVersion));
    else if (isResourceRuntime(*tools))
        portability.lines.append(tr("Download engine: yt-dlp %1, included").arg(engineVersion));
    else
        portability.lines.append(
            tr("Download engine: yt-dlp %1, installed on this computer").arg(engineVersion));
    portability.lines.append(tr("Python: %1").arg(QDir::toNativeSeparators(tools->python)));
    portability.lines.append(tr("ffmpeg: %1").arg(QDir::toNativeSeparators(tools->ffmpeg)));
    return portability;
}
