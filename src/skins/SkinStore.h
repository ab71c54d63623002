#pragma once

#include "bridge/Desktop.h"
#include "skins/LoadedSkin.h"
#include "skins/SkinEntry.h"
#include "skins/SkinTheme.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QFileSystemWatcher;
class QSettings;

// Knows the skins on disk, which one is in use and what went wrong last.
// Lists the built-in and the personal skin folders, remembers the choice under
// "skin", follows hand edits of the current personal skin, and writes the
// user's own skins. Main thread only.
class SkinStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<SkinEntry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(LoadedSkin current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString currentID READ currentID NOTIFY currentChanged)
    Q_PROPERTY(std::optional<QString> problem READ problem NOTIFY problemChanged)

public:
    static inline const QString defaultID = QStringLiteral("rir-uveruro");
    static inline const QString settingsKey = QStringLiteral("skin");
    static inline const QString guideFileName = QStringLiteral("How to make a skin.txt");

    // The support folder's "Skins".
    [[nodiscard]] static QString personalFolder();
    // The resources folder's "Skins", when the resources are found.
    [[nodiscard]] static std::optional<QString> defaultBuiltInFolder();
    // The text of "How to make a skin.txt".
    [[nodiscard]] static const QString& guide();

    // Scans, then selects `initial`, else the remembered skin, else the
    // default; the choice is remembered only when `initial` is not given.
    explicit SkinStore(QSettings* settings, std::optional<QString> builtIn = std::nullopt,
                       std::optional<QString> user = std::nullopt,
                       std::optional<QString> initial = std::nullopt, QObject* parent = nullptr);
    ~SkinStore() override;

    Q_DISABLE_COPY_MOVE(SkinStore)

    [[nodiscard]] const QList<SkinEntry>& entries() const { return m_entries; }
    [[nodiscard]] const LoadedSkin& current() const { return m_current; }
    [[nodiscard]] QString currentID() const { return m_current.id; }
    [[nodiscard]] const std::optional<QString>& problem() const { return m_problem; }
    [[nodiscard]] const std::optional<QString>& builtInFolder() const { return m_builtInFolder; }
    [[nodiscard]] const QString& userFolder() const { return m_userFolder; }

    // Loads `id`, falling back to the default skin and then the built-in look.
    void select(const QString& id, bool remember);
    // The entry after the current one, wrapping around; remembered.
    void next();
    // Rescans and loads the current skin again.
    void reload();
    // Shows `theme` as the current skin without writing anything.
    void preview(const SkinTheme& theme);
    // Drops a preview: loads the current skin's file again.
    void revert();
    // Creates the personal folder, writes the guide into it and opens it
    // through `desktop.open`.
    void openFolder();
    // Shows the current skin's skin.json in the file manager through `desktop.reveal`.
    void revealCurrentFile();
    // A new personal skin based on the current one, selected and remembered.
    // Failures go to `problem`.
    void makeOwnCopy();
    // Writes `theme` as a personal skin holding only what differs from its
    // base, then selects it. Throws FileError when the folder or file cannot
    // be written.
    void save(const SkinTheme& theme);

    // The members of `a` that `b` lacks or holds differently; objects compare
    // member by member and are kept only when something in them differs.
    [[nodiscard]] static QJsonObject difference(const QJsonObject& a, const QJsonObject& b);

    // The file manager, set by the app; without it opening and revealing do nothing.
    Desktop desktop;

signals:
    void entriesChanged();
    void currentChanged();
    void problemChanged();

private:
    void scan();
    std::optional<LoadedSkin> load(const QString& id);
    std::optional<SkinEntry> entry(const QString& id) const;
    std::optional<QString> skinFile(const QString& id) const;
    QString newSkinFolder() const;
    std::optional<QString> idOfFolder(const QString& folder) const;
    void writeGuide() const;
    void watch(const LoadedSkin& skin);
    void watchedSkinChanged();
    void setCurrent(const LoadedSkin& skin);
    void setProblem(const std::optional<QString>& problem);

    QList<SkinEntry> m_entries;
    LoadedSkin m_current = LoadedSkin::fallback();
    std::optional<QString> m_problem;
    QPointer<QSettings> m_settings;
    std::optional<QString> m_builtInFolder;
    QString m_userFolder;
    QFileSystemWatcher* m_watcher = nullptr;
    QString m_watchedID;
};
