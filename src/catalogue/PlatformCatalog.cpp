/*
 * Loads the engine version and the extractor list from a platforms.json, taken from an explicit
 * source, the selected engine's folder or the resources folder, in that order. A reload updates
 * each value and emits its signal only when it changed, and records a load error instead when the
 * file is missing or invalid, keeping what was loaded before. A fixed list of featured sites and
 * case-insensitive search helpers run over both lists.
 */
#include "catalogue/PlatformCatalog.h"

#include "bridge/AppFolders.h"
#include "bridge/JsonReader.h"
#include "catalogue/CatalogueLog.h"
#include "engine/EnginePaths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

using namespace Qt::StringLiterals;

// All or nothing: one malformed entry rejects the whole payload.
std::optional<PlatformCatalog::Payload> PlatformCatalog::Payload::decode(const QByteArray& json) {
    const auto object = JsonReader::parseObject(json);
    if (!object)
        return std::nullopt;
    JsonReader reader(*object);
    Payload payload;
    payload.engineVersion = reader.requiredText("engineVersion"_L1);
    const auto list = reader.array("extractors"_L1);
    // ok() also covers a missing or non-text engineVersion read above.
    if (!reader.ok() || !list)
        return std::nullopt;
    payload.extractors.reserve(list->size());
    for (const QJsonValue& entry : *list) {
        if (!entry.isObject())
            return std::nullopt;
        auto extractor = PlatformExtractor::decode(entry.toObject());
        if (!extractor)
            return std::nullopt;
        payload.extractors.append(std::move(*extractor));
    }
    return payload;
}

// Loads at once; signals emitted here reach no one, as nothing can be connected yet.
PlatformCatalog::PlatformCatalog(const std::optional<QString>& source, Folders folders, QObject* parent)
    : QObject(parent)
    , m_folders(std::move(folders)) {
    reload(source);
}

// With a support folder set, the engine folder comes from its pointer, joined only when
// isFolderName accepts the name; otherwise from activeRoot. Without an engine folder, the
// resources folder is used.
std::optional<QString> PlatformCatalog::catalogueFile() const {
    std::optional<QString> root;
    if (m_folders.support) {
        // The selected engine's folder, by the same rule as EnginePaths::activeRoot.
        const auto selected = EnginePaths::readPointer(*m_folders.support);
        if (selected && selected->folder && EnginePaths::isFolderName(*selected->folder))
            root = *m_folders.support + u"/engines/"_s + *selected->folder;
    } else {
        root = EnginePaths::activeRoot();
    }
    if (root)
        return *root + u"/platforms.json"_s;
    // An explicit resources folder takes precedence over the application's own.
    const auto resources = m_folders.resources ? m_folders.resources : AppFolders::resources();
    if (resources)
        return *resources + u"/platforms.json"_s;
    return std::nullopt;
}

void PlatformCatalog::reload(const std::optional<QString>& source) {
    // An explicit source bypasses the lookup entirely.
    const auto path = source ? source : catalogueFile();
    std::optional<Payload> payload;
    // A path that does not exist falls through to the open below, so its error is logged as "no
    // catalogue".
    if (path && QFileInfo::exists(*path) && !QFileInfo(*path).isFile()) {
        // A pipe or a device would block the main thread or never end.
        qCInfo(lcCatalogue) << "refused catalogue" << *path << "(not a regular file)";
    } else if (path) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            // A read error leaves payload empty, so it is logged as refused.
            if (file.error() == QFileDevice::NoError)
                payload = Payload::decode(bytes);
            if (!payload)
                qCInfo(lcCatalogue) << "refused catalogue" << *path << "(unreadable or not a catalogue)";
        } else {
            qCInfo(lcCatalogue) << "no catalogue at" << *path << ':' << file.errorString();
        }
    } else {
        qCInfo(lcCatalogue) << "no catalogue file: neither an installed engine nor a resources folder";
    }
    // On failure the earlier extractors and version stay in place; only the error is set.
    if (!payload) {
        setLoadError(tr(loadFailure));
        return;
    }
    // Compared first so listeners hear only real changes; the move comes after the comparison.
    if (m_extractors != payload->extractors) {
        m_extractors = std::move(payload->extractors);
        Q_EMIT extractorsChanged();
    }
    if (m_engineVersion != payload->engineVersion) {
        m_engineVersion = payload->engineVersion;
        Q_EMIT engineVersionChanged();
    }
    setLoadError(std::nullopt);
}

