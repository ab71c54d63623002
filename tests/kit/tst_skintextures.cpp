/*
 * Tests SkinTextures::image and MaterialFill. SkinTextures::image finds a named texture among the
 * built-in tiles when no folder is given, or inside a skin folder. MaterialFill paints with such a
 * texture taken from the theme's folder. Lookups are cached per name and folder: init() clears the
 * cache before each test, and answersAreCached requires both misses and hits to persist until
 * clearCache(). Within a folder, candidates are tried in a fixed order. Names reaching outside the
 * folder are refused, and FIFOs, links to devices, folders, oversized files and non-images are
 * passed over.
 */
#include "FifoUnblocker.h"
#include "TestMain.h"
#include "kit/MaterialFill.h"
#include "kit/SkinTextures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A small image whose colour tells where it came from.
void writeImage(const QString& path, const QColor& color, const char* format = "PNG") {
    // Creates any missing parent folders, so names such as textures/stone.png can be written
    // directly.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    // The format is passed explicitly, so a path with no extension, like the bare name stone,
    // still gets a PNG. A failing QVERIFY returns only from this helper, so the calling test
    // carries on after the failure is recorded.
    QVERIFY(image.save(path, format));
}

QColor colorOf(const std::optional<QImage>& image) {
    // A missing image maps to an invalid QColor, which never equals any colour the tests expect.
    return image ? image->pixelColor(0, 0) : QColor();
}

} // namespace

class TestSkinTextures : public QObject {
    Q_OBJECT

private slots:
    // Clears cached lookups so each test sees the files exactly as it wrote them.
    void init() { SkinTextures::clearCache(); }

