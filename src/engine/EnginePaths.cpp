/*
 * Works out which installed engine is selected and whether it may be used, by reading selection
 * records and ready markers from the support folder. readPointer tries current.json first, then
 * the files in "selections" newest first, and returns the first record that decodes and either
 * names no folder or names one that isReady accepts. isReady checks the engine's package,
 * platforms file and marker, refuses links that lead out of the engines folder, and compares the
 * marker's version with the record's. activeRoot and version both start from pointer(), and
 * version falls back to the resources' engine-versions.json.
 */
#include "engine/EnginePaths.h"

#include "bridge/AppFolders.h"
#include "bridge/JsonReader.h"
#include "engine/EngineLog.h"
#include "engine/StandardJson.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace EnginePaths {

namespace {

// ASCII only, so digits from other scripts never pass as part of a name or number.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads the whole file with no size limit; here it serves only engine-versions.json in the
// resources, never a record in the support folder.
std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// A record or ready marker: a regular file of modest size. A pipe or a device
// in its place would block or never end.
std::optional<QByteArray> readRecord(const QString& path) {
    const QFileInfo info(path);
    // A missing file is the usual case and is not logged; only a file that exists but is refused
    // is logged.
    if (!info.exists())
        return std::nullopt;
    if (!info.isFile() || info.size() > recordLimit) {
        qCInfo(lcEngine) << "refused" << path << "(not a regular file of at most" << recordLimit << "bytes)";
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads one byte past the limit, so a file that grew after the size check still shows up as
    // too large.
    QByteArray bytes = file.read(recordLimit + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > recordLimit)
        return std::nullopt;
    return bytes;
}

// True if `path`, links resolved, lies below `folder` (already resolved).
bool resolvesInside(const QString& path, const QString& folder) {
    // canonicalFilePath is empty for a path that does not exist, and an empty path never starts
    // with the prefix, so such a path never counts as inside.
    const QString real = QFileInfo(path).canonicalFilePath();
    // The trailing slash keeps a sibling such as "engines2/x" from passing as inside "engines".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    // An empty folder would give the prefix "/" and accept every absolute path, so it is refused
    // outright.
    return !folder.isEmpty() && real.startsWith(prefix);
}

QString engineFolder(const QString& support, const QString& folder) {
    return support + QStringLiteral("/engines/") + folder;
}

} // namespace

// A record must pass the strict syntax check before Qt parses it; "folder" is optional and
// "version" is required.
std::optional<Pointer> Pointer::decode(const QByteArray& json) {
    if (!StandardJson::conforms(json))
        return std::nullopt;
    const auto object = JsonReader::parseObject(json);
    if (!object)
        return std::nullopt;
    JsonReader reader(*object);
    Pointer pointer;
    pointer.folder = reader.text(QLatin1StringView("folder"));
    pointer.version = reader.requiredText(QLatin1StringView("version"));
    if (!reader.ok())
        return std::nullopt;
    return pointer;
}

std::optional<Ready> Ready::decode(const QByteArray& json) {
    if (!StandardJson::conforms(json))
        return std::nullopt;
    const auto object = JsonReader::parseObject(json);
    if (!object)
        return std::nullopt;
    JsonReader reader(*object);
    Ready ready;
    ready.version = reader.requiredText(QLatin1StringView("version"));
    ready.validated = reader.requiredBoolean(QLatin1StringView("validated"));
    if (!reader.ok())
        return std::nullopt;
    return ready;
}

QString support() {
    return AppFolders::support();
}

bool isFolderName(const QString& name) {
    if (name.isEmpty())
        return false;
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || isAsciiDigit(c) || c == u'_' ||
               c == u'-';
    });
}

bool isSelectionFileName(const QString& name) {
    constexpr qsizetype digits = 20;
    constexpr qsizetype hex = 32;
    const QLatin1StringView suffix(".json");
    // The length check runs first, so every index below is in range: 20 + 1 + 32 + 5 = 58
    // characters, with "-" at index 20.
    if (name.size() != digits + 1 + hex + suffix.size() || !name.endsWith(suffix) || name[digits] != u'-')
        return false;
    for (qsizetype i = 0; i < digits; ++i) {
        if (!isAsciiDigit(name[i]))
            return false;
    }
    for (qsizetype i = digits + 1; i < digits + 1 + hex; ++i) {
        const QChar c = name[i];
        if (!isAsciiDigit(c) && !(c >= u'a' && c <= u'f'))
            return false;
    }
    return true;
}

