/*
 * Loads, creates, edits, copies and deletes the CALENDRIER_ACCES rows of individuals, and keeps
 * the calendar year in the global parameters. The constructor reads the year and derives the day
 * range that most queries here use. CDS holds the calendar loaded, CDSSelect serves lookups and
 * CDSCopy carries rows being written; the methods share and reopen all three, so a result must be
 * used before the next call replaces it. Row edits gather in a dataset and reach the database
 * through ecrire, inside a write transaction. ChangerAnnee and CopierVersSelection repeat the
 * single copies over many individuals.
 */
#include "access/calendrier_acces.h"
#include "access/calendrier_grille.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QList>

namespace {
const QString kSection = QStringLiteral("calendrier");
const QString kNom = QStringLiteral("annee");

// The rows of one individual within whole days [debut, fin].
const char* kSelectPeriode =
    "select * from CALENDRIER_ACCES where JOUR >= :DEBUT and JOUR < :FIN and INDIVIDU = :ID order by JOUR ";

// Loads a new text and binds its parameters; the caller then opens or executes it. The type of the
// value picks the binding: a 64-bit integer is taken as a day number and bound as a date, anything
// else as an integer. An id must therefore be passed as a plain int, since a qint64 id would be
// bound as a date.
void lier(TZylClientDataSet& ds, const QString& sql, const QList<std::pair<const char*, QVariant>>& valeurs) {
  ds.Close();
  ds.SetText(sql);
  for (const auto& [nom, valeur] : valeurs) {
    Param& p = ds.Params().ParamByName(QString::fromLatin1(nom));
    if (valeur.userType() == QMetaType::LongLong) p.SetAsDateTime(DateTime::fromDayNumber(valeur.toLongLong()));
    else p.SetAsInteger(valeur.toInt());
  }
}

// Wraps the day number as the 64-bit type that lier recognises as a date.
QVariant jour(DateTime d) { return QVariant::fromValue<qlonglong>(d.dayNumber()); }
}  // namespace

namespace {
// Not owned: the first module alive registers itself here and its destructor clears it. A second
// module leaves it alone.
TDataModCalendrierAcces* g_module = nullptr;
}

TDataModCalendrierAcces* DataModCalendrierAcces() { return g_module; }

// Steps back from 20 August by the weekday's rank, Monday being 1. For 2009 the 20th is a
// Thursday, rank 4, so three days back gives Monday 17 August.
DateTime PremierJourCalendrier(int annee) {
  const DateTime d = DateTime::fromDate(annee, 8, 20);
  return d.addDays(-(d.isoDayOfWeek() - 1));
}

DateTime DernierJourCalendrier(int annee) { return DateTime::fromDate(annee + 1, 7, 17); }

// The public references are declared before the owning pointers, so they are initialised first and
// the pointers can take over the same objects, which are freed with the module.
TDataModCalendrierAcces::TDataModCalendrierAcces(QObject* owner)
    : QObject(owner),
      CDS(*new TZylClientDataSet()),
      CDSSelect(*new TZylClientDataSet()),
      CDSCopy(*new TZylClientDataSet()),
      cds_(&CDS),
      select_(&CDSSelect),
      copy_(&CDSCopy) {
  if (!g_module) g_module = this;
  for (TZylClientDataSet* ds : {cds_.get(), select_.get(), copy_.get()}) BindToGlobalConnection(*ds);
  lireAnnee();
  premierJour_ = PremierJourCalendrier(annee_);
  dernierJour_ = DernierJourCalendrier(annee_);
  // A database without a readable calendar table still starts: the
  // module then simply holds no start rows.
  try {
    lier(CDS, S("select * from CALENDRIER_ACCES where INDIVIDU = :ID order by JOUR"), {{"ID", 0}});
    CDS.Open();
  } catch (const std::exception&) {
    // Leaves CDS closed, a state that CopierCalendrierVers tests before reading it.
    CDS.Close();
  }
}

TDataModCalendrierAcces::~TDataModCalendrierAcces() {
  if (g_module == this) g_module = nullptr;
}

