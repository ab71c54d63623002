/*
 * Keeps two precomputed forms of every text, case-folded and lowered by the locale, in lists that
 * share indices. Because of this, each call to matching transforms the search only once and then
 * scans. setTexts must run before matching can find anything. An empty lowered entry means the
 * folded form stands in for both looks.
 */
#include "ui/SiteFilter.h"

SiteFilter::SiteFilter(const QLocale& locale)
    : m_locale(locale) {}

void SiteFilter::setTexts(const QStringList& texts) {
    m_folded.clear();
    m_lowered.clear();
    m_folded.reserve(texts.size());
    m_lowered.reserve(texts.size());
    for (const QString& text : texts) {
        QString folded = text.toCaseFolded();
        QString lowered = m_locale.toLower(text);
        m_lowered.append(lowered == folded ? QString() : std::move(lowered));
        m_folded.append(std::move(folded));
    }
}

QList<int> SiteFilter::matching(const QString& search) const {
    QList<int> rows;
    const auto count = static_cast<int>(m_folded.size());
    if (search.isEmpty()) {
        rows.resize(count);
        for (int i = 0; i < count; ++i)
            rows[i] = i;
        return rows;
    }
    const QString folded = search.toCaseFolded();
    const QString lowered = m_locale.toLower(search);
    // When the search lowers and folds alike, a text with no lowering of its own cannot match on a
    // second look after missing on the first, so that look is skipped.
    const bool sameSearch = lowered == folded;
    for (int i = 0; i < count; ++i) {
        const QString& text = m_folded.at(i);
        bool found = text.contains(folded, Qt::CaseSensitive);
        if (!found) {
            // Where the locale lowers neither text differently, the second look would repeat the first.
            const QString& lower = m_lowered.at(i);
            if (!lower.isEmpty())
                found = lower.contains(lowered, Qt::CaseSensitive);
            else if (!sameSearch)
                found = text.contains(lowered, Qt::CaseSensitive);
        }
        if (found)
            rows.append(i);
    }
    return rows;
}
