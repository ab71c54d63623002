#pragma once

#include "skins/SkinPalette.h"
#include "skins/SkinTheme.h"

#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class ColorSwatch;
class QColorDialog;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class SkinStore;

// The skin editor window: recolours the current skin live in the console and
// saves the result as the user's own skin. Every edit changes the draft and
// is shown through the store's preview, at most once a frame; closing without
// saving goes back to the skin as it was.
//
// Controls carry object names for tests and tools: "skinName", "nameNote",
// "family-<key>", "colour-<key>" (the Text group), "all-<key>" (All colours),
// "glowStrength", "glowSpeed", "buttonCorners", "lampSegments", "surface",
// "allColours", "error", "startOver", "showFile", "cancel", "saveSkin"; the open
// colour dialog is "colourDialog".
class SkinEditorView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkinEditorView)

public:
    // The longest wait between an edit and its preview: one frame at 60 Hz.
    static constexpr int frameMs = 16;

    // A top-level window; the caller shows it.
    explicit SkinEditorView(SkinStore& skins, QWidget* parent = nullptr);
    ~SkinEditorView() override;

    [[nodiscard]] const SkinTheme& draft() const { return m_draft; }
    [[nodiscard]] const SkinTheme& original() const { return m_original; }
    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] const QString& editingID() const { return m_editingID; }
    [[nodiscard]] bool saved() const { return m_saved; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] bool showAll() const { return m_showAll; }
    // The text under the name field.
    [[nodiscard]] QString note() const;
    // Whether the current skin lies in the personal folder, so saving updates it.
    [[nodiscard]] bool editsPersonalSkin() const;

    void setShowAll(bool show);

    // The buttons' actions.
    void save();
    void startOver();
    void cancel();

    [[nodiscard]] QSize sizeHint() const override { return {440, 720}; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using Family = std::function<SkinPalette::Family(const QColor&)>;

    void build();
    QWidget* buildName();
    QWidget* buildLight();
    QWidget* buildButtons();
    QWidget* buildBody();
    QWidget* buildText();
    QWidget* buildAllColours();
    QWidget* buildButtonRow();
    ColorSwatch* addSwatch(QFormLayout* form, const QString& key, const QString& label, const QString& help,
                           const QString& objectName, Family family);
    QSlider* addSlider(QFormLayout* form, const QString& label, const QString& objectName, int minimum,
                       int maximum, std::function<QString(int)> valueText, std::function<void(int)> apply);

    void begin();
    void pickColour(const QString& key, const QString& title, const Family& family);
    void closeColourDialog();
    void chooseSurface(int index);
    // After every edit of the draft: the controls follow and a preview is due.
    void draftChanged();
    void schedulePreview();
    void showPreview();
    void cancelPreview();
    void sync();
    void syncSurface();
    void setError(const std::optional<QString>& error);

    SkinStore& m_skins;
    // Whether the store still exists when this window goes.
    QPointer<SkinStore> m_store;
    SkinTheme m_draft;
    SkinTheme m_original;
    QString m_name;
    QString m_editingID;
    bool m_saved = false;
    std::optional<QString> m_error;
    bool m_showAll = false;
    // Closed but kept: the next show starts afresh.
    bool m_closed = false;
    // A preview of this pass reached the store, so leaving must revert it.
    bool m_previewed = false;
    // Controls are being set from the draft, not by the user.
    bool m_syncing = false;

    QTimer m_previewTimer;
    QElapsedTimer m_sincePreview;

    QLineEdit* m_nameField = nullptr;
    QLabel* m_note = nullptr;
    QMap<QString, ColorSwatch*> m_swatches; // by object name
    QMap<QString, QString> m_swatchKeys;    // object name to colour key
    QSlider* m_strength = nullptr;
    QSlider* m_speed = nullptr;
    QSlider* m_corners = nullptr;
    QSpinBox* m_segments = nullptr;
    QComboBox* m_surface = nullptr;
    QToolButton* m_allToggle = nullptr;
    QWidget* m_allColours = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_startOver = nullptr;
    QPushButton* m_showFile = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPointer<QColorDialog> m_colourDialog;
};
