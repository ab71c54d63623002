#include "ui/SkinEditorView.h"

#include "skins/SkinStore.h"

SkinEditorView::SkinEditorView(SkinStore& skins, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_skins(skins) {
    setWindowTitle(tr("Skin Editor"));
}
