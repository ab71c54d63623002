#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Stateless answers about the separately installed engines in the support
// folder. Every call reads the files again; nothing here ever writes.
namespace EnginePaths {

// One selection record. No folder means the engine in the resources.
struct Pointer {
    std::optional<QString> folder;
    QString version;

    static std::optional<Pointer> decode(const QByteArray& json);
    bool operator==(const Pointer&) const = default;
};

// The marker that an installed engine folder passed validation.
struct Ready {
    QString version;
    bool validated = false;

    static std::optional<Ready> decode(const QByteArray& json);
    bool operator==(const Ready&) const = default;
};

// Records and ready markers larger than this are not read.
inline constexpr qint64 recordLimit = 1024 * 1024;

QString support();

// True for acceptable engine folder names: ASCII letters, digits, "_" and "-".
bool isFolderName(const QString& name);
// True for selection record file names: 20 digits, "-", 32 lower-case hex, ".json".
bool isSelectionFileName(const QString& name);

std::optional<Pointer> readPointer(const QString& support);
std::optional<Pointer> pointer();
bool isReady(const QString& folder, const QString& version, const QString& support);
std::optional<QString> activeRoot();
// The version text of the engine in use, or "Unknown".
QString version(const std::optional<QString>& resources);

} // namespace EnginePaths
