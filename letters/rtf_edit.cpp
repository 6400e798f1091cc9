#include "letters/rtf_edit.h"
#include "letters/rtf_lettre.h"
#include "platform/report/document_pdf.h"
#include <QtWidgets/QTextEdit>

QByteArray GetRtfString(const QTextEdit* edit) { return EcrireRtf(*edit->document()); }

void SetRtfString(QTextEdit* edit, const QByteArray& rtf) {
  LireRtf(rtf, *edit->document());
  InstallerNumeroPage(*edit->document());
}
