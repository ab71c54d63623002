/*
 * Reads skin theme JSON, follows its chain of base skins, and turns the merged document into a
 * SkinTheme whose fields are checked by type; it also writes a theme back to JSON and resolves
 * colour and material names against built-in tables. load builds a document from a default theme's
 * JSON, merges the base chain over it (the deepest base first, each child on top), then decodes it
 * with fromJson. The Decoder throws FileError naming the dotted path of a wrongly typed member.
 * toJson and fromJson use the same member names, so a written theme reads back with the same
 * values.
 */
#include "skins/SkinTheme.h"

#include "bridge/FileError.h"
#include "bridge/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Bases followed at most; a longer chain or a cycle is cut there.
constexpr int maxBaseDepth = 8;

// Builds a surface whose four colours are names that color() resolves, not colour text; the
// material, corner and chamfer keep the Surface type's declared defaults.
SkinTheme::Surface makeSurface(const QString& top, const QString& bottom, const QString& edgeTop,
                               const QString& edgeBottom, double depth) {
    SkinTheme::Surface surface;
    surface.top = top;
    surface.bottom = bottom;
    surface.edgeTop = edgeTop;
    surface.edgeBottom = edgeBottom;
    surface.depth = depth;
    return surface;
}

// The selected button's default: the "paint" material, the sel* colour names, the "glow" colour at
// half glow strength, and ink that is meant to be read on the accent.
SkinTheme::Button makeSelected() {
    SkinTheme::Button button;
    button.material = u"paint"_s;
    button.top = u"selTop"_s;
    button.bottom = u"selBottom"_s;
    button.rimTop = u"selRimTop"_s;
    button.rimBottom = u"selRimBottom"_s;
    button.ink = u"inkOnAccent"_s;
    button.glow = u"glow"_s;
    button.glowStrength = 0.5;
    return button;
}

// Decodes one JSON object, remembering where it is in the document so a type
// error can say exactly which member is wrong ("lamp.segments").
class Decoder {
public:
    // The path is empty for the top-level object; nested decoders get a dotted path, so errors
    // from inside name their full place.
    Decoder(const QJsonObject& object, QString path)
        : m_object(object)
        , m_path(std::move(path)) {}

    // An absent or null key leaves `into` untouched, so whatever default it held survives; a value
    // of the wrong type throws.
    void text(QLatin1StringView key, QString& into) const {
        if (const auto value = present(key)) {
            if (!value->isString())
                mismatch(QString(key), SkinTheme::tr("text"), *value);
            into = value->toString();
        }
    }

    // As with text, an absent key keeps the optional as it was; it is not reset to none.
    void optionalText(QLatin1StringView key, std::optional<QString>& into) const {
        if (const auto value = present(key)) {
            if (!value->isString())
                mismatch(QString(key), SkinTheme::tr("text"), *value);
            into = value->toString();
        }
    }

    void number(QLatin1StringView key, double& into) const {
        if (const auto value = present(key)) {
            if (!value->isDouble())
                mismatch(QString(key), SkinTheme::tr("a number"), *value);
            into = value->toDouble();
        }
    }

    // Uses number() for the type check, and writes `into` only after that check has passed.
    void optionalNumber(QLatin1StringView key, std::optional<double>& into) const {
        double number = 0;
        if (present(key)) {
            this->number(key, number);
            into = number;
        }
    }

    void integer(QLatin1StringView key, int& into) const {
        if (const auto value = present(key)) {
            const double number = value->toDouble(0.5);
            if (!value->isDouble() || number != std::floor(number) || number < INT_MIN || number > INT_MAX)
                mismatch(QString(key), SkinTheme::tr("a whole number"), *value);
            into = static_cast<int>(number);
        }
    }

    void boolean(QLatin1StringView key, bool& into) const {
        if (const auto value = present(key)) {
            if (!value->isBool())
                mismatch(QString(key), SkinTheme::tr("true or false"), *value);
            into = value->toBool();
        }
    }

    // The nested object under `key`, or none when absent.
    std::optional<Decoder> object(QLatin1StringView key) const {
        // A null member counts as absent here too, so "lamp": null keeps the lamp that was there
        // before.
        const auto value = present(key);
        if (!value)
            return std::nullopt;
        if (!value->isObject())
            mismatch(QString(key), SkinTheme::tr("an object"), *value);
        return Decoder(value->toObject(), where(QString(key)));
    }

