#pragma once

#include <QWidget>

class DownloadStore;
class EngineUpdateStore;

// The tools page: the download engine's version and updates, what the
// application runs with, and its own update check.
class ToolsUpdatesView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolsUpdatesView)

public:
    ToolsUpdatesView(EngineUpdateStore& updates, DownloadStore& downloads, QWidget* parent = nullptr);

Q_SIGNALS:
    // "Check for app updates": the application shell answers it.
    void checkAppUpdatesRequested();

private:
    EngineUpdateStore& m_updates;
    DownloadStore& m_downloads;
};
