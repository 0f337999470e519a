/*
 * Registers an outside dialog with the test hooks. It reports the dialog closed when it finishes
 * or is destroyed, and gives the hooks a way to reject it.
 */
#include "framework/ui/ForeignModal.h"

#include "framework/ui/Testing.h"

#include <QDialog>
#include <QPointer>

namespace fw {

void ReportForeignModal(QDialog* dialog) {
    if (dialog == nullptr) return;
    // The guard makes the reject callback do nothing once the dialog is gone.
    QPointer<QDialog> guard(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] { testing::detail::ModalClosed(dialog); });
    QObject::connect(dialog, &QObject::destroyed, [dialog] { testing::detail::ModalClosed(dialog); });
    testing::Modal modal;
    modal.widget = dialog;
    testing::detail::ModalOpened(modal, [guard] {
        if (guard) guard->reject();
    });
}

}  // namespace fw
