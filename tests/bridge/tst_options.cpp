/*
 * Checks the option types that the bridge exposes: download modes, browser sessions and link
 * errors. Data-driven slots feed one row per case into a shared check of the raw value, titles,
 * audio flag and explanation text, and of parsing and equality. Parsing is tested twice.
 * fromRawValue accepts only exact raw strings. restored turns any saved text, including nothing,
 * legacy heights and junk, into a usable mode.
 */
#include "bridge/BrowserSession.h"
#include "bridge/DownloadMode.h"
#include "bridge/LinkError.h"
#include "platform/DesktopWords.h"

#include <QtTest>

#include <TestMain.h>
#include <cstring>

using namespace Qt::StringLiterals;

class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void modes_data();
    void modes();
    void modeOrder();
    void fromRawValue_data();
    void fromRawValue();
    void restored_data();
    void restored();
    void browsers_data();
    void browsers();
    void linkErrors_data();
    void linkErrors();
};

void TestOptions::modes_data() {
    QTest::addColumn<DownloadMode>("mode");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("isAudio");
    QTest::addColumn<QString>("explanation");

    // The max mode's explanation comes from DesktopWords, not a literal, so this row follows that
    // phrase whenever it changes.
    QTest::newRow("maxQuality")
        << DownloadMode(DownloadMode::maxQuality) << u"max"_s << u"Max"_s << false
        << DesktopWords::text(DesktopWords::Phrase::maxQualityExplanation);
    QTest::newRow("balanced") << DownloadMode(DownloadMode::balanced) << u"balanced"_s << u"Medium"_s << false
                              << u"MP4 up to 1080p. Good picture quality, less storage."_s;
    QTest::newRow("compact") << DownloadMode(DownloadMode::compact) << u"small"_s << u"Low"_s << false
                             << u"MP4 up to 720p. The smallest video file."_s;
    QTest::newRow("audio") << DownloadMode(DownloadMode::audio) << u"audio"_s << u"Original"_s << true
                           << u"Sound only, in the original audio format."_s;
    QTest::newRow("mp3") << DownloadMode(DownloadMode::mp3) << u"mp3"_s << u"MP3"_s << true
                         << u"Sound only as MP3, at the highest conversion quality."_s;
    QTest::newRow("m4a") << DownloadMode(DownloadMode::m4a) << u"m4a"_s << u"M4A"_s << true
                         << u"Sound only as M4A, up to 256 kbit/s when converting."_s;
}

void TestOptions::modes() {
    QFETCH(DownloadMode, mode);
    QFETCH(QString, raw);
    QFETCH(QString, title);
    QFETCH(bool, isAudio);
    QFETCH(QString, explanation);

    // Each case's id is its raw value, and its short title equals its title, so one column serves
    // both pairs.
    QCOMPARE(mode.rawValue(), raw);
    QCOMPARE(mode.id(), raw);
    QCOMPARE(mode.title(), title);
    QCOMPARE(mode.shortTitle(), title);
    QCOMPARE(mode.isAudio(), isAudio);
    QCOMPARE(mode.explanation(), explanation);
    // A round trip: parsing the raw string gives back the same case.
    QCOMPARE(DownloadMode::fromRawValue(raw), std::optional<DownloadMode>(mode));
    // Compared with a bare case, in either order.
    QVERIFY(mode == mode.value() && mode.value() == mode);
    // Picks a case that surely differs: m4a when the row is maxQuality, otherwise maxQuality.
    QVERIFY(mode != (mode == DownloadMode::maxQuality ? DownloadMode::m4a : DownloadMode::maxQuality));
    // A mode and its bare case must hash and compare alike, or the set would hold two entries.
    QCOMPARE(QSet<DownloadMode>({mode, mode.value()}).size(), 1);
}

void TestOptions::modeOrder() {
    QStringList raws;
    for (const DownloadMode mode : DownloadMode::allCases())
        raws.append(mode.rawValue());
    // allCases must list the cases in declaration order, and code that shows or stores them may
    // rely on it.
    QCOMPARE(raws, QStringList({u"max"_s, u"balanced"_s, u"small"_s, u"audio"_s, u"mp3"_s, u"m4a"_s}));
}

void TestOptions::fromRawValue_data() {
    QTest::addColumn<QString>("raw");
    // fromRawValue accepts only the exact stored strings, so a case name such as "compact" (raw
    // "small"), other letter case, stray blanks and old height values all give nullopt.
    QTest::newRow("case name, not raw value") << u"compact"_s;
    QTest::newRow("upper case") << u"MAX"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("trailing blank") << u"mp3 "_s;
    QTest::newRow("legacy height") << u"1080"_s;
}

void TestOptions::fromRawValue() {
    QFETCH(QString, raw);
    QCOMPARE(DownloadMode::fromRawValue(raw), std::nullopt);
}

