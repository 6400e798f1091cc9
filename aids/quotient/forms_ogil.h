#pragma once
// The family-quotient windows of an individual: his OGIL registration of
// the quarter (and of the next school year), the dialog of the ticket start
// date and quarter, the registration of any active individual, and the date
// of validation of his quotient in his file.
//
//   int tranche = TFormOgilIndividu::Executer(individu, trancheActuelle, false);   // -1: nothing changed
#include "aids/quotient/frame_quotient_familial_ogil.h"
#include "foundation/ui/form_modale.h"
#include "platform/base/date_time.h"
#include <QtWidgets/QFrame>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TZyldateEdit;
class TZylClientDataSet;
class DataSet;

// "Quotient familial": from which date the ticket tranche applies and, for
// a flat-rate diner, whether the registration is for this quarter or the
// next; or the list of the individual's registrations.
class TFormQFDateDebutTicket : public TFormModale {
  Q_OBJECT

public:
  TFormQFDateDebutTicket(bool forfait, bool troisiemeTrimestre, bool date, QWidget* parent = nullptr);

  QGroupBox* RadioGroupForfait;  // "Forfait"
  QRadioButton* RadioTrimestreCourant;
  QRadioButton* RadioTrimestreSuivant;
  QWidget* PaneldateDebut;
  TZyldateEdit* DateEdit;
  QPushButton* ButtonDebutTrimestre;
  QGroupBox* GroupBoxTranches;  // "Tranches"
  QTableWidget* DBCtrlGrid1;
  QPushButton* buttondelete;
  QPushButton* ButtonAdd;
  QPushButton* Valider;
  QPushButton* Annuler;

  DateTime GetDate() const;
  bool TrimestreCourantChoisi() const;
  // The dialog on the registrations of the OGIL individual module, as a list.
  static void AfficherTranches(QWidget* parent = nullptr);
  // The list mode of a dialog made here.
  void ModeListe();

  void ButtonDebutTrimestreClick();
  void ValiderClick();
  void AnnulerClick();
  void DBCheckBox1Click();
  void ButtonAddClick();

private:
  void remplirListe();
  int memorise_ = 0;
};

class TFormOgilIndividu : public TFormModale {
  Q_OBJECT

public:
  explicit TFormOgilIndividu(int individu, QWidget* parent = nullptr);
  ~TFormOgilIndividu() override;

  // Shows the form modally; the tranche the individual's file takes, -1
  // unless validated.
  static int Executer(int individu, int tranche, bool anneeSuivanteSeule);
  // What Executer runs in place of the modal form when set (a test of the file answers).
  using Execution = std::function<int(int individu, int tranche, bool anneeSuivanteSeule)>;
  static Execution& Executeur();
  // When set, answers the date dialog of the validation in place of the user
  // (tests): true when validated.
  using DemandeDate = std::function<bool(TFormQFDateDebutTicket&)>;
  static DemandeDate& DemanderDate();

  QPushButton* Valider;
  QPushButton* Annuler;
  QPushButton* ButtonAllIndividus;
  QPushButton* Fermer;
  QGroupBox* GroupBoxAnneeSuivante;
  TFrameQuotientFamilialOGIL* FrameQuotientFamilialOGIL_AnneeSuivante;
  QGroupBox* GroupBoxAnneeCourante;
  QLabel* LabelAnneeSuivante;
  TFrameQuotientFamilialOGIL* FrameQuotientFamilialOGIL1;
  QLabel* LabelTrimestreSuivant;
  QLabel* LabelTrancheTicketDateDebut;
  QPushButton* ButtonDateDebut;
  QGroupBox* GroupBoxUser;
  QLineEdit* Edit_Date_create;
  QLineEdit* Edit_date_maj;
  QWidget* Panel1;
  QLineEdit* EditNom;
  QLineEdit* EditPrenom;

  // From the finance module's family-quotient computation of the individual.
  bool ForfaitQF = false;
  bool TicketQF = false;
  bool Collegien = false;
  QString NomMemorise, PrenomMemorise;

  void Charger(int tranche, bool anneeSuivanteSeule);
  void ChargerInscriptions(bool recharger);
  // Steps 1 to 7 of the validation; false when an error was shown.
  bool ValiderClick();
  void Enregistrer(bool forfait, bool trimestreCourant, DateTime date, bool avecDate);
  void ButtonDateDebutClick();
  void ButtonAllIndividusClick();
  void EnregistrerNoms();
  int Resultat() const;
  bool AnneeSuivanteVisible() const;

protected:
  void FormCreate() override;

private:
  void lireDrapeaux();
  int individu_;
  bool anneeSuivanteSeule_ = false;
  int inscriptionChoisie_ = 0;
  DateTime dateChoisie_;
  int trancheTrimestreCourant_ = -1, trancheTrimestreSuivant_ = -1, trancheChoisie_ = -1;
  bool valide_ = false;
};

// "Quotient familial": the registration of the current quarter of any
// active individual chosen in a list.
class TFormOgil_AllIndividus : public TFormModale {
  Q_OBJECT

public:
  explicit TFormOgil_AllIndividus(QWidget* parent = nullptr);
  ~TFormOgil_AllIndividus() override;

  QComboBox* DBLookupComboBox1;
  QPushButton* ButtonSelectIndividu;  // "Sélectionner un individu"
  TFrameQuotientFamilialOGIL* FrameQuotientFamilialOGIL1;
  QLineEdit* EditNom;
  QLineEdit* EditPrenom;
  QLineEdit* Edit_Date_create;
  QLineEdit* Edit_date_maj;
  QPushButton* Valider;
  QPushButton* Fermer;
  QString NomMemorise, PrenomMemorise;

  void Afficher(int individu, int tranche);
  void DBLookupComboBox1Click();
  void ButtonSelectIndividuClick();
  bool ValiderClick();
  int Individu() const { return individu_; }
  // The window's list of individuals, as the shared individual picker uses it.
  DataSet& Liste();

  // The shared individual picker on the given list: the id chosen, 0 when
  // none. The individuals' windows install it (they own the picker).
  static std::function<int(DataSet& liste)> ChoisirIndividu;

private:
  std::unique_ptr<TZylClientDataSet> liste_, inscription_;
  int individu_ = 0;
};

// The date of validation of the individual's quotient (INDIVIDU.
// QUOTIENT_FAMILIAL_DATE) in his file; "..." empties it. The file sets its
// edit state.
class TFrameDateQF : public QFrame {
  Q_OBJECT

public:
  explicit TFrameDateQF(QWidget* parent = nullptr);
  TZyldateEdit* DateEdit;
  QPushButton* ButtonValidationQuotient;  // "...", hint "Validation quotient"
  QLabel* LabelVide;                      // shown when the field is null
  // The individual's record the date edits.
  void SetDataSet(DataSet* individu);
  void Afficher();
  void SetEdition(bool edition);
  void ButtonValidationQuotientClick();

private:
  DataSet* individu_ = nullptr;
  bool edition_ = false;
  bool chargement_ = false;
};

// Registers TFormOgil_AllIndividus under its class.
void EnregistrerFenetresQuotientFamilial();

// The operator's names remembered for the workstation ("OGIL_NOM_USER", "OGIL_PRENOM_USER").
QString NomOperateurOgil();
QString PrenomOperateurOgil();
void MemoriserOperateurOgil(const QString& nom, const QString& prenom);
