/*
 * Lists skin folders from a built-in and a personal folder, loads the chosen skin into current
 * with a fallback chain, remembers the choice in settings, and watches a personal skin so edits on
 * disk show at once. scan builds the sorted entries that entry, skinFile and idOfFolder search;
 * load resolves a skin's base by id through skinFile and records failures as problem. save and
 * makeOwnCopy write a skin.json into the personal folder, then rescan and select it, so the new
 * folder becomes current. setCurrent and setProblem emit only on a real change.
 */
#include "skins/SkinStore.h"

#include "bridge/AppFolders.h"
#include "bridge/FileError.h"
#include "bridge/RegularFile.h"
#include "skins/SkinsLog.h"

#include <QCollator>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMap>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>
#include <charconv>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString skinExtension = u".twskin"_s;
const QString skinFileName = u"skin.json"_s;

QString skinJson(const QString& folder) {
    return folder + u'/' + skinFileName;
}

// Returns nullopt, with an info log, for a file that cannot be read within
// SkinTheme::maxFileBytes, is not JSON, or holds an array or scalar instead of an object; scan
// skips such folders.
std::optional<QJsonObject> readObject(const QString& path) {
    QByteArray data;
    try {
        data = RegularFile::read(path, SkinTheme::maxFileBytes);
    } catch (const FileError& error) {
        qCInfo(lcSkins) << "Unreadable skin file" << path << "-" << error.message();
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCInfo(lcSkins) << "Skin file without a JSON object" << path;
        return std::nullopt;
    }
    return document.object();
}

