#pragma once
// What the two payment-file windows share: "Fichier de paiement"
// (TFDisquetteBanque, fixed-length records) and "Fichier de paiement SEPA"
// (TSEPAVirementForm). The main window sets the kind of receipts
// (TypeDisquette: "BoursesVirements", "FinancesVirements",
// "FinancesPrelevements" or 0..2) before showing one. Both select the
// establishments (a checked list and the establishment whose details are
// shown when several establishments have a number, the establishments' frame
// otherwise) and the regimes, keep the file's folder in the settings, enable
// OK by the kind's right, show the SQL conditions on "Test", and preview the
// cover sheet of each file.
// A window builds its own frames and groups between the shared ones:
//   TFDisquetteBanque::TFDisquetteBanque(QWidget* parent)
//       : TFFichierPaiement(parent, TTypeDisquette::FinancesVirements) {
//     auto* l = new QVBoxLayout(this);
//     QVBoxLayout* ls = CreerSelection(l, {FSelectEtablissement,
//     FSelectDivision, FSelectRegime});
//     ... ls->addLayout(the period's row); lf->addLayout(LigneDossier(), ...);
//     l->addLayout(LigneBoutons());
//     Charger();                        // the lists, the folder, the buttons
//     ServicesParDefaut(Services);      // the run's messages and questions
#include <QtCore/QMap>
#include <QtCore/QVariant>
#include <initializer_list>

#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/ui/form_modale.h"
#include "foundation/ui/rich_edit_info_form.h"

class ClientDataSet;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TFrameSelect;
class TZylDatasetCheckListBox;

class TFFichierPaiement : public TFormModale {
  Q_OBJECT
  Q_PROPERTY(QString TypeDisquette READ TypeDisquetteTexte WRITE SetTypeDisquetteTexte)
 public:
  ~TFFichierPaiement() override;

  TFrameSelect *FSelectEtablissement;
  TFrameSelect *FSelectRegime;
  QGroupBox *PanelChoixEtab = nullptr;
  TZylDatasetCheckListBox *CheckListBoxEtab = nullptr;
  QComboBox *ComboBoxEtab = nullptr;
  QLineEdit *DirectoryEdit;
  QPushButton *BoutonDossier;
  QPushButton *Valider;
  QPushButton *Annuler;
  QPushButton *Test;

  TTypeDisquette GetTypeDisquette() const { return type_; }
  // The window's captions, dates and groups for the kind.
  virtual void SetTypeDisquette(TTypeDisquette type) = 0;
  QString TypeDisquetteTexte() const;
  // A name or a digit; anything else gives the window's own kind.
  void SetTypeDisquetteTexte(const QString &texte);

  // The establishment chosen in the list, the main one otherwise.
  int GetEtablissementCourant() const;
  void ComboBoxEtabClick();
  // One numbered establishment checked: its details; otherwise the main one's.
  void CheckListBoxEtabClickCheck();
  // "and " + establishments, divisions, regimes and the period.
  virtual QString GetConditionsSQL() const = 0;
  virtual void ValiderClick() = 0;
  void TestClick();

 protected:
  TFFichierPaiement(QWidget *parent, TTypeDisquette parDefaut);

  // The "Sélection des mouvements" group: the frames in their order, then
  // the establishments' panel; its layout, for the period's row.
  QVBoxLayout *CreerSelection(QVBoxLayout *fenetre, std::initializer_list<QWidget *> cadres);
  // The folder's edit and its "..." button.
  QHBoxLayout *LigneDossier();
  // "Test" (hidden), then OK and "Annuler" on the right.
  QHBoxLayout *LigneBoutons();
  // An upper-case edit where typing stops at `longueur` characters. A value
  // the window puts in (ChargerTexte) is kept whole, as the database holds
  // it: the run checks its length, and the file and the database get it
  // uncut.
  static QLineEdit *EditionMajuscules(QWidget *parent, const char *nom, int longueur);
  // Puts a stored value, upper-cased and whole, into such an edit.
  static void ChargerTexte(QLineEdit *edition, const QString &texte);
  // Fills the establishments' and regimes' frames, shows the establishments'
  // panel when several have a number, reads the folder back and connects
  // the shared buttons. Called once the window's own widgets exist.
  void Charger();
  // Shows the establishment's bank details.
  virtual void ChargerEtablissement(int id) = 0;
  // The establishments' part of the conditions and of the selections' text.
  QString ConditionEtablissements() const;
  QString SelectionEtablissements() const;
  // The messages, questions and lists of the run, in dialogs.
  template <class Services>
  static void ServicesParDefaut(Services &s) {
    s.Message = [](const QString &m) { AfficheMessage(m); };
    s.Question = [](const QString &q) { return ConfirmerOuiNon(q, false); };
    s.AfficherLignes = [](const QString &titre, const QString &message, const QStringList &lignes) {
      AfficherResultatLignes(lignes, titre, message);
    };
  }
  // The cover sheet's rows: the text columns (70 characters), then MONTANT.
  static void ChampsCouverture(ClientDataSet &cds, std::initializer_list<const char *> textes);
  // Previews the cover sheet `modele` over its rows, with its variables.
  void ApercuCouverture(ClientDataSet &lignes, const QString &modele, const QMap<QString, QVariant> &variables);
  // Keeps the folder in the settings.
  void done(int result) override;

  TTypeDisquette type_;
  int principal_ = 0;

 private:
  TTypeDisquette parDefaut_;
};
