/*
 * Asks the playlist question as a modal QMessageBox. Its buttons follow PlaylistQuestion's list,
 * and the button the user clicks maps back to its choice.
 */
#include "ui/PlaylistAlert.h"

#include "queue/PlaylistQuestion.h"

#include <QList>
#include <QMessageBox>
#include <QPushButton>

PlaylistChoice askAboutPlaylist(const PlaylistOffer& offer, QWidget* parent) {
    const PlaylistQuestion question = PlaylistQuestion::forOffer(offer);

    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setText(question.messageText);
    box.setInformativeText(question.informativeText);

    QList<QPushButton*> buttons;
    for (const PlaylistQuestion::Button& button : question.buttons) {
        // Cancel buttons reject, the first other button accepts, and any later ones act.
        const auto role = button.choice == PlaylistChoice::cancel ? QMessageBox::RejectRole
                          : buttons.isEmpty()                     ? QMessageBox::AcceptRole
                                                                  : QMessageBox::ActionRole;
        buttons.append(box.addButton(button.text, role));
        if (button.choice == PlaylistChoice::cancel)
            box.setEscapeButton(buttons.last());
    }
    if (!buttons.isEmpty())
        box.setDefaultButton(buttons.first());

    box.exec();
    // Buttons were appended one per question entry, so their indexes match question.buttons. With
    // no button clicked, indexOf gives -1 and the answer is cancel.
    const qsizetype clicked = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return clicked >= 0 ? question.buttons.at(clicked).choice : PlaylistChoice::cancel;
}
