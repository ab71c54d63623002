#pragma once

#include "bridge/Desktop.h"
#include "queue/PlaylistOffer.h"

#include <QList>
#include <QString>

// The texts and buttons of the playlist question, so that any alert (the
// desktop's, or a test's) asks exactly the same thing. Buttons are in order;
// closing the alert any other way answers `cancel`.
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

    // The question as the desktop asks it: the first button is the default,
    // the cancelling one answers Escape.
    [[nodiscard]] Desktop::Question question() const;
    // The choice behind a desktop answer; anything but a button's index cancels.
    [[nodiscard]] PlaylistChoice choice(int button) const;

    bool operator==(const PlaylistQuestion&) const = default;
};