std::optional<Pointer> readPointer(const QString& support) {
    const QString selections = support + QStringLiteral("/selections");
    // Hidden and system entries are listed too, so the name filter alone decides; readRecord later
    // refuses anything that is not a regular file.
    QStringList names =
        QDir(selections)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    names.removeIf([](const QString& name) { return !isSelectionFileName(name); });
    // Newest first: the names begin with a fixed-width number.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a > b; });

    // Every kept name has exactly 20 leading digits, so the descending string sort above is also
    // numeric order. current.json is still tried before any of them.
    QStringList candidates{support + QStringLiteral("/current.json")};
    for (const QString& name : std::as_const(names))
        candidates.append(selections + u'/' + name);

    for (const QString& candidate : std::as_const(candidates)) {
        const auto bytes = readRecord(candidate);
        // A missing or refused file is skipped, so a damaged newer record falls through to an
        // older one.
        if (!bytes)
            continue;
        const auto record = Pointer::decode(*bytes);
        if (!record) {
            qCInfo(lcEngine) << "refused selection record" << candidate << "(not a selection record)";
            continue;
        }
        // A record without a folder selects the engine in the resources and needs no ready check.
        if (!record->folder)
            return record;
        if (isFolderName(*record->folder) && isReady(*record->folder, record->version, support))
            return record;
        qCInfo(lcEngine) << "refused selection record" << candidate << "(engine" << *record->folder
                         << "is not a ready" << record->version << "engine)";
    }
    return std::nullopt;
}

std::optional<Pointer> pointer() {
    return readPointer(support());
}

bool isReady(const QString& folder, const QString& version, const QString& support) {
    // Never look outside "engines", whoever calls.
    if (!isFolderName(folder))
        return false;
    const QString root = engineFolder(support, folder);
    const QString package = root + QStringLiteral("/yt_dlp");
    const QString initializer = package + QStringLiteral("/__init__.py");
    const QString platforms = root + QStringLiteral("/platforms.json");
    const QString marker = root + QStringLiteral("/ready.json");
    // The cheap existence checks run before links are resolved and the marker is read.
    if (!QFileInfo(package).isDir() || !QFileInfo::exists(initializer) || !QFileInfo::exists(platforms))
        return false;
    // A link must not lead the engine, or what vouches for it, out of the engines folder.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    // The marker may not exist yet. The lambda below skips missing parts, and readRecord refuses a
    // missing marker afterwards.
    const QStringList parts{package, initializer, platforms, marker};
    // The root itself must resolve inside the real engines folder, and each existing part must
    // resolve inside the real root.
    if (!resolvesInside(root, QFileInfo(support + QStringLiteral("/engines")).canonicalFilePath()) ||
        !std::all_of(parts.cbegin(), parts.cend(), [&](const QString& path) {
            return !QFileInfo::exists(path) || resolvesInside(path, realRoot);
        })) {
        qCInfo(lcEngine) << "refused engine" << root << "(a link leads out of the engines folder)";
        return false;
    }
    const auto bytes = readRecord(marker);
    if (!bytes)
        return false;
    const auto ready = Ready::decode(*bytes);
    // The marker must say validated and carry exactly the version the record asks for, so a record
    // for one version cannot use a folder that holds another.
    return ready && ready->validated && ready->version == version;
}

std::optional<QString> activeRoot() {
    const auto selected = pointer();
    // A selection without a folder gives nothing, because the engine in the resources has no root
    // under "engines".
    if (!selected || !selected->folder || !isFolderName(*selected->folder))
        return std::nullopt;
    return engineFolder(support(), *selected->folder);
}

QString version(const std::optional<QString>& resources) {
    if (const auto selected = pointer()) {
        // The same test as activeRoot(), without reading the selection a second time.
        if (!selected->folder || isFolderName(*selected->folder))
            return selected->version;
    }
    const QString unknown = QCoreApplication::translate("EnginePaths", "Unknown");
    if (!resources)
        return unknown;
    const auto bytes = readFile(*resources + QStringLiteral("/engine-versions.json"));
    if (!bytes)
        return unknown;
    const auto document = JsonReader::parseObject(*bytes);
    if (!document)
        return unknown;
    // The whole file must be an object of objects of texts, not only the member read.
    for (auto it = document->constBegin(); it != document->constEnd(); ++it) {
        if (!it->isObject())
            return unknown;
        const QJsonObject inner = it->toObject();
        for (auto member = inner.constBegin(); member != inner.constEnd(); ++member) {
            if (!member->isString())
                return unknown;
        }
    }
    // Reads document["yt-dlp"]["version"]. A missing engine entry turns into an empty object, so
    // the result is "Unknown".
    const QJsonValue engine = document->value(QLatin1StringView("yt-dlp"));
    const QJsonValue text = engine.toObject().value(QLatin1StringView("version"));
    return text.isString() ? text.toString() : unknown;
}

} // namespace EnginePaths
