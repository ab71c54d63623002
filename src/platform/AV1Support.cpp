/*
 * Decides whether a VA-API AV1 decoder is present by loading libva at run time and checking each
 * DRI render node in turn. A node counts when its display starts and lists an AV1 profile with a
 * VLD entrypoint. The library is resolved once and kept. probe() runs the check on the global
 * thread pool and posts the answer back through postToMain. On non-Linux builds playsOn() always
 * answers false.
 */
#include "platform/AV1Support.h"

#include "bridge/MainThread.h"
#include "platform/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <utility>
#include <vector>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_LINUX

// The few pieces of libva's stable C interface (va/va.h, va/va_drm.h) we use;
// declared here so that neither libva nor its headers are needed to build.
using VADisplay = void*;
using VAStatus = int;
using VAProfile = int;
using VAEntrypoint = int;
using VAMessageCallback = void (*)(void* context, const char* message);

constexpr VAStatus vaStatusSuccess = 0;
constexpr VAProfile vaProfileAV1Profile0 = 32;
constexpr VAProfile vaProfileAV1Profile1 = 33;
constexpr VAEntrypoint vaEntrypointVLD = 1;

struct VaApi {
    VADisplay (*getDisplayDRM)(int fd) = nullptr;
    int (*displayIsValid)(VADisplay display) = nullptr;
    VAStatus (*initialize)(VADisplay display, int* major, int* minor) = nullptr;
    VAStatus (*terminate)(VADisplay display) = nullptr;
    int (*maxNumProfiles)(VADisplay display) = nullptr;
    VAStatus (*queryConfigProfiles)(VADisplay display, VAProfile* list, int* count) = nullptr;
    int (*maxNumEntrypoints)(VADisplay display) = nullptr;
    VAStatus (*queryConfigEntrypoints)(VADisplay display, VAProfile profile, VAEntrypoint* list,
                                       int* count) = nullptr;
    // Optional: without them libva writes its chatter to the terminal.
    VAMessageCallback (*setErrorCallback)(VADisplay display, VAMessageCallback callback,
                                          void* context) = nullptr;
    VAMessageCallback (*setInfoCallback)(VADisplay display, VAMessageCallback callback,
                                         void* context) = nullptr;

    // The two callback setters are left out, since playing does not need them.
    [[nodiscard]] bool complete() const {
        return getDisplayDRM && displayIsValid && initialize && terminate && maxNumProfiles &&
               queryConfigProfiles && maxNumEntrypoints && queryConfigEntrypoints;
    }
};

// dlsym gives null for a missing symbol, which leaves complete() false.
template <class Function> void resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
}

// Loaded once and kept: the drivers libva loads must never be unloaded under it.
const VaApi* vaApi() {
    // A static lambda initialiser runs once even when probes race on pool threads; failure is
    // cached as nullptr too, so loading is never retried.
    static const VaApi* const api = []() -> const VaApi* {
        void* va = ::dlopen("libva.so.2", RTLD_NOW | RTLD_LOCAL);
        // The DRM library is only tried after libva itself has loaded.
        void* drm = va ? ::dlopen("libva-drm.so.2", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!va || !drm) {
            qCInfo(lcPlatform) << "No VA-API library; AV1 decoding counts as absent:" << ::dlerror();
            return nullptr;
        }
        // Static storage, so the returned pointer outlives the lambda.
        static VaApi loaded;
        resolve(drm, "vaGetDisplayDRM", loaded.getDisplayDRM);
        resolve(va, "vaDisplayIsValid", loaded.displayIsValid);
        resolve(va, "vaInitialize", loaded.initialize);
        resolve(va, "vaTerminate", loaded.terminate);
        resolve(va, "vaMaxNumProfiles", loaded.maxNumProfiles);
        resolve(va, "vaQueryConfigProfiles", loaded.queryConfigProfiles);
        resolve(va, "vaMaxNumEntrypoints", loaded.maxNumEntrypoints);
        resolve(va, "vaQueryConfigEntrypoints", loaded.queryConfigEntrypoints);
        resolve(va, "vaSetErrorCallback", loaded.setErrorCallback);
        resolve(va, "vaSetInfoCallback", loaded.setInfoCallback);
        if (!loaded.complete()) {
            qCInfo(lcPlatform) << "The VA-API library lacks functions we need";
            return nullptr;
        }
        return &loaded;
    }();
    return api;
}

