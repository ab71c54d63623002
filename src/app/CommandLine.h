#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class SkinStore;

// What the command line asks for: `tapewell [LINK…]` queues links;
// --help, --version and --list-skins print and end.
struct CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Action { run, help, version, listSkins, error };

    Action action = Action::run;
    QStringList links;
    // The help text, or what was wrong with the arguments.
    QString text;

    // `arguments` include the program name, as QCoreApplication::arguments() gives them.
    [[nodiscard]] static CommandLine parse(const QStringList& arguments);
    // Whether `arguments` only ask for text: such a start needs no window and no display.
    [[nodiscard]] static bool printsOnly(const QStringList& arguments);
    // "Tapewell 1.10.0".
    [[nodiscard]] static QString versionText();
    // One "id<TAB>name" line per listed skin, in the store's order.
    [[nodiscard]] static QString skinList(const SkinStore& skins);
};
