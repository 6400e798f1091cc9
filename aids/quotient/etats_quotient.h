#pragma once
// The family-quotient reports' rules, without any window: "Quotient
// familial" (each individual's tranche of the current year and, in detail
// mode, what his last OGIL registration holds) and "Procédure Quotient
// familial" (the amounts due of one month as the monthly procedure
// recorded them). Each form hands its choices to one function here and
// gets its rows and its report variables back.
//
//   TChoixQuotientFamilial c; c.Detail = true; c.Justificatifs = {"Attestation CAF"};
//   ClientDataSet lignes;
//   EtatsQuotient::RemplirQuotientFamilial(lignes, c);
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

class ClientDataSet;
class TZylClientDataSet;

struct TChoixQuotientFamilial {
  // "seulement les individus avec régime type quotient "
  bool IndividusAvecQuotient = true;
  // "Afficher le détail"
  bool Detail = false;
  // The lists' conditions (establishments, divisions, regimes, tranches),
  // each naming the tables INDIVIDU, ETABLISSEMENT, DIVISION, REGIME.
  QStringList Conditions;
  // Detail mode: the justification types kept (their captions); empty
  // when the list restricts nothing.
  QStringList Justificatifs;
  // The sort: its caption and its ORDER BY columns ("2,3,1").
  QString Tri = QStringLiteral("Nom/Prénom");
  QString OrdreTri = QStringLiteral("2,3,1");
  // The selections' text of the report.
  QString Selections;
};

struct TChoixQFMontantDu {
  int Mois = 1;
  // The lists' conditions, naming INDIVIDU.
  QStringList Conditions;
  QString OrdreTri = QStringLiteral("INDIVIDU.NOM, INDIVIDU.PRENOM");
};

namespace EtatsQuotient {
// The sorts of "Quotient familial": caption and ORDER BY columns; the last
// one only in detail mode.
QList<QPair<QString, QString>> TrisQuotientFamilial();
inline QString TriJustificatif() { return QStringLiteral("Type justificatif"); }

QString WhereQuotientFamilial(const TChoixQuotientFamilial& c);
QString RequeteQuotientFamilial(const TChoixQuotientFamilial& c);
// The report's rows: the query's columns, then justificatif, qf_valeur,
// qf_id, ogil_id and quotient_familial_ogil (the OGIL record's tranche in
// detail mode, the file's otherwise); filtered on the justification types
// and sorted on "justificatif;nom" for that sort.
void RemplirQuotientFamilial(ClientDataSet& lignes, const TChoixQuotientFamilial& c);
// "Title", "Tri", "detail", "Selections".
QVariantMap VariablesQuotientFamilial(const TChoixQuotientFamilial& c);
// The template, relative to the templates folder.
inline QString ModeleQuotientFamilial() { return QStringLiteral("General/quotient_familial.rpt.xml"); }

QString RequeteQFMontantDu(const TChoixQFMontantDu& c, int annee);
// Its sorts: caption and ORDER BY list.
QList<QPair<QString, QString>> TrisQFMontantDu();
// The rows of the month: nomprenom, badge, montant, paye, RO, aides,
// TransfertSA, encaissement.
void RemplirQFMontantDu(ClientDataSet& lignes, const TChoixQFMontantDu& c);
// "Procédure de fin du mois de " and the month's name.
QString MessageQFMontantDu(int mois);

// The selection lists of "Quotient familial": the current year's quotients
// (id, designation) and the OGIL justification types (id = designation =
// libelle), opened on the global connection.
void OuvrirQuotientsAnnee(TZylClientDataSet& ds);
void OuvrirTypesJustificatif(TZylClientDataSet& ds);
}  // namespace EtatsQuotient
