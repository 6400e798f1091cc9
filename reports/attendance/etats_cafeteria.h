#pragma once
// The cafeteria and common-room reports' rules, without any window: the
// per-individual statistics with their VAT, the detailed list of the
// articles bought (VAT per line), the summary per division, regime, meal and
// till, the admission fees and the tariffs of the cafeteria prestations.
// Services 5 (the cafeteria) and 9 (the common room); 0 means 5.
//
//   EtatsCafeteria::ChoixDetail choix; ...              // from the form's controls
//   EtatsPassages::Requete r = EtatsCafeteria::RequeteListeDetail(choix);
//   r.Appliquer(datasds);
//   EtatsCafeteria::DeclarerChampsListeDetail(datasds, modeTva);
#include "platform/base/money.h"
#include "reports/attendance/etats_passages.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

class ClientDataSet;
class DataSet;

namespace EtatsCafeteria {
using EtatsPassages::Heures;
using EtatsPassages::Periode;
using EtatsPassages::Requete;
using EtatsPassages::Tri;

// 0 becomes 5.
int Service(int service);
// "Statistiques " + the cafeteria's name (5), "Statistiques foyer" (9).
QString CaptionStatistiques(int service);
// "Liste détail " + the cafeteria's name (5), "Liste détail foyer" (9); the
// summary per till shows the same captions.
QString CaptionListeDetail(int service);
// "Liste des forfaits d'admission " + the cafeteria's name.
QString CaptionForfaits();

// The VAT mode: the count of TAUX_TVA above 0; an error leaves it off.
inline const QString kCompteTauxStatistiques = QStringLiteral("select count(*) from TAUX_TVA");
inline const QString kCompteTauxListe = QStringLiteral("select count(*) as N from TAUX_TVA");
bool ModeTVA(ClientDataSet& ds, const QString& requete);

// ------------------------------------------------ the statistics
// "Nom/Prénom", "Badge", "Division", "Régime", "Statut".
const QList<Tri>& TrisStatistiques();
// The individuals: the lists' conditions (establishments, divisions,
// regimes, statuses; each without leading " and ") and the sort.
QString RequeteIndividusStatistiques(const QStringList& conditionsListes, int tri);
// The receipts of the individual's wallet of the service (sub-service 2 or
// none) dated within the period (open bounds restrict nothing), one row per
// prelevement flag: PRELEVEMENT, MONTANT.
Requete RequeteEncaisse(int individu, int service, const Periode& periode);
// The accepted or forced consumption of the period per day: NBREREPAS,
// JOUR, CONSOMME; in VAT mode one row per sale and rate, in day and sale
// order: ID, JOUR, CONSOMME (the sale's amount), TAUX_TVA, MONTANT_HT.
Requete RequeteConsommation(int individu, int service, const Periode& periode, bool tva);
// The consumption dated after `jour`: one sum.
Requete RequeteConsommationApres(int individu, int service, const QDate& jour);

// One row of the consumption per day.
struct LigneConsommation {
  QDate jour;
  Money consomme;
  std::optional<Money> taux;      // null: no VAT row
  std::optional<Money> montantHT;
};
// One row of the consumption in VAT mode: a sale (its id) at one of its
// rates (none: no VAT row), its whole amount and that rate's amount before tax.
struct LigneTVA {
  int passage = 0;
  QDate jour;
  Money montant;
  std::optional<Money> taux, montantHT;
};
// The rows of the sales, each sale's rows together, as consumption lines: a
// sale at one rate (or none) is one line of its amount; a sale at several
// rates gives each rate its amount before tax and its VAT (to the cent), the
// last rate what remains, so that its lines add up to the sale once.
QList<LigneConsommation> LignesConsommation(const QList<LigneTVA>& rangs);
// A VAT rate met and its VAT amount.
struct TotalTVA {
  Money taux;
  Money montant;
};
struct FiguresIndividu {
  Money encaisse, consomme, consoHT, solde;
  int nbJour = 0;
};
// The receipts: the withdrawals (prelevement 1) subtracted, others added.
Money Encaisse(const QList<QPair<int, Money>>& lignes);
// consomme, NbJour (distinct days, rows in day order) and, in VAT mode,
// ConsoHT (the before-tax sum when not 0, else CONSOMME) and the VAT totals
// of each rate not 0 (CONSOMME minus the before-tax sum), rates in the order
// first met.
void CumulerConsommation(const QList<LigneConsommation>& lignes, bool tva, FiguresIndividu& f,
                         QList<TotalTVA>& totaux);
// The template variables of the VAT totals: LabelTVA1..3 "Taux à 5,50 % : "
// and MtTVA1..3 the amounts; further rates appended to MtTVA3 as
// ". Taux à <rate> % : <amount>". Values unquoted (the form quotes them).
QList<QPair<QString, QString>> VariablesTVA(const QList<TotalTVA>& totaux);

// Everything the statistics read of one individual on the database, with
// `soldeCourant` the wallet's current balance (TCDMMonnaie::GetSoldeCloturer)
// and `aujourdhui` the day of the run: when the period ends today the
// corrections after it are 0; an error of the after-period consumption
// makes that correction 0.
FiguresIndividu CalculerIndividu(ClientDataSet& ds, int individu, int service, const Periode& periode, bool tva,
                                 QList<TotalTVA>& totaux, const std::function<Money(int, int)>& soldeCourant,
                                 const QDate& aujourdhui);
// The statistics' calculated fields consomme, solde, ConsoHT, Encaisse
// (Money) and NbJour (integer) on the individuals' dataset, read from
// `figures` by INDIVIDU.
void DeclarerChampsStatistiques(DataSet& ds, const std::function<FiguresIndividu(int)>& figures);

// ------------------------------------------------ the detail list and the summary
struct ChoixDetail {
  int service = 5;
  QStringList conditionsListes;  // establishments, divisions, regimes, statuses
  QString conditionLecteurs;     // the tills' list (without " and "), empty for all
  int individu = 0;              // picked: replaces the lists and the tills
  int repas = -1;                // -1 "Tous", 0 "Aucun", else the meal
  Periode periode;
  Heures heures;
  bool tva = false;
  int tri = 0;
};
// "Nom/prénom", "Badge", "Division", "Régime", "Repas", "Chronologique",
// "Famille article", "Caisse".
const QList<Tri>& TrisListeDetail();
Requete RequeteListeDetail(const ChoixDetail& choix);
// The summary per division, regime, meal, till, family and article, of the
// service's passages (the tills' list, all ticked, restricts nothing).
// Sorts: "Division", "Régime", "Repas", "Famille article", "Caisse".
const QList<Tri>& TrisBilanDetail();
Requete RequeteBilanDetail(const ChoixDetail& choix);
// The admission fees (R_PASSAGE_CAFETERIA, family 'Forfait'), ordered by
// the day then the sort's list: "Nom/prénom" … "Famille de plats".
const QList<Tri>& TrisForfaits();
Requete RequeteForfaits(const ChoixDetail& choix);

// The amounts of one line: A is the line's amount, the passage's for a
// manual passage (type 1) whose articles' amount is 0; MONTANT = A to the
// cent; in VAT mode MONTANTHT = A / (1 + rate / 100) to the cent (A itself
// at rate 0) and MONTANTTVA = MONTANT - MONTANTHT (halves to the even cent).
struct MontantsLigne {
  Money montant, montantHT, montantTVA;
};
// A line of a sale at several rates has no rate: `htPlusieursTaux`, the
// sale's amount before tax, gives MONTANTHT = A × that amount / the sale's.
MontantsLigne CalculerLigne(Money montantTTC, Money montantPassage, int typePassage, Money taux, bool tva,
                            std::optional<Money> htPlusieursTaux = std::nullopt);
// The detail list's calculated fields MONTANT, MONTANTHT, MONTANTTVA.
void DeclarerChampsListeDetail(DataSet& ds, bool tva);

// ------------------------------------------------ the tariffs of the cafeteria prestations
inline const QString kPrestationsCafeteria =
    QStringLiteral("select id,designation from PRESTATION where service in (5,9)");
inline const QString kSelectPrestationCafet = QStringLiteral(
    "select P.designation prestation, T.KEYB touche, T.PRICE prix, T.LABEL plat, F.DESIGNATION famille from  "
    "PRESTATION P join TARIFS_CAFETERIA T on T.PRESTATION=P.id and P.service in (5,9)  "
    "join FAMILLE_ARTICLE F on F.ID=T.CLASS ");
// "Plat", "Famille", "Prix", "Prestation", "Prestation/Touche".
const QList<Tri>& TrisPrestationCafet();

}  // namespace EtatsCafeteria