// Sets annee_ to 2009 or later, whatever the parameter holds. A stored number of 2008 or less
// becomes 2009 in memory only, without being written back.
void TDataModCalendrierAcces::lireAnnee() {
  QString texte;
  bool lu = false;
  try {
    texte = EnsureParameters().GetGlobalValue(kSection, kNom, true).trimmed();
    // Tells a parameter that was read but holds no number from one that could not be read: only
    // the first gets the default stored, so a failed read cannot overwrite an existing year.
    lu = true;
  } catch (const std::exception&) {
  }
  bool nombre = false;
  const int valeur = texte.toInt(&nombre);
  if (nombre) {
    annee_ = valeur <= 2008 ? 2009 : valeur;
    return;
  }
  // No year yet: the school year that today belongs to.
  const DateTime aujourdhui = DateTime::today();
  // Months before July count for the previous year: March 2024 gives 2023, July 2024 gives 2024.
  annee_ = std::max(2009, aujourdhui.year() - (aujourdhui.month() < 7 ? 1 : 0));
  if (lu) {
    try {
      EnsureParameters().SetGlobalValue(kSection, kNom, QString::number(annee_));
    } catch (const std::exception&) {
    }
  }
}

int TDataModCalendrierAcces::GetAnnee() {
  if (annee_ == 0) lireAnnee();
  return annee_;
}

void TDataModCalendrierAcces::SetAnnee(int annee) {
  if (annee == 0) annee = GetAnnee() + 1;
  // Stored first: if the write raises, annee_ keeps the old year.
  EnsureParameters().SetGlobalValue(kSection, kNom, QString::number(annee));
  annee_ = annee;
}

void TDataModCalendrierAcces::ChargerIndividu(int individu) {
  individu_ = individu;
  // The upper bound is the day after the last one, excluded, so a last day stored with a time
  // still falls within the range.
  lier(CDS, QString::fromLatin1(kSelectPeriode),
       {{"DEBUT", jour(premierJour_)}, {"FIN", jour(dernierJour_.addDays(1))}, {"ID", individu}});
  CDS.Open();
  lier(CDSSelect, S("select ID, BADGE, NOM, PRENOM from INDIVIDU where ID = :ID"), {{"ID", individu}});
  CDSSelect.Open();
}

// Reads the row ChargerIndividu left in CDSSelect. Other methods reuse that dataset for their own
// queries, so ask for the name before calling them.
QString TDataModCalendrierAcces::NomIndividu() {
  try {
    if (!CDSSelect.Active() || CDSSelect.IsEmpty()) return QString();
    return CDSSelect.FieldByName(S("NOM")).AsString() + S(" ") + CDSSelect.FieldByName(S("PRENOM")).AsString();
  } catch (const std::exception&) {
    return QString();
  }
}

// Posts a row still being edited, then sends the pending changes, tolerating no error. A refused
// row raises with the reconcile message, which takes the exception out of the caller's transaction
// block.
void TDataModCalendrierAcces::ecrire(TZylClientDataSet& ds, const QString& quoi) {
  if (ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert) ds.Post();
  if (ds.ChangeCount() > 0 && ds.ApplyUpdates(0) > 0)
    throw Error(quoi + S(" : ") + ds.LastReconcileError());
}

// Appends without looking for days already stored, so the individual must have no row in the
// range; Enregistrer calls it only in that case. The 2009 calendar, 17 August 2009 to 17 July
// 2010, makes 335 rows.
void TDataModCalendrierAcces::CreerCalendrier(int individu) {
  CDS.InWriteTransaction([&] {
    lier(CDSCopy, QString::fromLatin1(kSelectPeriode),
         {{"DEBUT", jour(premierJour_)}, {"FIN", jour(dernierJour_.addDays(1))}, {"ID", individu}});
    CDSCopy.Open();
    for (DateTime j = premierJour_; j <= dernierJour_; j = j.addDays(1)) {
      CDSCopy.Append();
      CDSCopy.FieldByName(S("INDIVIDU")).SetAsInteger(individu);
      CDSCopy.FieldByName(S("JOUR")).SetAsDateTime(j);
      CDSCopy.FieldByName(S("NOACCES")).SetAsInteger(1);
      CDSCopy.Post();
    }
    ecrire(CDSCopy, S("Le calendrier n'a pas été créé"));
  });
  // What CDS held predates the new rows; the caller has to load again.
  CDS.Close();
}

