#pragma once
// The windows of the deletion tool and of the small deletion and repair
// dialogs of the tools window, and the family-quotient frame of its page
// "Quotient familial". Their rules are in admin_services
// (outil_suppression.h, outils_maintenance.h, outils_reparations.h); these
// gather the selection and pass the clicks on.
//
//   TFormSuppression f;  f.exec();          // "Suppression", SuppressionEnCours set while it lives
//   TFormDeleteMouv d;   d.exec();
//
// EnregistrerFenetresOutils registers them in the window-class registry by
// their class names, so that the menus and the tools window open them.
#include "admin/outil_suppression.h"
#include "foundation/ui/form_modale.h"
#include "platform/base/date_time.h"
#include <QtCore/QHash>
#include <QtWidgets/QFrame>
#include <memory>

class DatasetListBox;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TFrameHistoriqueMouvement;
class TFrameSelect;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TSelectMultipleIndividuFrame;
class TZylClientDataSet;
class TZylDateBetweenPanel;
class TZyldateEdit;

void EnregistrerFenetresOutils();

// The repairs as the tools window runs them, with the program's windows
// (the typed integers, the result windows, the hourglass).
void LancerVerificationAides();
// "Maj RO": the memo receives the lines.
void LancerMajRemisesOrdre(DateTime depuis, QPlainTextEdit* memo);
void LancerMajRemisesOrdreTrimestreCourant();
void LancerVerificationTranches(bool trancheJ);
void LancerReportOgilTrimestre();

// ------------------------------------------------------------ the deletion tool
class TFormSuppression : public TFormModale {
  Q_OBJECT
public:
  explicit TFormSuppression(QWidget* parent = nullptr);
  ~TFormSuppression() override;

  QLabel* LabelTitre;
  QGroupBox* PanelChoix;
  QHash<TTypeItem, QPushButton*> Boutons;
  QPushButton* ButtonSupprimer;
  // Kinds 1 and 2.
  QWidget* PanelIndividu;
  QPushButton* ButtonSelectionner;
  QLabel* LabelBadge;
  QLabel* LabelNom;
  QLineEdit* EditBadge;
  QLineEdit* EditNom;
  QTableWidget* GridIndividus;
  TFrameHistoriqueMouvement* FrameMouvements;
  // Kinds 3 to 17.
  QWidget* PanelItems;
  QLineEdit* EditRecherche;
  QTableWidget* GridItems;
  QLineEdit* EditDesignation;
  // Kinds 3 and 4.
  QGroupBox* PanelOptions;
  QRadioButton* RadioSupprimerIndividus;
  QRadioButton* RadioGarderIndividus;
  QGroupBox* GroupSolde;
  QList<QRadioButton*> RadiosSolde;
  QLabel* LabelSansIndividus;
  QPushButton* ButtonSansIndividus;

  TTypeItem Type() const { return type_; }
  TOutilSuppression& Outil() { return *outil_; }
  // A click on a kind's button.
  void Choisir(TTypeItem type);
  // The rows shown by a list: (id, text of the designation or name column).
  int ItemCourant() const;
  QString DesignationCourante() const;
  int IndividuCourant() const;
  bool Positionner(QTableWidget* grille, int id);
  // "     Supprimer".
  void SupprimerClick();
  void SansIndividusClick();
  void ChoixIndividusChange();
  void ChoixSoldeChange();
  // The rights of the logged profile (all with logins off).
  void AppliquerDroits(const TDroitsSuppression& droits);

private:
  void chargerItems();
  void chargerIndividus(const QString& condition, bool soldes);
  void remplirIndividus(const QList<TIndividuListe>& individus, bool soldes);
  void itemChange();
  void chercherItem(const QString& texte);
  void chercherIndividu(int colonne, const QString& texte);
  void individuChange();
  TChoixIndividus choixIndividus() const;
  TChoixSolde choixSolde() const;

  TTypeItem type_ = TTypeItem::noType;
  std::unique_ptr<TOutilSuppression> outil_;
  std::unique_ptr<TZylClientDataSet> cds_;
  QButtonGroup* groupeIndividus_;
  QButtonGroup* groupeSolde_;
  int itemSoldes_ = -1;
  QList<TIndividuListe> individusItem_;
  QList<TIndividuListe> liste_;
};

// ------------------------------------------------------------ the dialogs
class TDeleteIndividuForm : public TFormModale {
  Q_OBJECT
public:
  explicit TDeleteIndividuForm(QWidget* parent = nullptr);
  ~TDeleteIndividuForm() override;
  TSelectMultipleIndividuFrame* FrameIndividus;
  QPushButton* ButtonSupprimer;
  QPushButton* ButtonFermer;
  DatasetListBox& Individus() { return *individus_; }
  void SupprimerClick();

private:
  std::unique_ptr<DatasetListBox> individus_;
};

