// Off macOS, no text names a Mac or its programs.
#include "TestMain.h"
#include "platform/DesktopWords.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

class TestDesktopWords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesNoMacThings();
};

void TestDesktopWords::namesNoMacThings() {
#ifdef Q_OS_MACOS
    QSKIP("macOS keeps its own words");
#endif
    using DesktopWords::Phrase;
    // Whole words only, so longer words that merely contain these letters still pass.
    const QRegularExpression macThings(u"\\b(Mac|Macs|macOS|Finder|Apple|Dock)\\b"_s);
    // Walks every enum value from showInFileManager to portabilityText, requiring each of them to
    // have non-empty text free of the Mac words above.
    for (int phrase = int(Phrase::showInFileManager); phrase <= int(Phrase::portabilityText); ++phrase) {
        const QString text = DesktopWords::text(Phrase(phrase), 2);
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(phrase)));
        QVERIFY2(!macThings.match(text).hasMatch(), qPrintable(text));
    }
    // Exact texts for three phrases whose wording differs off macOS.
    QCOMPARE(DesktopWords::text(Phrase::savedOnComputer), u"Saved on this computer"_s);
    QCOMPARE(DesktopWords::text(Phrase::av1Plays), u"This computer plays AV1."_s);
    QCOMPARE(
        DesktopWords::text(Phrase::loginOptionsNote),
        u"Only after this choice does the download tool read browser cookies. They are used for the video "
        "site and are not exported to a file."_s);
}

TAPEWELL_TEST_MAIN(TestDesktopWords)
#include "tst_desktopwords.moc"
