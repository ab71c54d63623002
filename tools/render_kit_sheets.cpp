// Renders every kit element for the default look and for every built-in skin
// into one PNG sheet per skin, offscreen, to compare the drawing by eye.
//
//   render_kit_sheets <output folder> [scale]

#include "bridge/AppFolders.h"
#include "kit/ActionElement.h"
#include "kit/BevelFacets.h"
#include "kit/ButtonElement.h"
#include "kit/EmblemElement.h"
#include "kit/LEDElement.h"
#include "kit/LampElement.h"
#include "kit/LightBar.h"
#include "kit/MaterialFill.h"
#include "kit/PolygonShape.h"
#include "kit/ScrewElement.h"
#include "kit/SurfaceElement.h"
#include "skins/SkinTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QTextStream>

#include <exception>

namespace {

// Sheet size in painter units. The image is this size times the scale, so the default scale of 2
// gives 2000 × 1600 pixels.
constexpr QSizeF kSheet{1000, 800};

// Small caption in the theme's quiet ink. save and restore keep the font and pen changes from
// leaking into later drawing.
void label(QPainter& painter, const SkinTheme& theme, const QPointF& at, const QString& text) {
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(theme.color(QStringLiteral("inkQuiet")));
    painter.drawText(at, text);
    painter.restore();
}

// Bold text centred in the rectangle, used for the captions on buttons and keys.
void ink(QPainter& painter, const QColor& color, const QRectF& rect, const QString& text, int size = 13) {
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(size);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

// In this file the flag passed to make is false for sunk wells and true for raised plates, as the
// captions show.
void well(QPainter& painter, const SkinTheme& theme, const QRectF& rect, double cut) {
    SurfaceElement::make(theme, theme.well, false, cut).paint(painter, rect);
}

void drawSheet(QPainter& painter, const SkinTheme& theme, const QString& title) {
    const QRectF page(QPointF(0, 0), kSheet);
    // The chassis corner falls back to 14 when the theme gives none.
    SurfaceElement chassis{theme, theme.chassis, RoundedShape{theme.chassis.corner.value_or(14.0)}, true};
    chassis.paint(painter, page);

    painter.save();
    QFont font = painter.font();
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(theme.color(QStringLiteral("wordmark")));
    painter.drawText(QPointF(24, 36), title);
    painter.restore();

    // Surfaces.
    SurfaceElement::make(theme, theme.plate, true, 12).paint(painter, {20, 60, 200, 90});
    label(painter, theme, {24, 166}, QStringLiteral("plate raised cut 12"));
    SurfaceElement::make(theme, theme.well, false, 15).paint(painter, {240, 60, 200, 90});
    label(painter, theme, {244, 166}, QStringLiteral("well sunk cut 15"));
    // A copy of the plate with chamfer and corner cleared, leaving the shape to SurfaceElement's
    // default rounding.
    SkinTheme::Surface rounded = theme.plate;
    rounded.chamfer = false;
    rounded.corner.reset();
    SurfaceElement::make(theme, rounded, true).paint(painter, {460, 60, 200, 90});
    label(painter, theme, {464, 166}, QStringLiteral("plate, chamfer off: radius 8"));
    // The points are in their own coordinates. The target rectangle takes only the polygon's
    // bounding size and places it at 690, 40.
    const PolygonShape footer{
        {{12, 908}, {28, 887}, {112, 887}, {147, 923}, {147, 1055}, {115, 1090}, {28, 1090}, {12, 1073}}};
    SurfaceElement{theme, theme.well, footer, false}.paint(painter,
                                                           QRectF(QPointF(690, 40), footer.bounds().size()));
    label(painter, theme, {690, 260}, QStringLiteral("polygon well"));
    SurfaceElement::make(theme, theme.chassis, true, 10).paint(painter, {860, 60, 120, 90});
    label(painter, theme, {864, 166}, QStringLiteral("chassis"));

    // Buttons.
    const QRectF plain(20, 190, 150, 44);
    ButtonElement{theme, theme.button}.paint(painter, plain);
    ink(painter, theme.color(theme.button.ink), plain, QStringLiteral("VIDEO"));
    const QRectF chosen(190, 190, 150, 44);
    ButtonElement{theme, theme.selected}.paint(painter, chosen);
    ink(painter, theme.color(theme.selected.ink), chosen, QStringLiteral("BEST"));
    // A copy of the theme's button with its glow set, so the theme itself stays unchanged.
    SkinTheme::Button glowing = theme.button;
    glowing.glow = QStringLiteral("glow");
    glowing.glowStrength = 1.0;
    const QRectF lit(360, 190, 150, 44);
    ButtonElement{theme, glowing}.paint(painter, lit);
    ink(painter, theme.color(glowing.ink), lit, QStringLiteral("GLOW 1.0"));
    label(painter, theme, {24, 252}, QStringLiteral("button · selected · button with glow"));

    // Download keys: idle, hover, busy.
    const QRectF key(40, 290, 420, 130);
    ActionElement{theme, theme.action}.paint(painter, key);
    ink(painter, theme.color(theme.action.ink), key, QStringLiteral("DOWNLOAD"), 22);
    label(painter, theme, {44, 446}, QStringLiteral("action"));
    const QRectF hover(500, 290, 220, 130);
    // Going by the captions, the last of the three flags gives the hover look and the middle one
    // the busy look.
    ActionElement{theme, theme.action, false, false, true}.paint(painter, hover);
    label(painter, theme, {504, 446}, QStringLiteral("action, hover"));
    const QRectF busy(760, 290, 220, 130);
    ActionElement{theme, theme.action, false, true, false}.paint(painter, busy);
    ink(painter, theme.color(theme.action.ink), busy, QStringLiteral("STOP"), 18);
    label(painter, theme, {764, 446}, QStringLiteral("action, busy"));

    // Lamps in their wells, as on the console's bay and rails.
    const double bayX[] = {30, 110, 190};
    // nullopt leaves the segment count to the skin, as the "skin count" caption says.
    const std::optional<int> counts[] = {std::nullopt, 1, 6};
    const QString names[] = {QStringLiteral("skin count"), QStringLiteral("1 segment"),
                             QStringLiteral("6 segments")};
    for (int i = 0; i < 3; ++i) {
        well(painter, theme, {bayX[i], 480, 51, 119}, 10);
        LampElement{theme, counts[i]}.paint(painter, {bayX[i] + 15, 498, 21, 82});
        label(painter, theme, {bayX[i] - 4, 618}, names[i]);
    }
    well(painter, theme, {272, 499, 16, 70}, 3);
    LampElement{theme, 1}.paint(painter, {275, 504, 10, 60});
    well(painter, theme, {300, 521, 13, 36}, 3);
    LampElement{theme, 1}.paint(painter, {303, 526, 7, 26});
    label(painter, theme, {268, 618}, QStringLiteral("rail lamps"));

    // Light bars in slots, like the header grille.
    for (int i = 0; i < 4; ++i) {
        const double x = 350 + i * 18;
        well(painter, theme, {x, 480, 12, 123}, 5);
        LightBar{theme, false, 0.2, 0.75}.paint(painter, {x + 4.5, 485, 3, 106});
    }
    // A horizontal slot with its bar inset, plus two bars drawn straight on the chassis with the
    // default arguments.
    well(painter, theme, {440, 560, 169, 11}, 4);
    LightBar{theme, false, 0.25, 0.8}.paint(painter, {449, 563, 151, 4});
    LightBar{theme}.paint(painter, {450, 500, 45, 3});
    LightBar{theme}.paint(painter, {520, 500, 32, 3});
    label(painter, theme, {350, 618}, QStringLiteral("light bars"));

    // Ornaments: screws, LEDs, emblem; then enlarged for the angles.
    ScrewElement{theme}.paint(painter, {640, 480, 20, 20});
    ScrewElement{theme}.paint(painter, {670, 481, 18, 18});
    LEDElement{theme}.paint(painter, {700, 487, 7, 7});
    LEDElement{theme}.paint(painter, {720, 487, 7, 7});
    label(painter, theme, {640, 520}, QStringLiteral("screws · LEDs"));
    // The translation and 3× scale show the same element code enlarged, so the angles can be seen;
    // restore undoes both.
    painter.save();
    painter.translate(640, 530);
    painter.scale(3, 3);
    ScrewElement{theme}.paint(painter, {0, 0, 20, 20});
    LEDElement{theme}.paint(painter, {26, 6, 7, 7});
    painter.restore();
    EmblemElement{theme}.paint(painter, {860, 480, 88, 89});
    label(painter, theme, {870, 590}, QStringLiteral("emblem"));

    // Bevel facets on their own, and the materials on two colours.
    BevelFacets{28, 11, theme.color(theme.action.bevelTop), theme.color(theme.action.bevelBottom)}.paint(
        painter, {20, 650, 200, 110});
    label(painter, theme, {24, 780}, QStringLiteral("bevel facets"));
    const QString textures[] = {QStringLiteral("gunmetal"), QStringLiteral("brushed"),
                                QStringLiteral("paint")};
    for (int i = 0; i < 3; ++i) {
        // Each texture is added to a copy of the theme as a material named "swatch", so the real
        // theme is never changed.
        SkinTheme swatch = theme;
        swatch.materials.insert(QStringLiteral("swatch"), {textures[i], 0.9, 1.0});
        for (int row = 0; row < 2; ++row) {
            const QRectF r(250 + i * 160, 650 + row * 60, 150, 50);
            QPainterPath path;
            path.addRect(r);
            // Row 0 fills with the metal colour and row 1 with the action key's top colour, using
            // the same colour for top and bottom within each row.
            const QColor top =
                row == 0 ? theme.color(QStringLiteral("metal")) : theme.color(theme.action.top);
            const QColor bottom =
                row == 0 ? theme.color(QStringLiteral("metal")) : theme.color(theme.action.top);
            MaterialFill{swatch, QStringLiteral("swatch"), top, bottom}.paint(painter, path, r);
        }
        label(painter, theme, {254 + i * 160.0, 780}, textures[i]);
    }
    QPainterPath flat;
    flat.addRect(QRectF(740, 650, 100, 110));
    // A material name no theme defines shows how the fill looks without a texture, on flat
    // mid-grey.
    MaterialFill{theme, QStringLiteral("no such material"), QColor(0x80, 0x80, 0x80),
                 QColor(0x80, 0x80, 0x80)}
        .paint(painter, flat, QRectF(740, 650, 100, 110));
    label(painter, theme, {744, 780}, QStringLiteral("no texture"));
}

bool renderSheet(const SkinTheme& theme, const QString& title, const QString& path, double scale) {
    // The image is filled black first, so any pixels the chassis does not cover come out black
    // rather than transparent.
    QImage image((kSheet * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        // Drawing uses sheet units throughout; this scale alone sets the output resolution.
        painter.scale(scale, scale);
        drawSheet(painter, theme, title);
    }
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform unless the caller chose one, so the tool runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc < 2) {
        err << "usage: render_kit_sheets <output folder> [scale]\n";
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    // The scale defaults to 2 when no second argument is given.
    const double scale = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 2.0;
    QDir().mkpath(output.path());

    int failures = 0;
    const QString first = output.filePath(QStringLiteral("default.png"));
    // The default look comes from a default-constructed SkinTheme and is written as default.png.
    if (renderSheet(SkinTheme(), QStringLiteral("Built-in default"), first, scale))
        out << first << '\n';
    else
        ++failures;

    // Built-in skins by id (folder name without ".twskin").
    const QString skinsFolder = AppFolders::resources().value_or(QString()) + QStringLiteral("/Skins");
    // Only folders with the twskin suffix count, keyed by the name before it. QMap keeps the ids
    // sorted, so sheets are rendered in name order.
    QMap<QString, QString> skins;
    for (const QFileInfo& info :
         QDir(skinsFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.suffix() == QStringLiteral("twskin"))
            skins.insert(info.completeBaseName(), info.filePath());
    }
    // Lets a skin name another built-in skin as its base by id; an unknown id gives nullopt.
    const SkinTheme::BaseResolver resolve = [&skins](const QString& id) -> std::optional<QString> {
        if (!skins.contains(id))
            return std::nullopt;
        return skins.value(id) + QStringLiteral("/skin.json");
    };
    for (auto it = skins.cbegin(); it != skins.cend(); ++it) {
        try {
            SkinTheme theme = SkinTheme::load(it.value() + QStringLiteral("/skin.json"), resolve);
            // The skin's textures are looked up in its own folder.
            theme.textureFolder = it.value();
            const QString path = output.filePath(it.key() + QStringLiteral(".png"));
            if (renderSheet(theme, theme.name + QStringLiteral(" · ") + it.key(), path, scale))
                out << path << '\n';
            else
                ++failures;
        } catch (const std::exception& error) {
            err << it.key() << ": " << error.what() << '\n';
            ++failures;
        }
    }
    // Exits with 1 if any sheet failed to load or save, otherwise with 0.
    return failures == 0 ? 0 : 1;
}
