#pragma once

#include <QDialog>

class DownloadStore;

// Which browser's sign-in the download engine may use.
// A window-modal sheet over the console, opened with open().
class LoginOptionsSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginOptionsSheet)

public:
    explicit LoginOptionsSheet(DownloadStore& store, QWidget* parent = nullptr);

private:
    DownloadStore& m_store;
};
