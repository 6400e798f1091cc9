#pragma once
// TCafeteriaFrame: the price list of a cafeteria prestation, embedded in
// the prestation editor. The grid lists the articles (family, label, price,
// key); the editors under it change the current row, the "+" row after the
// last article takes a new one, Delete removes one, and the keyboard button
// opens "Clavier cafétéria" to place them. The rules are TCafeteriaArticles'.
//
//   cafeteria->LoadPrestation(id);          // when a prestation of service 5 or 9 is shown
//   cafeteria->EnregistrerPrestation(id);   // inside the editor's validation
#include "terminals/devices/cafeteria_articles.h"
#include <QtWidgets/QFrame>

class QComboBox;
class QLineEdit;
class QPushButton;
class TExtendedGrid;

class TCafeteriaFrame : public QFrame {
  Q_OBJECT
public:
  explicit TCafeteriaFrame(QWidget* owner = nullptr);
  ~TCafeteriaFrame() override;

  // The prestation's articles; 0 does nothing.
  void LoadPrestation(int prestation);
  // Deletes the removed articles and writes the others, joining the
  // transaction the caller runs on the program's connection (its own
  // otherwise); errors reach the caller, nothing written.
  void EnregistrerPrestation(int prestation);
  // The articles' checks before the prestation's saving (TCafeteriaArticles::
  // Verifier): a refusal is a TSaisieException on the list, nothing written
  // and nothing typed lost.
  void VerifierArticles() const;
  // Whether the articles may be changed (the prestation is being edited):
  // otherwise the rows can be looked at, the editors are greyed and Delete
  // removes nothing.
  void SetSaisie(bool saisie);
  bool Saisie() const { return saisie_; }
  // Opens the keyboard editor on the list; without a sender (the prestation
  // is not being edited) it can only be looked at. Errors are shown.
  void ID_CAFETERIAARTICLETOUCHEGClick(QObject* sender);

  TCafeteriaArticles& Articles() { return articles_; }
  TExtendedGrid* Grille() const { return ID_CAFETERIALISTARTICLES; }
  int CurrentRow() const { return currentRow_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  enum class Editeur { Famille, Designation, Prix, Touche, TVA };
  void showRow(int row);
  void fillEditors(int row);
  void editorChanged(Editeur editeur);
  void priceLeft();
  void cellSelected(int row);
  void deleteCurrent();
  void placePlusRow();
  void activerEditeurs();

  TCafeteriaArticles articles_;
  bool updating_ = false;
  bool saisie_ = true;
  int currentRow_ = 0;

  TExtendedGrid* ID_CAFETERIALISTARTICLES;
  QComboBox* ID_CAFETERIAARTICLEFAMILLE;
  QLineEdit* ID_CAFETERIAARTICLEDESIGNATION;
  QLineEdit* ID_CAFETERIAARTICLEPRIX;
  QLineEdit* ID_CAFETERIAARTICLETOUCHE;
  QPushButton* ID_CAFETERIAARTICLETOUCHEG;
  QComboBox* ComboTVA;
};
