/*
 * Turns a file of meal presences into individual ACCES rows. ChargerLignes parses the lines into
 * lignes_; Executer then picks a noon and an evening prestation, has apparier link each line to an
 * individual, and has ecrire replace the rules in one transaction. Loading must come before
 * Executer. The steps share lignes_, where apparier leaves the results that ecrire reads, and
 * erreurs_, which loading clears, ecrire extends and Executer copies to the end of the log.
 */
#include "exchange/siecle_jours.h"
#include "foundation/common/classeur.h"
#include "foundation/common/text_files.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/data/field.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <algorithm>

namespace {

// A presence counts only when the cell is exactly "O".
int presence(const QStringList& pieces, int colonne) {
  // Columns are numbered from 1, so column 12 is pieces[11]. A column beyond the end of the line
  // gives 0.
  return colonne - 1 < pieces.size() && pieces.at(colonne - 1) == QLatin1String("O") ? 1 : 0;
}

struct IndividuJours {
  int id = 0;
  QString matricule, nom, prenom;
  int regime = 0;
};


}  // namespace

// Both ends of the opening hours must fit, bounds included. For noon, 11:30 to 13:30 passes, but
// 11:30 to 17:00 does not, as the end is after 16:00. A prestation with several fitting windows
// comes back once per window, earliest start first.
QString TImportSIECLEJours::RequetePrestations(bool midi) {
  return QStringLiteral(
             "select distinct p.id, p.designation, h.heure_debut, h.heure_fin from PRESTATION p join ACCES a on "
             "a.prestation = p.id and a.regroupement = 1 join HEURE_ACCES h on h.acces = a.id where p.service = 1 "
             "and cast(h.heure_debut as time) between '%1' and '%2' and cast(h.heure_fin as time) between '%3' and "
             "'%4' order by p.designation, p.id, h.heure_debut")
      .arg(midi ? QStringLiteral("09:30") : QStringLiteral("17:00"), midi ? QStringLiteral("13:00") : QStringLiteral("20:00"),
           midi ? QStringLiteral("11:00") : QStringLiteral("18:00"), midi ? QStringLiteral("16:00") : QStringLiteral("22:00"));
}

// The file's and the database's first names both go through this key, so "Jean-Pierre" and "JEAN
// PAUL" meet as JEAN; apparier then sees them as homonyms if the name is the same. Trimming comes
// before the cut, since a leading blank would otherwise leave an empty key.
QString TImportSIECLEJours::CleePrenom(const QString& prenom) {
  QString k = MajusculeSansAccent(prenom.trimmed());
  const qsizetype n = k.indexOf(QRegularExpression(QStringLiteral("[ -]")));
  return n < 0 ? k : k.left(n);
}

void TImportSIECLEJours::ChargerLignes(const QStringList& lignes) {
  lignes_.clear();
  erreurs_.clear();
  QString separateur;
  for (qsizetype n = 1; n < lignes.size(); ++n) {
    const QString& ligne = lignes.at(n);
    if (n % 10 == 0)
      avancer(S("Chargement fichier, Veuillez patienter..."), int(n), int(lignes.size()));
    try {
      if (separateur.isEmpty()) {
        // Semicolon is tried before comma. A line that fits neither is logged as an error and
        // leaves the separator undecided, so the next line tries again.
        if (ligne.split(QLatin1Char(';')).size() >= 15)
          separateur = QStringLiteral(";");
        else if (ligne.split(QLatin1Char(',')).size() >= 15)
          separateur = QStringLiteral(",");
        else
          throw Error(S("Le format du fichier semble incorrect"));
      }
      const QStringList pieces = ligne.split(separateur);
      // A line with fewer than 12 pieces, or without a name or first name, is skipped without an
      // error; the size is tested first so that at(3) and at(4) exist. A line of 12 to 24 pieces
      // with both names goes on to be refused below.
      if (pieces.size() < 12 || pieces.at(3).isEmpty() || pieces.at(4).isEmpty()) continue;
      // The presence columns run to the 25th: a shorter line has no value
      // for the days it lacks and is refused rather than read as absences.
      if (pieces.size() < 25) throw Error(S("Ligne incomplète"));
      LigneJoursSiecle l;
      l.matricule = pieces.at(2);
      l.nom = pieces.at(3).toUpper();
      l.prenom = CleePrenom(pieces.at(4));
      for (int j = 0; j < 7; ++j) {
        // Noon takes columns 12 to 18 and evening 19 to 25, Monday first: for Wednesday, j = 2
        // reads columns 14 and 21.
        l.midi[j] = presence(pieces, 12 + j);
        l.soir[j] = presence(pieces, 19 + j);
        // One day present is enough to set the flag; ecrire inserts no row for a meal whose flag
        // is false.
        l.accesMidi = l.accesMidi || l.midi[j];
        l.accesSoir = l.accesSoir || l.soir[j];
      }
      lignes_.push_back(l);
    } catch (const std::exception&) {
      // A refused line is kept whole in the errors and the loading goes on with the next one.
      erreurs_ << S("Erreur : Ligne non importée : ") + ligne;
    }
  }
  terminer();
  // In name order, as the matching and the log go.
  std::stable_sort(lignes_.begin(), lignes_.end(),
                   [](const LigneJoursSiecle& a, const LigneJoursSiecle& b) { return a.nom < b.nom; });
}

