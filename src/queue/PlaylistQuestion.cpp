#include "queue/PlaylistQuestion.h"

using namespace Qt::StringLiterals;

PlaylistQuestion PlaylistQuestion::forOffer(const PlaylistOffer& offer) {
    const QString count = QString::number(offer.count);
    const QString name =
        offer.title.isEmpty() ? QStringLiteral("This playlist") : u"“"_s + offer.title + u"”"_s;

    PlaylistQuestion question;
    question.messageText = offer.videoInList ? QStringLiteral("This video is part of a playlist")
                                             : QStringLiteral("Add the whole playlist?");
    question.informativeText =
        name + u" has "_s + count +
        u" videos. Each one is downloaded with the quality chosen now, one after another."_s;
    if (offer.videoInList) {
        question.buttons = {{u"Whole Playlist ("_s + count + u")"_s, PlaylistChoice::all},
                            {QStringLiteral("Only This Video"), PlaylistChoice::single},
                            {QStringLiteral("Cancel"), PlaylistChoice::cancel}};
    } else {
        question.buttons = {{u"Add "_s + count + u" Videos"_s, PlaylistChoice::all},
                            {QStringLiteral("Cancel"), PlaylistChoice::cancel}};
    }
    return question;
}
