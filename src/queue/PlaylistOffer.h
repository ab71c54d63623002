#pragma once

#include <QString>
#include <QtGlobal>

// What the playlist question tells the user about a listed playlist.
struct PlaylistOffer {
    // As the backend reported it; may be empty.
    QString title;
    // Entries found; at least 2 when offered.
    qsizetype count = 0;
    // The submitted link names one video inside the playlist (a "v" query parameter).
    bool videoInList = false;

    bool operator==(const PlaylistOffer&) const = default;
};

// The user's answer to the playlist question.
enum class PlaylistChoice {
    all,    // queue every entry
    single, // queue only the submitted link
    cancel, // queue nothing
};
