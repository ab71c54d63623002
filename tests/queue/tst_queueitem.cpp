/*
 * Checks that a QueueItem's identity is its generated id, not its link. Two items built from the
 * same arguments get distinct, non-null ids and compare unequal. A copy keeps the id and compares
 * equal until a field such as state or height changes. A new item starts out waiting, with no
 * info, file, byte count, height or message.
 */
#include "TestMain.h"
#include "queue/QueueItem.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

class TestQueueItem final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The id is the item's identity: thumbnails, removal and lookups are keyed by it.
    void identity() {
        const QString url = u"https://video.test/watch?v=1"_s;
        const QueueItem first(url, url, {}, std::nullopt, std::nullopt, DownloadMode::balanced,
                              BrowserSession::firefox, u"/tmp/out"_s, true);
        const QueueItem second(url, url, {}, std::nullopt, std::nullopt, DownloadMode::balanced,
                               BrowserSession::firefox, u"/tmp/out"_s, true);
        QVERIFY(!first.id().isNull());
        QVERIFY(first.id() != second.id());
        QVERIFY(first != second); // same link, different items

        QCOMPARE(first.state, QueueItem::State::waiting);
        QVERIFY(!first.hasInfo && !first.file && !first.bytes && !first.height && !first.message);

        QueueItem copy = first;
        QCOMPARE(copy.id(), first.id());
        QCOMPARE(copy, first);
        copy.state = QueueItem::State::active;
        QVERIFY(copy != first);
        copy.state = QueueItem::State::waiting;
        copy.height = 720;
        QVERIFY(copy != first);
    }
};

TAPEWELL_TEST_MAIN(TestQueueItem)
#include "tst_queueitem.moc"
