/*
 * Exercises SupportedSitesView against a small PlatformCatalog written into a temporary directory.
 * The checks cover search across the popular and complete lists, the path from an empty popular
 * result to the complete list, the header count and not-working mark, catalogue reloads while
 * shown, opening popular rows, keyboard and accessibility behaviour, starting from constructor
 * arguments, and font scaling. A last test compares the view's filter with the catalogue's own
 * search on the real built catalogue. Helpers write fixtures, show the page at a fixed size and
 * find children by object name, stopping the run if one is missing. Lists are read through each
 * view's model, so checks see the filtered rows in order.
 */
#include "TestMain.h"
#include "bridge/AppFolders.h"
#include "catalogue/PlatformCatalog.h"
#include "ui/ExtractorListModel.h"
#include "ui/SiteListModel.h"
#include "ui/SupportedSitesView.h"
#include "ui/TWTheme.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A few extractors, one the engine marks as not working, and two that name
// Vimeo only in their description, in different case.
constexpr const char* catalogueJson = R"({"engineVersion": "2024.05.01", "extractors": [
    {"id": "Vimeo", "name": "vimeo", "description": "", "working": true},
    {"id": "Youtube", "name": "youtube", "description": "YouTube", "working": true},
    {"id": "Nebula", "name": "nebula:video", "description": "Mirrors of VIMEO uploads", "working": true},
    {"id": "Oddbox", "name": "oddbox", "description": "Odd little clips", "working": false},
    {"id": "VimeoReview", "name": "vimeo:review", "description": "Review pages on Vimeo", "working": true}
]})";

QStringList names(const QAbstractItemView* list) {
    // Collects the display text of every row of the view's model, in model order, so filtered
    // results compare as plain string lists.
    QStringList shown;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, 0).data(Qt::DisplayRole).toString();
    return shown;
}

// Pixels of `image` within `rect` that are close to `colour`.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& colour) {
    int found = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Closeness is the sum of absolute channel differences, which must be under 40, so
            // softened edges of the colour still count.
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green()) +
                    qAbs(pixel.blue() - colour.blue()) <
                40)
                ++found;
        }
    }
    return found;
}

} // namespace

class SupportedSitesTest : public QObject {
    Q_OBJECT

private:
    // Holds every fixture file the test writes; it is removed when the test object is destroyed.
    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& bytes) {
        // Creates or truncates the file and returns its path. A failed open ends the run, since
        // every later check would read a missing fixture.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the fixture");
        file.write(bytes);
        return path;
    }
    QString catalogue() { return write(u"platforms.json"_s, catalogueJson); }

    // The page at the console's default size, shown and active.
    std::unique_ptr<SupportedSitesView> page(PlatformCatalog& catalog, const QString& search = {},
                                             bool showAll = false) {
        // The page is shown and activated because several checks rely on isVisible and on keyboard
        // focus, which need an active window; failed activation only warns.
        auto view = std::make_unique<SupportedSitesView>(catalog, search, showAll);
        view->resize(940, 560);
        view->show();
        view->activateWindow();
        if (!QTest::qWaitForWindowActive(view.get()))
            qWarning("the page's window did not become active");
        return view;
    }

    template <typename T> static T* part(const QWidget& view, const QString& name) {
        // Looks a child up by type and object name; a missing part aborts with its name instead of
        // a null dereference later.
        T* found = view.findChild<T*>(name);
        if (!found)
            qFatal("missing part %s", qPrintable(name));
        return found;
    }

