#pragma once

#include <QString>

// What the window shows: the console itself, or one of the pages raised over it.
enum class WorkspacePage { download, sites, updates };

[[nodiscard]] inline QString rawValue(WorkspacePage page) {
    switch (page) {
    case WorkspacePage::download:
        return QStringLiteral("download");
    case WorkspacePage::sites:
        return QStringLiteral("sites");
    case WorkspacePage::updates:
        return QStringLiteral("updates");
    }
    return {};
}
