#pragma once
// "Détail des passages": the cafeteria and common-room passages of a day or
// of one individual, or one given passage, with their article lines. The
// individual's file opens it on a passage; the menu in day mode.
//   TFormDetailCafet detail(passage);
//   detail.ShowModal();
//   if (detail.Changed()) ...reload
#include "foundation/ui/form_modale.h"
#include "terminals/passages/detail_cafet.h"
#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class TZyldbGrid;

class TFormDetailCafet : public TFormModale {
  Q_OBJECT
public:
  // Passage 0: the day's passages. Without a connection: the program's.
  explicit TFormDetailCafet(int passage = 0, QWidget* parent = nullptr, SqlConnection* connexion = nullptr);
  ~TFormDetailCafet() override;

  int ShowModal() { return exec(); }
  bool Changed() const { return detail_->Changed; }
  TDetailCafet& Detail() { return *detail_; }

  QLabel *LabelDate, *LabelListe, *LabelIndividu;
  QDateEdit* DateEdit;
  QPushButton *BtnIndividu, *BtnAucunIndividu, *BtnVoirTous, *BtnSupprimerPassage, *BtnSupprimerArticle;
  TZyldbGrid *GridPassages, *GridDetail;

  // The individual chosen in the search window (0: none, with his "nom
  // prenom"); set by the windows' registration, which sees the search.
  static std::function<int(QString& nom)> ChoisirIndividu;

  void Charger();
  void ChoisirIndividuClick();
  void AucunIndividuClick();
  void SupprimerArticleClick();
  void SupprimerPassageClick();
  void VoirTousClick();

private:
  std::unique_ptr<TDetailCafet> detail_;
  bool chargement_ = false;
};