    const QJsonObject& json() const { return m_object; }
    // Joins the current path and the key with a dot: path "materials" and key "metal" give
    // "materials.metal"; at the top level the key stands alone.
    QString where(const QString& key) const { return m_path.isEmpty() ? key : m_path + u'.' + key; }

    // Always throws. The message gives the full path, what was expected and what was found, such
    // as “lamp.segments” should be a whole number, not text.
    [[noreturn]] void mismatch(const QString& key, const QString& expected, const QJsonValue& value) const {
        throw FileError(SkinTheme::tr("The value of “%1” should be %2, not %3.")
                            .arg(where(QString(key)), expected, kindOf(value)));
    }

private:
    // Treats JSON null as absent. After merging, a null in a child skin has replaced the base's
    // value, so decoding keeps the built-in default. For example, a base that sets colors.accent
    // and a child that sets it to null leave no accent in the theme's colours, so color("accent")
    // uses defaultColors.
    std::optional<QJsonValue> present(QLatin1StringView key) const {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return value;
    }

    // The default branch covers Null and Undefined. present() filters out both before a mismatch
    // can be raised, so "empty" shows up only if that changes.
    static QString kindOf(const QJsonValue& value) {
        switch (value.type()) {
        case QJsonValue::Bool:
            return SkinTheme::tr("true or false");
        case QJsonValue::Double:
            return SkinTheme::tr("a number");
        case QJsonValue::String:
            return SkinTheme::tr("text");
        case QJsonValue::Array:
            return SkinTheme::tr("a list");
        case QJsonValue::Object:
            return SkinTheme::tr("an object");
        default:
            return SkinTheme::tr("empty");
        }
    }

    QJsonObject m_object;
    QString m_path;
};

// Material members missing from the object keep Material's declared defaults.
SkinTheme::Material decodeMaterial(const Decoder& in) {
    SkinTheme::Material material;
    in.text("texture"_L1, material.texture);
    in.number("strength"_L1, material.strength);
    in.number("scale"_L1, material.scale);
    return material;
}

// A present object replaces the whole surface, starting from a fresh Surface rather than from
// `into`. Members missing from it therefore take the type's defaults, not the constructor's colour
// names. load avoids this by merging over a complete default document first.
void decodeSurface(const Decoder& parent, QLatin1StringView key, SkinTheme::Surface& into) {
    const auto in = parent.object(key);
    if (!in)
        return;
    SkinTheme::Surface surface;
    in->text("material"_L1, surface.material);
    in->text("top"_L1, surface.top);
    in->text("bottom"_L1, surface.bottom);
    in->text("edgeTop"_L1, surface.edgeTop);
    in->text("edgeBottom"_L1, surface.edgeBottom);
    in->optionalNumber("corner"_L1, surface.corner);
    in->boolean("chamfer"_L1, surface.chamfer);
    in->number("depth"_L1, surface.depth);
    into = surface;
}

// Like decodeSurface: a present object rebuilds the whole button from a fresh Button, so a partial
// object from a direct fromJson call loses the selected button's defaults.
void decodeButton(const Decoder& parent, QLatin1StringView key, SkinTheme::Button& into) {
    const auto in = parent.object(key);
    if (!in)
        return;
    SkinTheme::Button button;
    in->text("material"_L1, button.material);
    in->text("top"_L1, button.top);
    in->text("bottom"_L1, button.bottom);
    in->text("rimTop"_L1, button.rimTop);
    in->text("rimBottom"_L1, button.rimBottom);
    in->text("ink"_L1, button.ink);
    in->number("corner"_L1, button.corner);
    in->optionalText("glow"_L1, button.glow);
    in->number("glowStrength"_L1, button.glowStrength);
    into = button;
}

QJsonObject encode(const SkinTheme::Material& material) {
    return {
        {u"texture"_s, material.texture}, {u"strength"_s, material.strength}, {u"scale"_s, material.scale}};
}

// Corner is written only when set, so an unset corner is still unset after reading the file back.
QJsonObject encode(const SkinTheme::Surface& surface) {
    QJsonObject object{{u"material"_s, surface.material},
                       {u"top"_s, surface.top},
                       {u"bottom"_s, surface.bottom},
                       {u"edgeTop"_s, surface.edgeTop},
                       {u"edgeBottom"_s, surface.edgeBottom},
                       {u"chamfer"_s, surface.chamfer},
                       {u"depth"_s, surface.depth}};
    if (surface.corner)
        object.insert(u"corner"_s, *surface.corner);
    return object;
}

