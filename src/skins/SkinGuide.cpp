/*
 * Holds the plain-text guide to making skins that the store writes into the personal skin folder
 * whenever it opens that folder or saves or creates a skin there; a failed write is ignored.
 */
#include "skins/SkinStore.h"

// The text of "How to make a skin.txt", written into the personal skin folder.
const QString& SkinStore::guide() {
    // Built on the first call and kept for the program's lifetime; C++ makes that first
    // initialisation run once even if two threads call together. The raw string keeps line breaks
    // and quotes exactly as written. Its sample skin uses keys produced by SkinPalette's light and
    // selected families, and the same format, name and base keys that save and makeOwnCopy write.
    static const QString text = QString::fromUtf8(R"(Tapewell skins

The easiest way: Skins → Edit Skin Colours… Pick colours, watch the window
change, and press Save Skin. Your skin lands in this folder.

Want a head start? Skins → New Skin from Current… makes a copy of the skin
you are using and opens it in the editor.

By hand
A skin is a folder whose name ends in ".twskin" with a "skin.json" inside.
Edit skin.json as plain text, in any plain-text editor. While the skin is
in use, every save shows in the window at once.
If the file has a mistake, Tapewell keeps the last good look and tells you
what is wrong.

skin.json has three layers. Anything you leave out comes from the skin
named in "base", so a skin can be as short as one colour.

1. colors: named colours, written as #RRGGBB (or #RRGGBBAA for see-through).
   The most useful names:
     accent, glow               lamps, glow and the link field's edge
     selTop, selBottom          a chosen Video/Audio or quality button
     actionTop, actionBottom    the big download button
     chassisTop, chassisBottom  the body
     plateTop, plateBottom      the modules on the body
     wellTop, wellBottom        the sunken screens
     face, faceTop, rim         the plain buttons and their rims
     ink                        text and symbols on buttons
     inkOnAccent                text on lit buttons
     label                      headings
     wordmark                   the logo
     inkMono                    small print
     lampGlass, lampCore        the lamp's glass and its filament
     led                        the small status light

2. materials: how a surface feels. For example
     "materials": { "metal": { "texture": "gunmetal", "strength": 0.9 } }
   The built-in textures are gunmetal, brushed and paint. You can also put
   a PNG image beside skin.json and use its file name as the texture.
   Mid-grey is flat; lighter and darker pixels become relief.

3. elements: chassis, plate, well, button, selected, action and lamp.
   Rounder buttons:        "button": { "corner": 14 }
   Round module corners:   "plate": { "chamfer": false, "corner": 18 }
   One long filament:      "lamp": { "segments": 1 }

One knob for all light:
   "glow": { "strength": 0.6, "speed": 1.0 }
   strength goes from 0 (off) to 1 (bright); speed 2 breathes twice as fast.

A whole skin, green and calm:
{
  "format": 2,
  "name": "Phosphor",
  "base": "rir-uveruro",
  "colors": {
    "accent": "#39FF6A",
    "glow": "#39FF6A",
    "fieldEdge": "#39FF6A",
    "lampGlass": "#1F9E3F",
    "lampCore": "#D9FFE0",
    "selTop": "#42F571",
    "selBottom": "#2BD957"
  }
}
)");
    // Every call returns the same object, so callers may keep the reference.
    return text;
}
