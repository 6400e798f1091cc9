/*
 * Reads the family-quotient tranches of a year, copies them from one year to another, and keeps
 * the lists held by long-lived objects up to date. An object takes its year and quarter from
 * PARAMETRES_GENERAUX when built and opens its lists for that year. A copy raises a process-wide
 * version number. An open object does not notice by itself: SuivrePeriodeQuotient has to be called
 * on it to compare versions and read again. The current month kept in the same settings table is
 * also advanced here.
 */
#include "aids/quotient/quotient_familial_base.h"
#include "aids/quotient/quotient_familial_periode.h"
#include "foundation/data/listes_annee.h"
#include "aids/quotient_familial_params.h"
#include "aids/quotient/connexion_quotient.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/garde_ecriture.h"
#include <QtCore/QVariant>
#include <optional>
#include <vector>

namespace {
int anneeCourante(IZylDataset& ds) { return ds.GetSQLInteger(QStringLiteral("select ANNEECOURANTE from PARAMETRES_GENERAUX")); }

std::unique_ptr<TZylClientDataSet> lie() { return ConnexionQuotient::Lie(QStringLiteral("Quotient familial")); }
}  // namespace

TQuotientFamilialBase::TQuotientFamilialBase(QObject* owner) : QObject(owner), scratch_(lie()), tranches_(lie()) {
  // Noted before the lists are read: a change signalled in between leaves this number behind,
  // which costs one extra reading instead of a missed change.
  VersionTranches = VersionTranchesQuotient();
  Annee = scratch_->GetSQLInteger(QStringLiteral("select ANNEECOURANTE from PARAMETRES_GENERAUX"));
  Trimestre = scratch_->GetSQLInteger(QStringLiteral("select TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
  if (ColonneExiste(BoundAttachment(*scratch_), QStringLiteral("QUOTIENT_FAMILIAL"), QStringLiteral("DESIGNATION"))) {
    {
      // A null repaired on reading, whoever reads (docs/sessions.md).
      const EcritureHorsEnregistrement defaut(MotifHorsEnregistrement::ReglagesParDefaut);
      // Runs before the list is opened below, so the list already reads the empty designations.
      // The inner braces end the write guard right after this update.
      scratch_->ExecSQL(QStringLiteral("update QUOTIENT_FAMILIAL set DESIGNATION = '' where DESIGNATION is null"));
    }
    tranches_->SetText(RequeteListeTranchesAnnee(QStringLiteral("*"), QStringLiteral(":ANNEE")));
    tranches_->Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(Annee);
    tranches_->Open();
  }
  // The setting is looked at only here. An object built while it is off has no previous-year list,
  // and turning it on later does not add one.
  if (TQuotientfamilialParams::Instance().InterneTarifLastYear) {
    tranchesPrecedentes_ = lie();
    tranchesPrecedentes_->SetText(RequeteListeTranchesAnnee(QStringLiteral("*"), QStringLiteral(":ANNEE")));
    tranchesPrecedentes_->Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(Annee - 1);
    tranchesPrecedentes_->Open();
  }
}

TQuotientFamilialBase::~TQuotientFamilialBase() = default;

namespace {
int& versionTranches() {
  static int version = 0;
  return version;
}
}  // namespace

void SignalerTranchesQuotientModifiees() { ++versionTranches(); }
int VersionTranchesQuotient() { return versionTranches(); }

// Returns true when the period or the tranches changed, so the caller knows that figures derived
// from them are stale. From 2024 quarter 2, a call with 2024 and 3 changes only the quarter, and
// one with 2025 and 1 also reads the lists again. A zero or negative year or quarter leaves the
// period alone, but a newer version still causes a reading.
bool SuivrePeriodeQuotient(TQuotientFamilialBase& qf, int annee, int trimestre) {
  const bool periode = annee > 0 && trimestre > 0 && (annee != qf.Annee || trimestre != qf.Trimestre);
  const bool tranches = qf.VersionTranches != versionTranches();
  if (!periode && !tranches) return false;
  if (periode) qf.Trimestre = trimestre;
  // Worked out before qf.Annee is overwritten, since the comparison would otherwise always find
  // the same year.
  const bool autreAnnee = periode && annee != qf.Annee;
  if (autreAnnee) qf.Annee = annee;
  // The lists depend on the year alone, so a change of quarter needs no reading.
  if (!autreAnnee && !tranches) return true;
  const auto relire = [](TZylClientDataSet& ds, int anneeTranches) {
    ds.Close();
    ds.SetText(RequeteListeTranchesAnnee(QStringLiteral("*"), QStringLiteral(":ANNEE")));
    ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(anneeTranches);
    ds.Open();
  };
  // Closed at creation on a schema without designations: it stays so.
  if (qf.Tranches().Active()) relire(qf.Tranches(), qf.Annee);
  if (TZylClientDataSet* precedentes = qf.TranchesAnneePrecedente()) relire(*precedentes, qf.Annee - 1);
  qf.VersionTranches = versionTranches();
  return true;
}

// Joins the individual's tranche to the amounts of the given year. Without a tranche, or with one
// that has no row in that year, the join is empty and a default Money is returned. Any genre other
// than Ticket reads MONTANT. The shared scratch dataset is closed on both sides of the query, so
// no caller may count on rows left open in it.
Money TQuotientFamilialBase::montant(int individu, int annee, int genre) const {
  TZylClientDataSet& q = *scratch_;
  q.Close();
  q.SetText(QStringLiteral("select qf.MONTANT, qf.MONTANT_TICKET from INDIVIDU i join QUOTIENT_FAMILIAL qf "
                           "on qf.ID = i.QUOTIENT_FAMILIAL and qf.ANNEE = :ANNEE where i.ID = :ID"));
  q.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  q.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu);
  q.Open();
  Money m;
  if (!q.IsEmpty()) m = q.FieldByName(genre == Ticket ? QStringLiteral("MONTANT_TICKET") : QStringLiteral("MONTANT")).AsMoney();
  q.Close();
  return m;
}

Money TQuotientFamilialBase::GetMontantTrancheIndividu(int individu, int genre) const {
  return montant(individu, Annee, genre);
}

// Last year's amount for the tranche the individual has now: INDIVIDU holds a single tranche, and
// only the amounts are by year.
Money TQuotientFamilialBase::GetMontantTrancheIndividuAnneePrecedente(int individu, int genre) const {
  return montant(individu, Annee - 1, genre);
}

// 1 gives A and 14 gives N; 15 and above, like negative numbers, are shown as digits.
QString TQuotientFamilialBase::GetNomTranche(int numero) {
  if (numero == 0) return QStringLiteral("Aucun");
  if (numero >= 1 && numero <= 14) return QString(QChar(u'A' + numero - 1));
  return QString::number(numero);
}

QString TQuotientFamilialBase::GetLettreTranche(int numero, bool prefixe) {
  return TQuotientfamilialParams::LibelleTranche(numero, prefixe);
}

// Rows are matched on ID and ANNEE: a tranche already in the target year is overwritten, and one
// found only there stays. Without avecMontants the two amounts are left out of the statement, so
// existing target rows keep theirs, while VALEUR_QF is still copied.
void TQuotientFamilialBase::CopierTranches(int anneeSource, int anneeCible, bool avecMontants) {
  auto ds = lie();
  Attachment& base = BoundAttachment(*ds);
  const QString table = QStringLiteral("QUOTIENT_FAMILIAL");
  const bool avecTranche = ColonneExiste(base, table, QStringLiteral("TRANCHE"));
  const bool avecValeur = ColonneExiste(base, table, QStringLiteral("VALEUR_QF"));
  const bool avecDesignation = ColonneExiste(base, table, QStringLiteral("DESIGNATION"));

  struct Ligne {
    int id;
    QVariant designation, tranche;
    // An empty optional keeps a null amount apart from a real 0, so that null is written back as
    // null.
    std::optional<Money> montant, montantTicket, valeur;
  };
  // The source rows are held in memory because the same dataset is closed and reused for the
  // writes.
  std::vector<Ligne> lignes;
  ds->SetText(RequeteListeTranchesAnnee(QStringLiteral("*"), QStringLiteral(":ANNEE")));
  ds->Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(anneeSource);
  ds->Open();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const auto valeur = [&](const char* nom) {
      const Field* f = ds->FindField(QLatin1String(nom));
      return f ? f->Value() : QVariant();
    };
    const auto somme = [&](const char* nom) -> std::optional<Money> {
      const Field* f = ds->FindField(QLatin1String(nom));
      if (!f || f->IsNull()) return std::nullopt;
      return f->AsMoney();
    };
    lignes.push_back({ds->FieldByName(QStringLiteral("ID")).AsInteger(), valeur("DESIGNATION"), valeur("TRANCHE"),
                      somme("MONTANT"), somme("MONTANT_TICKET"), somme("VALEUR_QF")});
  }
  ds->Close();

  // Each name also becomes a parameter, so a column added here must be bound in the loop below
  // under the same condition. With no optional column and no amounts, the statement is (ID, ANNEE)
  // values (:ID, :ANNEE).
  QStringList colonnes{QStringLiteral("ID"), QStringLiteral("ANNEE")};
  if (avecDesignation) colonnes << QStringLiteral("DESIGNATION");
  if (avecTranche) colonnes << QStringLiteral("TRANCHE");
  if (avecMontants) colonnes << QStringLiteral("MONTANT") << QStringLiteral("MONTANT_TICKET");
  if (avecValeur) colonnes << QStringLiteral("VALEUR_QF");
  QStringList parametres;
  for (const QString& c : colonnes) parametres << QLatin1Char(':') + c;
  const QString sql = QStringLiteral("update or insert into QUOTIENT_FAMILIAL (%1) values (%2) matching (ID, ANNEE)")
                          .arg(colonnes.join(QStringLiteral(", ")), parametres.join(QStringLiteral(", ")));
  ConnexionQuotient::EnUneTransaction([&] {
    for (const Ligne& l : lignes) {
      ds->Close();
      ds->SetText(sql);
      ParamList& p = ds->Params();
      p.ParamByName(QStringLiteral("ID")).SetAsInteger(l.id);
      p.ParamByName(QStringLiteral("ANNEE")).SetAsInteger(anneeCible);
      if (avecDesignation) p.ParamByName(QStringLiteral("DESIGNATION")).SetValue(l.designation);
      if (avecTranche) p.ParamByName(QStringLiteral("TRANCHE")).SetValue(l.tranche);
      const auto lier = [&](const char* nom, const std::optional<Money>& m) {
        Param& param = p.ParamByName(QLatin1String(nom));
        if (m)
          param.SetAsMoney(*m);
        else
          param.SetValue(QVariant());
      };
      if (avecMontants) {
        lier("MONTANT", l.montant);
        lier("MONTANT_TICKET", l.montantTicket);
      }
      if (avecValeur) lier("VALEUR_QF", l.valeur);
      ds->Execute();
    }
  });
  // Reached only if the writes did not throw, so a failed copy does not make open objects read
  // again.
  SignalerTranchesQuotientModifiees();
}