// Glow is optional and written only when set; corner is always written because a button's corner
// is a plain number.
QJsonObject encode(const SkinTheme::Button& button) {
    QJsonObject object{{u"material"_s, button.material},   {u"top"_s, button.top},
                       {u"bottom"_s, button.bottom},       {u"rimTop"_s, button.rimTop},
                       {u"rimBottom"_s, button.rimBottom}, {u"ink"_s, button.ink},
                       {u"corner"_s, button.corner},       {u"glowStrength"_s, button.glowStrength}};
    if (button.glow)
        object.insert(u"glow"_s, *button.glow);
    return object;
}

// canonicalFilePath resolves links but is empty for a file that does not exist; in that case the
// cleaned absolute path is used. Either way two spellings of the same file compare equal.
QString normalPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The read is capped at maxFileBytes. Read and parse errors are thrown again with the file name in
// front. A top-level array or other non-object gives an empty object, which mergedDocument treats
// as having nothing to merge.
QJsonObject readObject(const QString& path) {
    QByteArray data;
    try {
        data = RegularFile::read(path, SkinTheme::maxFileBytes);
    } catch (const FileError& error) {
        throw FileError(
            SkinTheme::tr("Could not read “%1”: %2").arg(QFileInfo(path).fileName(), error.message()));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        throw FileError(SkinTheme::tr("“%1” is not valid JSON: %2 (at character %3).")
                            .arg(QFileInfo(path).fileName(), error.errorString())
                            .arg(error.offset));
    return document.isObject() ? document.object() : QJsonObject();
}

// Recurses down the "base" chain. For A based on B, and B based on C: C is read at depth 2 and
// returned as is, B is merged over C, then A over that result. The chain stops at a missing or
// non-text base, at a base the resolver cannot find, at a base that is the same file, and at depth
// 8, so at most nine files are read. A longer cycle ends when that depth limit is reached.
QJsonObject mergedDocument(const QString& path, const SkinTheme::BaseResolver& resolveBase, int depth) {
    QJsonObject object = readObject(path);
    const QJsonValue base = object.value("base"_L1);
    if (depth >= maxBaseDepth || object.isEmpty() || !base.isString() || !resolveBase)
        return object;
    const QString id = base.toString();
    const std::optional<QString> basePath = resolveBase(id);
    if (!basePath || normalPath(*basePath) == normalPath(path))
        return object;
    QJsonObject merged = mergedDocument(*basePath, resolveBase, depth + 1);
    SkinTheme::deepMerge(merged, object);
    merged.insert(u"base"_s, id);
    return merged;
}

} // namespace

// Only the three surfaces and the selected button get their colour names here; everything else
// keeps the defaults declared with the type.
SkinTheme::SkinTheme()
    : chassis(makeSurface(u"chassisTop"_s, u"chassisBottom"_s, u"edgeHigh"_s, u"edgeLow"_s, 0.6))
    , plate(makeSurface(u"plateTop"_s, u"plateBottom"_s, u"edgeHigh"_s, u"edgeLow"_s, 0.6))
    , well(makeSurface(u"wellTop"_s, u"wellBottom"_s, u"edgeLow"_s, u"wellEdge"_s, 0.7))
    , selected(makeSelected()) {}

