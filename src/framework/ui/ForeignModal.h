#pragma once

class QDialog;

namespace fw {

// Lets a Qt dialog that is not one of our windows (a QFileDialog opened
// with open(), say) be answered and timed out by the test hooks
// (fw::testing::AnswerNextModal, ModalTimeoutOverride) like our own modal
// windows. Call it once the dialog shows; it does nothing else for the
// program.
void ReportForeignModal(QDialog* dialog);

}  // namespace fw