void TImportSIECLEJours::ChargerFichier(const QString& chemin) {
  QString fichier = chemin;
  // Testing for "xls" inside the suffix also catches "xlsx" and "xlsm".
  if (QFileInfo(chemin).suffix().toLower().contains(QLatin1String("xls"))) fichier = ExcelToCsv(chemin);
  // CR LF stands first in the pattern, so that it counts as one line end and does not produce an
  // empty line between the two characters.
  QStringList lignes = LireFichierTexte(fichier).texte.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  while (!lignes.isEmpty() && lignes.last().isEmpty()) lignes.removeLast();
  ChargerLignes(lignes);
}

// Progress goes to the hook alone when it is set. Otherwise the text itself identifies the step: a
// new text closes the window of the previous step and opens another with its own maximum.
void TImportSIECLEJours::avancer(const QString& t, int position, int maximum) {
  if (Progression) {
    Progression(t, position, maximum);
    return;
  }
  if (!UserInteraction::isRegistered()) return;
  if (t != etape_) {
    terminer();
    UserInteraction::get().progressBegin(t, QString(), 0, maximum, false);
    etape_ = t;
  }
  UserInteraction::get().progressStep(position, QString());
}

void TImportSIECLEJours::terminer() {
  // etape_ is filled only while a progress window is open, so a second call, or a call after
  // progress through the hook, does nothing.
  if (etape_.isEmpty()) return;
  etape_.clear();
  if (UserInteraction::isRegistered()) UserInteraction::get().progressEnd();
}

bool TImportSIECLEJours::RegimeSelectionne(int regime) const {
  // An individual without a regime (0) is looked up as -1. With {1, -1} checked out of 5, regimes
  // 0 and 1 pass and 2 does not. A list count left at 0 selects everyone.
  if (RegimesCoches.isEmpty() || RegimesCoches.size() >= NombreRegimesListe) return true;
  return regime != 0 ? RegimesCoches.contains(regime) : RegimesCoches.contains(-1);
}

// Returns a prestation with id 0 when none fits or the choice is cancelled, which the callers read
// as no prestation for that meal. A single candidate is taken without asking.
PrestationJoursSiecle TImportSIECLEJours::choisir(bool midi) {
  TZylClientDataSet q;
  BindToGlobalConnection(q);
  q.OpenSQL(RequetePrestations(midi));
  QList<PrestationJoursSiecle> l;
  QSet<int> vus;
  for (q.First(); !q.Eof(); q.Next()) {
    const int id = q.FieldByName(QStringLiteral("ID")).AsInteger();
    if (vus.contains(id)) continue;  // several windows: the first one
    vus.insert(id);
    l << PrestationJoursSiecle{id, q.FieldByName(QStringLiteral("DESIGNATION")).AsString(),
                               q.FieldByName(QStringLiteral("HEURE_DEBUT")).AsDateTime().toQDateTime().time(),
                               q.FieldByName(QStringLiteral("HEURE_FIN")).AsDateTime().toQDateTime().time()};
  }
  q.Close();
  if (l.size() < 2) return l.isEmpty() ? PrestationJoursSiecle{} : l.first();
  const QString message = midi ? S("Choisissez la prestation du midi") : S("Choisissez la prestation du soir");
  int k = -1;
  if (Choisir) {
    k = Choisir(message, l);
  } else {
    QStringList noms;
    for (const auto& p : l) noms << p.designation;
    k = UserInteraction::get().choose(message, message, noms, 0);
  }
  return k >= 0 && k < l.size() ? l.at(k) : PrestationJoursSiecle{};
}

