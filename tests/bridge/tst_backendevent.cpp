/*
 * Checks BackendEvent::decode, which turns one line of backend output into an optional
 * BackendEvent, against a table of lines paired with the event each should give, or with nothing.
 * decode_data builds the rows. decode runs every row: it first compares whether a value came out,
 * and only then compares the two events through their equality operator. The free toString
 * overload lets QCOMPARE print both events member by member when they differ, and describe renders
 * one optional member for it.
 */
#include "bridge/BackendEvent.h"

#include <QtTest>

#include <TestMain.h>

using namespace Qt::StringLiterals;

namespace {

// Renders one optional member for the failure text. An absent value prints as a dash, a QString
// prints in quotes and anything else prints as a plain number, so an absent title (-) and an empty
// title ("") read differently.
template <class T> QString describe(const std::optional<T>& value) {
    if (!value)
        return u"-"_s;
    // if constexpr drops the untaken branch, so QString::number is never instantiated for a
    // QString member.
    if constexpr (std::is_same_v<T, QString>)
        return u'"' + *value + u'"';
    else
        return QString::number(*value);
}

} // namespace

// Readable failure output for QCOMPARE.
char* toString(const BackendEvent& event) {
    // Members are listed in a fixed order so that the expected and actual texts line up. The
    // entries list is reduced to its size, or a dash when it is absent.
    QStringList parts{u"event=\""_s + event.event + u'"'};
    parts << u"message="_s + describe(event.message) << u"title="_s + describe(event.title)
          << u"status="_s + describe(event.status) << u"downloaded="_s + describe(event.downloaded)
          << u"total="_s + describe(event.total) << u"speed="_s + describe(event.speed)
          << u"eta="_s + describe(event.eta) << u"path="_s + describe(event.path)
          << u"height="_s + describe(event.height) << u"progress="_s + describe(event.progress)
          << u"attempt="_s + describe(event.attempt) << u"attempts="_s + describe(event.attempts)
          << u"entries="_s + (event.entries ? QString::number(event.entries->size()) : u"-"_s);
    // QTest releases the returned text with delete[], so it has to come from qstrdup and must not
    // point into the temporary QByteArray.
    return qstrdup(parts.join(u", "_s).toUtf8().constData());
}

// Data-driven: QtTest calls decode once for each row added by decode_data.
class TestBackendEvent : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
};

