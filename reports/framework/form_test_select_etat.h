#pragma once
// TFormTestSelectEtat: the tabbed selection on its own ("Etablissement" and
// "Division"), with the button "GetSQLClause" that writes the condition it
// gives as a line of the memo: a check of the pages against the database.
#include "foundation/ui/form_modale.h"

class QPlainTextEdit;
class QPushButton;
class TEtatsSelectFrame;

class TFormTestSelectEtat : public TFormModale {
  Q_OBJECT
public:
  explicit TFormTestSelectEtat(QWidget* parent = nullptr);
  ~TFormTestSelectEtat() override;

  TEtatsSelectFrame* EtatsSelectFrame1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* ButtonGetSQLClause = nullptr;

  void ButtonGetSQLClauseClick();
};