bool TImportSIECLEJours::Executer() {
  log_.clear();
  importes_.clear();
  log_ << S("****** Importation des accès le : ") +
              QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + S(" ******")
       << QString();
  const auto confirmer = [this](const QString& q) {
    if (Confirmer) return Confirmer(q);
    return UserInteraction::get().ask(q, QString(), MsgButton::Oui | MsgButton::Non, MsgButton::Oui) == MsgButton::Oui;
  };
  // The question about a missing prestation is asked only if at least one line has a presence for
  // that meal; otherwise the run goes on without it.
  const bool avecMidi = std::any_of(lignes_.begin(), lignes_.end(), [](const auto& l) { return l.accesMidi; });
  const bool avecSoir = std::any_of(lignes_.begin(), lignes_.end(), [](const auto& l) { return l.accesSoir; });
  midi_ = choisir(true);
  if (midi_.id <= 0 && avecMidi && !confirmer(S("Pas de prestation pour le midi, voulez vous continuer")))
    return false;
  soir_ = choisir(false);
  if (soir_.id <= 0 && avecSoir && !confirmer(S("Pas de prestation pour le soir, voulez vous continuer")))
    return false;
  // Closes the progress window on every way out, including an exception from apparier or ecrire.
  struct Fin {
    TImportSIECLEJours* i;
    ~Fin() { i->terminer(); }
  } fin{this};
  apparier();
  ecrire();
  if (!erreurs_.isEmpty()) log_ << QString() << S("************** ERREUR *****************") << erreurs_;
  return true;
}

// Links each line to an individual, first by matricule, then by name and first-name key. The
// individuals are read once into two indexes, so no query runs per line.
void TImportSIECLEJours::apparier() {
  TZylClientDataSet q;
  BindToGlobalConnection(q);
  q.OpenSQL(QStringLiteral("select i.id, i.matricule, upper(i.nom) as nom, upper(i.prenom) as prenom, i.regime from "
                           "individu i where i.statut <> 2"));
  QHash<QString, QList<IndividuJours>> parMatricule;
  QHash<QString, QList<IndividuJours>> parNom;  // upper name + "|" + first-name key
  for (q.First(); !q.Eof(); q.Next()) {
    IndividuJours i{q.FieldByName(QStringLiteral("ID")).AsInteger(), q.FieldByName(QStringLiteral("MATRICULE")).AsString(),
                    q.FieldByName(QStringLiteral("NOM")).AsString(), q.FieldByName(QStringLiteral("PRENOM")).AsString(),
                    q.FieldByName(QStringLiteral("REGIME")).AsInteger()};
    if (!i.matricule.isEmpty()) parMatricule[i.matricule] << i;
    parNom[i.nom + QLatin1Char('|') + CleePrenom(i.prenom)] << i;
  }
  q.Close();
  int n = 0;
  for (LigneJoursSiecle& l : lignes_) {
    avancer(S("Recherche des individus en cours ..."), ++n, int(lignes_.size()));
    // The matricule decides only when exactly one individual has it. An empty, unknown or shared
    // matricule falls through to the search by name.
    const auto m = l.matricule.isEmpty() ? parMatricule.constEnd() : parMatricule.constFind(l.matricule);
    if (m != parMatricule.constEnd() && m->size() == 1) {
      l.individu = m->first().id;
      l.NFind = 1;
      l.notRegime = !RegimeSelectionne(m->first().regime);
      continue;
    }
    // Each homonym raises NFind and overwrites individu, so individu identifies the pupil only
    // when NFind is 1, the one case in which ecrire uses it.
    for (const IndividuJours& i : parNom.value(l.nom + QLatin1Char('|') + l.prenom)) {
      l.individu = i.id;
      l.notRegime = !RegimeSelectionne(i.regime);
      ++l.NFind;
    }
  }
}

