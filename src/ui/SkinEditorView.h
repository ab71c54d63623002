#pragma once

#include <QWidget>

class SkinStore;

// The skin editor window: recolours the current skin live in the console and
// saves the result as the user's own skin.
class SkinEditorView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkinEditorView)

public:
    // A top-level window; the caller shows it.
    explicit SkinEditorView(SkinStore& skins, QWidget* parent = nullptr);

private:
    SkinStore& m_skins;
};
