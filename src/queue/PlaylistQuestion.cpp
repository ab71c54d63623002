/*
 * Builds the wording and buttons of the playlist prompt from a PlaylistOffer and maps them to and
 * from the desktop's alert. forOffer fixes the button list once; question() turns it into labels
 * plus default and Escape indices, and choice() reads the index the alert returns through that
 * same list, so both must be called on one question.
 */
#include "queue/PlaylistQuestion.h"

#include <QCoreApplication>

PlaylistQuestion PlaylistQuestion::forOffer(const PlaylistOffer& offer) {
    const QString count = QString::number(offer.count);
    // An empty title gets a generic name; any other is quoted, so a title Mix reads “Mix” in the
    // text.
    const QString name = offer.title.isEmpty()
                             ? QCoreApplication::translate("DownloadStore", "This playlist")
                             : QCoreApplication::translate("DownloadStore", "“%1”").arg(offer.title);

    PlaylistQuestion question;
    question.messageText =
        offer.videoInList ? QCoreApplication::translate("DownloadStore", "This video is part of a playlist")
                          : QCoreApplication::translate("DownloadStore", "Add the whole playlist?");
    question.informativeText =
        QCoreApplication::translate(
            "DownloadStore",
            "%1 has %2 videos. Each one is downloaded with the quality chosen now, one after another.")
            .arg(name, count);
    // A link naming one video in the list gets three buttons, the middle one queuing only that
    // video; otherwise only all or nothing is offered.
    if (offer.videoInList) {
        question.buttons = {
            {QCoreApplication::translate("DownloadStore", "Whole Playlist (%1)").arg(count),
             PlaylistChoice::all},
            {QCoreApplication::translate("DownloadStore", "Only This Video"), PlaylistChoice::single},
            {QCoreApplication::translate("DownloadStore", "Cancel"), PlaylistChoice::cancel}};
    } else {
        question.buttons = {
            {QCoreApplication::translate("DownloadStore", "Add %1 Videos").arg(count), PlaylistChoice::all},
            {QCoreApplication::translate("DownloadStore", "Cancel"), PlaylistChoice::cancel}};
    }
    return question;
}

Desktop::Question PlaylistQuestion::question() const {
    Desktop::Question asked;
    asked.message = messageText;
    asked.informative = informativeText;
    for (qsizetype index = 0; index < buttons.size(); ++index) {
        asked.buttons.append(buttons.at(index).text);
        // forOffer puts its one cancel button at index 2 or 1, so that index answers Escape.
        if (buttons.at(index).choice == PlaylistChoice::cancel)
            asked.cancelButton = int(index);
    }
    // Index 0 is the button choosing all in both layouts forOffer builds.
    asked.defaultButton = 0;
    return asked;
}

PlaylistChoice PlaylistQuestion::choice(int button) const {
    // Any other index, such as -1 or 3 for a two-button question, counts as cancel.
    if (button < 0 || button >= buttons.size())
        return PlaylistChoice::cancel;
    return buttons.at(button).choice;
}