// Every colour name falls back to this table when the theme's own colours lack it, and the names
// used by the constructor's surfaces point into it. It is built once, on first use.
const QMap<QString, QString>& SkinTheme::defaultColors() {
    static const QMap<QString, QString> colors{
        {u"chassisTop"_s, u"#1E1E20"_s},   {u"chassisBottom"_s, u"#0D0D0E"_s},
        {u"plateTop"_s, u"#232325"_s},     {u"plateBottom"_s, u"#0E0E0F"_s},
        {u"wellTop"_s, u"#070708"_s},      {u"wellBottom"_s, u"#141415"_s},
        {u"wellEdge"_s, u"#3A3A3D"_s},     {u"metal"_s, u"#1C1C1D"_s},
        {u"metalLow"_s, u"#0A0A0B"_s},     {u"edgeHigh"_s, u"#56565A"_s},
        {u"edgeLow"_s, u"#050505"_s},      {u"face"_s, u"#101111"_s},
        {u"faceTop"_s, u"#181919"_s},      {u"rim"_s, u"#6E6E72"_s},
        {u"rimLow"_s, u"#232325"_s},       {u"selTop"_s, u"#FB6822"_s},
        {u"selBottom"_s, u"#FC441A"_s},    {u"selRimTop"_s, u"#FFAE45"_s},
        {u"selRimBottom"_s, u"#FF8A30"_s}, {u"actionTop"_s, u"#FA5012"_s},
        {u"actionBottom"_s, u"#D62A04"_s}, {u"accentHigh"_s, u"#FF9A45"_s},
        {u"accentDeep"_s, u"#B81E02"_s},   {u"accentRim"_s, u"#FEBB68"_s},
        {u"accent"_s, u"#FF5A12"_s},       {u"glow"_s, u"#FF5A10"_s},
        {u"lampGlass"_s, u"#C83204"_s},    {u"lampCore"_s, u"#FFE58A"_s},
        {u"led"_s, u"#5FD8E0"_s},          {u"field"_s, u"#09090A"_s},
        {u"fieldEdge"_s, u"#FF5A12"_s},    {u"screw"_s, u"#4A4A4E"_s},
        {u"wordmark"_s, u"#FAF2E3"_s},     {u"label"_s, u"#F4F2EE"_s},
        {u"ink"_s, u"#F4F2EE"_s},          {u"inkOnAccent"_s, u"#0D0B0A"_s},
        {u"inkQuiet"_s, u"#A9A499"_s},     {u"inkMono"_s, u"#CCCED1"_s},
        {u"inkDim"_s, u"#8C8C8A"_s},
    };
    return colors;
}

const QMap<QString, SkinTheme::Material>& SkinTheme::defaultMaterials() {
    static const QMap<QString, Material> materials{
        {u"metal"_s, Material{u"gunmetal"_s, 0.9, 1.0}},
        {u"paint"_s, Material{u"paint"_s, 0.55, 1.0}},
    };
    return materials;
}

// Returned for any colour that cannot be parsed, so a bad name or bad colour text shows up on
// screen instead of failing.
QColor SkinTheme::pink() {
    return QColor(255, 45, 85);
}