private Q_SLOTS:
    // A fixed US English default keeps number grouping such as 1,234 and case handling the same on
    // every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void searchFindsBothLists_data() {
        QTest::addColumn<QString>("typed");
        QTest::addRow("lower case") << u"vimeo"_s;
        QTest::addRow("capitals") << u"VIMEO"_s;
        QTest::addRow("mixed") << u"viMeO"_s;
    }

    void searchFindsBothLists() {
        QFETCH(QString, typed);
        PlatformCatalog catalog(catalogue());
        auto view = page(catalog);
        auto* field = part<QLineEdit>(*view, u"sites-search"_s);
        auto* popular = part<QListView>(*view, u"sites-popular-list"_s);
        auto* complete = part<QListView>(*view, u"sites-complete-list"_s);
        // Model testers watch the list models for consistency errors while rows change during the
        // search.
        QAbstractItemModelTester popularTester(popular->model());
        QAbstractItemModelTester completeTester(complete->model());
        // Unfiltered, the popular list holds every featured site.
        QCOMPARE(names(popular).size(), PlatformCatalog::featured().size());

        QTest::keyClicks(field, typed);
        QCOMPARE(view->search(), typed);
        QVERIFY(popular->isVisible());
        QCOMPARE(names(popular), QStringList{u"Vimeo"_s});

        QTest::mouseClick(part<QAbstractButton>(*view, u"sites-tab-all"_s), Qt::LeftButton);
        QCOMPARE(view->showAll(), true);
        QVERIFY(complete->isVisible());
        QVERIFY(!popular->isVisible());
        // Matching covers names and descriptions in any case. vimeo matches by name, nebula:video
        // by its VIMEO description and vimeo:review by both, while youtube and oddbox do not
        // match.
        QCOMPARE(names(complete), (QStringList{u"vimeo"_s, u"nebula:video"_s, u"vimeo:review"_s}));

        // Emptied, everything shows again, in the catalogue's order.
        field->clear();
        QCOMPARE(names(complete),
                 (QStringList{u"vimeo"_s, u"youtube"_s, u"nebula:video"_s, u"oddbox"_s, u"vimeo:review"_s}));
    }

    void noPopularMatchOffersTheCompleteList() {
        PlatformCatalog catalog(catalogue());
        auto view = page(catalog);
        auto* popular = part<QListView>(*view, u"sites-popular-list"_s);
        auto* message = part<QLabel>(*view, u"sites-empty-message"_s);
        auto* searchAll = part<QAbstractButton>(*view, u"sites-search-all"_s);

        // oddbox is in the catalogue but not featured. The popular list empties and the message
        // with the search-all button takes its place.
        QTest::keyClicks(part<QLineEdit>(*view, u"sites-search"_s), u"oddbox"_s);
        QVERIFY(!popular->isVisible());
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), u"No popular source found"_s);
        QCOMPARE(searchAll->text(), u"Search the complete list"_s);

        // From the keyboard: the button takes the user to the results, search kept.
        searchAll->setFocus(Qt::TabFocusReason);
        QTest::keyClick(searchAll, Qt::Key_Return);
        QCOMPARE(view->showAll(), true);
        QCOMPARE(view->search(), u"oddbox"_s);
        QCOMPARE(part<QLineEdit>(*view, u"sites-search"_s)->text(), u"oddbox"_s);
        auto* complete = part<QListView>(*view, u"sites-complete-list"_s);
        QVERIFY(complete->isVisible());
        QCOMPARE(names(complete), QStringList{u"oddbox"_s});
        // Focus moves into the complete list, so a keyboard user continues in the results.
        QCOMPARE(QApplication::focusWidget(), complete);

        // Back on the popular tab the message is still the answer.
        QTest::mouseClick(part<QAbstractButton>(*view, u"sites-tab-popular"_s), Qt::LeftButton);
        QVERIFY(message->isVisible());
    }

    void completeListHeaderAndNotWorkingMark() {
        PlatformCatalog catalog(catalogue());
        auto view = page(catalog, {}, true);
        auto* header = part<QLabel>(*view, u"sites-header"_s);
        // The count includes the extractor marked as not working, and the version comes from the
        // fixture's engineVersion.
        QCOMPARE(header->text(), u"5 built-in extractors · yt-dlp 2024.05.01"_s);
        QVERIFY(part<QLabel>(*view, u"sites-note"_s)->isVisible());

        // The engine's verdict is drawn in the signal colour on its row, and only there.
        auto* list = part<QListView>(*view, u"sites-complete-list"_s);
        // The grabbed viewport is searched for the signal colour inside each row's rectangle: none
        // on working rows, more than ten pixels on the not-working one.
        const QImage shot = list->viewport()->grab().toImage();
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const bool working = index.data(ExtractorListModel::WorkingRole).toBool();
            const int marked = pixelsNear(shot, list->visualRect(index), TWTheme::signal());
            QVERIFY2(working ? marked == 0 : marked > 10, qPrintable(index.data().toString()));
            QCOMPARE(
                index.data(Qt::AccessibleDescriptionRole).toString().contains(u"Marked as not working"_s),
                !working);
        }

        // A thousand extractors are counted the user's way.
        QString big = uR"({"engineVersion": "2099.01.01", "extractors": [)"_s;
        for (int i = 0; i < 1234; ++i)
            big += uR"({"id": "E%1", "name": "e%1", "description": "", "working": true},)"_s.arg(i);
        big.chop(1);
        big += u"]}"_s;
        catalog.reload(write(u"big.json"_s, big.toUtf8()));
        // Under the US English default 1234 is grouped as 1,234; reload updates the shown page in
        // place.
        QCOMPARE(header->text(), u"1,234 built-in extractors · yt-dlp 2099.01.01"_s);
        QCOMPARE(list->model()->rowCount(), 1234);
    }

    void catalogueChangesWhileShown() {
        // The list shows a failed catalogue's message, and nothing else, until a good one comes.
        PlatformCatalog catalog(m_dir.filePath(u"missing.json"_s));
        // A path that does not exist leaves the catalogue with a load error before the page is
        // built.
        QVERIFY(catalog.loadError());
        auto view = page(catalog, u"vimeo"_s, true);
        auto* unavailable = part<QWidget>(*view, u"sites-unavailable"_s);
        auto* complete = part<QListView>(*view, u"sites-complete-list"_s);
        QVERIFY(unavailable->isVisible());
        QCOMPARE(part<QLabel>(*view, u"sites-error-title"_s)->text(), u"Could not load the list"_s);
        QCOMPARE(part<QLabel>(*view, u"sites-error-text"_s)->text(), *catalog.loadError());
        for (const QString& name : {u"sites-header"_s, u"sites-note"_s, u"sites-complete-list"_s})
            QVERIFY2(!part<QWidget>(*view, name)->isVisible(), qPrintable(name));
        // The popular sources do not depend on the engine's file.
        QTest::mouseClick(part<QAbstractButton>(*view, u"sites-tab-popular"_s), Qt::LeftButton);
        // The kept search "vimeo" still filters the popular tab, which shows featured sites even
        // with no catalogue loaded.
        QCOMPARE(names(part<QListView>(*view, u"sites-popular-list"_s)), QStringList{u"Vimeo"_s});
        QTest::mouseClick(part<QAbstractButton>(*view, u"sites-tab-all"_s), Qt::LeftButton);

        // An engine change brings a catalogue: the page follows, search kept.
        catalog.reload(catalogue());
        QVERIFY(!unavailable->isVisible());
        QVERIFY(complete->isVisible());
        QCOMPARE(names(complete), (QStringList{u"vimeo"_s, u"nebula:video"_s, u"vimeo:review"_s}));
        QCOMPARE(view->search(), u"vimeo"_s);

        // A broken file after a good one: the message again, not a stale list.
        catalog.reload(write(u"broken.json"_s, R"({"engineVersion": "x", "extractors": [{"id": "a"}]})"));
        QVERIFY(unavailable->isVisible());
        QVERIFY(!complete->isVisible());
    }

    void popularRowsOpenTheirHomePage() {
        PlatformCatalog catalog(catalogue());
        auto view = page(catalog);
        QList<QUrl> opened;
        // The opener is replaced with a recorder that reports success, so clicks are captured
        // without a browser.
        view->setLinkOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        auto* list = part<QListView>(*view, u"sites-popular-list"_s);
        // Row 0 of the popular list is YouTube, in featured order, labelled "Open YouTube" for
        // tooltips and assistive technology.
        const QModelIndex youtube = list->model()->index(0, 0);
        QCOMPARE(youtube.data(Qt::AccessibleTextRole).toString(), u"Open YouTube"_s);
        QCOMPARE(youtube.data(Qt::ToolTipRole).toString(), u"Open YouTube"_s);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(youtube).center());
        QCOMPARE(opened, QList<QUrl>{QUrl(u"https://www.youtube.com/"_s)});

        // From the keyboard: down to the second row, then Return or Space.
        opened.clear();
        list->setFocus(Qt::TabFocusReason);
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        // Return and Space both open the current row, so the second row, Vimeo, is opened twice.
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(opened, QList<QUrl>(2, QUrl(u"https://vimeo.com/"_s)));

        // Only web pages go to the browser.
        QVERIFY(!SiteListModel::link({u"x"_s, u"X"_s, u"link"_s, u"file:///etc/passwd"_s, {}}).isValid());
        QVERIFY(!SiteListModel::link({u"x"_s, u"X"_s, u"link"_s, u"not a link"_s, {}}).isValid());
        for (const FeaturedSite& site : PlatformCatalog::featured())
            QVERIFY2(SiteListModel::link(site).isValid(), qPrintable(site.id));
    }

    void keyboardAndAssistiveTechnology() {
        PlatformCatalog catalog(catalogue());
        auto view = page(catalog);
        auto* field = part<QLineEdit>(*view, u"sites-search"_s);
        auto* clear = part<QAbstractButton>(*view, u"sites-clear"_s);
        auto* popularTab = part<QAbstractButton>(*view, u"sites-tab-popular"_s);
        auto* allTab = part<QAbstractButton>(*view, u"sites-tab-all"_s);
        auto* list = part<QListView>(*view, u"sites-popular-list"_s);
        QCOMPARE(field->accessibleName(), u"Search supported sites"_s);
        QCOMPARE(field->placeholderText(), u"Search a site or platform…"_s);
        QCOMPARE(clear->accessibleName(), u"Clear search"_s);

        field->setFocus(Qt::TabFocusReason);
        // focusedControl gives a key for the field and the two tabs, and nullopt for the clear
        // button and the list.
        QCOMPARE(view->focusedControl(), std::optional(u"search"_s));
        QVERIFY(!clear->isVisible());
        QTest::keyClicks(field, u"tube"_s);
        // The clear button appears only once the field holds text.
        QVERIFY(clear->isVisible());

        // Tab walks the page in reading order; the focus key follows.
        const QList<QWidget*> order{clear, popularTab, allTab, list};
        const QList<std::optional<QString>> keys{std::nullopt, u"popular"_s, u"all"_s, std::nullopt};
        for (qsizetype i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order.at(i));
            QCOMPARE(view->focusedControl(), keys.at(i));
        }

        // The tabs are page tabs; the selected one says so.
        QAccessibleInterface* popularA11y = QAccessible::queryAccessibleInterface(popularTab);
        QAccessibleInterface* allA11y = QAccessible::queryAccessibleInterface(allTab);
        QCOMPARE(popularA11y->role(), QAccessible::PageTab);
        QCOMPARE(popularA11y->text(QAccessible::Name), u"Popular"_s);
        QCOMPARE(allA11y->text(QAccessible::Name), u"Complete list"_s);
        QVERIFY(popularA11y->state().selected);
        QVERIFY(!allA11y->state().selected);
        allTab->setFocus(Qt::TabFocusReason);
        QTest::keyClick(allTab, Qt::Key_Space);
        QCOMPARE(view->showAll(), true);
        QVERIFY(allA11y->state().selected);
        QVERIFY(!popularA11y->state().selected);
        // The left arrow on the Complete list tab moves focus to Popular and selects it, as in a
        // tab bar.
        QTest::keyClick(allTab, Qt::Key_Left);
        QCOMPARE(view->showAll(), false);
        QCOMPARE(view->focusedControl(), std::optional(u"popular"_s));
        // Pressing the selected tab again leaves it selected.
        QTest::keyClick(popularTab, Qt::Key_Space);
        QVERIFY(popularTab->isChecked());
        QVERIFY(!allTab->isChecked());
        QVERIFY(popularA11y->state().selected);

        // The rows reach assistive technology by their labels.
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
        // Rows appear as accessible children named by each row's accessible text.
        QVERIFY(rows && rows->childCount() >= 1);
        QCOMPARE(rows->child(0)->text(QAccessible::Name), u"Open YouTube"_s);

        // Clearing, by button or Escape, empties the search and keeps the keyboard in the field.
        clear->setFocus(Qt::TabFocusReason);
        QTest::keyClick(clear, Qt::Key_Space);
        QCOMPARE(view->search(), QString());
        QCOMPARE(QApplication::focusWidget(), field);
        // Escape in the field empties the search just as the button does.
        QTest::keyClicks(field, u"x"_s);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(view->search(), QString());
    }

    void startsFromItsArguments() {
        PlatformCatalog catalog(catalogue());
        // Built without being shown. The constructor's search and showAll set the field text, the
        // checked tab and the filtered complete list.
        SupportedSitesView view(catalog, u"tube"_s, true);
        QCOMPARE(view.search(), u"tube"_s);
        QCOMPARE(view.showAll(), true);
        QCOMPARE(view.findChild<QLineEdit*>(u"sites-search"_s)->text(), u"tube"_s);
        QVERIFY(view.findChild<QAbstractButton*>(u"sites-tab-all"_s)->isChecked());
        QCOMPARE(names(view.findChild<QListView*>(u"sites-complete-list"_s)), QStringList{u"youtube"_s});

        QSignalSpy searched(&view, &SupportedSitesView::searchChanged);
        // Setting the same search through the property system emits no searchChanged, so only real
        // changes notify.
        view.setProperty("search", u"tube"_s);
        QCOMPARE(searched.count(), 0);
        // showAll set to false through the property checks the Popular tab.
        view.setProperty("showAll", false);
        QCOMPARE(view.findChild<QAbstractButton*>(u"sites-tab-popular"_s)->isChecked(), true);
    }

    void textScalesWithTheConsole_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("searchPixels");
        // The page is 1244 canvas units wide; the field's text is 14 units, never under 11 pixels.
        QTest::addRow("small window") << 622 << 11;
        QTest::addRow("canvas size") << 1244 << 14;
        QTest::addRow("twice") << 2488 << 28;
    }

    void textScalesWithTheConsole() {
        QFETCH(int, width);
        QFETCH(int, searchPixels);
        PlatformCatalog catalog(catalogue());
        SupportedSitesView view(catalog);
        // The height keeps a three-to-five ratio. At 622, half the canvas, 14 units would be 7
        // pixels and clamps to 11; at 2488 they double to 28.
        view.resize(width, width * 3 / 5);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.findChild<QLineEdit*>(u"sites-search"_s)->font().pixelSize(), searchPixels);
    }

    // The page's fast filter and the catalogue's rule agree on the real list,
    // in the user's locale.
    void realCatalogueFollowsTheRule_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("search");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        // Spaces, punctuation, dotted and dotless I, sharp s and umlaut test case mapping; the
        // Turkish rows repeat the letters whose case rules differ there.
        for (const QString& search : {u"vimeo"_s, u"VIMEO"_s, u"tube"_s, u"mp3"_s, u" "_s, u"Live "_s, u":"_s,
                                      u"İ"_s, u"ı"_s, u"I"_s, u"ß"_s, u"ö"_s, u"zzzz"_s})
            QTest::addRow("%s", qPrintable(search)) << english << search;
        for (const QString& search : {u"I"_s, u"İ"_s, u"ı"_s, u"iz"_s, u"TIKTOK"_s})
            QTest::addRow("Turkish %s", qPrintable(search)) << turkish << search;
    }

    void realCatalogueFollowsTheRule() {
        QFETCH(QLocale, locale);
        QFETCH(QString, search);
        const auto resources = AppFolders::resources();
        // Skips when no built catalogue is in the resources, since this test needs the real file.
        if (!resources || !QFile::exists(*resources + u"/platforms.json"_s))
            QSKIP("no built catalogue in the resources");
        PlatformCatalog catalog(*resources + u"/platforms.json"_s);
        QVERIFY(!catalog.loadError());

        // The locale is set only while the view is built, then restored for later tests; the
        // comparison relies on the view keeping the locale it was built with.
        QLocale::setDefault(locale);
        SupportedSitesView view(catalog, search, true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

        QStringList expected;
        // Expected rows come from the catalogue's own search in the same locale, so the view's
        // filter must give the same names in the same order.
        for (const PlatformExtractor& extractor : catalog.searchExtractors(search, locale))
            expected << extractor.name;
        QCOMPARE(names(view.findChild<QListView*>(u"sites-complete-list"_s)), expected);
        expected.clear();
        for (const FeaturedSite& site : PlatformCatalog::searchFeatured(search, locale))
            expected << site.name;
        QCOMPARE(names(view.findChild<QListView*>(u"sites-popular-list"_s)), expected);
    }
};

TAPEWELL_WIDGETS_TEST_MAIN(SupportedSitesTest)
#include "tst_supportedsites.moc"
