#pragma once

#include <QPushButton>

class QMenu;

// A push button that opens a menu below itself with popup(): QPushButton's
// own menu support runs the menu in a nested event loop, which the window
// never does. The menu's arrow is drawn as the style draws it for menu buttons.
class ToolsMenuButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolsMenuButton)

public:
    explicit ToolsMenuButton(const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] QMenu* popupMenu() const { return m_menu; }
    // Opens the menu under the button, the first entry active for the keyboard.
    void openMenu();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QMenu* m_menu = nullptr;
};
