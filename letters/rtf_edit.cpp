#include "letters/rtf_edit.h"
#include "letters/rtf_lettre.h"
#include "platform/report/document_pdf.h"
#include <QtWidgets/QTextEdit>

// Text typed without a size of its own shows in the editor's font: it is
// kept in that size, as it was seen.
QByteArray GetRtfString(const QTextEdit* edit) {
  return EcrireRtf(*edit->document(), edit->document()->defaultFont().pointSizeF());
}

void SetRtfString(QTextEdit* edit, const QByteArray& rtf) {
  LireRtf(rtf, *edit->document());
  InstallerNumeroPage(*edit->document());
}
