#pragma once
// The account situation sheet of one individual ("Situation fiche"): one
// block per wallet of the current year with its balance and the figures
// behind it, placed so that the sheet lists "Photocopie", "Cafétéria",
// "Produits", "Restauration ticket" and "Restauration forfait" in that
// order, as far as present. The figures come from a balances engine made
// for the sheet and freed after it.
//
//   TSituationFiche situation;
//   ClientDataSet blocs;
//   situation.Remplir(individu, {1, 5}, blocs);   // restaurant and cafeteria
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>

class ClientDataSet;
class TCDMMonnaie;

class TSituationFiche {
public:
  // The services offered, identifier and caption: "Restauration" always,
  // "Produits", "Cafétéria" and "Photocopie" when in use.
  static QList<QPair<int, QString>> Services(const TCDMMonnaie& monnaie);
  // The identity of the individual (nomprenom, badge, division, regime,
  // etablissement), the id bound as :ID.
  static QString RequeteIdentite();
  // "NOM Prénom" of the individual; empty when unknown.
  static QString NomPrenom(int individu);

  // The block dataset's fields, created empty.
  static void CreerBlocs(ClientDataSet& blocs);
  // The blocks of the individual for the ticked services (1, 2, 5, 7), on
  // an engine made now and freed on return. Returns the number of blocks.
  static int Remplir(int individu, const QSet<int>& services, ClientDataSet& blocs);
};