void TDataModCalendrierAcces::Enregistrer(int individu, const TCalendrierGrille& grille) {
  // One transaction from the calendar's creation to the last edited day: a
  // refused day must not leave him a year of "no access".
  CDS.InWriteTransaction([&] {
    // Loaded afresh, so that the grid is compared with what is stored.
    ChargerIndividu(individu);
    if (CDS.IsEmpty()) {
      CreerCalendrier(individu);
      ChargerIndividu(individu);
    }
    Field& jourF = CDS.FieldByName(S("JOUR"));
    Field& noacces = CDS.FieldByName(S("NOACCES"));
    QSet<qint64> presents;
    for (CDS.First(); !CDS.Eof(); CDS.Next()) {
      const QPoint c = grille.JourVersCellule(jourF.AsDateTime());
      presents.insert(jourF.AsDateTime().dayNumber());
      const quint8 etat = grille.Etat(c.x(), c.y());
      // Unchanged days are left unedited and so produce no update.
      if (TCalendrierGrille::Inchange(noacces.Value(), etat)) continue;
      CDS.Edit();
      noacces.SetValue(TCalendrierGrille::NoAccesDepuisEtat(etat));
      CDS.Post();
    }
    // A day the stored calendar lacks takes its row, so that the calendar
    // runs over every day again.
    for (DateTime j = premierJour_; j <= dernierJour_; j = j.addDays(1)) {
      if (presents.contains(j.dayNumber())) continue;
      const QPoint c = grille.JourVersCellule(j);
      CDS.Append();
      CDS.FieldByName(S("INDIVIDU")).SetAsInteger(individu);
      jourF.SetAsDateTime(j);
      noacces.SetValue(TCalendrierGrille::NoAccesDepuisEtat(grille.Etat(c.x(), c.y())));
      CDS.Post();
    }
    // Edited and added days leave together, in one application of the changes.
    ecrire(CDS, S("Le calendrier n'a pas été enregistré"));
  });
}

void TDataModCalendrierAcces::CopierVersAnnee(int individu, int anneeCible) {
  if (anneeCible == GetAnnee()) return;
  CDS.InWriteTransaction([&] {
    ChargerIndividu(individu);
    lier(CDSSelect,
         S("select min(JOUR) as MINJOUR from CALENDRIER_ACCES where INDIVIDU = :ID and JOUR >= :DEBUT and JOUR < :FIN"),
         {{"ID", individu}, {"DEBUT", jour(premierJour_.addDays(-7))}, {"FIN", jour(premierJour_.addDays(8))}});
    CDSSelect.Open();
    const Field& min = CDSSelect.FieldByName(S("MINJOUR"));
    // A min without grouping returns one row even when no day matches, so the null value is the
    // test that counts.
    if (CDSSelect.IsEmpty() || min.IsNull())
      throw ECalendrierSansDebut(S("Aucun jour de calendrier au début de l'année ") + QString::number(GetAnnee()) +
                  S(" pour l'individu ") + QString::number(individu));
    const DateTime debut = min.AsDateTime().datePart();
    // 364 days are 52 whole weeks, which keeps the weekday: Monday 17 August 2009 copied to 2010
    // starts on Monday 16 August 2010.
    DateTime cible = debut.addDays(std::int64_t(anneeCible - GetAnnee()) * 364);
    lier(CDSCopy, S("select * from CALENDRIER_ACCES where JOUR >= :DEBUT and INDIVIDU = :ID order by JOUR "),
         {{"DEBUT", jour(cible)}, {"ID", individu}});
    CDSCopy.Open();
    // Day number to record number of the target rows already there. Those days are edited rather
    // than inserted again, so running the copy twice gives no duplicates.
    QHash<qint64, int> existants;
    for (CDSCopy.First(); !CDSCopy.Eof(); CDSCopy.Next())
      existants.insert(CDSCopy.FieldByName(S("JOUR")).AsDateTime().dayNumber(), CDSCopy.RecNo());
    const Field& jourF = CDS.FieldByName(S("JOUR"));
    bool copie = false;
    for (CDS.First(); !CDS.Eof(); CDS.Next()) {
      if (!copie && jourF.AsDateTime().datePart() != debut) continue;
      copie = true;
      const QVariant noacces = CDS.FieldByName(S("NOACCES")).Value();
      if (auto it = existants.find(cible.dayNumber()); it != existants.end()) {
        CDSCopy.SetRecNo(*it);
        CDSCopy.Edit();
      } else {
        CDSCopy.Append();
        CDSCopy.FieldByName(S("JOUR")).SetAsDateTime(cible);
      }
      CDSCopy.FieldByName(S("INDIVIDU")).SetAsInteger(individu);
      CDSCopy.FieldByName(S("NOACCES")).SetValue(noacces);
      CDSCopy.Post();
      // Moves one day per source row, whatever that row's own date, so the source is expected to
      // hold consecutive days.
      cible = cible.addDays(1);
    }
    ecrire(CDSCopy, S("Le calendrier n'a pas été copié"));
  });
}

