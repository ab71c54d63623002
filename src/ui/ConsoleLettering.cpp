/*
 * Paints the console's fixed lettering onto the canvas: the wordmark, four decorative mono text
 * blocks, the link symbol, the quality and downloads labels and, while idle, a tag line. paint
 * reads the theme and the audioFamily and idle fields, which pick the quality label's wording and
 * whether the tag line shows. key joins a theme key with those two flags, so two states share a
 * key only when the theme key and both flags match.
 */
#include "ui/ConsoleLettering.h"

#include "ui/AmpLayout.h"
#include "ui/CanvasText.h"
#include "ui/Symbols.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A block of decorative text: color names a theme colour, and opacity multiplies that colour's
// alpha.
struct Decor {
    QString text;
    QRectF rect;
    QString color;
    double opacity = 1.0;
    double size = 11;
    double tracking = 0;
    double lineSpacing = 0;
};

// Monospaced light lines, top-left aligned, each `lineSpacing` below the
// last one's line height. Fonts come in whole pixels, so the text is set four
// times larger and scaled down: half units stay half units, and the tag lines
// end where the console's marks begin.
void drawMono(QPainter& painter, const QRectF& rect, const QString& text, double size, double tracking,
              double lineSpacing, Qt::Alignment vertical = Qt::AlignTop) {
    constexpr double k = 4;
    const QFont font = CanvasText::mono(size * k, QFont::Light, tracking * k);
    const QFontMetricsF metrics(font, painter.device());
    const QStringList lines = text.split(u'\n');
    // Height in canvas units: n line heights plus n − 1 gaps, all at four times size, divided back
    // by four; four lines with a 60-pixel line height and a 4.1 spacing give (4 × 76.4 − 16.4) / 4
    // = 72.3.
    const double height = (lines.size() * (metrics.height() + lineSpacing * k) - lineSpacing * k) / k;
    double top = rect.top();
    if (vertical & Qt::AlignVCenter)
        top += (rect.height() - height) / 2;
    painter.save();
    // Under this scale every canvas coordinate is multiplied by k, which the positions below do.
    painter.scale(1 / k, 1 / k);
    painter.setFont(font);
    // The first baseline sits one ascent below the top, so the text's top meets the box's top.
    double baseline = top * k + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPointF(rect.left() * k, baseline), line);
        baseline += metrics.height() + lineSpacing * k;
    }
    painter.restore();
}

void drawDecor(QPainter& painter, const SkinTheme& theme, const Decor& decor) {
    QColor color = theme.color(decor.color);
    // Multiplies the colour's own alpha, so a theme colour that is already translucent becomes
    // fainter still.
    color.setAlphaF(color.alphaF() * decor.opacity);
    painter.setPen(color);
    drawMono(painter, decor.rect, decor.text, decor.size, decor.tracking, decor.lineSpacing);
}

} // namespace

QFont ConsoleLettering::wordmarkFont() {
    // Static, so the font database is asked only once per process.
    static const bool avenir = QFontDatabase::hasFamily(u"Avenir Next"_s);
    QFont font(avenir ? u"Avenir Next"_s : u"Lato"_s);
    font.setPixelSize(129);
    // Without Avenir Next the font falls back to Lato at Black weight.
    font.setWeight(avenir ? QFont::ExtraBold : QFont::Black);
    if (avenir)
        font.setStyleName(u"Heavy"_s);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString ConsoleLettering::key(const QString& themeKey) const {
    // For example "dark" with the audio family while idle gives "dark|audio|idle".
    return themeKey + (audioFamily ? u"|audio"_s : u"|video"_s) + (idle ? u"|idle"_s : u"|busy"_s);
}

void ConsoleLettering::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    painter.setFont(wordmarkFont());
    painter.setPen(theme.color(u"wordmark"_s));
    painter.drawText(AMPLayout::wordmark, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     tr("Tapewell"));

    // Fields in order: text, rectangle, theme colour name, opacity, size, tracking and line
    // spacing.
    const QList<Decor> decors{
        {tr("DOWNLOAD\nTODAY\nSAVE\nFOR LATER"), AMPLayout::decorLeft, u"inkMono"_s, 1.0, 12.5, 3.7, 4.1},
        {tr("TW-001\nMEDIA\nUTILITY\n2024"), AMPLayout::decorMiddle, u"inkMono"_s, 1.0, 11.5, 3.1, 5.3},
        {tr("SIMPLE\nFOCUS\nYOURS"), AMPLayout::decorRight, u"label"_s, 0.85, 11, 2.9, 6},
        {tr("GOOD CONTENT\nA BRIGHTER TOMORROW"), AMPLayout::decorFooter, u"inkMono"_s, 1.0, 11, 2.9, 4},
    };
    for (const Decor& decor : decors)
        drawDecor(painter, theme, decor);

    painter.setFont(Symbols::font(30));
    painter.setPen(theme.color(u"fieldEdge"_s));
    painter.drawText(AMPLayout::linkSymbol, Qt::AlignCenter, Symbols::ligature(u"link"));

    painter.setPen(theme.color(u"label"_s));
    painter.setFont(CanvasText::font(23, QFont::DemiBold));
    // The label above the quality buttons follows the family the buttons show.
    painter.drawText(AMPLayout::qualityLabel, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     audioFamily ? tr("Audio format") : tr("Quality"));
    painter.setFont(CanvasText::font(21, QFont::DemiBold));
    painter.drawText(AMPLayout::downloadsLabel, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     tr("Downloads"));

    if (idle) {
        painter.setPen(theme.color(u"inkDim"_s));
        // The tag line is centred vertically in its box and drawn only while idle.
        drawMono(painter, AMPLayout::idleTag, tr("VISUAL STORIES ANYWHERE"), 10.5, 4, 0, Qt::AlignVCenter);
    }
    painter.restore();
}
