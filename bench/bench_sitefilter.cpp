// What one keystroke in the sites page's search costs on the real catalogue
// (the platforms.json the build made from the installed yt-dlp), with the
// complete list shown at the console's default size:
//   - the filter alone: the list's folded texts scanned for the search;
//   - the list model taking the new search (the filter and the model reset);
//   - the whole keystroke: the text put into the field, both lists filtered,
//     and the page's list laid out and painted again.
// Typed: "v", "vi", … "vimeo", deleted back to nothing, then random letters
// typed and deleted. Reports the median and the worst keystroke of each, in
// milliseconds of this thread's processor time.
//
//   bench_sitefilter [platforms.json] [--keys N]

#include "BenchClock.h"
#include "bridge/AppFolders.h"
#include "catalogue/PlatformCatalog.h"
#include "ui/ExtractorListModel.h"
#include "ui/SiteFilter.h"
#include "ui/SupportedSitesView.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// "v" … "vimeo", back to "", then random letters typed and deleted, never longer than six.
QStringList keystrokes(int randomKeys) {
    QStringList texts;
    const QString word = u"vimeo"_s;
    for (qsizetype i = 1; i <= word.size(); ++i)
        texts << word.left(i);
    for (qsizetype i = word.size() - 1; i >= 0; --i)
        texts << word.left(i);
    QRandomGenerator random(20240501);
    QString text;
    for (int i = 0; i < randomKeys; ++i) {
        if (!text.isEmpty() && (text.size() >= 6 || random.bounded(4) == 0))
            text.chop(1);
        else
            text += QChar(u'a' + random.bounded(26));
        texts << text;
    }
    return texts;
}

struct Figures {
    QList<double> ms;
    void add(double value) { ms << value; }
    [[nodiscard]] QString text() const {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.at(sorted.size() / 2);
        return QString::number(median, 'f', 3) + u" ms median, "_s + QString::number(sorted.last(), 'f', 3) +
               u" ms worst"_s;
    }
};

Figures measure(const QStringList& texts, const std::function<void(const QString&)>& keystroke) {
    Figures figures;
    for (const QString& text : texts) {
        const double start = cpuMs();
        keystroke(text);
        figures.add(cpuMs() - start);
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString file;
    int randomKeys = 400;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == "--keys"_L1 && i + 1 < arguments.size())
            randomKeys = arguments.at(++i).toInt();
        else
            file = arguments.at(i);
    }
    if (file.isEmpty()) {
        const auto resources = AppFolders::resources();
        if (resources)
            file = *resources + u"/platforms.json"_s;
    }
    PlatformCatalog catalog(file.isEmpty() ? std::nullopt : std::optional(file));
    if (catalog.loadError()) {
        out() << "bench_sitefilter: no catalogue at " << file << Qt::endl;
        return 1;
    }
    const qsizetype rows = catalog.extractors().size();
    const QStringList texts = keystrokes(randomKeys);
    out() << rows << " extractors (yt-dlp " << catalog.engineVersion() << "), " << texts.size()
          << " keystrokes" << Qt::endl;

    // Folding the catalogue, once per load.
    QStringList haystacks;
    for (const PlatformExtractor& extractor : catalog.extractors())
        haystacks << extractor.name + u' ' + extractor.description;
    SiteFilter filter;
    const double foldStart = cpuMs();
    filter.setTexts(haystacks);
    out() << "fold the catalogue once: " << QString::number(cpuMs() - foldStart, 'f', 3) << " ms" << Qt::endl;

    // Warm up the code paths and the caches, then measure.
    for (const QString& text : texts)
        (void)filter.matching(text);
    out() << "filter only:            "
          << measure(texts, [&filter](const QString& text) { (void)filter.matching(text); }).text()
          << Qt::endl;

    ExtractorListModel model(catalog);
    out() << "list model:             "
          << measure(texts, [&model](const QString& text) { model.setSearch(text); }).text() << Qt::endl;

    // The page at the console's default window size (1040 x 821), complete list shown.
    SupportedSitesView view(catalog, {}, true);
    view.resize(940, 554);
    view.show();
    auto* field = view.findChild<QLineEdit*>(u"sites-search"_s);
    QCoreApplication::processEvents();
    const auto keystroke = [&](const QString& text) {
        field->setText(text);
        // The page laid out and painted with what the lists now show, as the next frame would.
        view.repaint();
    };
    for (const QString& text : texts)
        keystroke(text);
    out() << "keystroke to painted:   " << measure(texts, keystroke).text() << Qt::endl;
    return 0;
}
