/*
 * Drives askAboutPlaylist through each kind of PlaylistOffer and each answer. A zero-delay timer,
 * queued before the call, runs once the modal QMessageBox's event loop starts. It records the
 * box's text, informative text and button labels, then presses a button by label or sends Escape.
 * The returned PlaylistChoice and the recorded texts are then checked against the table. The
 * informative text comes from PlaylistQuestion::forOffer, so the test follows whatever that
 * function produces.
 */
#include "TestMain.h"
#include "queue/PlaylistQuestion.h"
#include "ui/PlaylistAlert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

// Registered so the QTest data columns and QFETCH can carry these types.
Q_DECLARE_METATYPE(PlaylistOffer)
Q_DECLARE_METATYPE(PlaylistChoice)

class TestPlaylistAlert : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
};

void TestPlaylistAlert::answers_data() {
    QTest::addColumn<PlaylistOffer>("offer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("press"); // a button index, or -1 for Escape
    QTest::addColumn<PlaylistChoice>("choice");

    // With a count of 12, the whole-playlist button label carries that count and three buttons are
    // shown.
    const PlaylistOffer inList{u"Road Trip"_s, 12, true};
    const QStringList three{u"Whole Playlist (12)"_s, u"Only This Video"_s, u"Cancel"_s};
    QTest::addRow("video in list, whole")
        << inList << u"This video is part of a playlist"_s << three << 0 << PlaylistChoice::all;
    QTest::addRow("video in list, only this")
        << inList << u"This video is part of a playlist"_s << three << 1 << PlaylistChoice::single;
    QTest::addRow("video in list, escape")
        << inList << u"This video is part of a playlist"_s << three << -1 << PlaylistChoice::cancel;

    // An offer with an empty string, a count of 3 and a false flag asks only whether to add the
    // playlist, with two buttons.
    const PlaylistOffer playlist{QString(), 3, false};
    const QStringList two{u"Add 3 Videos"_s, u"Cancel"_s};
    QTest::addRow("playlist, add") << playlist << u"Add the whole playlist?"_s << two << 0
                                   << PlaylistChoice::all;
    QTest::addRow("playlist, cancel")
        << playlist << u"Add the whole playlist?"_s << two << 1 << PlaylistChoice::cancel;
}

void TestPlaylistAlert::answers() {
    QFETCH(PlaylistOffer, offer);
    QFETCH(QString, message);
    QFETCH(QStringList, buttons);
    QFETCH(int, press);
    QFETCH(PlaylistChoice, choice);

    QString seenMessage;
    QString seenInformative;
    QStringList seenButtons;
    // A zero-delay timer fires only once control returns to an event loop, here the box's modal
    // loop inside askAboutPlaylist.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenMessage = box->text();
        seenInformative = box->informativeText();
        for (const QAbstractButton* button : box->buttons())
            seenButtons.append(button->text());
        if (press < 0) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            for (QAbstractButton* button : box->buttons()) {
                // Buttons are matched by label rather than position, so the layout order the box
                // chooses does not matter.
                if (button->text() == buttons.at(press))
                    button->click();
            }
        }
    });

    QCOMPARE(askAboutPlaylist(offer, nullptr), choice);
    QCOMPARE(seenMessage, message);
    QCOMPARE(seenInformative, PlaylistQuestion::forOffer(offer).informativeText);
    // Both lists are sorted because the check is about which labels appear, not the order the box
    // lists them in.
    seenButtons.sort();
    QStringList expected = buttons;
    expected.sort();
    QCOMPARE(seenButtons, expected);
}

TAPEWELL_WIDGETS_TEST_MAIN(TestPlaylistAlert)
#include "tst_playlistalert.moc"