// A year of 0 stands for the current one: with 2024 current, 2024 is copied to 2025, amounts
// included.
void TQuotientFamilialBase::CopierTranchesAnneeSuivante(int annee) {
  if (annee == 0) annee = anneeCourante(*lie());
  CopierTranches(annee, annee + 1, true);
}

// With 2024 current, 2023 is copied over 2024. Passing false refreshes the tranches but keeps the
// amounts already entered for 2024.
void TQuotientFamilialBase::CopierTranchesAnneePrecedente(bool avecMontants) {
  const int annee = anneeCourante(*lie());
  CopierTranches(annee - 1, annee, avecMontants);
}

// The summer is skipped: 6, 7 and 8 all lead to 9. 12 and above, and negative values, go back to
// 1; 0 also gives 1 through the ordinary increment.
int TQuotientFamilialMois::MoisSuivant(int mois) {
  if (mois >= 6 && mois <= 8) return 9;
  if (mois >= 12 || mois < 0) return 1;
  return mois + 1;
}

// -1 means advance from the stored month, so a stored 6 becomes 9. Any other value is written as
// given, without passing through MoisSuivant.
void TQuotientFamilialMois::SetMoisCourant(int mois) {
  auto ds = lie();
  if (mois == -1) {
    mois = MoisSuivant(ds->GetSQLInteger(QStringLiteral("select MOIS_COURANT from PARAMETRES_GENERAUX")));
  }
  ds->SetText(QStringLiteral("update PARAMETRES_GENERAUX set MOIS_COURANT = :MOIS"));
  ds->Params().ParamByName(QStringLiteral("MOIS")).SetAsInteger(mois);
  ds->Execute();
}
