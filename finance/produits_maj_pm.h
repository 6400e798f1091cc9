#pragma once
// "MAJ PM produits": the products wallets of the current year that hold
// payments while nothing is due on them any more. They are listed, never
// changed: setting their payments back to 0 would erase money paid without
// a trace of where it went.
//
//   TProduitsMAJPorteMonnaie m;       // a balances engine of its own
//   m.Executer();                     // Lignes(): the header, each wallet, "Terminé"
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TCalculSoldes;

class TProduitsMAJPorteMonnaie {
public:
  // `calcul`: a balances engine of the caller's (nullptr: one of the run's
  // own, reusing the program's money and scholarship modules when they exist).
  explicit TProduitsMAJPorteMonnaie(TCalculSoldes* calcul = nullptr);
  ~TProduitsMAJPorteMonnaie();

  static QString Entete();
  // The list, under the progress window (one step per individual); the
  // computations run in a transaction rolled back at the end.
  void Executer();
  const QStringList& Lignes() const { return lignes_; }
  // The individuals listed (the header and "Terminé" left out).
  int NombreListes() const { return nombre_; }

  // The result window (AfficherResultatLignes): lines, caption, message.
  std::function<void(const QStringList&, const QString&, const QString&)> AfficherLignes;

private:
  TCalculSoldes* calcul_;
  std::unique_ptr<TCalculSoldes> calculPropre_;
  QStringList lignes_;
  int nombre_ = 0;
};
