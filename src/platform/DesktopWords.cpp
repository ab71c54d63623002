#include "platform/DesktopWords.h"

#include <QCoreApplication>

#include <array>

namespace {

struct Words {
    DesktopWords::Phrase phrase;
    const char* macOS;
    const char* other;
};

// Both columns are kept on every platform so that translators see the pairs together.
constexpr std::array<Words, 6> kTable{{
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
}};

} // namespace

namespace DesktopWords {

QString text(Phrase phrase, int count) {
    for (const Words& words : kTable) {
        if (words.phrase != phrase)
            continue;
#ifdef Q_OS_MACOS
        const char* source = words.macOS;
#else
        const char* source = words.other;
#endif
        return QCoreApplication::translate("DesktopWords", source, nullptr, count);
    }
    return {};
}

} // namespace DesktopWords