// Emits only when the error text or its absence changes.
void PlatformCatalog::setLoadError(const std::optional<QString>& error) {
    if (m_loadError == error)
        return;
    m_loadError = error;
    Q_EMIT loadErrorChanged();
}

// Built once on the first call, so the translated entries keep the language active at that moment.
const QList<FeaturedSite>& PlatformCatalog::featured() {
    static const QList<FeaturedSite> sites{
        {u"youtube"_s, u"YouTube"_s, u"play.rectangle"_s, u"https://www.youtube.com/"_s,
         u"youtube.com/watch?v=… · youtu.be/… · youtube.com/playlist?list=…"_s},
        {u"vimeo"_s, u"Vimeo"_s, u"play.square"_s, u"https://vimeo.com/"_s,
         u"vimeo.com/… · player.vimeo.com/video/…"_s},
        {u"tiktok"_s, u"TikTok"_s, u"music.note"_s, u"https://www.tiktok.com/"_s,
         u"tiktok.com/@…/video/… · vm.tiktok.com/…"_s},
        {u"instagram"_s, u"Instagram"_s, u"camera"_s, u"https://www.instagram.com/"_s,
         u"instagram.com/p/… · instagram.com/reel/…"_s},
        {u"facebook"_s, u"Facebook"_s, u"person.2"_s, u"https://www.facebook.com/"_s,
         u"facebook.com/watch/?v=… · facebook.com/…/videos/… · fb.watch/…"_s},
        {u"twitter"_s, u"X / Twitter"_s, u"bubble.left"_s, u"https://x.com/"_s,
         u"x.com/…/status/… · twitter.com/…/status/…"_s},
        {u"twitch"_s, u"Twitch"_s, u"dot.radiowaves.left.and.right"_s, u"https://www.twitch.tv/"_s,
         u"twitch.tv/videos/… · clips.twitch.tv/… · twitch.tv/…"_s},
        {u"dailymotion"_s, u"Dailymotion"_s, u"video"_s, u"https://www.dailymotion.com/"_s,
         u"dailymotion.com/video/… · dai.ly/…"_s},
        {u"soundcloud"_s, u"SoundCloud"_s, u"waveform"_s, u"https://soundcloud.com/"_s,
         u"soundcloud.com/…/… · soundcloud.com/…/sets/…"_s},
        {u"bandcamp"_s, u"Bandcamp"_s, u"record.circle"_s, u"https://bandcamp.com/"_s,
         u"….bandcamp.com/track/… · ….bandcamp.com/album/…"_s},
        {u"reddit"_s, u"Reddit"_s, u"text.bubble"_s, u"https://www.reddit.com/"_s,
         u"reddit.com/r/…/comments/… · v.redd.it/…"_s},
        {u"direct"_s, tr("Direct media files"), u"link"_s, u"https://github.com/yt-dlp/yt-dlp"_s,
         tr("A direct .mp4, .webm, .mp3 or .m3u8 link")},
    };
    return sites;
}

// An empty search matches everything, so the lists start complete.
bool PlatformCatalog::matches(const QString& haystack, const QString& search, const QLocale& locale) {
    if (search.isEmpty())
        return true;
    // The locale's lower case catches its own pairs (Turkish "İ" and "i"); plain
    // case folding keeps ASCII searches working in every locale.
    return haystack.contains(search, Qt::CaseInsensitive) ||
           locale.toLower(haystack).contains(locale.toLower(search));
}

// Name and example are joined with a space, so a search can hit a link pattern such as "youtu.be".
bool PlatformCatalog::matches(const FeaturedSite& site, const QString& search, const QLocale& locale) {
    return matches(site.name + u' ' + site.example, search, locale);
}

bool PlatformCatalog::matches(const PlatformExtractor& extractor, const QString& search,
                              const QLocale& locale) {
    return matches(extractor.name + u' ' + extractor.description, search, locale);
}

QList<FeaturedSite> PlatformCatalog::searchFeatured(const QString& search, const QLocale& locale) {
    QList<FeaturedSite> found;
    for (const FeaturedSite& site : featured()) {
        if (matches(site, search, locale))
            found.append(site);
    }
    return found;
}

// Keeps the order of the loaded list.
QList<PlatformExtractor> PlatformCatalog::searchExtractors(const QString& search,
                                                           const QLocale& locale) const {
    QList<PlatformExtractor> found;
    for (const PlatformExtractor& extractor : m_extractors) {
        if (matches(extractor, search, locale))
            found.append(extractor);
    }
    return found;
}
