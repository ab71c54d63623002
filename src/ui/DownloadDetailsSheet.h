#pragma once

#include <QDialog>

class DownloadStore;
class QPushButton;
class SheetLogView;

// The backend's messages of the last job and its folder of originals.
// A window-modal sheet over the console, opened with open().
class DownloadDetailsSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadDetailsSheet)

public:
    static constexpr int sheetWidth = 620;
    static constexpr int sheetHeight = 380;

    explicit DownloadDetailsSheet(DownloadStore& store, QWidget* parent = nullptr);

private:
    void refresh();
    void openOriginals();

    DownloadStore& m_store;
    SheetLogView* m_log = nullptr;
    QPushButton* m_originals = nullptr;
};
