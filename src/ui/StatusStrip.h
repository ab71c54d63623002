#pragma once

#include "kit/Pulse.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <optional>

class ConsoleButton;
class ConsoleContext;
class DownloadStore;

// The one-line readout under the screen: what the download store is doing,
// segmented progress while a download runs, "View details" after a failure
// and a button that shows the finished files. Drawn in canvas units; the
// content view places it and paints its buttons' key-caps with the others.
class StatusStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusStrip)

public:
    // What stands before the body's texts.
    enum class Indicator { none, progress, spinner };

    StatusStrip(DownloadStore& store, ConsoleContext* context, QWidget* parent = nullptr);

    // " · 3 waiting", or nothing when none wait or the queue screen lists them.
    [[nodiscard]] static QString waitingNote(int waiting, bool showsQueue);
    [[nodiscard]] QString waitingNote() const;
    // The files the trailing button reveals; empty hides the button.
    [[nodiscard]] QStringList finishedFiles() const;

    [[nodiscard]] QString symbolName() const { return m_symbol; }
    [[nodiscard]] QColor symbolColor() const { return m_symbolColor; }
    [[nodiscard]] Indicator indicator() const { return m_indicator; }
    // The body's texts, left to right, as shown before any eliding.
    [[nodiscard]] const QStringList& texts() const { return m_texts; }
    [[nodiscard]] QString bodyText() const { return m_texts.join(u' '); }
    // Whether the spinner turns (it stands still while lights do not animate).
    [[nodiscard]] bool spinning() const;

    [[nodiscard]] ConsoleButton* detailsButton() const { return m_details; }
    [[nodiscard]] ConsoleButton* finderButton() const { return m_finder; }
    // The strip's buttons in reading order (hidden ones included).
    [[nodiscard]] QList<QWidget*> inReadingOrder() const;

Q_SIGNALS:
    void detailsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One placed piece of the row, in canvas units relative to the strip.
    struct Run {
        QString text;
        QRectF rect;
    };

    void refresh();
    void layoutRow();
    void syncSpinner();
    void reveal();
    [[nodiscard]] double scale() const;
    [[nodiscard]] QRect toWidget(const QRectF& canvas) const;

    DownloadStore& m_store;
    QPointer<ConsoleContext> m_context;
    ConsoleButton* m_details = nullptr;
    ConsoleButton* m_finder = nullptr;

    QString m_symbol;
    QColor m_symbolColor;
    Indicator m_indicator = Indicator::none;
    QStringList m_texts;
    QStringList m_files;

    // Where the pieces landed.
    QRectF m_symbolRect;
    QRectF m_indicatorRect;
    QList<Run> m_runs;

    // Counts the strip as a user of the light clock while its spinner turns on screen.
    Pulse m_spin;
};
