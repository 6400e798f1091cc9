#pragma once
// The individual's photocopier page: wallet totals, one counter row per
// photocopier tariff of his regime, the free copies granted to him and the
// payment type. The rules are TPhotocopieurIndiv's.
#include "terminals/passages/photocopieur_indiv.h"
#include <QtWidgets/QFrame>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QTableWidget;

class TFramePhotocopieurIndiv : public QFrame {
  Q_OBJECT
public:
  // Without a connection: the program's, its wallet module and balances engine.
  explicit TFramePhotocopieurIndiv(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);
  ~TFramePhotocopieurIndiv() override;

  TPhotocopieurIndiv& Regles() { return *regles_; }

  QTableWidget* Grille;
  QSpinBox* EditGratuites;
  QLabel *LabelSoldeAnterieur, *LabelPaye, *LabelConsomme, *LabelSolde;
  QGroupBox* GroupeTypePaiement;
  QCheckBox *RespectRegimeCB, *PrepaiementCB, *PrelevementCB;

  void LoadIndividu(int individu);
  // The free copies and the payment flags, in the caller's transaction when
  // one runs on the connection.
  void Enregistrer(int individu = 0);
  void Activer(bool enabled);
  bool IsSoldeNegatif() const { return regles_->SoldeNegatif; }
  // The individual's file's names.
  bool SoldeNegatif() const { return IsSoldeNegatif(); }
  bool ServiceUtilise() const { return regles_->Utilise; }

private:
  void afficherLigne(int ligne);
  std::unique_ptr<TPhotocopieurIndiv> regles_;
  SqlConnection* connexion_;
  int ligne_ = -1;
  bool remplissage_ = false;
};
