#pragma once

#include "bridge/DownloadMode.h"
#include "ui/WorkspacePage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <array>

class ConsoleButton;
class ConsoleContext;
class DownloadStore;
class LinkField;
class RevealButton;
class QWidget;

// The console's working controls, bound to the download store: the link
// field, paste, the mode and quality buttons, the folder buttons, the page
// buttons, the download button and the two footer reveal buttons. They are
// children of the given parent; the content view places them at their canvas
// rectangles. What only the window decides (pages, sheets, start-or-nudge)
// goes out as signals.
class ConsoleControls final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConsoleControls)

public:
    ConsoleControls(DownloadStore& store, ConsoleContext* context, QWidget* parent);

    [[nodiscard]] LinkField* linkField() const { return m_link; }
    [[nodiscard]] ConsoleButton* paste() const { return m_paste; }
    [[nodiscard]] ConsoleButton* video() const { return m_video; }
    [[nodiscard]] ConsoleButton* audio() const { return m_audio; }
    [[nodiscard]] ConsoleButton* quality(int i) const;
    [[nodiscard]] ConsoleButton* folder() const { return m_folder; }
    [[nodiscard]] ConsoleButton* change() const { return m_change; }
    [[nodiscard]] ConsoleButton* sites() const { return m_sites; }
    [[nodiscard]] ConsoleButton* updates() const { return m_updates; }
    [[nodiscard]] ConsoleButton* download() const { return m_download; }
    [[nodiscard]] RevealButton* options() const { return m_options; }
    [[nodiscard]] RevealButton* details() const { return m_details; }

    // The mode each quality button stands for now: the current family's modes in order.
    [[nodiscard]] DownloadMode qualityMode(int i) const;

    // The control's canvas rectangle; empty for a widget that is not one of these controls.
    [[nodiscard]] QRectF canvasRect(const QWidget* control) const;
    // Every control in the order a reader meets them: the keyboard's order.
    [[nodiscard]] QList<QWidget*> inReadingOrder() const;
    // Every console button (the key-caps the content view draws).
    [[nodiscard]] QList<ConsoleButton*> buttons() const;

    [[nodiscard]] bool engineBusy() const { return m_engineBusy; }
    [[nodiscard]] bool resumesQueue() const { return m_resumesQueue; }
    // An engine update is running: the download button rests.
    void setEngineBusy(bool busy);
    // The download button would resume the waiting queue.
    void setResumesQueue(bool resumes);

    // `path` with the home folder written as "~".
    [[nodiscard]] static QString displayPath(const QString& path, const QString& home);

Q_SIGNALS:
    void pageRequested(WorkspacePage page);
    // The download button while idle, or Return in the link field.
    void startOrNudgeRequested();
    void optionsRequested();
    void detailsRequested();
    // After a paste: the link field should take the focus.
    void focusLinkRequested();

private:
    void build(QWidget* parent);
    void bind();
    void refreshLink();
    void refreshPaste();
    void refreshModes();
    void refreshFolder();
    void refreshDownload();
    void refreshDetails();
    void chooseQuality(int i);

    DownloadStore& m_store;
    QPointer<ConsoleContext> m_context;
    bool m_engineBusy = false;
    bool m_resumesQueue = false;

    LinkField* m_link = nullptr;
    ConsoleButton* m_paste = nullptr;
    ConsoleButton* m_video = nullptr;
    ConsoleButton* m_audio = nullptr;
    std::array<ConsoleButton*, 3> m_quality{};
    std::array<DownloadMode, 3> m_qualityModes{};
    ConsoleButton* m_folder = nullptr;
    ConsoleButton* m_change = nullptr;
    ConsoleButton* m_sites = nullptr;
    ConsoleButton* m_updates = nullptr;
    ConsoleButton* m_download = nullptr;
    RevealButton* m_options = nullptr;
    RevealButton* m_details = nullptr;
};
