#include "LoopbackServer.h"
#include "StoreHarness.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeout = 60000;

QByteArray png(int width, int height, Qt::GlobalColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

} // namespace

// The queue's picture loop walks the queue once for a long playlist; these
// cases are the ones where it must look back.
class TestQueueThumbnails final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An item the loop has already passed learns its picture's address from
    // its lookup: the loop goes back for it.
    void addressLearntAfterLaterPicturesIsFetched() {
        LoopbackServer server;
        server.route(u"/early.png"_s, LoopbackServer::file("image/png", png(160, 90, Qt::red)));
        server.route(u"/entry.png"_s, LoopbackServer::file("image/png", png(160, 90, Qt::blue)));
        StoreHarness h;
        DownloadStore& store = *h.store;
        store.desktop.ask = answersPlaylists([](const PlaylistOffer&) { return PlaylistChoice::all; });

        // A bare link first: it holds the download slot, and its lookup waits for a gate.
        QJsonObject scenario = holds();
        scenario.insert(
            u"preview"_s,
            QJsonObject{{u"lines"_s,
                         QJsonArray{QJsonObject{{u"waitFor"_s, h.gate(u"early"_s)}},
                                    eventLine(u"preview"_s,
                                              {{u"title"_s, u"Early"_s},
                                               {u"creator"_s, u"Someone"_s},
                                               {u"site"_s, u"Site"_s},
                                               {u"thumbnails"_s, QJsonArray{server.url(u"/early.png"_s)}}})}},
                        {u"status"_s, 0}});
        const QString early = h.link(scenario);
        store.add(early);
        QTRY_COMPARE_WITH_TIMEOUT(h.state(early), QueueItem::State::active, timeout);

        // Then a playlist whose entries bring their pictures' addresses along.
        QJsonArray entries;
        for (int index = 1; index <= 3; ++index) {
            entries.append(QJsonObject{{u"url"_s, u"https://example.com/%1"_s.arg(index)},
                                       {u"title"_s, u"Entry %1"_s.arg(index)},
                                       {u"thumbnail"_s, server.url(u"/entry.png"_s)}});
        }
        const QJsonObject list{{u"lines"_s, QJsonArray{eventLine(u"playlist"_s, {{u"entries"_s, entries}})}},
                               {u"status"_s, 0}};
        store.add(h.link({{u"list"_s, list}}, u"/playlist"_s));
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 4, timeout);
        QTRY_COMPARE_WITH_TIMEOUT(store.thumbnails().size(), 3, timeout);
        const QUuid earlyId = h.item(early)->id();
        QVERIFY(!store.thumbnails().contains(earlyId));

        QSignalSpy pictures(&store, &DownloadStore::thumbnailsChanged);
        h.open(u"early"_s);
        QTRY_VERIFY_WITH_TIMEOUT(store.thumbnails().contains(earlyId), timeout);
        QCOMPARE(store.thumbnails().value(earlyId).pixelColor(160, 90), QColor(Qt::red));
        QCOMPARE(store.thumbnails().value(earlyId).size(), QSize(320, 180));
        // Each picture announced once, and no picture fetched twice.
        QCOMPARE(pictures.count(), 1);
        QCOMPARE(server.paths().count(u"/entry.png"_s), 3);
        QCOMPARE(server.paths().count(u"/early.png"_s), 1);

        store.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), timeout);
    }
};

TAPEWELL_GUI_TEST_MAIN(TestQueueThumbnails)
#include "tst_queuethumbnails.moc"
