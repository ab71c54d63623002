#pragma once

#include "skins/SkinTheme.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>

// The console's printed words: the wordmark, the decor texts, the link
// symbol, the row labels and the idle tag line. They change only with the
// skin, the mode's family and whether the console is idle, so the content
// view renders them into its cached static image.
struct ConsoleLettering {
    Q_DECLARE_TR_FUNCTIONS(ConsoleLettering)

public:
    SkinTheme theme{};
    bool audioFamily = false;
    bool idle = true;

    // Draws in canvas units: the painter carries the canvas transform.
    void paint(QPainter& painter) const;

    // A key that changes whenever the drawing does, given the skin's key.
    [[nodiscard]] QString key(const QString& themeKey) const;

    // "Avenir Next" Heavy where installed, else Lato at its heaviest.
    [[nodiscard]] static QFont wordmarkFont();
};
