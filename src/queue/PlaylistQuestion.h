#pragma once

#include "queue/PlaylistOffer.h"

#include <QList>
#include <QString>

// The texts and buttons of the playlist question, so that any alert (the
// app's modal one, or a test) asks exactly the same thing. Buttons are in
// order; closing the alert any other way answers `cancel`.
struct PlaylistQuestion {
    struct Button {
        QString text;
        PlaylistChoice choice = PlaylistChoice::cancel;
        bool operator==(const Button&) const = default;
    };

    QString messageText;
    QString informativeText;
    QList<Button> buttons;

    static PlaylistQuestion forOffer(const PlaylistOffer& offer);

    bool operator==(const PlaylistQuestion&) const = default;
};