void TestOptions::restored_data() {
    QTest::addColumn<std::optional<QString>>("saved");
    QTest::addColumn<DownloadMode>("expected");

    // restored never fails. With nothing saved, or text that matches nothing, it gives maxQuality.
    QTest::newRow("nothing saved") << std::optional<QString>() << DownloadMode(DownloadMode::maxQuality);
    QTest::newRow("empty") << std::optional<QString>(u""_s) << DownloadMode(DownloadMode::maxQuality);
    // "MAX" is not a raw value for fromRawValue, yet restored still yields maxQuality here.
    QTest::newRow("other letter case")
        << std::optional<QString>(u"MAX"_s) << DownloadMode(DownloadMode::maxQuality);
    QTest::newRow("small") << std::optional<QString>(u"small"_s) << DownloadMode(DownloadMode::compact);
    QTest::newRow("m4a") << std::optional<QString>(u"m4a"_s) << DownloadMode(DownloadMode::m4a);
    // Older saved heights map to modes: "1080" to balanced and "720" to compact. fromRawValue
    // rejects these same strings.
    QTest::newRow("legacy 1080") << std::optional<QString>(u"1080"_s) << DownloadMode(DownloadMode::balanced);
    QTest::newRow("legacy 720") << std::optional<QString>(u"720"_s) << DownloadMode(DownloadMode::compact);
    QTest::newRow("junk") << std::optional<QString>(u"4k please"_s) << DownloadMode(DownloadMode::maxQuality);
}

void TestOptions::restored() {
    QFETCH(std::optional<QString>, saved);
    QFETCH(DownloadMode, expected);
    QCOMPARE(DownloadMode::restored(saved), expected);
}

void TestOptions::browsers_data() {
    QTest::addColumn<BrowserSession>("browser");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("title");

    QTest::newRow("none") << BrowserSession(BrowserSession::none) << u"none"_s << u"No browser login"_s;
    QTest::newRow("safari") << BrowserSession(BrowserSession::safari) << u"safari"_s << u"Safari"_s;
    QTest::newRow("chrome") << BrowserSession(BrowserSession::chrome) << u"chrome"_s << u"Chrome"_s;
    QTest::newRow("firefox") << BrowserSession(BrowserSession::firefox) << u"firefox"_s << u"Firefox"_s;
}

void TestOptions::browsers() {
    QFETCH(BrowserSession, browser);
    QFETCH(QString, raw);
    QFETCH(QString, title);

    QCOMPARE(browser.rawValue(), raw);
    QCOMPARE(browser.id(), raw);
    QCOMPARE(browser.title(), title);
    QCOMPARE(BrowserSession::fromRawValue(raw), std::optional<BrowserSession>(browser));
    // Upper-cased raw strings are rejected, as for download modes.
    QCOMPARE(BrowserSession::fromRawValue(raw.toUpper()), std::nullopt);
    // Each case's numeric value is its index in allCases: none is 0, and so on in the order of the
    // rows.
    QCOMPARE(BrowserSession::allCases().at(static_cast<size_t>(browser.value())), browser);
    QVERIFY(browser == browser.value() && browser.value() == browser);
    // Picks a case that surely differs: firefox when the row is none, otherwise none.
    QVERIFY(browser != (browser == BrowserSession::none ? BrowserSession::firefox : BrowserSession::none));
}

void TestOptions::linkErrors_data() {
    // The kind is carried as an int and cast back to LinkError::Case in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("invalidURL") << int(LinkError::invalidURL)
                                << u"Paste a complete http or https link to a video."_s;
    QTest::newRow("missingTools") << int(LinkError::missingTools)
                                  << u"The download tool or ffmpeg is missing. Reinstall the complete app."_s;
    QTest::newRow("missingBackend") << int(LinkError::missingBackend)
                                    << u"The download module is missing. Rebuild the app."_s;
    QTest::newRow("missingFile") << int(LinkError::missingFile)
                                 << u"No completed file was received. Check the details and try again."_s;
    QTest::newRow("folderNotWritable")
        << int(LinkError::folderNotWritable) << u"This folder is not writable. Choose another location."_s;
}

void TestOptions::linkErrors() {
    QFETCH(int, kind);
    QFETCH(QString, message);

    const LinkError error(static_cast<LinkError::Case>(kind));
    QCOMPARE(error.errorDescription(), message);
    // what() must outlive the error object: callers keep the pointer after a catch.
    const char* bytes = LinkError(error.kind()).what();
    QCOMPARE(QString::fromUtf8(bytes), message);
    // The byte count must equal the message's UTF-8 length, so what() holds no extra bytes before
    // its terminating NUL.
    QCOMPARE(std::strlen(bytes), size_t(message.toUtf8().size()));
    QVERIFY(error == LinkError(error.kind()));
    // Picks a kind that surely differs: missingFile when the row is invalidURL, otherwise
    // invalidURL.
    QVERIFY(!(error ==
              LinkError(kind == LinkError::invalidURL ? LinkError::missingFile : LinkError::invalidURL)));
}

TAPEWELL_TEST_MAIN(TestOptions)
#include "tst_options.moc"
