#pragma once

#include "kit/Pulse.h"

#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class ConsoleContext;
class DownloadStore;
class QListView;
class QMenu;
class QModelIndex;
class QueueListModel;
class QueueRowDelegate;
class ScreenButton;

// The console's screen while the queue is worth showing: a header with the
// count of finished items, the reading sign, the queue's summary and CLEAR,
// and below it every queue item as a painted row. Follows the running item,
// and offers each row's actions on its trailing button, its context menu,
// a double-click and the keyboard. Drawn in canvas units and clipped to the
// console's cut-corner outline; the content view places it.
class QueueScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueScreen)

public:
    static constexpr double headerHeight = 52;
    static constexpr double dividerHeight = 1.5;
    // How long following the running item takes.
    static constexpr int followMs = 300;

    QueueScreen(DownloadStore& store, ConsoleContext* context, QWidget* parent = nullptr);
    ~QueueScreen() override;

    [[nodiscard]] QListView* list() const { return m_list; }
    [[nodiscard]] QueueListModel* model() const { return m_model; }
    [[nodiscard]] QueueRowDelegate* delegate() const { return m_delegate; }
    [[nodiscard]] ScreenButton* clearButton() const { return m_clear; }
    // The corner cut of the outline, in canvas units.
    [[nodiscard]] double cut() const { return m_cut; }
    void setCut(double cut);

    // Items that have ended (neither waiting nor running), and all items.
    [[nodiscard]] int finished() const;
    // "2 / 5".
    [[nodiscard]] QString countText() const;
    // Whether the reading sign shows.
    [[nodiscard]] bool readingShown() const;

    // A row's actions, as its button, menu, double-click and keys offer them.
    void reveal(const QModelIndex& index);
    void remove(const QModelIndex& index);
    void copyLink(const QModelIndex& index);
    // The menu of a row, not yet shown; the caller owns it.
    [[nodiscard]] QMenu* menuFor(const QModelIndex& index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshHeader();
    void layoutChildren();
    void follow();
    void syncSpinner();
    void tick();
    void trailingAction(const QModelIndex& index);
    void openMenu(const QModelIndex& index, const QPoint& globalPos);
    [[nodiscard]] double scale() const;
    [[nodiscard]] QRectF canvasFrame() const;
    [[nodiscard]] QRect toWidget(const QRectF& canvas) const;
    [[nodiscard]] bool spinnerTurns() const;

    DownloadStore& m_store;
    QPointer<ConsoleContext> m_context;
    QueueListModel* m_model = nullptr;
    QueueRowDelegate* m_delegate = nullptr;
    QListView* m_list = nullptr;
    ScreenButton* m_clear = nullptr;
    double m_cut = 13;

    // The header's pieces, in canvas units.
    QRectF m_readingRect;
    QRectF m_summaryRect;

    // The item the list last scrolled to.
    std::optional<QUuid> m_followed;
    QVariantAnimation m_scroll;
    // Counts the screen as a user of the light clock while a spinner turns on it.
    Pulse m_spin;
};
