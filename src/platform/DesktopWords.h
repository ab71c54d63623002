#pragma once

#include <QString>

// Texts that name a desktop's own things: macOS builds say "Finder" and
// "your Mac"; other desktops get their generic words. Only QtCore, so the
// headless models can use it too (it builds as tw_words).
namespace DesktopWords {

enum class Phrase {
    showInFileManager,     // the button that reveals downloaded files
    selectDownloadedFile,  // its help text for one file
    selectDownloadedFiles, // … for %n files
    showDownloadedFile,    // its accessibility label for one file
    showDownloadedFiles,   // … for %n files
    showItemInFileManager, // a queue row's reveal label; %1 is the item's title
    selectSkinFile,        // the skin editor's "Show File" help text
    savedOnComputer,       // the status after a file was placed
    convertingOnComputer,  // the transfer line while the video is converted
    maxQualityExplanation, // the "Max" download mode's description
    av1Explanation,        // the settings window's text under "Keep AV1 video when available"
    av1Plays,              // its status line when this computer decodes AV1
    av1CannotPlay,         // … when it does not
    loginOptionsNote,      // the browser login sheet's note about cookies
    portabilityTitle,      // the tools page's portability panel
    portabilityText,
};

// The phrase in this desktop's words, translated; `count` fills "%n".
[[nodiscard]] QString text(Phrase phrase, int count = -1);

} // namespace DesktopWords
