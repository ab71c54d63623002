/*
 * Maps each DesktopWords::Phrase to two source texts, one worded for macOS and one for other
 * desktops, and returns the matching one translated. text() scans the table linearly. The platform
 * column is chosen at compile time, and translation goes through QCoreApplication under the
 * "DesktopWords" context, so the strings marked here are the ones a translator sees.
 */
#include "platform/DesktopWords.h"

#include <QCoreApplication>

#include <array>

namespace {

// One row of the table: the phrase it answers and its two untranslated source texts. Only pointers
// to the literals are stored.
struct Words {
    DesktopWords::Phrase phrase;
    const char* macOS;
    const char* other;
};

// Both columns are kept on every platform so that translators see the pairs together.
constexpr std::array<Words, 16> kTable{{
    {DesktopWords::Phrase::showInFileManager, QT_TRANSLATE_NOOP("DesktopWords", "Show in Finder"),
     QT_TRANSLATE_NOOP("DesktopWords", "Show in Folder")},
    {DesktopWords::Phrase::selectDownloadedFile,
     QT_TRANSLATE_NOOP("DesktopWords", "Select the downloaded file in Finder"),
     QT_TRANSLATE_NOOP("DesktopWords", "Select the downloaded file in the file manager")},
    {DesktopWords::Phrase::selectDownloadedFiles,
     QT_TRANSLATE_NOOP("DesktopWords", "Select the %n downloaded files in Finder"),
     QT_TRANSLATE_NOOP("DesktopWords", "Select the %n downloaded files in the file manager")},
    {DesktopWords::Phrase::showDownloadedFile,
     QT_TRANSLATE_NOOP("DesktopWords", "Show the downloaded file in Finder"),
     QT_TRANSLATE_NOOP("DesktopWords", "Show the downloaded file in the file manager")},
    {DesktopWords::Phrase::showDownloadedFiles,
     QT_TRANSLATE_NOOP("DesktopWords", "Show the %n downloaded files in Finder"),
     QT_TRANSLATE_NOOP("DesktopWords", "Show the %n downloaded files in the file manager")},
    {DesktopWords::Phrase::showItemInFileManager, QT_TRANSLATE_NOOP("DesktopWords", "Show %1 in Finder"),
     QT_TRANSLATE_NOOP("DesktopWords", "Show %1 in the file manager")},
    {DesktopWords::Phrase::selectSkinFile,
     QT_TRANSLATE_NOOP("DesktopWords", "Select this skin's file in Finder"),
     QT_TRANSLATE_NOOP("DesktopWords", "Select this skin's file in the file manager")},
    {DesktopWords::Phrase::savedOnComputer, QT_TRANSLATE_NOOP("DesktopWords", "Saved on your Mac"),
     QT_TRANSLATE_NOOP("DesktopWords", "Saved on this computer")},
    {DesktopWords::Phrase::convertingOnComputer,
     QT_TRANSLATE_NOOP("DesktopWords", "Converting with your Mac’s video encoder"),
     QT_TRANSLATE_NOOP("DesktopWords", "Converting with this computer’s video encoder")},
    {DesktopWords::Phrase::maxQualityExplanation,
     QT_TRANSLATE_NOOP(
         "DesktopWords",
         "MP4 at the highest source resolution. Converted only when your Mac can’t play the original."),
     QT_TRANSLATE_NOOP(
         "DesktopWords",
         "MP4 at the highest source resolution. Converted only when this computer can’t play the original.")},
    {DesktopWords::Phrase::av1Explanation,
     QT_TRANSLATE_NOOP(
         "DesktopWords",
         "When a site offers AV1 at the same resolution, Tapewell saves it as it is: no conversion, "
         "exactly the picture the site sends. AV1 plays on Macs with M3 or newer; older Macs can’t "
         "play these files."),
     // Linux has no one answer: it depends on the graphics hardware and its driver.
     QT_TRANSLATE_NOOP(
         "DesktopWords",
         "When a site offers AV1 at the same resolution, Tapewell saves it as it is: no conversion, "
         "exactly the picture the site sends. AV1 plays where the graphics hardware decodes it; "
         "other computers may play these files slowly or not at all.")},
    {DesktopWords::Phrase::av1Plays, QT_TRANSLATE_NOOP("DesktopWords", "This Mac plays AV1."),
     QT_TRANSLATE_NOOP("DesktopWords", "This computer plays AV1.")},
    {DesktopWords::Phrase::av1CannotPlay,
     QT_TRANSLATE_NOOP("DesktopWords",
                       "This Mac can’t play AV1. Leave this off unless the files are for another device."),
     QT_TRANSLATE_NOOP(
         "DesktopWords",
         "This computer can’t play AV1. Leave this off unless the files are for another device.")},
    {DesktopWords::Phrase::loginOptionsNote,
     QT_TRANSLATE_NOOP(
         "DesktopWords",
         "Only after this choice does the download tool read browser cookies. They are used for the "
         "video site and are not exported to a file. macOS may ask for access."),
     QT_TRANSLATE_NOOP(
         "DesktopWords",
         "Only after this choice does the download tool read browser cookies. They are used for the "
         "video site and are not exported to a file.")},
    {DesktopWords::Phrase::portabilityTitle, QT_TRANSLATE_NOOP("DesktopWords", "Works on other Macs"),
     QT_TRANSLATE_NOOP("DesktopWords", "Works with this computer’s tools")},
    // Linux packages depend on the system's programs rather than bundling them.
    {DesktopWords::Phrase::portabilityText,
     QT_TRANSLATE_NOOP("DesktopWords",
                       "Python, ffmpeg and QuickJS are included. Copy the app to a Mac with M1 or newer and "
                       "macOS 14 or later."),
     QT_TRANSLATE_NOOP(
         "DesktopWords",
         "Tapewell runs the Python, yt-dlp and ffmpeg it finds on this computer, so your package manager "
         "keeps them current. Engine updates from this page go to your own data folder.")},
}};

} // namespace

namespace DesktopWords {

// The first row whose phrase matches wins. QT_TRANSLATE_NOOP only marks the texts, so the row
// still holds the English source, which translate() uses as its lookup key. With count 3,
// selectDownloadedFiles on Linux gives "Select the 3 downloaded files in the file manager" when no
// translation is loaded. The default count of -1 leaves any %n unfilled.
QString text(Phrase phrase, int count) {
    // The array holds sixteen rows for sixteen phrases, so its declared size must keep pace with
    // the entries. A larger size would add value-initialized rows whose phrase is the first
    // enumerator and whose texts are null. The scan passes over these only because the real row
    // for that phrase comes earlier.
    for (const Words& words : kTable) {
        if (words.phrase != phrase)
            continue;
#ifdef Q_OS_MACOS
        // The preprocessor makes the choice, so a build only ever returns one column, even though
        // both columns are compiled in and extracted for translators.
        const char* source = words.macOS;
#else
        const char* source = words.other;
#endif
        // The context must match the one given to QT_TRANSLATE_NOOP, or no translation is found
        // and the English source comes back. count feeds Qt's plural forms and the %n
        // substitution.
        return QCoreApplication::translate("DesktopWords", source, nullptr, count);
    }
    // A phrase without a row yields an empty string rather than failing.
    return {};
}

} // namespace DesktopWords