void TDataModCalendrierAcces::CopierAnneeSuivante(int individu) { CopierVersAnnee(individu, GetAnnee() + 1); }

// CDS must hold the source calendar beforehand; with CDS closed or empty the target ends up
// without any row. The delete covers all the target's years, while the rows put back are just
// those loaded.
void TDataModCalendrierAcces::CopierCalendrierVers(int individu) {
  // The target keeps his calendar unless the whole copy is written.
  CDSCopy.InWriteTransaction([&] {
    lier(CDSCopy, S("delete from CALENDRIER_ACCES where INDIVIDU = :ID"), {{"ID", individu}});
    CDSCopy.Execute();
    // Opened after the delete, so it starts empty and each source row becomes an insert.
    lier(CDSCopy, S("select * from CALENDRIER_ACCES where INDIVIDU = :ID"), {{"ID", individu}});
    CDSCopy.Open();
    if (CDS.Active()) {
      const Field& jourF = CDS.FieldByName(S("JOUR"));
      const Field& noacces = CDS.FieldByName(S("NOACCES"));
      for (CDS.First(); !CDS.Eof(); CDS.Next()) {
        CDSCopy.Append();
        CDSCopy.FieldByName(S("INDIVIDU")).SetAsInteger(individu);
        CDSCopy.FieldByName(S("JOUR")).SetAsDateTime(jourF.AsDateTime());
        CDSCopy.FieldByName(S("NOACCES")).SetValue(noacces.Value());
        CDSCopy.Post();
      }
    }
    ecrire(CDSCopy, S("Le calendrier n'a pas été copié"));
  });
}

// Acts on all individuals, over the range fixed when the module was created.
void TDataModCalendrierAcces::SupprimerAnneeCourante() {
  lier(CDSCopy, S("delete from CALENDRIER_ACCES where JOUR >= :DEBUT and JOUR < :FIN"),
       {{"DEBUT", jour(premierJour_)}, {"FIN", jour(dernierJour_.addDays(1))}});
  CDSCopy.Execute();
}

void TDataModCalendrierAcces::SupprimerTousCalendriers() { CDSCopy.ExecSQL(S("delete from CALENDRIER_ACCES ")); }

