#pragma once
// TNavFrame: the navigator of record forms. It drives one master dataset
// through browse (Etat 0), insert (1) and edit (2), shows the state, offers
// Ajouter, Modifier, Supprimer, Valider, Annuler, the moves, a search and a
// quick-choice combo, and keeps the combo on the current record.
//   NavFrame1 = new TNavFrame(this);               // named "NavFrame1"
//   NavFrame1->SetDataSet(&cds);                   // the navigator's dataset
//   NavFrame1->AutoApply = true;
//   NavFrame1->RelierBouton(NavFrame1->Valider, [this] { NavFrame1ValiderClick(); });
// Each button runs the frame's own operation until the form binds it to a
// handler of its own, which adds its checks and calls the operation.
#include "platform/ui/push_button.h"
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QFrame>
#include <functional>

class DataSet;
class QLabel;
class TDBLookupComboBox;

// A button of the navigator. Refused (no right for it), it is shrunk to
// nothing and no later visibility change shows it again.
class TBoutonNav : public NamedButton {
public:
  TBoutonNav(const QString& caption, QWidget* parent) : NamedButton(caption, parent) {}
  void setVisible(bool visible) override;
  void Refuser();
  // Given back after a refusal (the window's own rights allow it), at that height.
  void Retablir(int hauteur);
  bool Refuse() const { return refuse_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool refuse_ = false;
};

// The hidden record navigator whose data source is the master dataset:
// every dataset operation of the frame goes through it.
class TNavigateur : public QWidget {
  Q_OBJECT

public:
  explicit TNavigateur(QWidget* parent);
  DataSet* GetDataSet() const { return dataSet_; }
  void SetDataSet(DataSet* ds) { dataSet_ = ds; }

private:
  QPointer<DataSet> dataSet_;
};

class TNavFrame : public QFrame {
  Q_OBJECT
public:
  explicit TNavFrame(QWidget* parent = nullptr);
  ~TNavFrame() override;

  // The master dataset (the navigator's and the combo's list dataset).
  void SetDataSet(DataSet* ds);
  DataSet* GetDataSet() const;

  QLabel* STATUS;
  TNavigateur* Navigateur;
  TBoutonNav* Ajouter;
  TBoutonNav* Modifier;
  TBoutonNav* Supprimer;
  TBoutonNav* Valider;
  TBoutonNav* Annuler;
  QPushButton* Premier;
  QPushButton* Precedent;
  QPushButton* Suivant;
  QPushButton* Dernier;
  QPushButton* Recherche;
  TDBLookupComboBox* DBLookupComboBox1;
  QPushButton* Rafraichir;

  // ------------------------------------------------------------ state, in this order
  quint8 Etat = 0;
  // After every button update: (the frame, browse flag).
  std::function<void(QObject*, bool)> OnChangeEtat;
  int CleMemorisee = 0;
  bool Vide = true;
  bool SuppressionRefusee = false;
  QPointer<QWidget> PremierControle;
  bool AutoApply = false;
  bool GereDataSet = true;
  bool SansConfirmation = false;
  bool SynchroEnCours = false;
  // The tables whose rows naming the record are deleted with it: not
  // counted when "Supprimer" looks for the rows that still name it.
  QStringList SupprimesAvec;

  // ------------------------------------------------------------ operations
  void AjouterClick();
  void ModifierClick();
  void SupprimerClick();
  void ValiderClick();
  void AnnulerClick();
  void PremierClick();
  void PrecedentClick();
  void SuivantClick();
  void DernierClick();
  void RafraichirClick();
  void RechercheClick();
  void DBLookupComboBox1CloseUp();
  void RetourNavigation();
  void MajBoutons();
  void AppliquerSkin();
  void SynchroniserCombo(const QVariant& cle);
  void SynchroniserComboListe();
  void FocusPremierControle();

  // A button runs `handler` instead of the frame's operation.
  void RelierBouton(QAbstractButton* bouton, std::function<void()> handler);

  // The frame's colour for a state (0 browse, 1 insert, 2 edit).
  void SetCouleurEtat(int etat);

private:
  void setStatus(const QString& texte);
  QVariant cleCombo() const;
  void appliquerMisesAJour(int maxErreurs);

  QHash<QAbstractButton*, QMetaObject::Connection> liaisons_;
  QPointer<DataSet> defilementInstalle_;
};
