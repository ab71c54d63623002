/*
 * Checks VideoMetadata with QTest data rows. durationLabel turns an optional number of seconds
 * into a clock label, or into nothing. decode accepts one text line only when it is a JSON object
 * whose members have the expected kinds. The last test decodes a line with every member set and
 * compares the whole value with one built field by field. It also checks the label of the decoded
 * duration.
 */
#include "TestMain.h"
#include "preview/VideoMetadata.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

class TestVideoMetadata final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows trace the label rules. Seconds are truncated, and minutes and seconds take two
    // digits after a colon. An hour part appears from 3600 on. For example, 724 s is 12 min 4 s,
    // so the label is "12:04", and 3599.9 s drops its fraction to give "59:59".
    void durationLabel_data() {
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::addColumn<std::optional<QString>>("label");
        const auto none = std::optional<QString>();
        QTest::newRow("absent") << std::optional<double>() << none;
        QTest::newRow("zero") << std::optional(0.0) << std::optional(u"0:00"_s);
        QTest::newRow("under a minute") << std::optional(59.0) << std::optional(u"0:59"_s);
        QTest::newRow("minutes") << std::optional(724.0) << std::optional(u"12:04"_s);
        QTest::newRow("fraction dropped") << std::optional(3599.9) << std::optional(u"59:59"_s);
        QTest::newRow("one hour") << std::optional(3600.0) << std::optional(u"1:00:00"_s);
        QTest::newRow("hours") << std::optional(3725.0) << std::optional(u"1:02:05"_s);
        // 9,999,999 s is 2777 h (9,997,200 s) plus 2799 s, which is 46 min 39 s. The next row
        // shows that 10,000,000 itself already gives no label, so the bound is exclusive.
        QTest::newRow("just under the bound") << std::optional(9'999'999.9) << std::optional(u"2777:46:39"_s);
        QTest::newRow("bound") << std::optional(10'000'000.0) << none;
        // Negative, NaN and infinite durations all give no label.
        QTest::newRow("negative") << std::optional(-1.0) << none;
        QTest::newRow("not a number") << std::optional(std::nan("")) << none;
        QTest::newRow("infinite") << std::optional(std::numeric_limits<double>::infinity()) << none;
    }

    void durationLabel() {
        QFETCH(std::optional<double>, seconds);
        QFETCH(std::optional<QString>, label);
        VideoMetadata metadata;
        metadata.duration = seconds;
        QCOMPARE(metadata.durationLabel(), label);
    }

    void decode_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("decodes");
        // Holds every member the "minimal" row needs. `with` wraps it, plus any extra members,
        // into one JSON object.
        const QString base =
            u"\"event\":\"preview\",\"title\":\"T\",\"creator\":\"C\",\"site\":\"S\",\"thumbnails\":[\"a\",\"b\"]"_s;
        const auto with = [&base](const QString& extra) -> QString { return u'{' + base + extra + u'}'; };
        QTest::newRow("minimal") << with({}) << true;
        QTest::newRow("all members")
            << with(u",\"duration\":12.5,\"height\":720,\"playlistTitle\":\"P\",\"playlistCount\":3"_s)
            << true;
        // A JSON null for an optional member decodes as if the member were missing.
        QTest::newRow("nulls are absent")
            << with(u",\"duration\":null,\"height\":null,\"playlistTitle\":null"_s) << true;
        QTest::newRow("unknown members ignored") << with(u",\"formats\":[1,2],\"height_x\":\"x\""_s) << true;
        // height must be a whole number, so 720.5 is refused. Numbers written as strings are
        // refused for playlistCount and duration too.
        QTest::newRow("height with a fraction") << with(u",\"height\":720.5"_s) << false;
        QTest::newRow("count as text") << with(u",\"playlistCount\":\"3\""_s) << false;
        QTest::newRow("duration as text") << with(u",\"duration\":\"12\""_s) << false;
        QTest::newRow("thumbnail not a text")
            << u"{\"title\":\"T\",\"creator\":\"C\",\"site\":\"S\",\"thumbnails\":[\"a\",1]}"_s << false;
        QTest::newRow("no thumbnails") << u"{\"title\":\"T\",\"creator\":\"C\",\"site\":\"S\"}"_s << false;
        // A null creator is refused, unlike nulls in the optional members.
        QTest::newRow("null creator")
            << u"{\"title\":\"T\",\"creator\":null,\"site\":\"S\",\"thumbnails\":[]}"_s << false;
        QTest::newRow("no site") << u"{\"title\":\"T\",\"creator\":\"C\",\"thumbnails\":[]}"_s << false;
        // The top level must be an object. Plain progress text that is not JSON is refused.
        QTest::newRow("array") << u"[1,2]"_s << false;
        QTest::newRow("plain text") << u"[download] 5%"_s << false;
    }

    void decode() {
        QFETCH(QString, line);
        QFETCH(bool, decodes);
        QCOMPARE(VideoMetadata::decode(line).has_value(), decodes);
    }

    void decodeKeepsEveryField() {
        const std::optional<VideoMetadata> metadata = VideoMetadata::decode(
            u"{\"event\":\"preview\",\"title\":\"Tïtle\",\"creator\":\"\",\"site\":\"Site\",\"duration\":61,"
            u"\"height\":1080,"
            u"\"thumbnails\":[\"https://a/1.jpg\",\"https://a/2.webp\"],\"playlistTitle\":\"List\",\"playlistCount\":12}"_s);
        QVERIFY(metadata);
        // Aggregate order: title, creator, site, duration, height, thumbnails, playlistTitle,
        // playlistCount. The decoded empty creator still matches QString(), because QString
        // equality treats null and empty as equal.
        const VideoMetadata expected{u"Tïtle"_s, QString(),
                                     u"Site"_s,  61.0,
                                     1080,       QStringList{u"https://a/1.jpg"_s, u"https://a/2.webp"_s},
                                     u"List"_s,  12};
        QCOMPARE(*metadata, expected);
        // 61 s gives "1:01".
        QCOMPARE(metadata->durationLabel(), std::optional(u"1:01"_s));
    }
};

TAPEWELL_TEST_MAIN(TestVideoMetadata)
#include "tst_videometadata.moc"