// Accepts "#RRGGBB" or "#RRGGBBAA" after trimming surrounding whitespace. Every digit is checked
// by hand first, so signs or inner spaces are rejected. With eight digits the last byte is alpha:
// "#FF000080" gives red 255, green 0, blue 0, alpha 128. Eight hex digits always fit in a uint.
std::optional<QColor> SkinTheme::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'#'))
        return std::nullopt;
    const QStringView digits = QStringView(trimmed).mid(1);
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return std::nullopt;
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (digits.size() == 6)
        return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return QColor::fromRgb((value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// Looks up the name in the theme's own colours, then in the defaults. If neither has it, the name
// itself is parsed, so "#123456" works directly. A found value is parsed, not looked up again:
// colors {"accent": "glow"} gives pink.
QColor SkinTheme::color(const QString& name) const {
    QString text = name;
    if (const auto own = colors.constFind(name); own != colors.cend())
        text = *own;
    else if (const auto builtIn = defaultColors().constFind(name); builtIn != defaultColors().cend())
        text = *builtIn;
    return parse(text).value_or(pink());
}

// The theme's own materials override built-in ones of the same name; an unknown name gives none.
std::optional<SkinTheme::Material> SkinTheme::material(const QString& name) const {
    if (const auto own = materials.constFind(name); own != materials.cend())
        return *own;
    if (const auto builtIn = defaultMaterials().constFind(name); builtIn != defaultMaterials().cend())
        return *builtIn;
    return std::nullopt;
}

// Writes every member, so the result can serve as a complete base document. Author and base are
// added only when set.
QJsonObject SkinTheme::toJson() const {
    QJsonObject colorObject;
    for (auto it = colors.cbegin(); it != colors.cend(); ++it)
        colorObject.insert(it.key(), it.value());
    QJsonObject materialObject;
    for (auto it = materials.cbegin(); it != materials.cend(); ++it)
        materialObject.insert(it.key(), encode(it.value()));

    QJsonObject object{
        {u"format"_s, format},
        {u"name"_s, name},
        {u"colors"_s, colorObject},
        {u"materials"_s, materialObject},
        {u"chassis"_s, encode(chassis)},
        {u"plate"_s, encode(plate)},
        {u"well"_s, encode(well)},
        {u"button"_s, encode(button)},
        {u"selected"_s, encode(selected)},
        {u"action"_s, QJsonObject{{u"material"_s, action.material},
                                  {u"top"_s, action.top},
                                  {u"bottom"_s, action.bottom},
                                  {u"bevelTop"_s, action.bevelTop},
                                  {u"bevelBottom"_s, action.bevelBottom},
                                  {u"rim"_s, action.rim},
                                  {u"glow"_s, action.glow},
                                  {u"ink"_s, action.ink},
                                  {u"cut"_s, action.cut}}},
        {u"lamp"_s, QJsonObject{{u"glass"_s, lamp.glass},
                                {u"color"_s, lamp.color},
                                {u"core"_s, lamp.core},
                                {u"segments"_s, lamp.segments}}},
        {u"glow"_s, QJsonObject{{u"strength"_s, glow.strength}, {u"speed"_s, glow.speed}}},
    };
    if (author)
        object.insert(u"author"_s, *author);
    if (base)
        object.insert(u"base"_s, *base);
    return object;
}

// Starts from a default theme, and each section that is present replaces that section's defaults.
// Colour and material entries are added to the maps key by key, skipping nulls.
SkinTheme SkinTheme::fromJson(const QJsonObject& object) {
    const Decoder in(object, QString());
    SkinTheme theme;
    in.integer("format"_L1, theme.format);
    in.text("name"_L1, theme.name);
    in.optionalText("author"_L1, theme.author);
    in.optionalText("base"_L1, theme.base);

    if (const auto colorObject = in.object("colors"_L1)) {
        const QJsonObject& json = colorObject->json();
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (it->isNull())
                continue;
            if (!it->isString())
                colorObject->mismatch(it.key(), tr("a colour text"), *it);
            theme.colors.insert(it.key(), it->toString());
        }
    }
    if (const auto materialObject = in.object("materials"_L1)) {
        const QJsonObject& json = materialObject->json();
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (it->isNull())
                continue;
            if (!it->isObject())
                materialObject->mismatch(it.key(), SkinTheme::tr("an object"), *it);
            // Each material's decoder gets a path like "materials.metal", so its errors point
            // inside the right entry.
            theme.materials.insert(it.key(),
                                   decodeMaterial(Decoder(it->toObject(), materialObject->where(it.key()))));
        }
    }

    decodeSurface(in, "chassis"_L1, theme.chassis);
    decodeSurface(in, "plate"_L1, theme.plate);
    decodeSurface(in, "well"_L1, theme.well);
    decodeButton(in, "button"_L1, theme.button);
    decodeButton(in, "selected"_L1, theme.selected);

    if (const auto a = in.object("action"_L1)) {
        Action action;
        a->text("material"_L1, action.material);
        a->text("top"_L1, action.top);
        a->text("bottom"_L1, action.bottom);
        a->text("bevelTop"_L1, action.bevelTop);
        a->text("bevelBottom"_L1, action.bevelBottom);
        a->text("rim"_L1, action.rim);
        a->text("glow"_L1, action.glow);
        a->text("ink"_L1, action.ink);
        a->number("cut"_L1, action.cut);
        theme.action = action;
    }
    if (const auto l = in.object("lamp"_L1)) {
        Lamp lamp;
        l->text("glass"_L1, lamp.glass);
        l->text("color"_L1, lamp.color);
        l->text("core"_L1, lamp.core);
        l->integer("segments"_L1, lamp.segments);
        theme.lamp = lamp;
    }
    if (const auto g = in.object("glow"_L1)) {
        Glow glow;
        g->number("strength"_L1, glow.strength);
        g->number("speed"_L1, glow.speed);
        theme.glow = glow;
    }
    return theme;
}

// Objects are merged member by member, recursively; anything else, including arrays and null,
// replaces the target's value. For example, target {"lamp":{"glass":"a","segments":5}} with source
// {"lamp":{"segments":7}} gives {"lamp":{"glass":"a","segments":7}}.
void SkinTheme::deepMerge(QJsonObject& target, const QJsonObject& source) {
    for (auto it = source.begin(); it != source.end(); ++it) {
        const QJsonValue existing = target.value(it.key());
        if (it->isObject() && existing.isObject()) {
            QJsonObject merged = existing.toObject();
            deepMerge(merged, it->toObject());
            target.insert(it.key(), merged);
        } else {
            target.insert(it.key(), *it);
        }
    }
}

// Because the default theme's JSON comes first, every section exists before decoding. A skin that
// gives only plate.top therefore keeps the rest of the plate. Read, parse and type errors leave as
// FileError.
SkinTheme SkinTheme::load(const QString& path, const BaseResolver& resolveBase) {
    QJsonObject document = SkinTheme().toJson();
    deepMerge(document, mergedDocument(path, resolveBase, 0));
    return fromJson(document);
}
