#include "ui/DownloadDetailsSheet.h"

#include "queue/DownloadStore.h"

DownloadDetailsSheet::DownloadDetailsSheet(DownloadStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store) {}
