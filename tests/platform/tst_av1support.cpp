// The AV1 hardware decoding probe: no device, no answer but "no", and never a crash.
#include "TestMain.h"
#include "platform/AV1Support.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <memory>

using namespace Qt::StringLiterals;

class TestAV1Support : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noDeviceMeansNo();
    void probeAnswersOnTheMainThread();
    void probeDropsTheAnswerForAGoneContext();
};

void TestAV1Support::noDeviceMeansNo() {
    // Things that are not DRM render nodes, whatever libva makes of them.
    QTemporaryDir dir;
    QFile file(dir.filePath(u"renderD128"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a device");
    file.close();
    QVERIFY(!AV1Setting::playsOn({u"/dev/null"_s, file.fileName(), dir.filePath(u"renderD129"_s)}));
    QVERIFY(!AV1Setting::playsOn({}));

    if (!AV1Setting::renderNodes().isEmpty())
        QSKIP("this computer has a render node; its answer is its own");
    QVERIFY(!AV1Setting::playsOnThisMac());
}

void TestAV1Support::probeAnswersOnTheMainThread() {
    QObject context;
    std::optional<bool> answer;
    QThread* thread = nullptr;
    AV1Setting::probe(&context, [&](bool plays) {
        answer = plays;
        thread = QThread::currentThread();
    });
    QVERIFY(!answer);
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(thread, QThread::currentThread());
    QCOMPARE(*answer, AV1Setting::playsOnThisMac());
}

void TestAV1Support::probeDropsTheAnswerForAGoneContext() {
    auto context = std::make_unique<QObject>();
    bool answered = false;
    AV1Setting::probe(context.get(), [&answered](bool) { answered = true; });
    context.reset();
    // A second probe's answer comes after the first one's would have.
    QObject later;
    bool laterAnswered = false;
    QThreadPool::globalInstance()->waitForDone();
    AV1Setting::probe(&later, [&laterAnswered](bool) { laterAnswered = true; });
    QTRY_VERIFY(laterAnswered);
    QVERIFY(!answered);
}

TAPEWELL_TEST_MAIN(TestAV1Support)
#include "tst_av1support.moc"
