// The application's own update check against a feed on 127.0.0.1: what it
// reads from the feed, what it tells the user, and how often it looks.
#include "LoopbackServer.h"
#include "TestMain.h"
#include "app/AppUpdateCheck.h"
#include "app/Appcast.h"

#include <QDateTime>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeout = 30000;

// Wraps the given item markup in an RSS 2.0 channel that declares the sparkle namespace prefix, so
// items written with sparkle: elements parse; the "undeclared prefix" row shows the same markup
// without this declaration being refused.
QByteArray feed(const QByteArray& items) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><title>Tapewell</title>)" +
           items + "</channel></rss>";
}

// Builds one item carrying the version both in its title and in sparkle:shortVersionString, with
// the page as its link and a fixed zip enclosure; the default page is the address
// openingTheReleasePage expects to see opened.
QByteArray item(const QByteArray& version, const QByteArray& page = "https://example.org/release") {
    return "<item><title>Tapewell " + version + "</title><link>" + page +
           "</link><sparkle:shortVersionString>" + version +
           "</sparkle:shortVersionString>"
           "<enclosure url=\"https://example.org/Tapewell.zip\" length=\"1\" "
           "type=\"application/zip\"/></item>";
}

// A check on its own settings, with a desktop that records what it says.
struct Rig {
    // Members are built in declaration order (dir, settings, check), so the INI file lives in a
    // fresh temporary folder with no last-check entry, and the check is built on settings that
    // already exist.
    Rig()
        : settings(dir.filePath(u"settings.ini"_s), QSettings::IniFormat)
        , check(settings) {
        // Instead of showing a dialog, each question and its answer callback are appended to two
        // lists at the same index, so a test can count what was said and later press a button by
        // calling the stored answer.
        check.desktop.ask = [this](const Desktop::Question& question, const Desktop::Answer& answer) {
            questions.append(question);
            answers.append(answer);
        };
        // Records each address the check asks to open, so no browser is started during tests.
        check.desktop.open = [this](const QUrl& url) { opened.append(url); };
    }

    // Runs a check to its end.
    void finish() { QTRY_VERIFY_WITH_TIMEOUT(!check.checking(), timeout); }

    QTemporaryDir dir;
    QSettings settings;
    AppUpdateCheck check;
    QList<Desktop::Question> questions;
    QList<Desktop::Answer> answers;
    QList<QUrl> opened;
};

} // namespace

class TestAppUpdateCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, so a feed address set by one test never reaches the next
    // one's checks.
    void cleanup() { qunsetenv("TAPEWELL_APPCAST_URL"); }

    void readsTheNewestRelease_data();
    void readsTheNewestRelease();
    void comparesVersionsByNumber_data();
    void comparesVersionsByNumber();
    void checkNowAlwaysAnswers_data();
    void checkNowAlwaysAnswers();
    void openingTheReleasePage();
    void withoutAnAddress();
    void refusesInsecureRedirects();
    void oversizedFeedIsRefused();
    void checksOnceADay_data();
    void checksOnceADay();
};