void TImportSIECLEJours::ecrire() {
  Attachment* att = GetGlobalConnection();
  if (!att) throw Error(S("Aucune connexion à la base de données"));
  QStringList importes;
  QStringList erreurs;
  // All the pupils' rules in one transaction: a failure leaves every pupil
  // with the rules he had.
  Transaction tr(*att);
  try {
    // Only the rules on the two chosen prestations are removed; the individual's rules on others
    // stay. A matched pupil with no presence at all loses his old rows and gets no new ones.
    Statement suppression(tr, QStringLiteral("delete from ACCES a where a.TYPE_ACCES = 3 and a.regroupement = 5 and "
                                             "a.valeur = :VALEUR and a.prestation in (:MIDI, :SOIR)"));
    Statement insertion(
        tr, QStringLiteral("insert into ACCES (id, TYPE_ACCES, prestation, regroupement, valeur, debut, fin, lundi, "
                           "mardi, mercredi, jeudi, vendredi, samedi, dimanche) values (gen_id(acces, 1), 3, "
                           ":PRESTATION, 5, :VALEUR, :DEBUT, :FIN, :L1, :L2, :L3, :L4, :L5, :L6, :L7)"));
    const auto inserer = [&](const PrestationJoursSiecle& p, int individu, const std::array<int, 7>& jours) {
      insertion.setParam(QStringLiteral("PRESTATION"), p.id);
      insertion.setParam(QStringLiteral("VALEUR"), individu);
      // 30 December 1899 is day zero of Delphi dates, so the value stands for a time alone: 11:30
      // is stored as 1899-12-30 11:30.
      insertion.setParam(QStringLiteral("DEBUT"), QDateTime(QDate(1899, 12, 30), p.debut));
      insertion.setParam(QStringLiteral("FIN"), QDateTime(QDate(1899, 12, 30), p.fin));
      for (int j = 0; j < 7; ++j) insertion.setParam(QStringLiteral("L%1").arg(j + 1), jours[j]);
      insertion.execute();
    };
    int n = 0;
    for (const LigneJoursSiecle& l : lignes_) {
      avancer(S("Traitement des accès en cours ..."), ++n, int(lignes_.size()));
      const QString qui = l.nom + QLatin1Char(' ') + l.prenom;
      // The regime is tested before anything is deleted, so a pupil outside the selection keeps
      // his present rules.
      if (l.notRegime) {
        erreurs << S("Régime non traité : ") + qui;
      } else if (l.NFind == 1) {
        suppression.setParam(QStringLiteral("VALEUR"), l.individu);
        suppression.setParam(QStringLiteral("MIDI"), midi_.id);
        suppression.setParam(QStringLiteral("SOIR"), soir_.id);
        suppression.execute();
        if (midi_.id > 0 && l.accesMidi) {
          inserer(midi_, l.individu, l.midi);
          importes << S("Accès midi : ") + qui;
        }
        if (soir_.id > 0 && l.accesSoir) {
          inserer(soir_, l.individu, l.soir);
          importes << S("Accès soir : ") + qui;
        }
      } else if (l.NFind > 1) {
        erreurs << S("Doublon : ") + qui;
      } else {
        erreurs << S("Non trouvé : ") + qui;
      }
    }
    tr.commit();
  } catch (const std::exception& e) {
    // The exception stops here: the list of accesses is emptied because the rollback undid them,
    // the cause goes ahead of the other errors, and Executer still returns true. A missing
    // connection, tested before the transaction, does raise.
    tr.rollback();
    importes.clear();
    erreurs.prepend(S("Erreur : ") + MessageException(e) + S(" : aucun accès importé"));
  }
  importes_ = importes;
  log_ << importes;
  erreurs_ << erreurs;
}
