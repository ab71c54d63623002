#pragma once

#include <QDialog>

class DownloadStore;
class QComboBox;

// Which browser's sign-in the download engine may use.
// A window-modal sheet over the console, opened with open().
class LoginOptionsSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginOptionsSheet)

public:
    static constexpr int sheetWidth = 460;

    explicit LoginOptionsSheet(DownloadStore& store, QWidget* parent = nullptr);

private:
    void refresh();

    DownloadStore& m_store;
    QComboBox* m_picker = nullptr;
};
