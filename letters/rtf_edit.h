#pragma once
// A rich edit's content as the letters keep it: RTF (letters/rtf_lettre.h).
//   SetRtfString(Editeur, modele);          // shows the model, page numbers included
//   QByteArray rtf = GetRtfString(Editeur);
#include <QtCore/QByteArray>

class QTextEdit;

QByteArray GetRtfString(const QTextEdit* edit);
void SetRtfString(QTextEdit* edit, const QByteArray& rtf);
