/*
 * Locates a runtime in one of two ways: the bundled one in the backend script's own folder
 * (python, ffmpeg, ffprobe and qjs), or else yt-dlp and ffmpeg from a list of folders, with the
 * interpreter read from yt-dlp's first line. Either way the result carries a copy of this
 * process's environment with a PATH built for that case. arguments then turns a found toolchain
 * into the backend's command line.
 */
#include "bridge/Toolchain.h"

#include "bridge/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringDecoder>

namespace {

// Appended to either PATH, so the standard system folders are still searched after the tool
// folders.
constexpr QLatin1StringView systemPathTail(":/usr/bin:/bin:/usr/sbin:/sbin");

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Every inherited variable is copied first, so the inserts here and in detect override values of
// the same name.
Toolchain::Environment processEnvironment() {
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    Toolchain::Environment environment;
    for (const QString& name : system.keys())
        environment.insert(name, system.value(name));
    environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    return environment;
}

// Folders are tried in order; the first executable found wins.
std::optional<QString> firstExecutable(const QStringList& folders, const QString& name) {
    for (const QString& folder : folders) {
        const QString candidate = folder + u'/' + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Only blanks and tabs: a carriage return left over from a CRLF file stays and fails the test.
QString trimBlanks(QStringView text) {
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// The interpreter named by the engine's first line. The whole rest of the line
// is the path, so "#!/usr/bin/env python3" yields no executable and fails.
std::optional<QString> shebangInterpreter(const QString& engine) {
    QFile file(engine);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // Empty lines are skipped, so after leading blank lines the first non-empty line is the one
    // tested.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || !lines.first().startsWith(u"#!/"))
        return std::nullopt;
    // Slicing off two characters keeps the leading slash, so "#!/usr/bin/python3" yields
    // "/usr/bin/python3".
    const QString interpreter = trimBlanks(QStringView(lines.first()).sliced(2));
    if (!isExecutableFile(interpreter))
        return std::nullopt;
    return interpreter;
}

} // namespace

QStringList Toolchain::defaultProgramFolders() {
    // Debian installs yt-dlp and ffmpeg in /usr/bin, hence the fourth folder.
    return {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"),
            QDir::homePath() + QStringLiteral("/.local/bin"), QStringLiteral("/usr/bin")};
}

std::optional<Toolchain> Toolchain::detect(const std::optional<QString>& backend) {
    return detect(backend, defaultProgramFolders());
}

std::optional<Toolchain> Toolchain::detect(const std::optional<QString>& backend,
                                           const QStringList& programFolders) {
    QString script;
    if (backend) {
        script = *backend;
    } else {
        const auto resources = AppFolders::resources();
        if (!resources)
            return std::nullopt;
        script = *resources + QStringLiteral("/download.py");
        if (!QFileInfo::exists(script))
            return std::nullopt;
    }
    // The bundled runtime is looked for beside the script, so a given backend also moves that
    // lookup to its folder.
    const QString resources = QFileInfo(script).path();

    const QString python = resources + QStringLiteral("/runtime/python/bin/python3");
    const QString ffmpeg = resources + QStringLiteral("/tools/ffmpeg");
    // All four bundled tools must be executable; if any is missing, the system tools are tried
    // instead.
    if (isExecutableFile(python) && isExecutableFile(ffmpeg) &&
        isExecutableFile(resources + QStringLiteral("/tools/ffprobe")) &&
        isExecutableFile(resources + QStringLiteral("/tools/qjs"))) {
        Environment environment = processEnvironment();
        // The bundled tools folder comes first in PATH.
        environment.insert(QStringLiteral("PATH"), resources + QStringLiteral("/tools") + systemPathTail);
        environment.insert(QStringLiteral("SSL_CERT_FILE"),
                           resources + QStringLiteral("/vendor/certifi/cacert.pem"));
        environment.insert(QStringLiteral("TAPEWELL_SUPPORT_DIR"), AppFolders::support());
        return Toolchain{python, resources, ffmpeg, script, environment};
    }

    const auto engine = firstExecutable(programFolders, QStringLiteral("yt-dlp"));
    const auto systemFfmpeg = firstExecutable(programFolders, QStringLiteral("ffmpeg"));
    if (!engine || !systemFfmpeg)
        return std::nullopt;
    const auto interpreter = shebangInterpreter(*engine);
    if (!interpreter)
        return std::nullopt;
    // The script still has to exist for a run with system tools.
    if (!QFileInfo::exists(script))
        return std::nullopt;
    Environment environment = processEnvironment();
    // With the default folders this gives
    // "/opt/homebrew/bin:/usr/local/bin:<home>/.local/bin:/usr/bin" followed by the system tail,
    // so /usr/bin appears twice.
    environment.insert(QStringLiteral("PATH"), programFolders.join(u':') + systemPathTail);
    return Toolchain{*interpreter, resources, *systemFfmpeg, script, environment};
}

QStringList Toolchain::arguments(const QString& url, DownloadMode mode, const QString& work,
                                 BrowserSession browser, bool keepAV1) const {
    // "-I" and "-B" go to the Python interpreter before the script: isolated mode and no bytecode
    // files.
    QStringList list{QStringLiteral("-I"),
                     QStringLiteral("-B"),
                     backend,
                     QStringLiteral("--url"),
                     url,
                     QStringLiteral("--mode"),
                     mode.rawValue(),
                     QStringLiteral("--work"),
                     work,
                     QStringLiteral("--ffmpeg"),
                     ffmpeg,
                     QStringLiteral("--browser"),
                     browser.rawValue()};
    // Never passed in an audio mode.
    if (keepAV1 && !mode.isAudio())
        list.append(QStringLiteral("--keep-av1"));
    return list;
}
