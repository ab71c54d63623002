// Makes the built-in material textures: seamless grey tiles centred on
// mid-grey, since overlay blending leaves a colour unchanged under mid-grey
// and lightens or darkens it where the tile is lighter or darker.
//
//   make_textures <output folder>     (the repository's resources/Textures)

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kSize = 256;

using Field = std::vector<double>;

// A fixed seed per texture keeps the files reproducible.
Field whiteNoise(uint32_t seed) {
    std::mt19937 random(seed);
    Field field(static_cast<size_t>(kSize * kSize));
    for (double& v : field)
        v = static_cast<double>(random()) / 4294967295.0 - 0.5;
    return field;
}

// Box blur that wraps around the edges, which is what keeps the tile seamless.
void wrapBox(Field& field, int rx, int ry) {
    Field out(field.size());
    auto at = [&field](int x, int y) {
        return field[static_cast<size_t>(((y % kSize + kSize) % kSize) * kSize +
                                         ((x % kSize + kSize) % kSize))];
    };
    if (rx > 0) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                double sum = 0;
                for (int d = -rx; d <= rx; ++d)
                    sum += at(x + d, y);
                out[static_cast<size_t>(y * kSize + x)] = sum / (2 * rx + 1);
            }
        }
        field = out;
    }
    if (ry > 0) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                double sum = 0;
                for (int d = -ry; d <= ry; ++d)
                    sum += at(x, y + d);
                out[static_cast<size_t>(y * kSize + x)] = sum / (2 * ry + 1);
            }
        }
        field = out;
    }
}

// Three box passes: close to a Gaussian, still periodic.
Field smooth(uint32_t seed, int rx, int ry) {
    Field field = whiteNoise(seed);
    for (int i = 0; i < 3; ++i)
        wrapBox(field, rx, ry);
    return field;
}

// Zero mean, unit standard deviation.
Field normalised(Field field) {
    double mean = 0;
    for (const double v : field)
        mean += v;
    mean /= static_cast<double>(field.size());
    double variance = 0;
    for (const double v : field)
        variance += (v - mean) * (v - mean);
    const double deviation = std::sqrt(variance / static_cast<double>(field.size()));
    for (double& v : field)
        v = deviation > 0 ? (v - mean) / deviation : 0;
    return field;
}

Field mix(const Field& a, double wa, const Field& b, double wb) {
    Field out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = wa * a[i] + wb * b[i];
    return out;
}

// Grey levels around 128 with the given spread (standard deviation in levels).
QImage toImage(const Field& field, double spread) {
    const Field unit = normalised(field);
    QImage image(kSize, kSize, QImage::Format_Grayscale8);
    for (int y = 0; y < kSize; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < kSize; ++x) {
            const double v = 128.0 + spread * unit[static_cast<size_t>(y * kSize + x)];
            line[x] = static_cast<uchar>(std::clamp(std::lround(v), 0L, 255L));
        }
    }
    return image;
}

// Cast metal: fine grain over faint clouds.
QImage gunmetal() {
    const Field grain = normalised(smooth(11, 1, 1));
    const Field clouds = normalised(smooth(12, 9, 9));
    return toImage(mix(grain, 0.75, clouds, 0.5), 26.0);
}

// Brushed metal: long horizontal streaks with a little cross grain.
QImage brushed() {
    const Field streaks = normalised(smooth(21, 40, 0));
    const Field fine = normalised(smooth(22, 6, 0));
    const Field grain = normalised(smooth(23, 1, 1));
    return toImage(mix(mix(streaks, 0.6, fine, 0.6), 1.0, grain, 0.25), 24.0);
}

// Paint: a soft orange-peel dimpling with a trace of grain.
QImage paint() {
    const Field peel = normalised(smooth(31, 3, 3));
    const Field grain = normalised(smooth(32, 1, 1));
    return toImage(mix(peel, 0.85, grain, 0.35), 9.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: make_textures <output folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        err << "cannot create " << folder.path() << '\n';
        return 1;
    }
    const std::pair<const char*, QImage> textures[] = {
        {"gunmetal", gunmetal()}, {"brushed", brushed()}, {"paint", paint()}};
    for (const auto& [name, image] : textures) {
        const QString path = folder.filePath(QLatin1String(name) + QStringLiteral(".png"));
        if (!image.save(path, "PNG")) {
            err << "cannot write " << path << '\n';
            return 1;
        }
        QTextStream(stdout) << path << '\n';
    }
    return 0;
}
