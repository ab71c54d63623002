/*
 * Checks SkinPalette's colour helpers. hex gives uppercase #RRGGBB after converting to sRGB. mix
 * blends from the first colour at 0 to the second at 1. Each family builder returns a map from
 * skin colour keys to hex strings. The tests pin exact outputs for a few inputs and require every
 * family key to be in SkinTheme's defaults, with every value parsing.
 */
#include "TestMain.h"
#include "skins/SkinPalette.h"
#include "skins/SkinTheme.h"

using namespace Qt::StringLiterals;

class TestSkinPalette : public QObject {
    Q_OBJECT

private slots:
    void hexAndMix() {
        QCOMPARE(SkinPalette::hex(QColor(0xAB, 0x0C, 0xFF)), u"#AB0CFF"_s);
        QCOMPARE(SkinPalette::hex(QColor::fromHsvF(0.0f, 1.0f, 1.0f)), u"#FF0000"_s); // converted to sRGB
        QCOMPARE(SkinPalette::mix(Qt::red, Qt::black, 0.0), u"#FF0000"_s);
        QCOMPARE(SkinPalette::mix(Qt::red, Qt::blue, 1.0), u"#0000FF"_s);
        QCOMPARE(SkinPalette::mix(Qt::white, Qt::black, 0.5), u"#808080"_s); // 127.5 rounds up
    }

    void lightFamilyOfRed() {
        const auto family = SkinPalette::light(Qt::red);
        // lampCore: red towards (1.0, 0.97, 0.85) by 0.65 = (255, 161, 141).
        const SkinPalette::Family expected{{u"accent"_s, u"#FF0000"_s},
                                           {u"glow"_s, u"#FF0000"_s},
                                           {u"fieldEdge"_s, u"#FF0000"_s},
                                           {u"lampGlass"_s, u"#BF0000"_s},
                                           {u"lampCore"_s, u"#FFA18D"_s}};
        // The map comparison also checks the key set, so an added or missing key fails as well.
        QCOMPARE(family, expected);
    }

    // Every key a family writes is a colour the skin format knows.
    void familiesCoverKnownColours() {
        const QColor c(0x33, 0x66, 0x99);
        int total = 0;
        for (const auto& family : {SkinPalette::light(c), SkinPalette::selected(c), SkinPalette::action(c),
                                   SkinPalette::metal(c)}) {
            total += family.size();
            for (auto it = family.cbegin(); it != family.cend(); ++it) {
                // The key is printed on failure, so an unknown key is named in the log.
                QVERIFY2(SkinTheme::defaultColors().contains(it.key()), qPrintable(it.key()));
                QVERIFY(SkinTheme::parse(it.value()));
                // Values must already be uppercase hex.
                QCOMPARE(it.value(), it.value().toUpper());
            }
        }
        // Only the total, 31, is checked; the terms follow the order of the families in the loop,
        // so adding a key to any family changes it.
        QCOMPARE(total, 5 + 4 + 5 + 17);
        QCOMPARE(SkinPalette::metal(c).value(u"rim"_s), u"#81A0C0"_s);
        QCOMPARE(SkinPalette::selected(c).value(u"selRimTop"_s), u"#7A9CBD"_s);
    }
};

TAPEWELL_TEST_MAIN(TestSkinPalette)
#include "tst_skinpalette.moc"