    void builtInTexturesAreSeamlessMidGreyTiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addRow("gunmetal") << QStringLiteral("gunmetal");
        QTest::addRow("brushed") << QStringLiteral("brushed");
        QTest::addRow("paint") << QStringLiteral("paint");
    }

    void builtInTexturesAreSeamlessMidGreyTiles() {
        QFETCH(QString, name);
        // std::nullopt as the folder asks for a built-in texture.
        const std::optional<QImage> image = SkinTextures::image(name, std::nullopt);
        QVERIFY(image);
        // The grey conversion gives one byte per pixel, which is read per scan line below.
        const QImage grey = image->convertToFormat(QImage::Format_Grayscale8);
        const int w = grey.width();
        const int h = grey.height();
        double sum = 0;
        double inner = 0;
        double seam = 0;
        for (int y = 0; y < h; ++y) {
            const uchar* line = grey.constScanLine(y);
            // next wraps the last row to the first, so the bottom row is compared with the top.
            const uchar* next = grey.constScanLine((y + 1) % h);
            for (int x = 0; x < w; ++x) {
                sum += line[x];
                // Each pixel adds its step to its right and downward neighbours, both wrapping.
                // The uchar values promote to int, so the differences cannot wrap around as
                // unsigned values.
                const double across = std::abs(line[(x + 1) % w] - line[x]) + std::abs(next[x] - line[x]);
                // Pixels in the last column or row have at least one wrapped neighbour and count
                // as seam.
                if (x == w - 1 || y == h - 1)
                    seam += across;
                else
                    inner += across;
            }
        }
        const double mean = sum / (w * h);
        // The tile's mean brightness must be within 2 of mid grey 128.
        QVERIFY2(std::abs(mean - 128.0) < 2.0, qPrintable(QString::number(mean)));
        // Wrapping around an edge must not step more than moving inside the tile.
        const double seamStep = seam / (2.0 * (w + h - 1));
        const double innerStep = inner / (2.0 * (w - 1) * (h - 1));
        // A seam up to 30% rougher than the interior is tolerated.
        QVERIFY2(seamStep < innerStep * 1.3,
                 qPrintable(QString::number(seamStep) + QStringLiteral(" vs ") + QString::number(innerStep)));
    }

    void skinFolderComesBeforeBuiltIn() {
        QTemporaryDir skin;
        writeImage(skin.filePath(QStringLiteral("brushed.png")), Qt::red);
        const std::optional<QImage> builtIn = SkinTextures::image(QStringLiteral("brushed"), std::nullopt);
        QVERIFY(builtIn);
        // Built-in tiles are wider than the 4-pixel test images, so the two can be told apart by
        // size.
        QVERIFY(builtIn->width() > 4);

        // With the skin folder, its red file is found before the built-in tile.
        QCOMPARE(colorOf(SkinTextures::image(QStringLiteral("brushed"), skin.path())), QColor(Qt::red));
        // Another skin folder is another cache key.
        QCOMPARE(SkinTextures::image(QStringLiteral("brushed"), std::nullopt)->size(), builtIn->size());
    }

    void candidatesWithinAFolder_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("winner");
        // Each row lists files in writing order, and the i-th file is painted with the i-th of
        // red, green and blue. The winner's colour is then looked up by its index.
        QTest::addRow("the name itself")
            << QStringList{QStringLiteral("stone"), QStringLiteral("stone.png")} << QStringLiteral("stone");
        // With no bare stone file, stone.png beats textures/stone.png.
        QTest::addRow("the name with .png")
            << QStringList{QStringLiteral("stone.png"), QStringLiteral("textures/stone.png")}
            << QStringLiteral("stone.png");
        QTest::addRow("the textures subfolder")
            << QStringList{QStringLiteral("textures/stone.png")} << QStringLiteral("textures/stone.png");
        // Junk under the bare name is skipped in favour of the next valid candidate.
        QTest::addRow("a file that is no image is passed over")
            << QStringList{QStringLiteral("stone!"), QStringLiteral("textures/stone.png")}
            << QStringLiteral("textures/stone.png");
    }

    void candidatesWithinAFolder() {
        QFETCH(QStringList, files);
        QFETCH(QString, winner);
        QTemporaryDir skin;
        const QList<QColor> colors{Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < files.size(); ++i) {
            // A trailing ! marks a file to be written as text under the name without the !.
            if (files[i].endsWith(u'!')) {
                QFile junk(skin.filePath(files[i].chopped(1)));
                QVERIFY(junk.open(QIODevice::WriteOnly));
                junk.write("not an image");
                continue;
            }
            writeImage(skin.filePath(files[i]), colors[i]);
        }
        QCOMPARE(colorOf(SkinTextures::image(QStringLiteral("stone"), skin.path())),
                 colors[files.indexOf(winner)]);
    }

    void answersAreCached() {
        QTemporaryDir skin;
        // Every lookup uses the same folder, so only the name varies the cache key.
        const auto image = [&skin](const QString& name) { return SkinTextures::image(name, skin.path()); };

        // A miss stays a miss: the material draws its bare gradient.
        QVERIFY(!image(QStringLiteral("marble")));
        writeImage(skin.filePath(QStringLiteral("marble.png")), Qt::blue);
        // The file now exists, but the cached miss is still returned.
        QVERIFY(!image(QStringLiteral("marble")));

        // A hit stays a hit, even when the file goes.
        writeImage(skin.filePath(QStringLiteral("slate.png")), Qt::green);
        QCOMPARE(colorOf(image(QStringLiteral("slate"))), QColor(Qt::green));
        QVERIFY(QFile::remove(skin.filePath(QStringLiteral("slate.png"))));
        // The file is deleted, yet the cached image is still returned.
        QCOMPARE(colorOf(image(QStringLiteral("slate"))), QColor(Qt::green));

        SkinTextures::clearCache();
        // After clearing, the lookup reads the folder again and finds the blue file.
        QCOMPARE(colorOf(image(QStringLiteral("marble"))), QColor(Qt::blue));
    }

    void namesStayInsideTheirFolders() {
        QTemporaryDir root;
        writeImage(root.filePath(QStringLiteral("outside.png")), Qt::red);
        QDir().mkpath(root.filePath(QStringLiteral("skin")));
        const QString skin = root.filePath(QStringLiteral("skin"));
        // A relative climb out of the folder is refused, even though the file exists.
        QVERIFY(!SkinTextures::image(QStringLiteral("../outside"), skin));
        // An absolute path to an existing image is refused too.
        QVERIFY(!SkinTextures::image(root.filePath(QStringLiteral("outside.png")), skin));
        // An empty name finds nothing.
        QVERIFY(!SkinTextures::image(QString(), skin));
    }

    // The skin's folder travels with its theme: the same look with another
    // folder draws another texture, and one without the file draws the bare gradient.
    void materialFillTakesTexturesFromTheThemesFolder() {
        QTemporaryDir skin;
        writeImage(skin.filePath(QStringLiteral("stone.png")), Qt::white);
        SkinTheme theme;
        // Registers a material called rock that refers to the texture stone.
        theme.materials.insert(QStringLiteral("rock"),
                               SkinTheme::Material{QStringLiteral("stone"), 1.0, 1.0});
        // Paints a fresh 20×20 square with the rock material over base grey 90 and returns the
        // centre pixel. The painter is ended before the image is read.
        const auto centre = [](const SkinTheme& look) {
            QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QPainterPath shape;
            shape.addRect(0, 0, 20, 20);
            const QColor grey(90, 90, 90);
            MaterialFill{look, QStringLiteral("rock"), grey, grey}.paint(painter, shape,
                                                                         QRectF(0, 0, 20, 20));
            painter.end();
            return image.pixelColor(10, 10);
        };

        const QColor bare = centre(theme);
        // With no textureFolder set, stone is not found, so the fill is exactly the base grey.
        QCOMPARE(bare, QColor(90, 90, 90));
        theme.textureFolder = skin.path();
        // Pointing textureFolder at the skin brings in the white stone texture, which must lighten
        // the centre by more than 40.
        QVERIFY(centre(theme).lightness() > bare.lightness() + 40);
    }

    // What a hostile skin folder may hold in a texture's place is passed over
    // unread, like a file that is no image.
    void hostileFilesArePassedOver_data() {
        QTest::addColumn<QString>("kind");
        QTest::addRow("FIFO") << QStringLiteral("fifo");
        QTest::addRow("link to an endless device") << QStringLiteral("zero");
        QTest::addRow("folder") << QStringLiteral("folder");
        QTest::addRow("image in a file over 16 MiB") << QStringLiteral("large");
    }

    void hostileFilesArePassedOver() {
        QFETCH(QString, kind);
        QTemporaryDir skin;
        // The hostile entry takes the top-priority name stone.png; the green image under textures/
        // is the fallback that must win.
        const QString hostile = skin.filePath(QStringLiteral("stone.png"));
        writeImage(skin.filePath(QStringLiteral("textures/stone.png")), Qt::green);
        if (kind == u"fifo") {
            QVERIFY(TestSupport::makeFifo(hostile));
        } else if (kind == u"zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), hostile));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(hostile));
        } else {
            // A good image; what follows its end is never looked at by the decoder.
            writeImage(hostile, Qt::red);
            QFile file(hostile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // resize() pads the file past maxFileBytes while the PNG at its start stays valid, so
            // only the size can cause rejection.
            QVERIFY(file.resize(SkinTextures::maxFileBytes + 1));
        }

        // Set up for the hostile path before the lookup; wasNeeded() must report false once the
        // lookup is done.
        const TestSupport::FifoUnblocker unblocker(hostile);
        // Green means the hostile candidate was passed over and textures/stone.png was used
        // instead.
        QCOMPARE(colorOf(SkinTextures::image(QStringLiteral("stone"), skin.path())), QColor(Qt::green));
        QVERIFY(!unblocker.wasNeeded());
    }
};

TAPEWELL_GUI_TEST_MAIN(TestSkinTextures)
#include "tst_skintextures.moc"
