/*
 * Runs the regime editor's queries and turns each answer into a plain value, a list or a dataset
 * left open for the caller. Single numeric settings pass through one helper that replaces a null
 * or a failed query by a default. Functions that receive a dataset use the caller's; the others
 * bind a local one to the global connection, which must be set beforehand. The settings, the
 * imported regimes, the aid's name and the VAT rates absorb a std::exception, while the remaining
 * queries let it reach the caller.
 */
#include "access/gestion_regime_lectures.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"

namespace {
// A stored 0, a null and a failed query look the same to the callers here, since they all keep the
// default of 0.
int entierParametre(TZylClientDataSet& q, const QString& sql, int defaut = 0) {
  try {
    const QVariant v = q.GetSQLValue(sql);
    return v.isNull() ? defaut : v.toInt();
  } catch (const std::exception&) {
    return defaut;
  }
}
}  // namespace

namespace LecturesRegime {

// Each column has its own query, so a column the database lacks costs only its own value; a single
// select naming them all would fail as a whole.
TOptionsTarif OptionsTarif(TZylClientDataSet& q) {
  TOptionsTarif o;
  o.PostpaiementSiPrelev = entierParametre(q, S("select POSTPAIEMENT_IF_PRELEV from PARAMETRES_GENERAUX ")) == 1;
  o.CompteurMidiSoir =
      entierParametre(q, S("select PARAMETRES_GENERAUX.COMPTEUR_MIDI_SOIR from PARAMETRES_GENERAUX ")) == 1;
  // The number is passed on as read, without the comparison with 1 used for the two options above.
  o.CafetForfaitMidiLiee = entierParametre(q, S("select CAFET_FORFAIT_MIDI_LIEE from PARAMETRES_GENERAUX"));
  o.NJoursTrimestre = {entierParametre(q, S("select NJOURST1 from PARAMETRES_GENERAUX")),
                       entierParametre(q, S("select NJOURST2 from PARAMETRES_GENERAUX")),
                       entierParametre(q, S("select NJOURST3 from PARAMETRES_GENERAUX"))};
  o.AnneeCourante = entierParametre(q, S("select ANNEECOURANTE from PARAMETRES_GENERAUX"));
  return o;
}

void LireParametres(TZylClientDataSet& q, TContexteRegime& c) {
  c.Isc = entierParametre(q, S("select ISC from PARAMETRES_GENERAUX")) == 1;
  c.QuotientFamilialOgil = entierParametre(q, S("select USE_QUOTIENT_FAMILIAL_OGIL from PARAMETRES_GENERAUX")) == 1;
  c.LimiteConso = entierParametre(q, S("select LIMITE_CONSO from PARAM_APPLI")) == 1;
  // Any value but 0 counts here: 2 would switch this on, while a LIMITE_CONSO of 2 stays off.
  c.SuspensionNotActif = entierParametre(q, S("select SUSPENSION_NOT_ACTIF from PARAM_APPLI")) != 0;
  c.AntiPassBack = entierParametre(q, S("select count(*) from LECTEUR where ANTI_PASS_BACK_SEC > 0")) > 0;
}

// The two tables name their columns differently, so code and name are best read by position, 0 and
// 1.
bool OuvrirRegimesImportes(TZylClientDataSet& ds, bool ogil) {
  try {
    ds.OpenSQL(ogil ? S("select CODE, LIBELLE from OGIL_REGIME_ELEVE order by LIBELLE")
                    : S("select IDENT, DESIGNATION from REGIME_SCONET"));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool AideQuotientNommee(TZylClientDataSet& q) {
  try {
    return !q.GetSQLString(S("select QF_AIDE_DESIGNATION from PARAM_APPLI")).trimmed().isEmpty();
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<Money> TicketQuotientOgil() {
  TZylClientDataSet t;
  BindToGlobalConnection(t);
  t.OpenSQL(S("select MONTANT_TICKET from QUOTIENT_FAMILIAL  where annee=(select ANNEECOURANTE from "
              "PARAMETRES_GENERAUX) and id = 0 "));
  // No row and a null amount both give nullopt, which keeps them apart from a ticket of 0.
  if (t.IsEmpty() || t.Fields(0).IsNull()) return std::nullopt;
  return t.Fields(0).AsMoney();
}

bool Ogil2019(TZylClientDataSet& q) { return entierParametre(q, S("select OGIL_2019 from PARAMETRES_GENERAUX")) == 1; }

QList<Money> TauxTva() {
  QList<Money> taux;
  try {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(S("select TAUX from TAUX_TVA order by TAUX"));
    for (ds.First(); !ds.Eof(); ds.Next()) taux << ds.Fields(0).AsMoney();
  } catch (const std::exception&) {
  }
  return taux;
}

QList<TPrestation> Prestations(const QSet<int>& services) {
  QStringList in;
  for (int s : services) in << IntToSQL(s);
  // SQL refuses an empty `in ()`, so an empty set asks for service 0 instead.
  if (in.isEmpty()) in << IntToSQL(0);
  TZylClientDataSet p;
  BindToGlobalConnection(p);
  p.OpenSQL(S("select ID, DESIGNATION, SERVICE from PRESTATION where SERVICE in (") + in.join(QLatin1Char(',')) +
            S(") order by DESIGNATION"));
  QList<TPrestation> prestations;
  for (p.First(); !p.Eof(); p.Next())
    prestations << TPrestation{p.Fields(0).AsInteger(), p.Fields(1).AsString(), p.Fields(2).AsInteger()};
  return prestations;
}

void OuvrirTarifs(TZylClientDataSet& tarifs, int regime) {
  // Closing first lets the same dataset be reopened for another regime.
  tarifs.Close();
  tarifs.OpenSQL(S("select * from TARIF where REGIME = ") + IntToSQL(regime));
}

void OuvrirFrais(TZylClientDataSet& frais, int regime) {
  frais.Close();
  // A regime owns the rows with regroupement 3 and its ID in valeur; the same valeur under another
  // regroupement belongs to another owner.
  frais.OpenSQL(S(" select * from FRAIS_LIEN where regroupement = ") + IntToSQL(3) + S(" and valeur = ") +
                IntToSQL(regime) + S(" order by DATE_FRAIS, MONTANT_REEL"));
}

void OuvrirSuspensions(TZylClientDataSet& suspensions, int regime) {
  suspensions.Close();
  suspensions.SetText(S(" select * from SUSPENSION where regroupement = ") + IntToSQL(3) + S(" and valeur = ") +
                      IntToSQL(regime));
  suspensions.Open();
}

bool AccesDefinis(TZylClientDataSet& q, int regime, int prestation) {
  return q.GetSQLInteger(S("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = ") + IntToSQL(regime) +
                         S(" and PRESTATION = ") + IntToSQL(prestation)) > 0;
}

int RegimesAvecCode(TZylClientDataSet& q, const QString& code, int sauf) {
  // `sauf` keeps the regime being edited from counting itself, and QuotedStr doubles a quote
  // inside the code.
  return q.GetSQLInteger(S("select count(REGIME_SCONET) from REGIME where REGIME_SCONET=") + QuotedStr(code) +
                         S(" and ID <> ") + IntToSQL(sauf));
}

QString RequeteIndividus(int regime) { return S("select ID from INDIVIDU where REGIME = ") + IntToSQL(regime); }

}  // namespace LecturesRegime
