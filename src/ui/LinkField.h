#pragma once

#include <QLineEdit>
#include <QPointer>

class ConsoleContext;

// The console's link field: plain text on the well the artwork draws, in the
// skin's ink. Its font comes from whoever places it, scaled with the canvas.
class LinkField final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkField)

public:
    // The text size in canvas units.
    static constexpr double fontSize = 26;

    LinkField(ConsoleContext* context, QWidget* parent = nullptr);

Q_SIGNALS:
    // Keyboard focus came or went: the window lights the link well with it.
    void focusChanged(bool focused);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();
    void applyMargins();

    QPointer<ConsoleContext> m_context;
};
