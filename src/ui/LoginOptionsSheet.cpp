#include "ui/LoginOptionsSheet.h"

#include "queue/DownloadStore.h"

LoginOptionsSheet::LoginOptionsSheet(DownloadStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store) {}
