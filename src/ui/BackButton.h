#pragma once

#include "ui/CanvasButton.h"

// The pages' way home: an arrow and "Back to download", plain, without a
// key-cap. Drawn in canvas units; focus key "back".
class BackButton final : public CanvasButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackButton)

public:
    explicit BackButton(ConsoleContext* context, QWidget* parent = nullptr);

    // The width it needs, in canvas units, and its height.
    [[nodiscard]] double naturalWidth() const;
    static constexpr double height = 32;

protected:
    void paintEvent(QPaintEvent* event) override;
};
