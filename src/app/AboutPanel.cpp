/*
 * Gathers what the About box needs to know about this install, writes it up as a Desktop question
 * and shows it through the desktop's ask callback. facts() detects the toolchain, the engines
 * folder and whether an update feed exists; question() turns those facts into paragraphs and
 * buttons; show() chains the two and, if the licences button is answered, opens the third-party
 * page. question() reads nothing but its Facts argument, the version macro and translations, so it
 * can be built from hand-made facts.
 */
#include "app/AboutPanel.h"

#include "app/AppUpdateCheck.h"
#include "bridge/AppFolders.h"
#include "bridge/DownloadMode.h"
#include "engine/EnginePaths.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// A folder as a person types it: the home folder as "~".
QString shownFolder(const QString& folder) {
    const QString home = QDir::homePath();
    const QString clean = QDir::cleanPath(folder);
    // The separator in the prefix test keeps a sibling such as "/home/u2" from matching a home of
    // "/home/u"; "/home/u/Videos" becomes "~/Videos".
    if (clean == home || clean.startsWith(home + u'/'))
        return u'~' + clean.mid(home.size());
    // Folders outside home keep their full path, with the platform's separators.
    return QDir::toNativeSeparators(clean);
}

// The packaged runtime sits in the resources; otherwise the programs are the computer's own.
bool shipsRuntime(const Toolchain& tools) {
    // An exact string match: a Python anywhere other than this one spot in the resources counts as
    // the computer's own.
    return tools.python == tools.resources + u"/runtime/python/bin/python3"_s;
}

} // namespace

AboutPanel::Facts AboutPanel::facts(const QString& engineVersion) {
    // An empty feed address means this build never checks for updates itself.
    return Facts{Toolchain::detect(), engineVersion, EnginePaths::support() + u"/engines"_s,
                 !AppUpdateCheck::feedAddress().isEmpty()};
}

Desktop::Question AboutPanel::question(const Facts& facts) {
    QString runtime;
    // The branches run in order: no toolchain found, bundled runtime, then system programs with or
    // without a known engine version.
    if (!facts.tools) {
        runtime = tr("Tapewell needs yt-dlp, ffmpeg and Python 3, and did not find them on this computer.");
    } else if (shipsRuntime(*facts.tools)) {
        runtime = tr("Python, ffmpeg, ffprobe and QuickJS are included: no package manager or terminal setup "
                     "is needed.");
    } else if (facts.engineVersion.isEmpty() ||
               facts.engineVersion == QCoreApplication::translate("EnginePaths", "Unknown")) {
        runtime = tr("Tapewell runs yt-dlp with the ffmpeg and Python 3 installed on this computer.");
    } else {
        runtime = tr("Tapewell runs yt-dlp %1 with the ffmpeg and Python 3 installed on this computer.")
                      .arg(facts.engineVersion);
    }

#ifdef Q_OS_MACOS
    const QString skins =
        tr("Skins are chosen from the Skins menu or the window’s context menu and made with "
           "Skins ▸ Edit Skin Colours…: the window recolours live, and Save Skin keeps the "
           "result.");
#else
    const QString skins =
        tr("Skins are chosen from the Skins menu (F10 or the window’s context menu) and made "
           "with Skins ▸ Edit Skin Colours…: the window recolours live, and Save Skin keeps "
           "the result.");
#endif

    // Builds without a feed leave new versions to whatever installed Tapewell.
    const QString updates =
        facts.checksForUpdates
            ? tr("Tapewell checks for a new version of itself once a day (Tapewell ▸ Check for Updates…); "
                 "the download engine updates separately.")
            : tr("New versions of Tapewell come the way it was installed, for example from the package "
                 "manager; the download engine updates separately.");

    const QStringList paragraphs{
        tr("A native downloader for yt-dlp-supported links."),
        runtime,
        tr("The download engine is updated separately on the Updates page. Earlier engines remain in %1.")
            .arg(shownFolder(facts.engines)),
        tr("No account, no subscription, no analytics. Links and thumbnails go straight to the video site."),
        tr("The clipboard is read only when you press Paste, and browser cookies only after you choose a "
           "browser."),
        tr("Every final video is an MP4 in one of three qualities: %1, %2 (up to 1080p) or %3 (up to 720p). "
           "H.264 and HEVC video is copied as it is; other video is converted to HEVC. AV1 can be kept in "
           "Settings. Originals stay 7 days in the temporary folder (Download ▸ Show Temporary Files).")
            .arg(DownloadMode(DownloadMode::maxQuality).title(), DownloadMode(DownloadMode::balanced).title(),
                 DownloadMode(DownloadMode::compact).title()),
        updates,
        tr("Links can be queued while one downloads: paste them, press Return or drag them onto the window. "
           "Playlists are added in one go."),
        skins,
        tr("Availability depends on the source website."),
    };

    Desktop::Question question;
    question.message = tr("Tapewell %1").arg(QStringLiteral(TAPEWELL_VERSION));
    // Paragraphs are separated by a blank line.
    question.informative = paragraphs.join(u"\n\n"_s);
    question.buttons = {tr("OK"), tr("Open-source licences")};
    question.defaultButton = 0;
    // OK is both default and cancel, so Return and Escape both just close the box.
    question.cancelButton = 0;
    question.tone = Desktop::Question::Tone::information;
    return question;
}

std::optional<QUrl> AboutPanel::licences() {
    const std::optional<QString> resources = AppFolders::resources();
    // No resources folder or no page file gives no URL, and show() then opens nothing.
    if (!resources)
        return std::nullopt;
    const QFileInfo page(QDir(*resources).filePath(u"ThirdParty.html"_s));
    if (!page.isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(page.absoluteFilePath());
}

void AboutPanel::show(const Desktop& desktop, const QString& engineVersion) {
    // Without an ask callback there is no way to show the box, so nothing happens.
    if (!desktop.ask)
        return;
    // The open callback is copied into the answer handler, which runs only once a button is
    // chosen.
    desktop.ask(question(facts(engineVersion)), [open = desktop.open](int button) {
        if (button != licencesButton || !open)
            return;
        // Looked up when chosen: a page removed meanwhile is simply not opened.
        if (const std::optional<QUrl> page = licences())
            open(*page);
    });
}
