#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// One skin: named colours, surface materials and the look of each drawing
// element. Defaults to the built-in look. Stored as "skin.json".
class SkinTheme {
    Q_DECLARE_TR_FUNCTIONS(SkinTheme)

public:
    // The relief of a surface: a built-in texture ("gunmetal", "brushed",
    // "paint") or the file name of a PNG in the skin's folder.
    struct Material {
        QString texture = QStringLiteral("gunmetal");
        double strength = 0.6;
        double scale = 1.0;

        bool operator==(const Material&) const = default;
    };

    // Chassis, plate and well. Colour fields hold a colour text or a colour
    // name; `material` names a key of `materials` or a built-in material.
    struct Surface {
        QString material = QStringLiteral("metal");
        QString top = QStringLiteral("metal");
        QString bottom = QStringLiteral("metalLow");
        QString edgeTop = QStringLiteral("edgeHigh");
        QString edgeBottom = QStringLiteral("edgeLow");
        std::optional<double> corner; // none: the element's own shape
        bool chamfer = true;
        double depth = 0.6;

        bool operator==(const Surface&) const = default;
    };

    // A console button, plain or selected.
    struct Button {
        QString material = QStringLiteral("metal");
        QString top = QStringLiteral("faceTop");
        QString bottom = QStringLiteral("face");
        QString rimTop = QStringLiteral("rim");
        QString rimBottom = QStringLiteral("rimLow");
        QString ink = QStringLiteral("ink");
        double corner = 9.0;
        std::optional<QString> glow;
        double glowStrength = 0.0;

        bool operator==(const Button&) const = default;
    };

    // The large download button.
    struct Action {
        QString material = QStringLiteral("paint");
        QString top = QStringLiteral("actionTop");
        QString bottom = QStringLiteral("actionBottom");
        QString bevelTop = QStringLiteral("accentHigh");
        QString bevelBottom = QStringLiteral("accentDeep");
        QString rim = QStringLiteral("accentRim");
        QString glow = QStringLiteral("glow");
        QString ink = QStringLiteral("inkOnAccent");
        double cut = 28.0;

        bool operator==(const Action&) const = default;
    };

    struct Lamp {
        QString glass = QStringLiteral("lampGlass");
        QString color = QStringLiteral("glow");
        QString core = QStringLiteral("lampCore");
        int segments = 3;

        bool operator==(const Lamp&) const = default;
    };

    // One control for every light effect: strength 0 is off, 1 bright;
    // speed 2 pulses twice as fast.
    struct Glow {
        double strength = 0.6;
        double speed = 1.0;

        bool operator==(const Glow&) const = default;
    };

    // Given a base id, the "skin.json" path of that skin, or none.
    using BaseResolver = std::function<std::optional<QString>(const QString& id)>;

    // The built-in default look.
    SkinTheme();

    int format = 2;
    QString name = QStringLiteral("Untitled");
    std::optional<QString> author;
    std::optional<QString> base;
    QMap<QString, QString> colors;
    QMap<QString, Material> materials;
    Surface chassis;
    Surface plate;
    Surface well;
    Button button;
    Button selected;
    Action action;
    Lamp lamp;
    Glow glow;

    // Where the skin's own texture files lie; not part of the file. Whoever
    // loads a skin sets it, so the look carries its textures with it and
    // another folder is another look.
    std::optional<QString> textureFolder;

    bool operator==(const SkinTheme&) const = default;

    // Resolves a colour reference: `colors`, then the built-in colours, then
    // the text itself, parsed once; pink when nothing parses. Never fails.
    [[nodiscard]] QColor color(const QString& name) const;
    [[nodiscard]] QColor color(QLatin1StringView name) const { return color(QString(name)); }

    // `materials[name]`, else the built-in material of that name.
    [[nodiscard]] std::optional<Material> material(const QString& name) const;

    // "#RRGGBB" or "#RRGGBBAA", either case, white space around allowed.
    [[nodiscard]] static std::optional<QColor> parse(const QString& text);

    // What an unresolved colour reference draws with.
    [[nodiscard]] static QColor pink();

    // The 39 built-in colour texts and the two built-in materials ("metal", "paint").
    [[nodiscard]] static const QMap<QString, QString>& defaultColors();
    [[nodiscard]] static const QMap<QString, Material>& defaultMaterials();

    // Every field under its key; `author`, `base`, a surface's `corner` and a
    // button's `glow` are left out when none.
    [[nodiscard]] QJsonObject toJson() const;

    // Decodes one document on its own: missing keys take their defaults.
    // Throws FileError describing the first member of the wrong type.
    [[nodiscard]] static SkinTheme fromJson(const QJsonObject& object);

    // Larger skin files are refused unread.
    static constexpr qint64 maxFileBytes = 1024 * 1024;

    // Reads a "skin.json" with its chain of bases (at most eight) merged over
    // the built-in look. Throws FileError for unreadable files (anything but a
    // regular file of at most `maxFileBytes`), invalid JSON and values of the
    // wrong type. Leaves `textureFolder` unset.
    [[nodiscard]] static SkinTheme load(const QString& path, const BaseResolver& resolveBase);

    // Members of `source` replace those of `target`; objects merge recursively.
    static void deepMerge(QJsonObject& target, const QJsonObject& source);
};
