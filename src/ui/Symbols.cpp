/*
 * Maps the window's symbol names to ligature words of the Material Icons font, and builds that
 * font so the words draw as single glyphs. The table is built once, on first use, and both lookups
 * and the name list read that same immutable hash. A caller draws the string ligature() returns
 * with the font font() returns.
 */
#include "ui/Symbols.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Every symbol the window draws, by the symbol set's name; the pictures are
// the nearest Material Icons.
const QHash<QString, QString>& table() {
    // A function-local static is built on the first call, and its initialisation is thread-safe in
    // C++11. Two keys may share one ligature, as video and video.fill both draw videocam.
    static const QHash<QString, QString> symbols{
        // Console and window.
        {u"link"_s, u"link"_s},
        {u"arrow.left"_s, u"arrow_back"_s},
        {u"arrow.right"_s, u"arrow_forward"_s},
        {u"text.badge.plus"_s, u"playlist_add"_s},
        {u"video.fill"_s, u"videocam"_s},
        {u"folder"_s, u"folder_open"_s},
        {u"folder.fill"_s, u"folder"_s},
        {u"globe"_s, u"language"_s},
        {u"gearshape"_s, u"settings"_s},
        {u"chevron.right"_s, u"chevron_right"_s},
        {u"stop.fill"_s, u"stop"_s},
        {u"arrow.down.to.line"_s, u"download"_s},
        {u"slider.horizontal.3"_s, u"tune"_s},
        {u"list.bullet.rectangle"_s, u"list_alt"_s},
        // Status strip.
        {u"exclamationmark.circle"_s, u"error_outline"_s},
        {u"checkmark.circle.fill"_s, u"check_circle"_s},
        {u"arrow.down.circle"_s, u"arrow_circle_down"_s},
        // Queue and preview screens.
        {u"music.note"_s, u"music_note"_s},
        {u"film"_s, u"movie"_s},
        {u"checkmark"_s, u"check"_s},
        {u"exclamationmark.triangle"_s, u"warning_amber"_s},
        {u"xmark"_s, u"close"_s},
        {u"photo.on.rectangle.angled"_s, u"photo_library"_s},
        // Sites, tools and settings pages.
        {u"magnifyingglass"_s, u"search"_s},
        {u"xmark.circle.fill"_s, u"cancel"_s},
        {u"checkmark.circle"_s, u"check_circle_outline"_s},
        {u"arrow.triangle.2.circlepath"_s, u"sync"_s},
        {u"laptopcomputer"_s, u"laptop"_s},
        {u"app.badge"_s, u"new_releases"_s},
        {u"arrow.up.right.square"_s, u"open_in_new"_s},
        // The featured sites.
        {u"play.rectangle"_s, u"smart_display"_s},
        {u"play.square"_s, u"slideshow"_s},
        {u"camera"_s, u"photo_camera"_s},
        {u"person.2"_s, u"people"_s},
        {u"bubble.left"_s, u"chat_bubble_outline"_s},
        {u"dot.radiowaves.left.and.right"_s, u"sensors"_s},
        {u"video"_s, u"videocam"_s},
        {u"waveform"_s, u"graphic_eq"_s},
        {u"record.circle"_s, u"album"_s},
        {u"text.bubble"_s, u"chat"_s},
    };
    return symbols;
}

} // namespace

namespace Symbols {

QString ligature(QStringView name) {
    // QHash::value returns an empty QString for a missing key, so an unknown name draws nothing
    // rather than failing. The view is turned into a QString because the hash is keyed on QString.
    return table().value(name.toString());
}

QStringList names() {
    // The keys come in the hash's arbitrary order, so sort the list where order matters.
    return table().keys();
}

QFont font(double pixelSize) {
    QFont font(u"Material Icons"_s);
    // Rounds to the nearest pixel and clamps at 1, because QFont ignores a pixel size of zero or
    // below. For example, 0.4 rounds to 0 and becomes 1, and 15.5 rounds to 16.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    // The icons are drawn scaled with the canvas: keep their outlines unhinted.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Turns off Qt's per-character substitution from other fonts, so a glyph this font lacks is
    // not filled in from a different typeface.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

} // namespace Symbols