void logMessage(void*, const char* message) {
    qCDebug(lcPlatform) << "libva:" << QByteArray(message).trimmed();
}

bool decodesAV1(const VaApi& api, VADisplay display) {
    // A negative maximum clamps to an empty buffer, which answers false.
    std::vector<VAProfile> profiles(std::size_t(qMax(0, api.maxNumProfiles(display))));
    int count = 0;
    if (profiles.empty() || api.queryConfigProfiles(display, profiles.data(), &count) != vaStatusSuccess)
        return false;
    // A returned count larger than the buffer is clamped, so no element past the buffer is read.
    profiles.resize(std::size_t(qBound(0, count, int(profiles.size()))));

    // One entrypoint buffer is reused for every AV1 profile.
    std::vector<VAEntrypoint> entrypoints(std::size_t(qMax(0, api.maxNumEntrypoints(display))));
    for (const VAProfile profile : profiles) {
        if (profile != vaProfileAV1Profile0 && profile != vaProfileAV1Profile1)
            continue;
        int found = 0;
        if (entrypoints.empty() ||
            api.queryConfigEntrypoints(display, profile, entrypoints.data(), &found) != vaStatusSuccess)
            continue;
        for (int index = 0; index < qBound(0, found, int(entrypoints.size())); ++index) {
            if (entrypoints[std::size_t(index)] == vaEntrypointVLD)
                return true;
        }
    }
    return false;
}

bool nodeDecodesAV1(const VaApi& api, const QString& node) {
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool decodes = false;
    VADisplay display = api.getDisplayDRM(fd);
    if (display && api.displayIsValid(display)) {
        if (api.setErrorCallback)
            api.setErrorCallback(display, logMessage, nullptr);
        if (api.setInfoCallback)
            api.setInfoCallback(display, logMessage, nullptr);
        int major = 0;
        int minor = 0;
        if (api.initialize(display, &major, &minor) == vaStatusSuccess)
            decodes = decodesAV1(api, display);
        else
            qCInfo(lcPlatform) << "VA-API did not start on" << node;
        // Terminate also frees a display whose initialisation failed.
        api.terminate(display);
    }
    ::close(fd);
    // The descriptor is closed only after terminate, which still uses the display built on it.
    return decodes;
}

#endif

} // namespace

namespace AV1Setting {

QStringList renderNodes() {
    QStringList nodes;
    const QDir folder(u"/dev/dri"_s);
    // Device nodes are not regular files, hence QDir::System. Name order keeps the probe order
    // stable, and a missing folder gives an empty list.
    for (const QString& name : folder.entryList({u"renderD*"_s}, QDir::System | QDir::Files, QDir::Name))
        nodes.append(folder.filePath(name));
    return nodes;
}

bool playsOn(const QStringList& nodes) {
#ifdef Q_OS_LINUX
    // With no nodes the library is never loaded.
    if (nodes.isEmpty())
        return false;
    const VaApi* api = vaApi();
    if (!api)
        return false;
    // Stops at the first node that decodes; later nodes are not opened.
    for (const QString& node : nodes) {
        if (nodeDecodesAV1(*api, node))
            return true;
    }
    return false;
#else
    Q_UNUSED(nodes);
    return false;
#endif
}

bool playsOnThisMac() {
    return playsOn(renderNodes());
}

void probe(QObject* context, Answer answer) {
    // QPointer follows context, so the target handed to postToMain reflects whether it still
    // exists when the answer is ready.
    const QPointer<QObject> target(context);
    QThreadPool::globalInstance()->start([target, answer = std::move(answer)] {
        // Opening devices and starting drivers can block, so this runs on a pool thread, not the
        // caller's.
        const bool plays = playsOnThisMac();
        postToMain(target, [answer, plays](QObject*) { answer(plays); });
    });
}

} // namespace AV1Setting
