/*
 * Builds the Desktop callbacks for one window: clipboard reading, a window-modal folder chooser
 * and message box, a beep, URL opening, revealing files and the reply to a quit request. The
 * dialogs open without blocking and delete themselves on close. Their callbacks are wrapped in
 * Once, so each caller hears at most one answer, given when the dialog finishes or, failing that,
 * when it is destroyed. Off macOS, revealing uses the file manager's D-Bus ShowItems call and
 * falls back to opening the first file's folder.
 */
#include "platform/PlatformDesktop.h"

#include "platform/PlatformLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#endif

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A dialog's answer goes out exactly once: when it finishes, or, should it be
// destroyed unanswered (its window closed under it), as a dismissal then.
template <class Callback> class Once {
public:
    explicit Once(Callback callback)
        : m_callback(std::make_shared<Callback>(std::move(callback))) {}

    // Copies of a Once share one stored callback, and the first call swaps it for an empty one. So
    // when finished and destroyed both fire, only the first reaches the caller.
    template <class... Arguments> void operator()(Arguments&&... arguments) const {
        const Callback callback = std::exchange(*m_callback, Callback());
        if (callback)
            callback(std::forward<Arguments>(arguments)...);
    }

private:
    std::shared_ptr<Callback> m_callback;
};

QUrl folderOf(const QString& file) {
    return QUrl::fromLocalFile(QFileInfo(file).absolutePath());
}

void openUrl(const QUrl& url) {
    if (!QDesktopServices::openUrl(url))
        qCInfo(lcPlatform) << "Nothing could open" << url;
}

std::optional<QString> clipboardText() {
    // Without a GUI application, as under a plain QCoreApplication, there is no clipboard to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard reads as no text at all.
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

void chooseFolder(QWidget* window, const Desktop::FolderRequest& request, Desktop::FolderDone done) {
    auto* dialog = new QFileDialog(window, request.title, request.start);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, request.confirm);

    const Once<Desktop::FolderDone> answer(std::move(done));
    // Accepting with a selection gives the first chosen path; rejecting, or accepting with nothing
    // chosen, gives nullopt.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            answer(std::optional(chosen.first()));
        else
            answer(std::nullopt);
    });
    // The application is the receiver, not the dialog, so this connection does not depend on the
    // dialog's own lifetime. By the time WA_DeleteOnClose destroys an answered dialog, the
    // callback is already spent.
    QObject::connect(dialog, &QObject::destroyed, QCoreApplication::instance(),
                     [answer] { answer(std::nullopt); });
    dialog->open();
}

void ask(QWidget* window, const Desktop::Question& question, Desktop::Answer respond) {
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    switch (question.tone) {
    case Desktop::Question::Tone::question:
        box->setIcon(QMessageBox::Question);
        break;
    case Desktop::Question::Tone::information:
        // News from the application itself carries its own icon where the desktop has one.
        if (const QIcon icon = QGuiApplication::windowIcon(); !icon.isNull())
            box->setIconPixmap(icon.pixmap(64, 64));
        else
            box->setIcon(QMessageBox::Information);
        break;
    case Desktop::Question::Tone::warning:
        box->setIcon(QMessageBox::Warning);
        break;
    }
    box->setText(question.message);
    box->setInformativeText(question.informative);
    // The texts may carry a website's words (a playlist title): never markup.
    box->setTextFormat(Qt::PlainText);
    // setTextFormat covers only the main text, so the informative label is found by its text and
    // set to plain text as well.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == question.informative)
            label->setTextFormat(Qt::PlainText);
    }

    // One role for all keeps the buttons in the question's order on every desktop's layout.
    QList<QAbstractButton*> buttons;
    for (const QString& text : question.buttons)
        buttons.append(box->addButton(text, QMessageBox::ActionRole));
    // Indices outside the button list leave no default or escape button.
    if (question.defaultButton >= 0 && question.defaultButton < buttons.size())
        box->setDefaultButton(qobject_cast<QPushButton*>(buttons.at(question.defaultButton)));
    if (question.cancelButton >= 0 && question.cancelButton < buttons.size())
        box->setEscapeButton(buttons.at(question.cancelButton));

    const Once<Desktop::Answer> answer(std::move(respond));
    const int dismissed = question.cancelButton;
    // Answers with the clicked index, or the cancel index when nothing in the list was clicked.
    // With buttons Keep, Delete, Cancel and cancelButton 2, pressing Escape answers 2, and so does
    // a box destroyed unanswered.
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, answer, dismissed](int) {
        const qsizetype clicked = buttons.indexOf(box->clickedButton());
        answer(clicked >= 0 ? int(clicked) : dismissed);
    });
    QObject::connect(box, &QObject::destroyed, QCoreApplication::instance(),
                     [answer, dismissed] { answer(dismissed); });
    box->open();
}

void replyToQuit(bool proceed) {
    // Queued, so the caller's stack unwinds before the event loop is told to quit; a refusal does
    // nothing.
    if (proceed && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
}

} // namespace

#ifndef Q_OS_MACOS
void revealFiles(const QStringList& files, const QDBusConnection& bus,
                 const std::function<void(const QUrl&)>& open) {
    if (files.isEmpty())
        return;
    // Every fallback opens only the folder of the first file.
    const QUrl folder = folderOf(files.first());
    if (!bus.isConnected()) {
        qCInfo(lcPlatform) << "No session bus to reveal files on; opening" << folder;
        open(folder);
        return;
    }
    QStringList uris;
    for (const QString& file : files)
        uris << QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    // The empty second argument is the startup id.
    call << uris << QString();
    // The watcher has no parent and deletes itself once the reply is in.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [open, folder](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) {
                             qCInfo(lcPlatform)
                                 << "The file manager did not show the files:" << finished->error().message()
                                 << "- opening" << folder;
                             open(folder);
                         }
                         finished->deleteLater();
                     });
}
#endif

Desktop platformDesktop(QWidget* window) {
    // A QPointer, so that once the window is gone the dialogs get a null parent instead of a
    // dangling one.
    const QPointer<QWidget> parent(window);
    Desktop desktop;
    desktop.clipboardText = clipboardText;
    desktop.chooseFolder = [parent](const Desktop::FolderRequest& request, Desktop::FolderDone done) {
        chooseFolder(parent.data(), request, std::move(done));
    };
    desktop.ask = [parent](const Desktop::Question& question, Desktop::Answer answer) {
        ask(parent.data(), question, std::move(answer));
    };
    desktop.beep = [] { QApplication::beep(); };
    desktop.open = openUrl;
#ifdef Q_OS_MACOS
    // The folder, not the selection: close enough without a Cocoa bridge.
    desktop.reveal = [](const QStringList& files) {
        // Opens the first file's folder; an empty list does nothing.
        if (!files.isEmpty())
            openUrl(folderOf(files.first()));
    };
#else
    desktop.reveal = [](const QStringList& files) {
        revealFiles(files, QDBusConnection::sessionBus(), openUrl);
    };
#endif
    desktop.replyToQuit = replyToQuit;
    return desktop;
}
