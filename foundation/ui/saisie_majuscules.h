#pragma once
// An edit whose letters are upper-cased as they are typed (names, drawees,
// telephone numbers of record forms). A text the form sets is shown as it is.
//   SaisieMajuscules(EditNom);
class QLineEdit;

void SaisieMajuscules(QLineEdit* edit);
