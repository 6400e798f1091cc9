#pragma once
// The wallet panel of "Gestion des comptes": a wallet's figures, either as
// they stand ("Situation antérieure") or as the user retypes them
// ("Nouvelle situation"). The panel only shows and collects: what a typed
// figure does is the correction model's (finance/modif_porte_monnaies.h).
#include "finance/modif_porte_monnaies.h"
#include <QtWidgets/QFrame>
#include <functional>

class QLabel;
class QLineEdit;
class QGridLayout;

class TFramePM : public QFrame {
  Q_OBJECT
public:
  explicit TFramePM(bool nouvelleSituation, QWidget* parent = nullptr);

  QLabel* Caption;
  QLineEdit *EditSA, *EditMt, *EditPayed, *EditRO, *EditAides, *EditBourses, *EditRepasConso, *EditSolde;
  QLabel *LabelSA, *LabelMt, *LabelPayed, *LabelRO, *LabelAides, *LabelBourses, *LabelRepasConso, *LabelSolde;

  bool NouvelleSituation() const { return nouvelle_; }
  // The id of the wallet last shown.
  int IdPorteMonnaie = 0;

  // Shows the figures with the page's fields; the edit the user is typing
  // in keeps its text.
  void Afficher(int id, const TValeursPM& valeurs, const TAffichagePM& affichage);
  // The edits of the new situation the page lets the user change, when
  // `edition`; everything else read-only.
  void SetEdition(bool edition);

  // A figure typed by the user (only while its edit has the focus).
  std::function<void(ChampPM, const QString& texte)> OnSaisie;
  // The meals edit left with a text.
  std::function<void(const QString& texte)> OnRepasQuitte;

private:
  void ligne(QGridLayout* grille, int rang, QLabel*& label, QLineEdit*& edit, const char* nomLabel, const char* nomEdit,
             const QString& texte);
  void montrer(QLabel* label, QLineEdit* edit, bool visible);
  void texte(QLineEdit* edit, const QString& t);
  void brancher(QLineEdit* edit, ChampPM champ);

  bool nouvelle_;
  bool edition_ = false;
  TAffichagePM affichage_;
};
