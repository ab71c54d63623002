#pragma once

#include <QFont>
#include <QList>
#include <QPointer>
#include <QWidget>

class ContentView;
class QBoxLayout;
class DownloadStore;
class EngineUpdateStore;
class QLabel;
class QPushButton;
class QScrollArea;
class ToolsMenuButton;
class ToolsPanel;
class ToolsSpinner;
class ToolsSymbol;

// The tools page: the download engine's version and updates, what the
// application runs with, and its own update check.
class ToolsUpdatesView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolsUpdatesView)

public:
    // Text never gets smaller than this many pixels, however small the window.
    static constexpr int minimumPixelSize = 11;

    ToolsUpdatesView(EngineUpdateStore& updates, DownloadStore& downloads, QWidget* parent = nullptr);

    // Window pixels per canvas unit, from the page's width.
    [[nodiscard]] double scale() const;

Q_SIGNALS:
    // "Check for app updates": the application shell answers it.
    void checkAppUpdatesRequested();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Pieces whose sizes follow the page's scale, in canvas units.
    struct Sized {
        QWidget* widget = nullptr;
        double size = 0;
        QFont::Weight weight = QFont::Normal;
    };
    struct Spaced {
        QBoxLayout* layout = nullptr;
        double spacing = 0;
        double margin = 0;
    };
    struct SizedSymbol {
        ToolsSymbol* symbol = nullptr;
        double size = 0;
    };

    QBoxLayout* spaced(QBoxLayout* layout, double spacing, double margin = 0);
    ToolsSymbol* addSymbol(QWidget* parent, const QString& name, const QColor& color, double size);
    QLabel* addLabel(QWidget* parent, const QString& name, double size, QFont::Weight weight,
                     const QColor& color);
    QPushButton* addButton(QWidget* parent, const QString& name, const QString& text);
    ToolsPanel* buildEngine();
    ToolsPanel* buildPortability();
    ToolsPanel* buildApplication();

    void applyScale();
    void followConsole();
    void applyInk();
    void refreshEngine();
    void refreshPortability();

    EngineUpdateStore& m_updates;
    DownloadStore& m_downloads;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QList<Sized> m_sized;
    QList<Spaced> m_spaced;
    QList<SizedSymbol> m_symbols;
    QList<ToolsPanel*> m_panels;
    QPointer<ContentView> m_console;
    double m_appliedScale = 0;

    QLabel* m_heading = nullptr;
    QLabel* m_subtitle = nullptr;

    QLabel* m_installed = nullptr;
    QWidget* m_availableRow = nullptr;
    QLabel* m_latest = nullptr;
    ToolsSpinner* m_spinner = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_install = nullptr;
    ToolsMenuButton* m_restore = nullptr;
    QPushButton* m_stop = nullptr;
    QLabel* m_waitNote = nullptr;

    QLabel* m_portabilityTitle = nullptr;
    QLabel* m_portabilityText = nullptr;
};