void writeAtomically(const QString& path, const QByteArray& data) {
    // A link, FIFO or device in the file's place is replaced, never written
    // through: a skin folder from elsewhere must not make us overwrite what
    // a link points at.
    struct stat status {};
    const QByteArray native = QFile::encodeName(path);
    // lstat examines a link itself, not its target; a directory is not unlinked.
    if (::lstat(native.constData(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
        ::unlink(native.constData());
    // QSaveFile writes a temporary file and renames it over path on commit, so a failed write
    // leaves the old file; every failure surfaces as a FileError.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw FileError(file.errorString());
}

// A JSON text literal, escaped as JSON requires.
QString jsonText(const QString& text) {
    // A one-element array such as ["a\"b"] with its brackets cut leaves the escaped literal
    // "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The shortest decimal that reads back as the same double, always with a
// fraction or exponent so it reads as a real ("1.0", "0.6").
QString realText(double value) {
    char buffer[64];
    // Without a format to_chars gives the shortest round-trip form: 0.6 gives "0.6", 1.0 gives
    // "1", which then gains ".0"; "1e+20", "inf" and "nan" are left as they are.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n'))
        text += u".0"_s;
    return text;
}

bool isInside(const QString& path, const QString& folder) {
    const QString inner = QDir::cleanPath(path);
    const QString outer = QDir::cleanPath(folder);
    // The slash stops a sibling such as /a/Skins2 from counting as inside /a/Skins.
    return inner == outer || inner.startsWith(outer + u'/');
}

} // namespace

QString SkinStore::personalFolder() {
    return AppFolders::support() + u"/Skins"_s;
}

std::optional<QString> SkinStore::defaultBuiltInFolder() {
    if (const auto resources = AppFolders::resources())
        return *resources + u"/Skins"_s;
    return std::nullopt;
}

// A missing builtIn argument uses the resources folder, which may itself be absent; a missing user
// folder uses the support folder's Skins.
SkinStore::SkinStore(QSettings* settings, std::optional<QString> builtIn, std::optional<QString> user,
                     std::optional<QString> initial, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_builtInFolder(builtIn ? builtIn : defaultBuiltInFolder())
    , m_userFolder(user.value_or(personalFolder())) {
    scan();
    // An explicit initial id is shown without being stored; otherwise the stored id or defaultID
    // is selected and remembered.
    if (initial) {
        select(*initial, false);
        return;
    }
    QString remembered;
    if (m_settings) {
        const QVariant value = m_settings->value(settingsKey);
        // A stored value that is not text, or is empty, falls back to defaultID.
        if (value.typeId() == QMetaType::QString)
            remembered = value.toString();
    }
    select(remembered.isEmpty() ? defaultID : remembered, true);
}

SkinStore::~SkinStore() = default;

void SkinStore::scan() {
    QMap<QString, SkinEntry> found;
    const auto visit = [&found](const QString& folder, bool builtIn) {
        const QDir dir(folder);
        const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& fileName : names) {
            // A folder named just ".twskin" has no id and is skipped, as is any entry without the
            // extension.
            if (!fileName.endsWith(skinExtension) || fileName.size() == skinExtension.size())
                continue;
            const QString path = dir.filePath(fileName);
            const auto object = readObject(skinJson(path));
            if (!object)
                continue;
            const QString plainID = fileName.chopped(skinExtension.size());
            QString id = plainID;
            // Built-in folders are visited first, so a personal folder with a built-in's name gets
            // "-personal" and both stay listed.
            if (found.contains(id))
                id += u"-personal"_s;
            const QJsonValue name = object->value("name"_L1);
            // When "name" is missing or not text the folder name without its extension is shown.
            found.insert(id, SkinEntry{id, name.isString() ? name.toString() : plainID, path, builtIn});
        }
    };
    if (m_builtInFolder)
        visit(*m_builtInFolder, true);
    visit(m_userFolder, false);

    QList<SkinEntry> entries = found.values();
    // The C locale collates by code point and ignores numeric mode; the
    // order a file manager uses needs a real language.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Built-ins come before personal skins, defaultID leads its group, then names follow the
    // collator, so "Skin 2" precedes "Skin 10"; stable_sort keeps the map's id order for equal
    // names.
    std::stable_sort(entries.begin(), entries.end(), [&collator](const SkinEntry& a, const SkinEntry& b) {
        if (a.builtIn != b.builtIn)
            return a.builtIn;
        const bool aDefault = a.id == defaultID;
        const bool bDefault = b.id == defaultID;
        if (aDefault != bDefault)
            return aDefault;
        return collator.compare(a.name, b.name) < 0;
    });
    // No signal when a rescan finds the same list, so rescanning often costs no redraw.
    if (entries == m_entries)
        return;
    m_entries = entries;
    emit entriesChanged();
}

std::optional<SkinEntry> SkinStore::entry(const QString& id) const {
    for (const SkinEntry& candidate : m_entries) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> SkinStore::skinFile(const QString& id) const {
    if (const auto found = entry(id))
        return skinJson(found->folder);
    return std::nullopt;
}

std::optional<QString> SkinStore::idOfFolder(const QString& folder) const {
    const QString wanted = QDir::cleanPath(folder);
    for (const SkinEntry& candidate : m_entries) {
        if (QDir::cleanPath(candidate.folder) == wanted)
            return candidate.id;
    }
    return std::nullopt;
}

// Success clears problem; a FileError from the skin or its base chain sets problem to "name:
// message" and returns nullopt.
std::optional<LoadedSkin> SkinStore::load(const QString& id) {
    const auto found = entry(id);
    if (!found)
        return std::nullopt;
    try {
        SkinTheme theme =
            SkinTheme::load(skinJson(found->folder), [this](const QString& base) { return skinFile(base); });
        theme.textureFolder = found->folder;
        setProblem(std::nullopt);
        return LoadedSkin{found->id, found->name, std::move(theme), found->folder};
    } catch (const FileError& error) {
        qCInfo(lcSkins) << "Skin" << id << "not loaded -" << error.message();
        setProblem(tr("%1: %2").arg(found->name, error.message()));
        return std::nullopt;
    }
}

// Falls back to defaultID, then to the built-in look; the id stored is the one actually shown, so
// a broken choice is not remembered.
void SkinStore::select(const QString& id, bool remember) {
    std::optional<LoadedSkin> loaded = load(id);
    if (!loaded)
        loaded = load(defaultID);
    const LoadedSkin skin = loaded.value_or(LoadedSkin::fallback());
    setCurrent(skin);
    if (remember && m_settings)
        m_settings->setValue(settingsKey, skin.id);
    // Every select replaces the watcher, so only the current skin is watched.
    watch(skin);
}

void SkinStore::watch(const LoadedSkin& skin) {
    if (m_watcher) {
        // Not deleted at once: a change handler may select another skin while
        // the old watcher is still delivering its signal.
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    m_watchedID.clear();
    // Skins outside the personal folder, and the fallback, get no watcher and leave the watched id
    // empty.
    if (!skin.folder || !isInside(*skin.folder, m_userFolder))
        return;
    // If the folder itself cannot be watched no watcher is kept.
    auto* watcher = new QFileSystemWatcher(this);
    // The folder catches an editor that replaces the file by renaming a new
    // one over it; the file catches writes in place.
    if (!watcher->addPath(*skin.folder)) {
        delete watcher;
        return;
    }
    watcher->addPath(skinJson(*skin.folder));
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &SkinStore::watchedSkinChanged);
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &SkinStore::watchedSkinChanged);
    m_watcher = watcher;
    m_watchedID = skin.id;
}

void SkinStore::watchedSkinChanged() {
    // Ignores a signal once a skin other than the watched one is current.
    if (!m_watcher || m_current.id != m_watchedID || !m_current.folder)
        return;
    // A replaced file is a new file: watch it again.
    const QString file = skinJson(*m_current.folder);
    if (!m_watcher->files().contains(file) && QFileInfo::exists(file))
        m_watcher->addPath(file);
    // A failed load keeps the last good look on screen, with problem set by load.
    if (const auto loaded = load(m_watchedID))
        setCurrent(*loaded);
}

void SkinStore::next() {
    if (m_entries.isEmpty())
        return;
    // An unlisted current id, such as the fallback's, leaves -1 so the first entry is chosen; with
    // three entries the last wraps to (2 + 1) % 3 = 0.
    qsizetype position = -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == m_current.id) {
            position = i;
            break;
        }
    }
    select(m_entries[(position + 1) % m_entries.size()].id, true);
}

void SkinStore::reload() {
    scan();
    // Rescans first so an added or renamed folder is found; unlike revert, the choice is stored.
    select(m_current.id, true);
}

void SkinStore::revert() {
    // Reloads the current skin from disk, dropping a preview, without touching settings.
    select(m_current.id, false);
}

void SkinStore::preview(const SkinTheme& theme) {
    // The edited look still draws with the skin's own textures.
    SkinTheme shown = theme;
    shown.textureFolder = m_current.folder;
    // Only current changes: nothing is written and the watcher stays, so revert or a change to the
    // watched file replaces the preview.
    setCurrent(LoadedSkin{m_current.id, m_current.name, shown, m_current.folder});
}

void SkinStore::writeGuide() const {
    try {
        // The guide is rewritten from the text each time.
        writeAtomically(m_userFolder + u'/' + guideFileName, guide().toUtf8());
    } catch (const FileError&) {
        // The guide is a courtesy; a skin works without it.
    }
}

void SkinStore::openFolder() {
    // The folder and guide are made before opening, so the user sees them; with no open handler
    // nothing opens.
    QDir().mkpath(m_userFolder);
    writeGuide();
    if (desktop.open)
        desktop.open(QUrl::fromLocalFile(m_userFolder));
}

void SkinStore::revealCurrentFile() {
    if (m_current.folder && desktop.reveal)
        desktop.reveal({skinJson(*m_current.folder)});
}

QString SkinStore::newSkinFolder() const {
    const QDir dir(m_userFolder);
    QString path = dir.filePath(u"my-skin"_s + skinExtension);
    // Takes the first free name: my-skin, then my-skin-2, my-skin-3 and so on.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(u"my-skin-%1"_s.arg(n) + skinExtension);
    return path;
}

void SkinStore::makeOwnCopy() {
    QDir().mkpath(m_userFolder);
    const QString folder = newSkinFolder();
    const QString folderName = QFileInfo(folder).fileName();
    // Reads the number back from the folder name, so my-skin-3.twskin gives 3 and the name "My
    // Skin 3" matches it.
    const int n =
        folderName == u"my-skin"_s + skinExtension
            ? 1
            : folderName.chopped(skinExtension.size()).mid(QStringLiteral("my-skin-").size()).toInt();

    const SkinTheme& theme = m_current.theme;
    // The current theme's accent, else the defaults' accent, else a literal colour.
    const QString accent =
        theme.colors.value(u"accent"_s, SkinTheme::defaultColors().value(u"accent"_s, u"#FF5A12"_s));
    const QString name = n >= 2 ? tr("My Skin %1").arg(n) : tr("My Skin");
    // Nine lines, laid out for a person to read and edit.
    const QStringList lines{
        u"{"_s,
        u"  \"format\": 2,"_s,
        u"  \"name\": "_s + jsonText(name) + u',',
        u"  \"base\": "_s + jsonText(m_current.id) + u',',
        u"  \"colors\": {"_s,
        u"    \"accent\": "_s + jsonText(accent),
        u"  },"_s,
        u"  \"glow\": { \"strength\": "_s + realText(theme.glow.strength) + u", \"speed\": "_s +
            realText(theme.glow.speed) + u" }"_s,
        u"}"_s,
    };
    // Based on the current skin, the new file inherits its whole look and writes out only accent
    // and glow.
    const QString text = lines.join(u'\n') + u'\n';
    try {
        // A failure becomes problem and returns before rescanning or selecting.
        if (!QDir().mkpath(folder))
            throw FileError(tr("The folder “%1” could not be made.").arg(folder));
        writeAtomically(skinJson(folder), text.toUtf8());
    } catch (const FileError& error) {
        setProblem(tr("Could not create the skin: %1").arg(error.message()));
        return;
    }
    writeGuide();
    scan();
    // scan may have given the folder a "-personal" id, so its id is looked up; the bare folder
    // name is used only when it was not listed.
    select(idOfFolder(folder).value_or(folderName.chopped(skinExtension.size())), true);
}

// A personal current skin is overwritten in its own folder; any other gets a new my-skin folder
// based on it. Failures throw FileError rather than setting problem.
void SkinStore::save(const SkinTheme& theme) {
    if (!QDir().mkpath(m_userFolder))
        throw FileError(tr("The folder “%1” could not be made.").arg(m_userFolder));

    QString target;
    QString baseID;
    // A stored base equal to the skin's own id is replaced by defaultID.
    if (const auto own = entry(m_current.id); own && !own->builtIn) {
        target = own->folder;
        const auto existing = readObject(skinJson(target));
        const QJsonValue base = existing ? existing->value("base"_L1) : QJsonValue();
        // A skin based on itself loads only its own values; writing just the
        // differences from its old self would lose the rest.
        baseID = base.isString() && base.toString() != own->id ? base.toString() : defaultID;
    } else {
        target = newSkinFolder();
        baseID = m_current.id;
    }

    // The base's look without the skin being saved: in a chain that loops back
    // to it, its old values would count as inherited and be dropped.
    const QString targetFile = QFileInfo(skinJson(target)).canonicalFilePath();
    // Any id whose file is the target itself yields nullopt, ending the base chain there;
    // canonical paths make links and ".." paths compare equal, and a target not yet on disk
    // excludes nothing.
    const auto baseFileOf = [this, &targetFile](const QString& id) -> std::optional<QString> {
        const auto file = skinFile(id);
        if (file && !targetFile.isEmpty() && QFileInfo(*file).canonicalFilePath() == targetFile)
            return std::nullopt;
        return file;
    };
    SkinTheme baseTheme;
    if (const auto baseFile = baseFileOf(baseID)) {
        // An unreadable base compares against an empty theme, so every value is written.
        try {
            baseTheme = SkinTheme::load(*baseFile, baseFileOf);
        } catch (const FileError&) {
            baseTheme = SkinTheme();
        }
    }

    // Only values differing from the base are kept, so later changes to the base still show
    // through.
    QJsonObject document = difference(theme.toJson(), baseTheme.toJson());
    // format, name and base are always written, whatever the base holds.
    document.insert(u"format"_s, 2);
    document.insert(u"name"_s, theme.name);
    document.insert(u"base"_s, baseID);

    if (!QDir().mkpath(target))
        throw FileError(tr("The folder “%1” could not be made.").arg(target));
    writeAtomically(skinJson(target), QJsonDocument(document).toJson(QJsonDocument::Indented));
    writeGuide();
    scan();
    // Rescans and selects the saved folder, storing it as the choice.
    select(idOfFolder(target).value_or(QFileInfo(target).fileName().chopped(skinExtension.size())), true);
}

// Nested objects are compared key by key and dropped when nothing inside differs; other values are
// kept when b lacks the key or holds something else. With a {"colors":{"accent":"x","glow":"y"}}
// and b {"colors":{"accent":"x"}} the result is {"colors":{"glow":"y"}}; keys only in b never
// appear.
QJsonObject SkinStore::difference(const QJsonObject& a, const QJsonObject& b) {
    QJsonObject result;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const QJsonValue other = b.value(it.key());
        if (it->isObject() && other.isObject()) {
            const QJsonObject inner = difference(it->toObject(), other.toObject());
            if (!inner.isEmpty())
                result.insert(it.key(), inner);
        } else if (other.isUndefined() || *it != other) {
            result.insert(it.key(), *it);
        }
    }
    return result;
}

void SkinStore::setCurrent(const LoadedSkin& skin) {
    // Equal skins emit nothing, so a reload that finds the same look causes no redraw.
    if (m_current == skin)
        return;
    m_current = skin;
    emit currentChanged();
}

void SkinStore::setProblem(const std::optional<QString>& problem) {
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}