void TestAppUpdateCheck::readsTheNewestRelease_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QUrl>("page");
    // The problem column holds the int value of an Appcast::Problem, compared against the
    // reading's problem.
    QTest::addColumn<int>("problem"); // -1 for none

    // The newest is picked by number, not by feed order or text: compared as text "1.9.3" would
    // beat "1.10.0".
    QTest::newRow("newest of several, numerically")
        << feed(item("1.9.3") + item("1.10.0", "https://example.org/1.10") + item("1.2")) << u"1.10.0"_s
        << QUrl(u"https://example.org/1.10"_s) << -1;
    // The version comes from the enclosure's shortVersionString attribute rather than its build
    // number "200", and with no link the release notes link becomes the page.
    QTest::newRow("version on the enclosure, release notes as the page")
        << feed(R"(<item><sparkle:releaseNotesLink>https://example.org/notes</sparkle:releaseNotesLink>
                <enclosure url="https://example.org/T.zip" sparkle:version="200" sparkle:shortVersionString="2.0.1"/></item>)")
        << u"2.0.1"_s << QUrl(u"https://example.org/notes"_s) << -1;
    // With only a build number present, 3.1 is the version; with no link or notes, the page falls
    // back to the enclosure's download address.
    QTest::newRow("build number only, the download as the page")
        << feed(
               R"(<item><sparkle:version>3.1</sparkle:version><enclosure url="https://example.org/T.zip"/></item>)")
        << u"3.1"_s << QUrl(u"https://example.org/T.zip"_s) << -1;
    // A feed must never make the desktop open a local file or run a script.
    QTest::newRow("pages that are not web pages are dropped")
        << feed(item("4.0", "file:///etc/passwd")) << u"4.0"_s << QUrl(u"https://example.org/Tapewell.zip"_s)
        << -1;
    // Neither item yields a usable version: the first names none and "soon" is not a number, so
    // the reading reports noVersion rather than picking either item.
    QTest::newRow("no version") << feed("<item><title>Something</title></item>" + item("soon")) << QString()
                                << QUrl() << int(Appcast::Problem::noVersion);
    // An HTML page, such as a login page returned in place of the feed, is reported as malformed
    // rather than as a feed without releases.
    QTest::newRow("not a feed") << QByteArray("<html><body>Sign in to the hotel Wi-Fi</body></html>")
                                << QString() << QUrl() << int(Appcast::Problem::malformed);
    // Cutting the document after 200 bytes leaves unclosed elements, which gives malformed instead
    // of a partial reading.
    QTest::newRow("cut short") << feed(item("9.0")).left(200) << QString() << QUrl()
                               << int(Appcast::Problem::malformed);
    // Using the sparkle: prefix without declaring its namespace is an XML error, so the whole feed
    // counts as malformed.
    QTest::newRow("undeclared prefix")
        << QByteArray("<rss><channel><item><sparkle:version>9</sparkle:version></item></channel></rss>")
        << QString() << QUrl() << int(Appcast::Problem::malformed);
}

void TestAppUpdateCheck::readsTheNewestRelease() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, version);
    QFETCH(QUrl, page);
    QFETCH(int, problem);
    const Appcast::Reading reading = Appcast::read(xml);
    // Rows with a problem expect no newest release at all, not a release alongside a problem.
    if (problem >= 0) {
        QVERIFY(!reading.newest);
        QCOMPARE(int(reading.problem.value()), problem);
        return;
    }
    QVERIFY(!reading.problem);
    QCOMPARE(reading.newest->version, version);
    QCOMPARE(reading.newest->page, page);
}

// The order column is the expected sign of compare(left, right): 1 greater, 0 equal, -1 less.
void TestAppUpdateCheck::comparesVersionsByNumber_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order");
    QTest::newRow("1.10.0 > 1.9.3") << u"1.10.0"_s << u"1.9.3"_s << 1;
    // Missing trailing parts count as zero, so "1.10" and "1.10.0" are equal.
    QTest::newRow("1.10 = 1.10.0") << u"1.10"_s << u"1.10.0"_s << 0;
    QTest::newRow("2 > 1.99.99") << u"2"_s << u"1.99.99"_s << 1;
    QTest::newRow("1.10.0 < 1.10.1") << u"1.10.0"_s << u"1.10.1"_s << -1;
}

void TestAppUpdateCheck::comparesVersionsByNumber() {
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);
    const std::optional<int> result = Appcast::compare(left, right);
    QVERIFY(result);
    // Reduces any result to its sign, for example 9 becomes 1 and -3 becomes -1, so compare only
    // has to return a value of the right sign.
    QCOMPARE((*result > 0) - (*result < 0), order);
    // A version that is not numeric gives no result, checked once per row.
    QVERIFY(!Appcast::compare(u"latest"_s, right));
}

