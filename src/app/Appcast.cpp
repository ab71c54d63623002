/*
 * Parses a Sparkle-style RSS feed with QXmlStreamReader and keeps only the item with the highest
 * version. read walks rss, then each channel, then each item; readItem collects an item's fields
 * from its child elements, and readEnclosure fills those still empty from the enclosure's
 * attributes. Every URL passes through webPage before it is kept, and compare uses the same
 * QVersionNumber parsing and normalisation as read.
 */
#include "app/Appcast.h"

#include <QVersionNumber>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// The namespace URI that marks Sparkle's elements and attributes, compared exactly with the
// reader's namespaceUri.
const QString sparkle = u"http://www.andymatuschak.org/xml-namespaces/sparkle"_s;

// Only a web page may be handed to the desktop to open.
QUrl webPage(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Any scheme other than http or https, or a URL with no host, gives an empty QUrl, which read
    // takes as no page.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return {};
    return url;
}

struct Item {
    QString shortVersion;
    QString version;
    QString link;
    QString notes;
    QString download;
};

void readEnclosure(const QXmlStreamAttributes& attributes, Item& item) {
    // Only empty fields are filled, so an item's own elements that came earlier win over the
    // enclosure; a sparkle:version element after it still overwrites.
    if (item.download.isEmpty())
        item.download = attributes.value(u"url"_s).toString();
    if (item.shortVersion.isEmpty())
        item.shortVersion = attributes.value(sparkle, u"shortVersionString"_s).toString().trimmed();
    if (item.version.isEmpty())
        item.version = attributes.value(sparkle, u"version"_s).toString().trimmed();
}

Item readItem(QXmlStreamReader& reader) {
    Item item;
    // Returns false at the item's end tag, leaving the reader past the item for the caller's loop.
    while (reader.readNextStartElement()) {
        const QStringView space = reader.namespaceUri();
        const QStringView name = reader.name();
        // Plain RSS elements carry no namespace, so a namespaced link is skipped.
        if (space.isEmpty() && name == u"enclosure") {
            readEnclosure(reader.attributes(), item);
            reader.skipCurrentElement();
        } else if (space.isEmpty() && name == u"link") {
            item.link = reader.readElementText();
        } else if (space == sparkle && name == u"shortVersionString") {
            item.shortVersion = reader.readElementText().trimmed();
        } else if (space == sparkle && name == u"version") {
            item.version = reader.readElementText().trimmed();
        } else if (space == sparkle && name == u"releaseNotesLink") {
            item.notes = reader.readElementText();
        } else {
            // Unknown children are skipped whole, nested elements included.
            reader.skipCurrentElement();
        }
    }
    return item;
}

} // namespace

std::optional<int> Appcast::compare(const QString& left, const QString& right) {
    // fromString keeps the leading numeric part, so "1.2.3-beta" reads as 1.2.3 and text with no
    // leading number is null.
    const QVersionNumber a = QVersionNumber::fromString(left.trimmed());
    const QVersionNumber b = QVersionNumber::fromString(right.trimmed());
    if (a.isNull() || b.isNull())
        return std::nullopt;
    // "1.10" and "1.10.0" are the same release.
    return QVersionNumber::compare(a.normalized(), b.normalized());
}

Appcast::Reading Appcast::read(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    // The root must be rss; any other document, or empty input, is malformed.
    if (!reader.readNextStartElement() || reader.name() != u"rss")
        return {std::nullopt, Problem::malformed};

    std::optional<Release> newest;
    QVersionNumber newestNumber;
    while (reader.readNextStartElement()) {
        if (reader.name() != u"channel") {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            // A namespaced element named item is not an RSS item and is skipped.
            if (reader.name() != u"item" || !reader.namespaceUri().isEmpty()) {
                reader.skipCurrentElement();
                continue;
            }
            const Item item = readItem(reader);
            // shortVersionString wins: an item with "1.4" there and "412" as sparkle:version is
            // read as 1.4.
            const QString version = item.shortVersion.isEmpty() ? item.version : item.shortVersion;
            const QVersionNumber parsed = QVersionNumber::fromString(version);
            // Items without a readable version are skipped, not counted as errors.
            if (parsed.isNull())
                continue;
            // Only a strictly higher normalised version replaces the newest, so of 1.10.0 and a
            // later 1.10 the first is kept.
            if (newest && QVersionNumber::compare(parsed.normalized(), newestNumber) <= 0)
                continue;
            const QUrl download = webPage(item.download);
            QUrl page = webPage(item.link);
            if (page.isEmpty())
                page = webPage(item.notes);
            if (page.isEmpty())
                page = download;
            // version keeps the feed's text as written, while newestNumber holds the normalised
            // form for the next comparisons.
            newest = Release{version, page, download};
            newestNumber = parsed.normalized();
        }
    }
    // A feed cut short or broken anywhere is not to be trusted in part.
    if (reader.hasError())
        return {std::nullopt, Problem::malformed};
    if (!newest)
        return {std::nullopt, Problem::noVersion};
    return {newest, std::nullopt};
}
