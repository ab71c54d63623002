#pragma once

#include "queue/PlaylistOffer.h"

class QWidget;

// The modal playlist question the app gives the download store. Closing the
// alert without a button (Escape) answers `cancel`.
PlaylistChoice askAboutPlaylist(const PlaylistOffer& offer, QWidget* parent);
