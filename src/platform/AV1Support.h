#pragma once

#include <QLatin1StringView>
#include <QStringList>

#include <functional>

class QObject;

// The "keep AV1" setting and whether this computer can play what it keeps.
namespace AV1Setting {

// Boolean, false when absent; the download store reads the same key.
inline constexpr QLatin1StringView key{"keepAV1"};

// Whether the graphics hardware decodes AV1: a VA-API query on Linux (libva
// loaded at run time, so it may be missing), false wherever the answer is
// unknown. Asks again on every call and may take a moment: not for the main
// thread, which uses probe().
[[nodiscard]] bool playsOnThisMac();

// The same question on the given DRM render nodes; true if one of them
// offers an AV1 decoder.
[[nodiscard]] bool playsOn(const QStringList& renderNodes);

// The render nodes present, /dev/dri/renderD128 and on.
[[nodiscard]] QStringList renderNodes();

using Answer = std::function<void(bool plays)>;
// Asks without blocking; `answer` comes later on the main thread, and not at
// all once `context` is gone.
using Probe = std::function<void(QObject* context, Answer answer)>;

// Asks playsOnThisMac() on a worker thread.
void probe(QObject* context, Answer answer);

} // namespace AV1Setting