void TDataModCalendrierAcces::ChangerAnnee(bool copier, bool supprimer, const Progression& progression,
                                           QObject* proprietaire, int nouvelleAnnee) {
  if (nouvelleAnnee == 0) nouvelleAnnee = GetAnnee() + 1;
  if (nouvelleAnnee <= 2008) throw Error(S("L'année ne peut être inférieur à 2009"));
  if (nouvelleAnnee == GetAnnee()) throw Error(S("L'année est la même que l'année courante"));
  if (copier) {
    // Takes everyone with a row in any year; those without a start in the current one are skipped
    // below.
    const QStringList individus =
        CDSSelect.GetSQLStringList(S("select distinct INDIVIDU as N from CALENDRIER_ACCES order by INDIVIDU "));
    int rang = 0, copies = 0;
    for (const QString& id : individus) {
      ++rang;
      try {
        CopierVersAnnee(id.toInt(), nouvelleAnnee);
        // Counts real copies, whereas rang also counts the skipped: three individuals, one without
        // a first week, end with rang 3 and copies 2.
        ++copies;
      } catch (const ECalendrierSansDebut&) {
        // Nothing to start his copy from: his rows stay as they are.
      } catch (const std::exception& e) {
        // A calendar the database refused: the year stays, nothing is
        // deleted; the calendars copied stand and a new run copies them again.
        throw Error(S("Le calendrier de l'individu ") + id + S(" n'a pas été copié : ") + MessageException(e) +
                    S("\rLe changement d'année est arrêté : %1 calendrier(s) copié(s) sur %2, l'année reste %3 et "
                      "aucun calendrier n'a été supprimé.")
                        .arg(copies)
                        .arg(individus.size())
                        .arg(GetAnnee()));
      }
      if (progression) {
        bool stop = false;
        progression(proprietaire, 0, int(individus.size()), stop, rang);
        // Leaves before the deletion and the year change; copies already written remain.
        if (stop) throw Error(S("Traitement arrêté"));
      }
    }
  }
  // Runs only once the copy loop has ended without raising, and before the year is set, so a
  // failed deletion leaves the year unchanged.
  if (supprimer) SupprimerAnneeCourante();
  SetAnnee(nouvelleAnnee);
}

void TDataModCalendrierAcces::CopierVersSelection(int individu, const QString& jointures, const QString& condition) {
  // An empty condition means everyone else and is confirmed before the query, refusal raising an
  // error. Otherwise the question comes later, with the number found, and refusal just returns.
  if (condition.trimmed().isEmpty() &&
      !DemandeOuiNon(S("!!!! ATTENTION !!!!! vous avez sélectionner tous les individus, voulez vous continuer ?"), false))
    throw Error(S("Traitement arrêter"));
  // The selection names its columns INDIVIDU.<column>: the table keeps its
  // own name, which Firebird 3 requires once no alias is given.
  lier(CDSSelect, S("select INDIVIDU.ID from INDIVIDU ") + jointures + S(" where INDIVIDU.ID <> :ID ") + condition,
       {{"ID", individu}});
  CDSSelect.Open();
  // The ids are copied out because ChargerIndividu reopens CDSSelect for its own query.
  QList<int> cibles;
  for (CDSSelect.First(); !CDSSelect.Eof(); CDSSelect.Next()) cibles << CDSSelect.Fields(0).AsInteger();
  CDSSelect.Close();
  if (!condition.trimmed().isEmpty() &&
      !DemandeOuiNon(S("Confirmer la copie du calendrier vers les individus sélectionnés (") +
                         QString::number(cibles.size()) + S(" individus)"),
                     false)) {
    AfficheMessageTempo(S("Traitement arrêté"), 650);
    return;
  }
  // The calendar as stored, not what the grid may hold unsaved.
  ChargerIndividu(individu);
  {
    ProgressionEnCours progression(S("Traitement en cours, veuillez patienter ..."), int(cibles.size()), true);
    int rang = 0;
    for (int cible : cibles) {
      CopierCalendrierVers(cible);
      progression.Position(++rang);
      // Tested between two individuals, so a cancel does not cut a calendar short; those already
      // copied keep their new rows.
      if (progression.Annulee()) {
        AfficheMessageTempo(S("Traitement annuler"), 650);
        break;
      }
    }
  }
  AfficheMessageTempo(S("Traitement terminé"), 650);
}
