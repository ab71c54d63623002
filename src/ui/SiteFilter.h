#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// The sites page's search over one list of texts: an entry matches when the
// search occurs in its text ignoring case, in the user's locale, by the
// catalogue's rule. Each text is folded once when the list is set, so a
// keystroke only folds the search and scans the list.
class SiteFilter final {
public:
    explicit SiteFilter(const QLocale& locale = QLocale());

    void setTexts(const QStringList& texts);
    [[nodiscard]] qsizetype size() const { return m_folded.size(); }

    // The positions of the matching texts, in list order; all of them for an empty search.
    [[nodiscard]] QList<int> matching(const QString& search) const;

private:
    QLocale m_locale;
    // Case-folded, as a case-insensitive comparison sees each text.
    QStringList m_folded;
    // Lower-cased by the locale, which knows its own pairs (Turkish "İ" and "i");
    // empty where it equals the folded text, which is almost always.
    QStringList m_lowered;
};