void TestBackendEvent::decode_data() {
    QTest::addColumn<QString>("line");
    // An empty optional in this column means decode must reject the line.
    QTest::addColumn<std::optional<BackendEvent>>("expected");

    // Builds an event that has only its name set, with every other member absent; each row below
    // sets just the members its line carries.
    const auto event = [](const QString& name) {
        BackendEvent e;
        e.event = name;
        return e;
    };
    // The shared expectation for every row whose line must be rejected.
    const std::optional<BackendEvent> notAnEvent;

    QTest::newRow("only the name") << u"{\"event\":\"log\"}"_s << std::optional(event(u"log"_s));
    {
        BackendEvent e = event(u"progress"_s);
        e.status = u"downloading"_s;
        e.downloaded = 1024.5;
        e.total = 4096;
        e.speed = 0;
        // speed 0 stays a present value and is not treated as absent. The line writes eta as 12.0
        // while the expected value is 12, so a whole number written with a fraction part must
        // compare equal.
        e.eta = 12;
        e.height = 1080;
        // Non-ASCII text must survive decoding. title comes before event in the line, so member
        // order does not matter.
        e.title = u"Café – “quoted”"_s;
        QTest::newRow("progress") << uR"({"title":"Café – “quoted”","event":"progress","status":"downloading",
            "downloaded":1024.5,"total":4096,"speed":0,"eta":12.0,"height":1080})"_s
                                  << std::optional(e);
    }
    {
        BackendEvent e = event(u"retry"_s);
        e.message = u"again"_s;
        e.attempt = 2;
        e.attempts = 10;
        // attempts is written as 1e1 and must decode to the integer 10. An integral member with a
        // real fraction part is rejected further down.
        QTest::newRow("retry") << uR"({"event":"retry","message":"again","attempt":2,"attempts":1e1})"_s
                               << std::optional(e);
    }
    {
        BackendEvent e = event(u"file"_s);
        e.path = u"/tmp/work/a.mp4"_s;
        // "HEIGHT" is ignored rather than rejected for being text, so member names match only in
        // their exact letter case.
        QTest::newRow("unknown members ignored, whatever their type")
            << uR"({"event":"file","path":"/tmp/work/a.mp4","extra":[1,{"x":null}],"id":7,"HEIGHT":"x"})"_s
            << std::optional(e);
    }
    // A null value leaves the member absent, and this holds for entries too.
    QTest::newRow("null counts as absent")
        << uR"({"event":"log","height":null,"message":null,"entries":null})"_s
        << std::optional(event(u"log"_s));
    // The event name is kept exactly as written, with no change of letter case.
    QTest::newRow("other letter case is still an event")
        << u"{\"event\":\"Progress\"}"_s << std::optional(event(u"Progress"_s));
    {
        BackendEvent e = event(u"progress"_s);
        e.downloaded = 12345678901234.0;
        e.height = 9007199254740993; // 2^53 + 1: would round through a double
        // The largest qint64 must come through exactly.
        e.attempts = std::numeric_limits<qint64>::max();
        QTest::newRow("large integral numbers")
            << uR"({"event":"progress","downloaded":12345678901234,"height":9007199254740993,
                "attempts":9223372036854775807})"_s
            << std::optional(e);
    }
    // One past the qint64 maximum is refused rather than clamped or rounded.
    QTest::newRow("integer beyond 64 bits")
        << uR"({"event":"log","height":9223372036854775808})"_s << notAnEvent;
    // Integral members refuse numbers with a fraction part.
    QTest::newRow("height with a fraction") << uR"({"event":"progress","height":720.5})"_s << notAnEvent;
    QTest::newRow("attempt with a fraction") << uR"({"event":"retry","attempt":1.5})"_s << notAnEvent;
    // Numbers written as strings are refused even though they would parse.
    QTest::newRow("height as text") << uR"({"event":"progress","height":"720"})"_s << notAnEvent;
    QTest::newRow("number as text") << uR"({"event":"progress","total":"100"})"_s << notAnEvent;
    QTest::newRow("message as number") << uR"({"event":"error","message":3})"_s << notAnEvent;
    QTest::newRow("path as bool") << uR"({"event":"file","path":true})"_s << notAnEvent;
    QTest::newRow("event missing") << uR"({"message":"hello"})"_s << notAnEvent;
    QTest::newRow("event null") << uR"({"event":null})"_s << notAnEvent;
    QTest::newRow("event not text") << uR"({"event":1})"_s << notAnEvent;
    // The top-level value must be an object; an array holding a valid event is still refused.
    QTest::newRow("array") << uR"([{"event":"log"}])"_s << notAnEvent;
    // A null QString, the empty line, gives no event.
    QTest::newRow("empty line") << QString() << notAnEvent;
    QTest::newRow("plain text") << u"[download] Destination: a.mp4"_s << notAnEvent;
    // The whole line must be a single JSON value; text after the object rejects it.
    QTest::newRow("trailing garbage") << uR"({"event":"log"} x)"_s << notAnEvent;

    {
        BackendEvent e = event(u"playlist"_s);
        e.title = u"Mix"_s;
        // Aggregate order is url, title, creator, duration, thumbnail. The entry's extra ie_key
        // member is ignored, just as unknown members are at the top level.
        PlaylistEntry full{u"https://example.com/1"_s, u"One"_s, u"Someone"_s, 61.5,
                           u"https://example.com/1.jpg"_s};
        // The line gives creator as null and omits the rest, so all three members are expected
        // absent.
        PlaylistEntry bare{u"https://example.com/2"_s, u"Two"_s, {}, {}, {}};
        e.entries = QList<PlaylistEntry>{full, bare};
        QTest::newRow("playlist entries") << uR"({"event":"playlist","title":"Mix","entries":[
            {"url":"https://example.com/1","title":"One","creator":"Someone","duration":61.5,
             "thumbnail":"https://example.com/1.jpg","ie_key":"Youtube"},
            {"url":"https://example.com/2","title":"Two","creator":null}]})"_s
                                          << std::optional(e);
    }
    {
        BackendEvent e = event(u"playlist"_s);
        // An empty array gives a present but empty list, which differs from entries being absent.
        e.entries = QList<PlaylistEntry>{};
        QTest::newRow("empty entries") << uR"({"event":"playlist","entries":[]})"_s << std::optional(e);
    }
    // A single entry without a title rejects the whole line, even though the first entry is
    // complete.
    QTest::newRow("entry without title")
        << uR"({"event":"playlist","entries":[{"url":"https://example.com/1","title":"One"},
            {"url":"https://example.com/2"}]})"_s
        << notAnEvent;
    QTest::newRow("entry with wrong-typed duration")
        << uR"({"event":"playlist","entries":[{"url":"u","title":"t","duration":"long"}]})"_s << notAnEvent;
    QTest::newRow("entry that is not an object")
        << uR"({"event":"playlist","entries":["https://example.com/1"]})"_s << notAnEvent;
    // A null element is refused; inside entries, null does not count as a missing entry.
    QTest::newRow("null entry") << uR"({"event":"playlist","entries":[null]})"_s << notAnEvent;
    QTest::newRow("entries not an array") << uR"({"event":"playlist","entries":{}})"_s << notAnEvent;
}

void TestBackendEvent::decode() {
    QFETCH(QString, line);
    QFETCH(std::optional<BackendEvent>, expected);

    const auto decoded = BackendEvent::decode(line);
    // Presence is compared first, so *decoded is dereferenced only when a value is expected and
    // the comparison has passed.
    QCOMPARE(decoded.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*decoded, *expected);
}

TAPEWELL_TEST_MAIN(TestBackendEvent)
#include "tst_backendevent.moc"
