/*
 * Turns Tapewell's arguments into a CommandLine value: an action with its text, or the links to
 * queue. parse relies on QCommandLineParser with help, version and list-skins options; printsOnly
 * is a quick scan that needs no parser, and versionText and skinList build the text printed for
 * two of the actions.
 */
#include "app/CommandLine.h"

#include "skins/SkinStore.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

const QString listSkinsName = u"list-skins"_s;

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(tr("Downloads video and audio from the links yt-dlp supports."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption listSkins(listSkinsName,
                                       tr("Prints the skins Tapewell finds, one “id<TAB>name” line each."));
    parser.addOption(listSkins);
    parser.addPositionalArgument(u"links"_s, tr("Links to queue, as if dropped on the window."),
                                 tr("[link…]"));

    // A parse error does not end things here: a help, version or list-skins option given with it
    // still wins below.
    const bool parsed = parser.parse(arguments);
    CommandLine result;
    // A request for text wins over anything else on the line.
    if (parser.isSet(help) || parser.isSet(u"help-all"_s)) {
        result.action = Action::help;
        result.text = parser.helpText();
    } else if (parser.isSet(version)) {
        result.action = Action::version;
    } else if (parser.isSet(listSkins)) {
        result.action = Action::listSkins;
    } else if (!parsed) {
        result.action = Action::error;
        result.text = parser.errorText();
    } else {
        // Only on a clean parse with no printing option are the links filled, possibly with none.
        result.links = parser.positionalArguments();
    }
    return result;
}

bool CommandLine::printsOnly(const QStringList& arguments) {
    // Index 0, the program name, is skipped; an argument after -- is a link, so the scan stops
    // there.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == u"--"_s)
            return false;
        // Only exact matches count, so joined short flags such as -hv are not seen by this scan.
        for (const QString& option : {u"-h"_s, u"-?"_s, u"--help"_s, u"--help-all"_s, u"-v"_s, u"--version"_s,
                                      QString(u"--"_s + listSkinsName)}) {
            if (argument == option)
                return true;
        }
    }
    return false;
}

QString CommandLine::versionText() {
    return u"Tapewell "_s + QStringLiteral(TAPEWELL_VERSION);
}

QString CommandLine::skinList(const SkinStore& skins) {
    QString list;
    for (const SkinEntry& entry : skins.entries())
        list += entry.id + u'\t' + entry.name + u'\n';
    return list;
}
