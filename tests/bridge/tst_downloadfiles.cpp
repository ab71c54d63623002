#include "bridge/DownloadFiles.h"
#include "bridge/FileError.h"
#include "bridge/LinkError.h"
#include "bridge/NoReplaceMove.h"

#include <QtTest>

#include <TestMain.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets the modification time of anything, folders and links included.
void age(const QString& path, qint64 days) {
    const qint64 seconds = QDateTime::currentSecsSinceEpoch() - days * 86400;
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

QString workName() {
    return u"2026-01-02T03-04-05Z-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

template <class F> std::optional<LinkError::Case> linkErrorOf(F&& call) {
    try {
        call();
    } catch (const LinkError& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

class TestDownloadFiles : public QObject {
    Q_OBJECT

private slots:
    void validatedURL_data();
    void validatedURL();
    void temporaryRoot();
    void createWork();
    void createWorkRefused_data();
    void createWorkRefused();
    void createWorkFileError();
    void publishNumbering_data();
    void publishNumbering();
    void publishThroughLinkedWork();
    void publishRefused_data();
    void publishRefused();
    void publishMoveFails();
    void publishRefusesControlCharacters_data();
    void publishRefusesControlCharacters();
    void publishLongNames_data();
    void publishLongNames();
    void moveNeverReplaces_data();
    void moveNeverReplaces();
    void moveAcrossFileSystems();
    void cleanTemporary_data();
    void cleanTemporary();
};

void TestDownloadFiles::validatedURL_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // empty: refused

    QTest::newRow("blank before, line break after")
        << u" https://example.com/watch?v=1\n"_s << u"https://example.com/watch?v=1"_s;
    QTest::newRow("scheme in capitals") << u"HTTPS://Example.com/Clip"_s << u"HTTPS://Example.com/Clip"_s;
    QTest::newRow("http with port and fragment")
        << u"http://127.0.0.1:8080/a.mp4#t=3"_s << u"http://127.0.0.1:8080/a.mp4#t=3"_s;
    QTest::newRow("returned as typed, not re-encoded")
        << u"https://de.wikipedia.org/wiki/Müller|x"_s << u"https://de.wikipedia.org/wiki/Müller|x"_s;
    QTest::newRow("blank in the middle") << u"https://example.com/a b"_s << QString();
    QTest::newRow("line break in the middle")
        << u"https://example.com/a\nhttps://example.com/b"_s << QString();
    QTest::newRow("no-break space in the middle") << u"https://example.com/a\u00a0b"_s << QString();
    QTest::newRow("other scheme") << u"ftp://example.com/a.mp4"_s << QString();
    QTest::newRow("script scheme") << u"javascript:alert(1)"_s << QString();
    QTest::newRow("no scheme") << u"example.com/watch?v=1"_s << QString();
    QTest::newRow("no host") << u"https:///watch"_s << QString();
    QTest::newRow("no authority") << u"https:example.com"_s << QString();
    QTest::newRow("user name") << u"https://user@example.com/a"_s << QString();
    QTest::newRow("user name and password") << u"https://user:secret@example.com/a"_s << QString();
    QTest::newRow("password only") << u"https://:secret@example.com/a"_s << QString();
    QTest::newRow("empty user part") << u"https://@example.com/a"_s << QString();
    QTest::newRow("bad port") << u"https://example.com:99999/a"_s << QString();
    QTest::newRow("empty") << u"  \n"_s << QString();
}

void TestDownloadFiles::validatedURL() {
    QFETCH(QString, text);
    QFETCH(QString, expected);

    if (expected.isEmpty()) {
        QCOMPARE(linkErrorOf([&] { DownloadFiles::validatedURL(text); }), LinkError::invalidURL);
        return;
    }
    QCOMPARE(DownloadFiles::validatedURL(text), expected);
}

void TestDownloadFiles::temporaryRoot() {
    QCOMPARE(DownloadFiles::temporaryRoot(),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 u"/Tapewell/Temporary"_s);
    QCOMPARE(DownloadFiles::keepOriginals, 604800.0);
}

void TestDownloadFiles::createWork() {
    QTemporaryDir dir;
    const QString root = dir.filePath(u"deep/Temporary"_s);
    const QString first = DownloadFiles::createWork(dir.path(), root);
    const QString second = DownloadFiles::createWork(dir.path(), root);

    QVERIFY(first != second);
    for (const QString& work : {first, second}) {
        const QFileInfo info(work);
        QCOMPARE(info.path(), root);
        QVERIFY2(DownloadFiles::workFolderPattern().match(info.fileName()).hasMatch(), qPrintable(work));
        QVERIFY(QFileInfo(work + u"/tmp"_s).isDir());
    }
    // Named by the current time, so the stamp reads back as now.
    const QString stamp = QFileInfo(first).fileName().left(20);
    const QDateTime created = QDateTime::fromString(
        stamp.left(13) + u':' + stamp.mid(14, 2) + u':' + stamp.mid(17, 3), Qt::ISODate);
    QVERIFY2(created.isValid(), qPrintable(stamp));
    QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTimeUtc())) < 3600);
}

