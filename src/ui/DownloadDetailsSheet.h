#pragma once

#include <QDialog>

class DownloadStore;

// The backend's messages of the last job and its folder of originals.
// A window-modal sheet over the console, opened with open().
class DownloadDetailsSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadDetailsSheet)

public:
    explicit DownloadDetailsSheet(DownloadStore& store, QWidget* parent = nullptr);

private:
    DownloadStore& m_store;
};
