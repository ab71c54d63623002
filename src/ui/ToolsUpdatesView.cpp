#include "ui/ToolsUpdatesView.h"

#include "engine/EngineUpdateStore.h"
#include "queue/DownloadStore.h"

ToolsUpdatesView::ToolsUpdatesView(EngineUpdateStore& updates, DownloadStore& downloads, QWidget* parent)
    : QWidget(parent)
    , m_updates(updates)
    , m_downloads(downloads) {}
