#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Everything the headless models need from the desktop, in one place. The
// models never open a window or touch the application object themselves: the
// app hands them a Desktop built by the platform layer, tests hand them one
// with scripted answers. An empty member means "no desktop": each model
// documents what it does then, and never loses data because of it.
struct Desktop {
    // What the folder chooser shows.
    struct FolderRequest {
        QString title;
        QString confirm;
        QString start;
        bool operator==(const FolderRequest&) const = default;
    };

    // A modal question with buttons in order. The answer is the index of the
    // chosen button, or `cancelButton` when the alert is dismissed otherwise.
    struct Question {
        // What the alert's icon says: a choice to make, news, or a risk.
        enum class Tone { question, information, warning };

        QString message;
        QString informative;
        QStringList buttons;
        int defaultButton = 0;
        int cancelButton = -1;
        Tone tone = Tone::question;
        bool operator==(const Question&) const = default;
    };

    using FolderDone = std::function<void(std::optional<QString> folder)>;
    using Answer = std::function<void(int button)>;

    // The clipboard's text, nothing when it holds none.
    std::function<std::optional<QString>()> clipboardText;
    // Shows the chooser without blocking and later calls `done` once, with the
    // chosen folder or nothing when cancelled.
    std::function<void(const FolderRequest& request, FolderDone done)> chooseFolder;
    // Asks without blocking (never a nested event loop) and later calls
    // `answer` exactly once on the main thread.
    std::function<void(const Question& question, Answer answer)> ask;
    std::function<void()> beep;
    // Opens a folder, file or page with its default application.
    std::function<void(const QUrl& url)> open;
    // Shows files selected in the file manager.
    std::function<void(const QStringList& files)> reveal;
    // The answer to a quit that waited for a running job to stop.
    std::function<void(bool proceed)> replyToQuit;
};