void TestDownloadFiles::createWorkRefused_data() {
    QTest::addColumn<QString>("destination");
    QTest::newRow("missing folder") << u"missing"_s;
    QTest::newRow("a file, not a folder") << u"file.txt"_s;
    QTest::newRow("no write permission") << u"locked"_s;
    QTest::newRow("empty path") << QString();
}

void TestDownloadFiles::createWorkRefused() {
    QFETCH(QString, destination);
    if (destination == u"locked" && ::geteuid() == 0)
        QSKIP("permissions do not bind the superuser");

    QTemporaryDir dir;
    writeFile(dir.filePath(u"file.txt"_s), "x");
    QVERIFY(QDir(dir.path()).mkdir(u"locked"_s));
    QVERIFY(QFile::setPermissions(dir.filePath(u"locked"_s), QFile::ReadOwner | QFile::ExeOwner));
    const QString root = dir.filePath(u"Temporary"_s);

    const QString path = destination.isEmpty() ? QString() : dir.filePath(destination);
    QCOMPARE(linkErrorOf([&] { DownloadFiles::createWork(path, root); }), LinkError::folderNotWritable);
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(QFile::setPermissions(dir.filePath(u"locked"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestDownloadFiles::createWorkFileError() {
    QTemporaryDir dir;
    writeFile(dir.filePath(u"blocker"_s), "x");
    try {
        DownloadFiles::createWork(dir.path(), dir.filePath(u"blocker/Temporary"_s));
        QFAIL("a root below a plain file cannot be created");
    } catch (const FileError& error) {
        QCOMPARE(error.message(), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    }
}

void TestDownloadFiles::publishNumbering_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free name") << u"clip.mp4"_s << QStringList() << u"clip.mp4"_s;
    QTest::newRow("taken once") << u"clip.mp4"_s << QStringList{u"clip.mp4"_s} << u"clip (2).mp4"_s;
    QTest::newRow("taken and (2) taken")
        << u"clip.mp4"_s << QStringList{u"clip.mp4"_s, u"clip (2).mp4"_s} << u"clip (3).mp4"_s;
    QTest::newRow("gap is not filled backwards")
        << u"clip.mp4"_s << QStringList{u"clip.mp4"_s, u"clip (3).mp4"_s} << u"clip (2).mp4"_s;
    QTest::newRow("last extension only")
        << u"set.tar.gz"_s << QStringList{u"set.tar.gz"_s} << u"set.tar (2).gz"_s;
    QTest::newRow("no extension: no trailing point") << u"clip"_s << QStringList{u"clip"_s} << u"clip (2)"_s;
    QTest::newRow("hidden file keeps its name whole")
        << u".clip"_s << QStringList{u".clip"_s} << u".clip (2)"_s;
    QTest::newRow("a folder holds the name")
        << u"clip.mp4"_s << QStringList{u"clip.mp4/"_s} << u"clip (2).mp4"_s;
    QTest::newRow("a dangling link holds the name")
        << u"clip.mp4"_s << QStringList{u"clip.mp4@"_s} << u"clip (2).mp4"_s;
}

void TestDownloadFiles::publishNumbering() {
    QFETCH(QString, name);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString work = dir.filePath(u"work"_s);
    const QString destination = dir.filePath(u"Downloads"_s);
    QVERIFY(QDir().mkpath(destination));
    writeFile(work + u"/" + name, "new file");
    // Existing entries: "name/" is a folder, "name@" a dangling link, otherwise a file.
    for (const QString& entry : existing) {
        if (entry.endsWith(u'/'))
            QVERIFY(QDir(destination).mkdir(entry.chopped(1)));
        else if (entry.endsWith(u'@'))
            QVERIFY(QFile::link(dir.filePath(u"nowhere"_s), destination + u'/' + entry.chopped(1)));
        else
            writeFile(destination + u'/' + entry, "old " + entry.toUtf8());
    }

    const QString placed = DownloadFiles::publish(work + u'/' + name, work, destination);
    QCOMPARE(placed, destination + u'/' + expected);
    QCOMPARE(readFile(placed), QByteArray("new file"));
    QVERIFY(!QFileInfo::exists(work + u'/' + name));
    for (const QString& entry : existing) {
        if (!entry.endsWith(u'/') && !entry.endsWith(u'@'))
            QCOMPARE(readFile(destination + u'/' + entry), "old " + entry.toUtf8());
    }
    if (existing.contains(name + u'@'))
        QVERIFY(QFileInfo(destination + u'/' + name).isSymLink());
}

void TestDownloadFiles::publishThroughLinkedWork() {
    // The work folder reached through a link still holds its own files.
    QTemporaryDir dir;
    const QString work = dir.filePath(u"work"_s);
    writeFile(work + u"/clip.mp4"_s, "data");
    QVERIFY(QFile::link(work, dir.filePath(u"alias"_s)));
    QVERIFY(QDir().mkpath(dir.filePath(u"out"_s)));

    const QString placed =
        DownloadFiles::publish(work + u"/./clip.mp4"_s, dir.filePath(u"alias"_s), dir.filePath(u"out"_s));
    QCOMPARE(placed, dir.filePath(u"out/clip.mp4"_s));
    QCOMPARE(readFile(placed), QByteArray("data"));
}

void TestDownloadFiles::publishRefused_data() {
    QTest::addColumn<QString>("reported");
    QTest::newRow("climbs out with ..") << u"work/../outside.mp4"_s;
    QTest::newRow("link to a file outside") << u"work/link.mp4"_s;
    QTest::newRow("inside a linked folder outside") << u"work/elsewhere/outside.mp4"_s;
    QTest::newRow("sibling with the work folder's name as prefix") << u"work-2/clip.mp4"_s;
    QTest::newRow("the work folder itself") << u"work"_s;
    QTest::newRow("a folder in the work folder") << u"work/tmp"_s;
    QTest::newRow("zero bytes") << u"work/empty.mp4"_s;
    QTest::newRow("missing") << u"work/never.mp4"_s;
}

void TestDownloadFiles::publishRefused() {
    QFETCH(QString, reported);

    QTemporaryDir dir;
    const QString work = dir.filePath(u"work"_s);
    const QString destination = dir.filePath(u"Downloads"_s);
    QVERIFY(QDir().mkpath(destination));
    QVERIFY(QDir().mkpath(work + u"/tmp"_s));
    writeFile(dir.filePath(u"outside.mp4"_s), "secret");
    writeFile(dir.filePath(u"work-2/clip.mp4"_s), "other job");
    writeFile(work + u"/empty.mp4"_s, "");
    QVERIFY(QFile::link(dir.filePath(u"outside.mp4"_s), work + u"/link.mp4"_s));
    QVERIFY(QFile::link(dir.path(), work + u"/elsewhere"_s));

    QCOMPARE(linkErrorOf([&] { DownloadFiles::publish(dir.filePath(reported), work, destination); }),
             LinkError::missingFile);
    QVERIFY(QDir(destination).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    QCOMPARE(readFile(dir.filePath(u"outside.mp4"_s)), QByteArray("secret"));
    QCOMPARE(readFile(dir.filePath(u"work-2/clip.mp4"_s)), QByteArray("other job"));
}

void TestDownloadFiles::publishMoveFails() {
    QTemporaryDir dir;
    const QString work = dir.filePath(u"work"_s);
    writeFile(work + u"/clip.mp4"_s, "data");
    try {
        DownloadFiles::publish(work + u"/clip.mp4"_s, work, dir.filePath(u"gone"_s));
        QFAIL("moving into a missing folder cannot succeed");
    } catch (const FileError& error) {
        QCOMPARE(error.message(), QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    QCOMPARE(readFile(work + u"/clip.mp4"_s), QByteArray("data"));
}

void TestDownloadFiles::publishRefusesControlCharacters_data() {
    QTest::addColumn<QString>("reported"); // "<work>" stands for the work folder
    // The system calls see the path only up to the NUL; a check on the whole
    // text would see a path inside the work folder.
    QTest::newRow("NUL after a path that climbs out") << u"<work>/../../victim.txt\u0000<work>/clip.mp4"_s;
    QTest::newRow("NUL after a path that stays inside") << u"<work>/clip.mp4\u0000.part"_s;
    QTest::newRow("line break") << u"<work>/clip\n.mp4"_s;
    QTest::newRow("escape") << u"<work>/clip\u001b.mp4"_s;
    QTest::newRow("delete") << u"<work>/clip\u007f.mp4"_s;
}

void TestDownloadFiles::publishRefusesControlCharacters() {
    QFETCH(QString, reported);

    QTemporaryDir dir;
    const QString work = dir.filePath(u"jobs/work"_s);
    const QString destination = dir.filePath(u"Downloads"_s);
    QVERIFY(QDir().mkpath(destination));
    writeFile(dir.filePath(u"victim.txt"_s), "secret");
    writeFile(work + u"/clip.mp4"_s, "data");
    // The names with control characters exist too: only the name is at fault.
    const QString path = QString(reported).replace(u"<work>"_s, work);
    if (!path.contains(QChar(0)))
        writeFile(path, "data");

    QCOMPARE(linkErrorOf([&] { DownloadFiles::publish(path, work, destination); }), LinkError::missingFile);
    QVERIFY(QDir(destination).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    QCOMPARE(readFile(dir.filePath(u"victim.txt"_s)), QByteArray("secret"));
}

void TestDownloadFiles::publishLongNames_data() {
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("taken"); // numbered names already in the destination

    // Every name fills the 255 bytes a file name may have.
    QTest::newRow("ASCII") << QString(251, u'a') << u".mp4"_s << 0;
    QTest::newRow("ASCII, (2) taken too") << QString(251, u'a') << u".mp4"_s << 1;
    QTest::newRow("two-byte letters, cut would split one") << QString(125, u'é') + u'a' << u".mp4"_s << 0;
    QTest::newRow("four-byte symbols") << u"abc"_s + QString(u"🎵"_s).repeated(62) << u".mp4"_s << 0;
    QTest::newRow("combining accents") << QString(u"e\u0301"_s).repeated(83) + u"ab"_s << u".mp4"_s << 0;
    QTest::newRow("no extension") << QString(255, u'b') << QString() << 0;
}

void TestDownloadFiles::publishLongNames() {
    QFETCH(QString, stem);
    QFETCH(QString, extension);
    QFETCH(int, taken);

    const QString name = stem + extension;
    QCOMPARE(name.toUtf8().size(), 255);
    QTemporaryDir dir;
    const QString work = dir.filePath(u"work"_s);
    const QString destination = dir.filePath(u"Downloads"_s);
    writeFile(work + u'/' + name, "new");
    writeFile(destination + u'/' + name, "old");

    QStringList placed;
    for (int i = 0; i <= taken; ++i) {
        if (i > 0)
            writeFile(work + u'/' + name, "new");
        try {
            placed << DownloadFiles::publish(work + u'/' + name, work, destination);
        } catch (const FileError& error) {
            QFAIL(qPrintable(error.message()));
        }
    }
    QCOMPARE(readFile(destination + u'/' + name), QByteArray("old"));
    for (int i = 0; i < placed.size(); ++i) {
        const QString placedName = QFileInfo(placed[i]).fileName();
        const QByteArray bytes = placedName.toUtf8();
        QVERIFY2(bytes.size() <= 255, qPrintable(placedName));
        // Whole characters: the name survives a round trip through UTF-8.
        QCOMPARE(QString::fromUtf8(bytes), placedName);
        const QString suffix = u" (%1)"_s.arg(i + 2) + extension;
        QVERIFY2(placedName.endsWith(suffix), qPrintable(placedName));
        const QString shortened = placedName.chopped(suffix.size());
        QVERIFY(!shortened.isEmpty());
        QVERIFY(stem.startsWith(shortened));
        // Cut at a character boundary, not in the middle of an accent pair.
        QVERIFY(!stem.at(shortened.size()).isMark());
        QCOMPARE(readFile(placed[i]), QByteArray("new"));
    }
}

void TestDownloadFiles::moveNeverReplaces_data() {
    QTest::addColumn<QString>("occupant");
    QTest::newRow("file") << u"file"_s;
    QTest::newRow("dangling link") << u"link"_s;
    QTest::newRow("empty folder") << u"folder"_s;
}

void TestDownloadFiles::moveNeverReplaces() {
    // What publish meets when the target appears after its existence check.
    QFETCH(QString, occupant);

    QTemporaryDir dir;
    const QString from = dir.filePath(u"from.mp4"_s);
    const QString to = dir.filePath(u"to.mp4"_s);
    writeFile(from, "new");
    if (occupant == u"file")
        writeFile(to, "old");
    else if (occupant == u"link")
        QVERIFY(QFile::link(dir.filePath(u"nowhere"_s), to));
    else
        QVERIFY(QDir(dir.path()).mkdir(u"to.mp4"_s));

    QCOMPARE(NoReplaceMove::move(from, to), NoReplaceMove::Result::targetExists);
    QCOMPARE(readFile(from), QByteArray("new"));
    if (occupant == u"file")
        QCOMPARE(readFile(to), QByteArray("old"));
    if (occupant == u"link")
        QVERIFY(QFileInfo(to).isSymLink());

    QVERIFY_THROWS_EXCEPTION(FileError,
                             NoReplaceMove::move(dir.filePath(u"missing"_s), dir.filePath(u"x"_s)));
    QCOMPARE(NoReplaceMove::move(from, dir.filePath(u"free.mp4"_s)), NoReplaceMove::Result::moved);
    QCOMPARE(readFile(dir.filePath(u"free.mp4"_s)), QByteArray("new"));
    QVERIFY(!QFileInfo::exists(from));
}

void TestDownloadFiles::moveAcrossFileSystems() {
    QTemporaryDir here;
    QTemporaryDir there(u"/dev/shm/tapewell-test-XXXXXX"_s);
    struct stat a {};
    struct stat b {};
    if (!there.isValid() || ::stat(QFile::encodeName(here.path()).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(there.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        QSKIP("needs a second file system at /dev/shm");

    const QByteArray content = QByteArray(3 * 1024 * 1024 + 7, 'v');
    const QString from = there.filePath(u"clip.mp4"_s);
    writeFile(from, content);
    QVERIFY(QFile::setPermissions(from, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    age(from, 3);
    const QDateTime modified = QFileInfo(from).lastModified();

    writeFile(here.filePath(u"taken.mp4"_s), "old");
    QCOMPARE(NoReplaceMove::move(from, here.filePath(u"taken.mp4"_s)), NoReplaceMove::Result::targetExists);
    QCOMPARE(readFile(here.filePath(u"taken.mp4"_s)), QByteArray("old"));
    QVERIFY(QFileInfo::exists(from));

    const QString to = here.filePath(u"clip.mp4"_s);
    QCOMPARE(NoReplaceMove::move(from, to), NoReplaceMove::Result::moved);
    QVERIFY(!QFileInfo::exists(from));
    QCOMPARE(readFile(to), content);
    struct stat copied {};
    QCOMPARE(::stat(QFile::encodeName(to).constData(), &copied), 0);
    QCOMPARE(copied.st_mode & 07777, mode_t(0640));
    QCOMPARE(QFileInfo(to).lastModified(), modified);
}

void TestDownloadFiles::cleanTemporary_data() {
    QTest::addColumn<QString>("kind"); // folder, file or link
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("removed");

    QTest::newRow("old work folder") << u"folder"_s << workName() << 8 << false << true;
    QTest::newRow("young work folder") << u"folder"_s << workName() << 6 << false << false;
    QTest::newRow("old work folder in the keep-set") << u"folder"_s << workName() << 30 << true << false;
    QTest::newRow("old folder of another name") << u"folder"_s << u"Notes"_s << 30 << false << false;
    QTest::newRow("old folder, lower-case identifier")
        << u"folder"_s << workName().toLower().replace(u't', u'T').replace(u'z', u'Z') << 30 << false
        << false;
    QTest::newRow("old plain file with a work name") << u"file"_s << workName() << 30 << false << false;
    QTest::newRow("old link with a work name") << u"link"_s << workName() << 30 << false << false;
}

void TestDownloadFiles::cleanTemporary() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(int, days);
    QFETCH(bool, kept);
    QFETCH(bool, removed);

    QTemporaryDir dir;
    const QString root = dir.filePath(u"Temporary"_s);
    const QString entry = root + u'/' + name;
    // A link's target is an old work folder outside the root that must survive.
    const QString target = dir.filePath(workName());
    writeFile(target + u"/tmp/part"_s, "x");
    age(target, days);
    QVERIFY(QDir().mkpath(root));
    if (kind == u"folder") {
        writeFile(entry + u"/tmp/fragment.part"_s, "partial");
        writeFile(entry + u"/clip.mp4"_s, "kept for 7 days");
        age(entry + u"/tmp"_s, days);
    } else if (kind == u"file") {
        writeFile(entry, "plain");
    } else {
        QVERIFY(QFile::link(target, entry));
    }
    age(entry, days);

    QSet<QString> keeping;
    if (kept)
        keeping.insert(root + u"/./"_s + name);
    DownloadFiles::cleanTemporary(root, DownloadFiles::keepOriginals, keeping);

    struct stat status {};
    const bool exists = ::lstat(QFile::encodeName(entry).constData(), &status) == 0;
    QCOMPARE(exists, !removed);
    if (kind == u"folder" && !removed)
        QCOMPARE(readFile(entry + u"/clip.mp4"_s), QByteArray("kept for 7 days"));
    QVERIFY(QFileInfo::exists(target + u"/tmp/part"_s));

    // A root that does not exist yet is no failure, and an endless age removes nothing.
    DownloadFiles::cleanTemporary(dir.filePath(u"missing"_s), 0);
    DownloadFiles::cleanTemporary(root, std::numeric_limits<double>::infinity());
    QCOMPARE(::lstat(QFile::encodeName(entry).constData(), &status) == 0, exists);
}

TAPEWELL_TEST_MAIN(TestDownloadFiles)
#include "tst_downloadfiles.moc"
