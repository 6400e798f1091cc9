#pragma once
// TFEditeurReference: the common base of the editors of the school's small
// reference tables (towns, bank organisations, groups, owner kinds, access
// types, fee products, other scholarships, payment modes, zones) and of the
// establishments and readers editors. Over one dataset it adds to the
// navigator:
//   - "Ajouter" validates a record still being created first, and stays
//     enabled so that records can be chained; the identity panel is enabled
//     while a record is added or changed, disabled while browsing;
//   - "Valider" refuses an empty designation where the table needs one
//     ("Absence de désignation"), runs the member's checks (Verifier) and
//     validates;
//   - "Supprimer" refuses a row still named elsewhere (ReferencesUtilisees)
//     before the navigator's question.
// A member builds its controls in its constructor (AjouterChamp) and
// overrides the hooks it needs.
#include "app/data/modele_form.h"
#include "app/session/droits_actions.h"
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class DataLink;
class DataSet;
class QLabel;
class TDBEdit;

class TFEditeurReference : public TFrmModele {
  Q_OBJECT
public:
  struct Description {
    QString Nom;                 // the form's object name
    QString Titre;               // its caption
    QString Table;               // the table edited (for the references)
    QString ListeNavigateur = QStringLiteral("DESIGNATION");  // the quick-choice combo's fields
    bool DesignationRequise = true;  // "Absence de désignation"
    bool Suppression = true;         // a delete button
    bool AutoApply = true;           // the navigator applies at each validation and deletion
    bool ChampsToujoursActifs = false;  // the identity panel stays enabled
    bool TriDesignation = true;      // listed by designation (sorted in memory)
    bool FermerDataSet = false;      // the dataset is closed with the window
    QStringList SupprimesAvec;       // tables whose rows are deleted with the row (not counted)
    // The right its writes need, checked in the handlers before anything
    // (the menu that opens it hides it without that right): a rights domain
    // (also applied to the navigator, AppliquerDroits) or a function right;
    // -1: none.
    int Domaine = -1;
    int Fonction = -1;
  };

  ~TFEditeurReference() override;

  TNavFrame* NavFrame1;
  QWidget* PanelIdentite;
  QLabel* LabelDesignation;
  TDBEdit* EditDesignation;

  const Description& Desc() const { return desc_; }
  DataSet* Donnees() const { return donnees_; }
  // The current row's ID (0 when none).
  int IdCourant() const;

  void FormCreate() override;
  void FormShow() override;
  void FormClose(bool& fermer) override;
  virtual void NavFrame1AjouterClick();
  virtual void NavFrame1ModifierClick();
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  virtual void NavFrame1SupprimerClick();
  // Enables or disables the identity panel.
  void SetEdition(bool edition);

protected:
  TFEditeurReference(const Creation& creation, DataSet* donnees, Description description);

  // A caption and its edit on the identity panel, bound to `champ`.
  TDBEdit* AjouterChamp(const QString& libelle, const QString& champ, int x, int y, int largeurLibelle, int largeur);
  // Hooks.
  virtual void ApresAjout() {}
  virtual void ApresModification() {}
  // The member's checks before the validation (TSaisieException keeps the record in edit).
  virtual void Verifier() {}
  // Writes what the controls hold that the data links do not (boxes), before the post.
  virtual void EcrireControles() {}
  // The validation itself: the navigator's (post, and apply when it applies).
  virtual void Valider();
  virtual void ApresValidation() {}
  virtual void ApresAnnulation() {}
  // Whether the current row may be deleted at all (asked before the references).
  virtual bool SuppressionPermise() { return true; }
  // The deletion once the references allow it: the navigator's question and deletion, then the apply.
  virtual void Supprimer();
  virtual void ApresSuppression() {}
  // The controls show another row (after a move or a validation).
  virtual void AfficherCourant() {}
  void MasterCDSChange(DataSet& dataSet) override;
  // Applies the dataset's pending changes (0 errors allowed); false when a row was refused.
  bool Appliquer();
  // The typed values not yet left go into their fields.
  void PrendreSaisies();
  // Raises the refusal of the profile's right for `action` (Desc().Domaine, Desc().Fonction).
  void ExigerDroits(ActionDroit action) const;

  QPointer<DataSet> donnees_;
  TZylClientDataSet requete_;
  Description desc_;

private:
  // A value typed while browsing (the panel stays enabled) puts the record in
  // edit: the navigator follows, so that "Valider" saves it and closing warns first.
  void SuivreSaisie();
  std::unique_ptr<DataLink> suiviSaisie_;
  QString ordreModule_;
};