void TestAppUpdateCheck::checkNowAlwaysAnswers_data() {
    // The expected texts are built from the running build's version, so the rows hold whatever
    // that version is.
    const QString current = AppUpdateCheck::currentVersion();
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("serve");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("informative");

    QTest::newRow("newer")
        << feed(item("99.0.1")) << true << u"Tapewell 99.0.1 is available"_s
        << u"You have Tapewell %1. Update it the way you installed it, for example with your "
           "package manager."_s.arg(current);
    // Serving the build's own version must report up to date, the same as an older one.
    QTest::newRow("same") << feed(item(current.toUtf8())) << true << u"Tapewell is up to date"_s
                          << u"Version %1 is the newest available."_s.arg(current);
    QTest::newRow("older") << feed(item("0.9")) << true << u"Tapewell is up to date"_s
                           << u"Version %1 is the newest available."_s.arg(current);
    QTest::newRow("malformed") << QByteArray("<rss><channel><item>") << true
                               << u"Could not check for updates"_s << u"The update feed could not be read."_s;
    QTest::newRow("no version") << feed(item("next")) << true << u"Could not check for updates"_s
                                << u"The update feed names no version."_s;
    // With serve false no route exists for /appcast.xml, so the request fails and the check must
    // still answer, naming the connection.
    QTest::newRow("missing")
        << QByteArray() << false << u"Could not check for updates"_s
        << u"The update feed could not be reached. Check the internet connection and try "
           "again later."_s;
}

// checkNow ends in exactly one question for every outcome, success or failure.
void TestAppUpdateCheck::checkNowAlwaysAnswers() {
    QFETCH(QByteArray, xml);
    QFETCH(bool, serve);
    QFETCH(QString, message);
    QFETCH(QString, informative);
    LoopbackServer server;
    if (serve)
        server.route("/appcast.xml", LoopbackServer::file("application/rss+xml", xml));
    // The feed address comes from this variable; refusesInsecureRedirects shows it is read again
    // at each check, not only when the check is built.
    qputenv("TAPEWELL_APPCAST_URL", server.url("/appcast.xml").toUtf8());

    Rig rig;
    rig.check.checkNow();
    // The fetch is asynchronous: checking is true right after checkNow and finish waits for it to
    // end.
    QVERIFY(rig.check.checking());
    rig.finish();
    QCOMPARE(rig.questions.size(), 1);
    QCOMPARE(rig.questions.first().message, message);
    QCOMPARE(rig.questions.first().informative, informative);
}

void TestAppUpdateCheck::openingTheReleasePage() {
    LoopbackServer server;
    server.route("/appcast.xml", LoopbackServer::file("application/rss+xml", feed(item("99.0"))));
    qputenv("TAPEWELL_APPCAST_URL", server.url("/appcast.xml").toUtf8());
    Rig rig;
    rig.check.checkNow();
    rig.finish();
    QCOMPARE(rig.questions.size(), 1);
    // Button 0 is Open Release Page and button 1 is Close.
    QCOMPARE(rig.questions.first().buttons, (QStringList{u"Open Release Page"_s, u"Close"_s}));
    // Pressing Close opens nothing; only pressing button 0 opens the newest item's link.
    rig.answers.first()(1);
    QVERIFY(rig.opened.isEmpty());
    rig.answers.first()(0);
    QCOMPARE(rig.opened, QList<QUrl>{QUrl(u"https://example.org/release"_s)});
}

// Setting the variable to an empty value, rather than unsetting it, leaves the check with no
// address at all.
void TestAppUpdateCheck::withoutAnAddress() {
    // Set but empty: the build's address, if any, is overridden.
    qputenv("TAPEWELL_APPCAST_URL", "");
    Rig rig;
    // start with no address stays silent and starts nothing, while checkNow still answers the user
    // at once.
    rig.check.start();
    QVERIFY(!rig.check.checking());
    QVERIFY(rig.questions.isEmpty());
    rig.check.checkNow();
    QVERIFY(!rig.check.checking());
    QCOMPARE(rig.questions.size(), 1);
    QCOMPARE(rig.questions.first().message, u"Update checks are not set up in this build."_s);
}

// The loopback server answers with a redirect to plain http; the check must refuse it rather than
// follow it.
void TestAppUpdateCheck::refusesInsecureRedirects() {
    LoopbackServer server;
    LoopbackServer::Response moved;
    moved.status = 302;
    moved.reason = "Found";
    moved.headers = {{"Location", "http://example.org/appcast.xml"}};
    // The redirect carries no body.
    moved.declaredLength = 0;
    server.route("/appcast.xml", moved);
    qputenv("TAPEWELL_APPCAST_URL", server.url("/appcast.xml").toUtf8());
    Rig rig;
    rig.check.checkNow();
    rig.finish();
    QCOMPARE(rig.questions.size(), 1);
    QCOMPARE(rig.questions.first().informative, u"The update feed is not at a secure (https) address."_s);
    // Only the first request reached the server, so the redirect was not followed anywhere.
    QCOMPARE(server.paths().size(), 1);

    // Plain HTTP elsewhere is refused before anything is sent.
    qputenv("TAPEWELL_APPCAST_URL", "http://example.org/appcast.xml");
    rig.check.checkNow();
    // The refusal is synchronous: no check is running right after checkNow.
    QVERIFY(!rig.check.checking());
    QCOMPARE(rig.questions.size(), 2);
    QCOMPARE(rig.questions.last().informative, u"The update feed is not at a secure (https) address."_s);
}