// The movements and passages of a period: `passages` chooses the table.
class TFormDeletePeriode : public TFormModale {
  Q_OBJECT
public:
  TFormDeletePeriode(bool passages, QWidget* parent = nullptr);
  ~TFormDeletePeriode() override;
  QLabel* LabelNote;
  TZylDateBetweenPanel* Periode;
  QPushButton* ButtonSupprimer;
  QPushButton* ButtonFermer;
  void SupprimerClick();

private:
  bool passages_;
};
class TFormDeleteMouv : public TFormDeletePeriode {
  Q_OBJECT
public:
  explicit TFormDeleteMouv(QWidget* parent = nullptr) : TFormDeletePeriode(false, parent) {}
};
class TFormDeletePassage : public TFormDeletePeriode {
  Q_OBJECT
public:
  explicit TFormDeletePassage(QWidget* parent = nullptr) : TFormDeletePeriode(true, parent) {}
};

class TFResetPMCafet : public TFormModale {
  Q_OBJECT
public:
  explicit TFResetPMCafet(QWidget* parent = nullptr);
  ~TFResetPMCafet() override;
  TFrameSelect* FrameEtablissements;
  TFrameSelect* FrameDivisions;
  TFrameSelect* FrameRegimes;
  QCheckBox* CheckBoxEleve;
  QCheckBox* CheckBoxCommensal;
  QPushButton* ButtonExecuter;
  QPushButton* ButtonFermer;
  QString Where() const;
  void ExecuterClick();

private:
  std::unique_ptr<TZylClientDataSet> etablissements_, divisions_, regimes_;
};

class TFormPhotosPath : public TFormModale {
  Q_OBJECT
public:
  explicit TFormPhotosPath(QWidget* parent = nullptr);
  ~TFormPhotosPath() override;
  QPlainTextEdit* Memo;
  QLineEdit* EditAncien;
  QPushButton* ButtonLister;
  QListWidget* ListeDossiers;
  QLineEdit* EditNouveau;
  QPushButton* ButtonExecuter;
  QPushButton* ButtonFermer;
  void ListerClick();
  void ExecuterClick();
};

class TFormDeleteDivisionHomonyme : public TFormModale {
  Q_OBJECT
public:
  explicit TFormDeleteDivisionHomonyme(QWidget* parent = nullptr);
  ~TFormDeleteDivisionHomonyme() override;
  QLabel* LabelExplication;
  QPlainTextEdit* Memo;
  QPushButton* ButtonExecuter;
  QPushButton* ButtonFermer;
  void ExecuterClick();
};

class TDeletetraiteBourseForm : public TFormModale {
  Q_OBJECT
public:
  explicit TDeletetraiteBourseForm(QWidget* parent = nullptr);
  ~TDeletetraiteBourseForm() override;
  TFrameSelectIndivListBoxEtabDivisionRegime* FrameIndividus;
  TZylDateBetweenPanel* Periode;
  QPushButton* ButtonExecuter;
  QPushButton* ButtonFermer;
  void ExecuterClick();
};

class TFormResponsablesCopie : public TFormModale {
  Q_OBJECT
public:
  explicit TFormResponsablesCopie(QWidget* parent = nullptr);
  ~TFormResponsablesCopie() override;
  QCheckBox* CheckBoxBourse;
  QCheckBox* CheckBoxPrelevement;
  QCheckBox* CheckBoxNonRenseignes;
  QPushButton* ButtonCopier;
  QPushButton* ButtonFermer;
  void CopierClick();
};

class TFViderTableHistorique : public TFormModale {
  Q_OBJECT
public:
  explicit TFViderTableHistorique(QWidget* parent = nullptr);
  ~TFViderTableHistorique() override;
  QList<QCheckBox*> Cases;
  QList<QLabel*> Comptes;
  TZyldateEdit* EditDate;
  QPushButton* ButtonExecuter;
  QPushButton* ButtonFermer;
  void Recompter();
  void ExecuterClick();

protected:
  void showEvent(QShowEvent* event) override;

private:
  std::unique_ptr<TZylClientDataSet> requete_;
};

// ------------------------------------------------------------ the family-quotient frame
class TQuotientFamililaUtils_Frame : public QFrame {
  Q_OBJECT
public:
  explicit TQuotientFamililaUtils_Frame(QWidget* parent = nullptr);
  ~TQuotientFamililaUtils_Frame() override;
  QLineEdit* EditTarifBaseTicket;
  QCheckBox* CheckBoxSelectIndiv;
  TFrameSelectIndivListBoxEtabDivisionRegime* FrameIndividus;
  QCheckBox* CheckBoxTranches;
  QCheckBox* CheckBoxMontants;
  QCheckBox* CheckBoxFromDate;
  TZyldateEdit* DateEditDebut;
  QCheckBox* CheckBoxTrimCourant;
  QPushButton* ButtonExecuter;
  // The window is shown with the page visible: the stored prices.
  void Preparer();
  void ExecuterClick();
  Money PrixEnregistre() const { return prix_; }
  Money MontantBase() const { return montant_; }

private:
  std::unique_ptr<TZylClientDataSet> requete_;
  Money prix_, montant_;
};
