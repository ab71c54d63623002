#pragma once

#include <QString>

// Texts that name a desktop's own things. macOS builds say "Finder"; other
// desktops get their generic words.
namespace DesktopWords {

enum class Phrase {
    showInFileManager,     // the button that reveals downloaded files
    selectDownloadedFile,  // its help text for one file
    selectDownloadedFiles, // … for %n files
    showDownloadedFile,    // its accessibility label for one file
    showDownloadedFiles,   // … for %n files
    showItemInFileManager, // a queue row's reveal label; %1 is the item's title
};

// The phrase in this desktop's words, translated; `count` fills "%n".
[[nodiscard]] QString text(Phrase phrase, int count = -1);

} // namespace DesktopWords