void TestAppUpdateCheck::oversizedFeedIsRefused() {
    LoopbackServer server;
    // The padding sits inside an XML comment, so the feed stays valid XML but exceeds sizeLimit by
    // more than the limit itself; the refusal can only come from the size, and it reads like a
    // malformed feed.
    const QByteArray padding = "<!--" + QByteArray(AppUpdateCheck::sizeLimit, ' ') + "-->";
    server.route("/appcast.xml", LoopbackServer::file("application/rss+xml", feed(item("99.0") + padding)));
    qputenv("TAPEWELL_APPCAST_URL", server.url("/appcast.xml").toUtf8());
    Rig rig;
    rig.check.checkNow();
    rig.finish();
    QCOMPARE(rig.questions.size(), 1);
    QCOMPARE(rig.questions.first().informative, u"The update feed could not be read."_s);
}

void TestAppUpdateCheck::checksOnceADay_data() {
    QTest::addColumn<QByteArray>("version");
    // Any other negative value places the last check in the future.
    QTest::addColumn<int>("hoursSinceLastCheck"); // -1 for never
    QTest::addColumn<bool>("checks");
    QTest::addColumn<bool>("tells");
    QTest::newRow("never checked, newer") << QByteArray("99.0") << -1 << true << true;
    // 25 hours since the last check is due, while one hour (the last row) is not.
    QTest::newRow("a day ago, newer") << QByteArray("99.0") << 25 << true << true;
    // An automatic check that finds no newer version stays silent, unlike checkNow, which always
    // answers.
    QTest::newRow("a day ago, same") << AppUpdateCheck::currentVersion().toUtf8() << 25 << true << false;
    QTest::newRow("an hour ago") << QByteArray("99.0") << 1 << false << false;
    // A clock set back must not put the check off for good.
    QTest::newRow("in the future") << QByteArray("99.0") << -48 << true << true;
}

void TestAppUpdateCheck::checksOnceADay() {
    QFETCH(QByteArray, version);
    QFETCH(int, hoursSinceLastCheck);
    QFETCH(bool, checks);
    QFETCH(bool, tells);
    LoopbackServer server;
    server.route("/appcast.xml", LoopbackServer::file("application/rss+xml", feed(item(version))));
    qputenv("TAPEWELL_APPCAST_URL", server.url("/appcast.xml").toUtf8());

    Rig rig;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (hoursSinceLastCheck != -1) {
        // Stores the last check as an ISO date; for example 25 hours gives now minus 90000
        // seconds, and -48 gives now plus 172800 seconds.
        rig.settings.setValue(AppUpdateCheck::lastCheckKey,
                              now.addSecs(-3600LL * hoursSinceLastCheck).toString(Qt::ISODate));
    }
    rig.check.start();
    // Whether start began a fetch at once matches whether a check was due.
    QCOMPARE(rig.check.checking(), checks);
    rig.finish();
    // The server saw a request only when a check was due.
    QCOMPARE(server.paths().size(), checks ? 1 : 0);
    QCOMPARE(rig.questions.size(), tells ? 1 : 0);
    const QDateTime last =
        QDateTime::fromString(rig.settings.value(AppUpdateCheck::lastCheckKey).toString(), Qt::ISODate);
    // A last-check entry exists afterwards in every row: kept when no check ran, written when one
    // did.
    QVERIFY(last.isValid());
    // The ISO string drops milliseconds, so a time written during this test can read up to a
    // second before now; an entry kept from an hour ago falls well short.
    QCOMPARE(last >= now.addSecs(-1), checks);
}

TAPEWELL_TEST_MAIN(TestAppUpdateCheck)
#include "tst_appupdatecheck.moc"
