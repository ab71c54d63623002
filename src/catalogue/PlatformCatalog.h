#pragma once

#include "catalogue/FeaturedSite.h"
#include "catalogue/PlatformExtractor.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <optional>

// The sites the engine in use can handle, read from the "platforms.json" of
// that engine, plus a fixed list of popular sources.
class PlatformCatalog final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlatformCatalog)
    Q_PROPERTY(QList<PlatformExtractor> extractors READ extractors NOTIFY extractorsChanged)
    Q_PROPERTY(QString engineVersion READ engineVersion NOTIFY engineVersionChanged)
    Q_PROPERTY(std::optional<QString> loadError READ loadError NOTIFY loadErrorChanged)

public:
    // Where the catalogue file is looked for. Nothing means the usual place:
    // the application's resources folder and the support folder.
    struct Folders {
        std::optional<QString> resources;
        std::optional<QString> support;
    };

    // The whole catalogue file.
    struct Payload {
        QString engineVersion;
        QList<PlatformExtractor> extractors;

        static std::optional<Payload> decode(const QByteArray& json);
        bool operator==(const Payload&) const = default;
    };

    // Source text; shown through tr().
    static constexpr const char* loadFailure =
        QT_TR_NOOP("The source catalogue could not be loaded. Rebuild Tapewell.");

    explicit PlatformCatalog(const std::optional<QString>& source = std::nullopt, Folders folders = {},
                             QObject* parent = nullptr);

    [[nodiscard]] const QList<PlatformExtractor>& extractors() const { return m_extractors; }
    [[nodiscard]] const QString& engineVersion() const { return m_engineVersion; }
    [[nodiscard]] const std::optional<QString>& loadError() const { return m_loadError; }

    // Reads `source`, else the selected engine's catalogue, else the resources' one.
    // A failure keeps the list that was there.
    void reload(const std::optional<QString>& source = std::nullopt);

    // The file reload() reads when given no source, or nothing.
    [[nodiscard]] std::optional<QString> catalogueFile() const;

    [[nodiscard]] static const QList<FeaturedSite>& featured();

    // The search rule of the sites page: empty matches everything; otherwise the
    // text occurs in the haystack ignoring case, in the user's locale.
    [[nodiscard]] static bool matches(const QString& haystack, const QString& search,
                                      const QLocale& locale = QLocale());
    [[nodiscard]] static bool matches(const FeaturedSite& site, const QString& search,
                                      const QLocale& locale = QLocale());
    [[nodiscard]] static bool matches(const PlatformExtractor& extractor, const QString& search,
                                      const QLocale& locale = QLocale());
    [[nodiscard]] static QList<FeaturedSite> searchFeatured(const QString& search,
                                                            const QLocale& locale = QLocale());
    [[nodiscard]] QList<PlatformExtractor> searchExtractors(const QString& search,
                                                            const QLocale& locale = QLocale()) const;

Q_SIGNALS:
    void extractorsChanged();
    void engineVersionChanged();
    void loadErrorChanged();

private:
    void setLoadError(const std::optional<QString>& error);

    Folders m_folders;
    QList<PlatformExtractor> m_extractors;
    QString m_engineVersion;
    std::optional<QString> m_loadError;
};
