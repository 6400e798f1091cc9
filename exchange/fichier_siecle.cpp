/*
 * Loads a CSV of pupils into rows of text, then orders them and sets duplicates aside for the
 * import. ChargerFichier resets the state, picks the separator, maps header titles to the fixed
 * field list through the SCONET_FILE table and then by field name, and has AjouterLigne store each
 * record. Regime codes met on the way are compared with the database at the end by
 * LireCorrespondanceRegimes, a free function that takes its table name as a parameter.
 * MarquerDoublons has to run after a load for LignesAImporter to leave out repeated pupils.
 */
#include "exchange/fichier_siecle.h"
#include "exchange/ligne_csv.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/text_files.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/valeur_trop_longue.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include <QtCore/QRegularExpression>
#include <algorithm>

namespace {
using Type = TFichierSiecle::TypeChamp;

// taille is a number of characters and is 0 for dates and integers, which are not cut. obligatoire
// decides whether a file lacking the column is refused.
struct Definition {
  const char* nom;
  Type type;
  int taille;
  bool obligatoire;
};

// The fields of the working table, in their order (the mapping walks them so).
const Definition kChamps[] = {
    {"INE", Type::Texte, 20, true},
    {"nom", Type::Texte, 40, true},
    {"Prénom 1", Type::Texte, 30, true},
    {"Prénom 2", Type::Texte, 30, false},
    {"Prénom 3", Type::Texte, 30, false},
    {"Division", Type::Texte, 20, true},
    {"Régime", Type::Texte, 20, false},
    {"Nom resp.", Type::Texte, 40, false},
    {"Prénom resp.", Type::Texte, 40, false},
    {"Code postal resp.", Type::Texte, 10, false},
    {"Commune resp.", Type::Texte, 30, false},
    {"Tel maison resp.", Type::Texte, 15, false},
    {"Tel mobile resp.", Type::Texte, 20, false},
    {"Courriel resp.", Type::Texte, 60, false},
    {"RIB Resp.", Type::Texte, 30, false},
    {"Sexe", Type::Texte, 1, false},
    {"Date de naissance", Type::Date, 0, false},
    {"Commune de naissance", Type::Texte, 30, false},
    {"NoImportCode", Type::Entier, 0, false},
    {"Doublon", Type::Entier, 0, false},
    {"Ligne 1 Adresse", Type::Texte, 100, false},
    {"Ligne 2 Adresse", Type::Texte, 100, false},
    {"Ligne 3 Adresse", Type::Texte, 200, false},
    {"Ligne 4 Adresse", Type::Texte, 200, false},
    {"Doublement", Type::Texte, 5, false},
    {"Nom resp. financ.", Type::Texte, 60, false},
    {"Prénom resp. financ.", Type::Texte, 60, false},
    {"RIB financ.", Type::Texte, 30, false},
    {"Légal", Type::Texte, 1, false},
    {"Financier", Type::Texte, 5, false},
    {"Taux bourse clg.", Type::Texte, 1, false},
    {"Parts bourse nat.", Type::Texte, 3, false},
    {"Echelon bourse nat.", Type::Texte, 1, false},
    {"Echelon bourse clg.", Type::Texte, 10, false},
    {"IBAN Resp.", Type::Texte, 50, false},
    {"BIC Resp.", Type::Texte, 20, false},
    {"IBAN financ.", Type::Texte, 50, false},
    {"BIC financ.", Type::Texte, 20, false},
    {"Prelevement", Type::Texte, 5, false},
    {"compensation", Type::Texte, 70, false},
    {"domiciliation", Type::Texte, 70, false},
    {"organisme", Type::Texte, 100, false},
    {"id_individu", Type::Entier, 0, false},
    {"N° Interne", Type::Entier, 0, false},
    {"Nom de famille resp. légal2", Type::Texte, 150, false},
    {"Prénom resp. légal2", Type::Texte, 100, false},
    {"Code postal resp. légal2", Type::Texte, 10, false},
    {"Commune resp. légal2", Type::Texte, 100, false},
    {"Tel maison resp. légal2", Type::Texte, 20, false},
    {"Tel mobile resp. légal2", Type::Texte, 20, false},
    {"Courriel resp. légal2", Type::Texte, 50, false},
    {"Ligne 1 Adresse légal2", Type::Texte, 150, false},
    {"Ligne 2 Adresse légal2", Type::Texte, 150, false},
    {"Ligne 3 Adresse légal2", Type::Texte, 200, false},
    {"Ligne 4 Adresse légal2", Type::Texte, 200, false},
    {"RIB légal2", Type::Texte, 50, false},
    {"IBAN légal2", Type::Texte, 50, false},
    {"BIC légal2", Type::Texte, 20, false},
};

// The fields whose value means something else once cut (numbers, rates,
// identifiers): a value longer than the field is logged and left out.
bool sansCoupe(const QString& nom) {
  // Names are compared exactly, so they must be spelled as in kChamps. A text field absent from
  // this list is cut to its width when too long.
  static const QStringList champs = {
      QStringLiteral("INE"), QStringLiteral("Code postal resp."), QStringLiteral("Tel maison resp."),
      QStringLiteral("Tel mobile resp."), QStringLiteral("RIB Resp."), QStringLiteral("Sexe"),
      QStringLiteral("Doublement"), QStringLiteral("RIB financ."), QStringLiteral("Légal"), QStringLiteral("Financier"),
      QStringLiteral("Taux bourse clg."), QStringLiteral("Parts bourse nat."), QStringLiteral("Echelon bourse nat."),
      QStringLiteral("Echelon bourse clg."), QStringLiteral("IBAN Resp."), QStringLiteral("BIC Resp."),
      QStringLiteral("IBAN financ."), QStringLiteral("BIC financ."), QStringLiteral("Prelevement"),
      QStringLiteral("Code postal resp. légal2"), QStringLiteral("Tel maison resp. légal2"),
      QStringLiteral("Tel mobile resp. légal2"), QStringLiteral("RIB légal2"), QStringLiteral("IBAN légal2"),
      QStringLiteral("BIC légal2")};
  return champs.contains(nom);
}

// The fields the lines of the file never fill: the import's own.
bool champDeTravail(const QString& nom) {
  // These fields keep their place in every row but stay empty, even when a header title happens to
  // match them.
  return nom == QLatin1String("NoImportCode") || nom == QLatin1String("Doublon") ||
         nom == QLatin1String("id_individu");
}

QString normaliserTitre(const QString& texte) {
  // Outer blanks go first so that the quotes stand at the ends, inner blanks last: a quoted
  // "Prénom 1" becomes PRENOM1. The size test keeps a lone quote from being taken for a pair.
  QString t = MajusculeSansAccent(texte).trimmed();
  if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) t = t.mid(1, t.size() - 2);
  static const QRegularExpression blancs(QStringLiteral("\\s"));
  t.remove(blancs);
  return t;
}
}  // namespace

TFichierSiecle::TFichierSiecle(SqlConnection* connexion) : connexion_(connexion) {
  // Rows, sorts and lookups rely on champs_ having the order of kChamps.
  for (const Definition& d : kChamps) {
    Champ c;
    c.nom = QString::fromUtf8(d.nom);
    c.type = d.type;
    c.taille = d.taille;
    c.obligatoire = d.obligatoire;
    champs_.push_back(c);
  }
  reinitialiserColonnes();
}

// Never returns null: without a given or global connection it raises, so callers dereference the
// result directly.
SqlConnection* TFichierSiecle::connexion() const {
  SqlConnection* c = connexion_ ? connexion_ : GlobalSQLConnection();
  if (!c) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  return c;
}

void TFichierSiecle::journaliser(const QString& texte) {
  if (Journaliser) Journaliser(texte);
  else Journal << texte;
}

void TFichierSiecle::reinitialiserColonnes() {
  // Both markers stand for "no column", and the rest of the code recognises a mapped field by
  // colonne >= 0, so they must stay negative. The required one is what ChargerFichier looks for
  // before refusing a file.
  for (Champ& c : champs_) c.colonne = c.obligatoire ? ObligatoireManquant : OptionnelManquant;
}

int TFichierSiecle::IndexChamp(const QString& nom) const {
  // The match is exact, case included: "nom" is a field, "Nom" is not.
  for (size_t i = 0; i < champs_.size(); ++i)
    if (champs_[i].nom == nom) return int(i);
  return -1;
}

int TFichierSiecle::Colonne(const QString& nom) const {
  const int i = IndexChamp(nom);
  // An unknown field name answers like an optional field missing from the file, so callers need no
  // separate test.
  return i < 0 ? OptionnelManquant : champs_[size_t(i)].colonne;
}

QString TFichierSiecle::Valeur(int ligne, const QString& champ) const {
  const int i = IndexChamp(champ);
  // ligne is a position in lignes_, not a line number of the file; anything out of range gives an
  // empty text.
  if (i < 0 || ligne < 0 || ligne >= int(lignes_.size())) return QString();
  return lignes_[size_t(ligne)].valeurs.value(i);
}

bool TFichierSiecle::TitreColonneEgal(const QString& colonneEntete, const QString& titre) {
  QString entete = normaliserTitre(colonneEntete);
  const QString attendu = normaliserTitre(titre);
  if (entete == attendu) return true;
  // Only the header side is rewritten. A header "Nom de famille resp." becomes NOMRESP. and
  // matches the title "Nom resp.", but a header "Nom" does not match a title "Nom de famille".
  if (!entete.contains(QLatin1String("NOMDEFAMILLE"), Qt::CaseInsensitive)) return false;
  entete.replace(QLatin1String("NOMDEFAMILLE"), QLatin1String("NOM"), Qt::CaseInsensitive);
  return entete == attendu;
}

// colonnesUtilisees_ must already have one entry per header piece, since it is indexed by column
// here. Fields left unmapped are for the caller to find by name.
void TFichierSiecle::AssocierColonnes(const QStringList& entete) {
  struct Titre {
    QString champ;
    QString titre;
    bool trouve = false;
  };
  std::vector<Titre> titres;
  WriteGuard guard(*connexion());
  Transaction& tr = guard.transaction();
  // An older table without the flag: the titles are read, none is marked.
  const bool noter = NoterTitresTrouves && ColonneExiste(tr, QStringLiteral("SCONET_FILE"), QStringLiteral("IS_THE_COL"));
  // All flags are cleared first, so that after the commit only the titles found in this file are
  // marked.
  if (noter) executeSql(tr, QStringLiteral("update SCONET_FILE set is_the_col=0"));
  {
    Statement st(tr, QStringLiteral("select * from SCONET_FILE"));
    // The rows are copied into titres and the statement goes out of scope before the updates of
    // the same table.
    st.open();
    while (st.next()) {
      Titre t;
      t.champ = st.value(QStringLiteral("FIELDNAME")).toString().trimmed();
      t.titre = st.value(QStringLiteral("COL_TITLE")).toString();
      titres.push_back(t);
    }
  }
  for (Champ& champ : champs_) {
    // A field can have several rows in SCONET_FILE, and each of its titles is tried in turn.
    if (champ.colonne >= 0) continue;
    for (Titre& t : titres) {
      if (t.champ.compare(champ.nom, Qt::CaseInsensitive) != 0) continue;
      // Every free piece is tried: a later match replaces an earlier one.
      for (int p = 0; p < entete.size(); ++p) {
        // A column taken by one field is refused to the following ones, so the order of kChamps
        // settles conflicts. It stays taken even when a later match moves the field elsewhere.
        if (colonnesUtilisees_[size_t(p)] || !TitreColonneEgal(entete[p], t.titre)) continue;
        champ.colonne = p;
        t.trouve = true;
        colonnesUtilisees_[size_t(p)] = true;
      }
    }
  }
  for (const Titre& t : titres) {
    // Titles are marked one by one, so a field whose second title matched leaves its first title
    // at 0.
    if (!t.trouve || !noter) continue;
    executeSql(tr, QStringLiteral("update SCONET_FILE set is_the_col=1 where FIELDNAME = ? and COL_TITLE = ?"),
               {t.champ, t.titre});
  }
  guard.commit();
}

// A null date means either empty or unreadable text, and only the second case is logged. quoi is
// appended to that log line to tell which pupil it concerns.
QDate TFichierSiecle::LireDateNaissance(const QString& texte, const QString& quoi) {
  const QString t = texte.trimmed();
  if (t.isEmpty()) return QDate();
  if (std::optional<DateTime> d = LireDateSaisie(t)) return d->toQDate();
  QString points = t;
  // The text is first tried as typed; dots are replaced only if that failed. With '/' as the
  // separator, "12.05.2010" is retried as "12/05/2010".
  points.replace(QLatin1Char('.'), SeparateurDate());
  if (t.contains(QLatin1Char('.'))) {
    if (std::optional<DateTime> d = LireDateSaisie(points)) return d->toQDate();
  }
  journaliser(QStringLiteral("Format de date de naissance incorrect ") + texte + quoi);
  return QDate();
}

void TFichierSiecle::AjouterLigne(const QStringList& pieces) {
  auto piece = [&](const QString& champ) {
    const int c = Colonne(champ);
    // An unmapped field and a record too short to reach its column both read as empty.
    return c >= 0 && c < pieces.size() ? pieces[c].trimmed() : QString();
  };
  // A code or a division is listed, ticked, compared and recorded as the
  // line stores it: at the width of its field.
  auto largeur = [&](const QString& champ) {
    const int i = IndexChamp(champ);
    // With -1, left() returns the whole text, so a field without a width is not cut. A division of
    // 25 characters is listed with its first 20, exactly what the row will store.
    return i >= 0 && champs_[size_t(i)].taille > 0 ? champs_[size_t(i)].taille : -1;
  };
  const QString regime = piece(QStringLiteral("Régime")).left(largeur(QStringLiteral("Régime")));
  if (!regime.isEmpty()) {
    const bool connu = std::any_of(regimes_.begin(), regimes_.end(), [&](const RegimeSconet& r) {
      return r.ident.compare(regime, Qt::CaseInsensitive) == 0;
    });
    if (!connu) {
      RegimeSconet r;
      // Codes are listed once whatever their case: after "DP", a line with "dp" adds nothing.
      // regimes_ is not emptied between loads, so codes accumulate.
      r.ident = r.designation = regime.toUpper();
      regimes_.push_back(r);
    }
  }
  const QString division = piece(QStringLiteral("Division")).left(largeur(QStringLiteral("Division")));
  if (!division.isEmpty()) {
    const bool connue = std::any_of(divisions_.begin(), divisions_.end(), [&](const DivisionSconet& d) {
      return d.designation.compare(division, Qt::CaseInsensitive) == 0;
    });
    if (!connue) {
      DivisionSconet d;
      d.id = d.designation = division;
      // Inserting at upper_bound keeps divisions_ sorted by designation, and works only if it was
      // sorted before.
      auto apres = std::upper_bound(divisions_.begin(), divisions_.end(), d,
                                    [](const DivisionSconet& a, const DivisionSconet& b) {
                                      return a.designation < b.designation;
                                    });
      divisions_.insert(apres, d);
    }
  }
  // The line is counted, not logged or stored, but its regime code is already in the list.
  if (division.isEmpty()) {
    ++NombreLignesSansDivision;
    return;
  }
  // " : NOM Prénom (ligne N)": the pupil and the line in the log's lines.
  auto quiEtOu = [&] {
    // The name is shown in the form the row stores it, without accents and in capitals, so that a
    // log line can be matched with the loaded data.
    QString texte = QStringLiteral(" : ") + SansAccent(piece(QStringLiteral("nom"))).toUpper() + QLatin1Char(' ') +
                    piece(QStringLiteral("Prénom 1"));
    if (numeroLigne_ > 0) texte += QStringLiteral(" (ligne %1)").arg(numeroLigne_);
    return texte;
  };
  Ligne ligne;
  ligne.numero = numeroLigne_;
  // Each turn adds exactly one text, even for a field without a column. Sorting and duplicate
  // marking index valeurs directly and depend on this.
  for (size_t i = 0; i < champs_.size(); ++i) {
    const Champ& champ = champs_[i];
    QString valeur;
    if (champ.colonne >= 0 && champ.colonne < pieces.size() && !champDeTravail(champ.nom)) {
      valeur = pieces[champ.colonne].trimmed();
      if (champ.type == Type::Date) {
        // The text itself stays in valeurs and the parsed date goes beside it. dateIllisible
        // separates a date that could not be read from one that was not given.
        ligne.dateNaissance = LireDateNaissance(valeur, quiEtOu());
        ligne.dateIllisible = !valeur.isEmpty() && ligne.dateNaissance.isNull();
      } else if (champ.nom == QLatin1String("nom")) {
        valeur = SansAccent(valeur).toUpper();
      } else if (champ.nom == QLatin1String("Tel maison resp.") && valeur.size() == 9) {
        // A home number of nine characters gets a leading zero: 123456789 becomes 0123456789.
        valeur = PadGauche(valeur, 10, QLatin1Char('0'));
      }
      // The length is tested after the conversions above, on the text that will be stored. An
      // "INE" of 22 characters is emptied, a "Commune resp." of 35 is cut to 30.
      if (champ.type == Type::Texte && champ.taille > 0 && valeur.size() > champ.taille) {
        if (sansCoupe(champ.nom)) {
          journaliser(QStringLiteral("Valeur trop longue pour la rubrique ") + champ.nom + QStringLiteral(" : ") + valeur +
                      quiEtOu());
          valeur.clear();
        } else {
          // A name, an address, a designation: kept cut, which the log says.
          journaliser(ValeurCoupee({numeroLigne_, champ.nom, valeur, champ.taille}) + quiEtOu());
          valeur = valeur.left(champ.taille);
        }
      }
    }
    ligne.valeurs << valeur;
  }
  lignes_.push_back(std::move(ligne));
  ++NombreLignesChargees;
}

void TFichierSiecle::ChargerFichier() {
  // Counters and rows start again from nothing, whereas regimes_ and divisions_ are kept. The
  // duplicate filter is switched off because it belongs to rows that no longer exist.
  NombreLignesFichier = NombreLignesChargees = NombreLignesSansDivision = 0;
  lignes_.clear();
  filtreDoublons_ = false;
  // Each file is mapped anew: its columns need not be where the last one had them.
  reinitialiserColonnes();

  QString texte;
  try {
    texte = LireFichierTexte(NomFichier).texte;
  } catch (const std::exception&) {
    throw Error(QStringLiteral("Impossible d'ouvrir le fichier ") + mode_ +
                QStringLiteral(". Vérifier qu'il n'est pas ouvert par une autre application"));
  }
  // A file that stops without its line end may stop in the middle of its last line.
  const bool finDeLigne = texte.endsWith(QLatin1Char('\n')) || texte.endsWith(QLatin1Char('\r'));
  // The final line end has to be noted before this point, as its trace disappears here: "a\nb\n"
  // splits into three texts, the last one empty, and removing it leaves the true count of 2.
  QStringList lignes = texte.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  if (!lignes.isEmpty() && lignes.last().isEmpty()) lignes.removeLast();
  NombreLignesFichier = int(lignes.size());
  if (Progression) Progression(0, NombreLignesFichier);

  QString entete = lignes.value(0);
  entete.remove(QLatin1Char('"'));
  const qsizetype virgule = entete.indexOf(QLatin1Char(','));
  const qsizetype pointVirgule = entete.indexOf(QLatin1Char(';'));
  if (virgule < 0 && pointVirgule < 0)
    throw Error(QStringLiteral("Le séparateur de champ du fichier csv doit être \",\" ou \";\""));
  // Whichever separator comes first in the header is used for the whole file: "INE;nom,x" gives
  // ';'.
  separateur_ = (virgule >= 0 && (pointVirgule < 0 || virgule < pointVirgule)) ? QLatin1Char(',') : QLatin1Char(';');
  QStringList pieces = entete.split(separateur_);
  for (QString& p : pieces) p = p.trimmed();
  // Sized before AssocierColonnes, which reads and writes it by header position.
  colonnesUtilisees_.assign(size_t(pieces.size()), false);

  AssocierColonnes(pieces);
  // Second chance for fields that no title of SCONET_FILE has matched: the header piece must equal
  // the field's own name. Case is ignored but accents count, and the last matching column is kept.
  for (Champ& champ : champs_) {
    if (champ.colonne >= 0) continue;
    const QString nom = champ.nom.toLower();
    for (int p = 0; p < pieces.size(); ++p) {
      if (pieces[p].toLower().trimmed() != nom) continue;
      champ.colonne = p;
      colonnesUtilisees_[size_t(p)] = true;
    }
  }
  // Only required fields still carry ObligatoireManquant here; they are listed together so the
  // user can correct the file in one go.
  QString manquants;
  for (const Champ& champ : champs_)
    if (champ.colonne == ObligatoireManquant) manquants += QStringLiteral(" - ") + champ.nom;
  if (!manquants.isEmpty())
    throw Error(QStringLiteral("Des champs obligatoires manquent au fichier ") + mode_ + QStringLiteral(" : ") +
                manquants);

  for (int n = 1; n < lignes.size(); ++n) {
    QString brute = lignes[n];
    if (!brute.trimmed().isEmpty()) {
      numeroLigne_ = n + 1;
      const QStringList champs = LigneCsv::Enregistrement(lignes, n, separateur_, pieces.size(), &brute);
      // A failing record costs only itself: it is logged, not counted as loaded, and reading
      // continues. A last line without a line end is still stored when it has all its columns.
      try {
        // Cut by the end of the file: the values it holds are not the pupil's (a
        // regime code cut short, the later columns lost); it is logged, not stored.
        if (!finDeLigne && n == lignes.size() - 1 && champs.size() < pieces.size())
          throw Error(QStringLiteral("Dernière ligne incomplète"));
        AjouterLigne(champs);
      } catch (const std::exception&) {
        journaliser(QStringLiteral("-ERREUR, Enregistrement incorrect :") + brute);
      }
    }
    // Blank lines count as progress too, so the position ends on the total.
    if (Progression) Progression(n + 1, NombreLignesFichier);
  }

  numeroLigne_ = 0;
  // Has to follow the loop, since the regime codes are known only once the lines have been read.
  enregistrerRegimes();
  APrelevement = AColonne(QStringLiteral("Prelevement"));
  ADomiciliation = AColonne(QStringLiteral("domiciliation"));
  ACompensation = AColonne(QStringLiteral("compensation"));
  AOrganisme = AColonne(QStringLiteral("organisme"));

  // Raised after the regimes step: codes may have been recorded even though no row was stored, for
  // instance when no line has a division.
  if (NombreLignesChargees == 0)
    throw Error(QStringLiteral("Aucune ligne chargée !\rVérifiez le fichier\r Les individus ont-ils des divisions ?"));
}

void TFichierSiecle::enregistrerRegimes() {
  // NoterTitresTrouves governs both kinds of writing, the marks in SCONET_FILE and the new regime
  // codes.
  regimesEnregistrables_ = LireCorrespondanceRegimes(*connexion(), QStringLiteral("REGIME_SCONET"), regimes_,
                                                     regimesVRK_, [this](const QString& t) { journaliser(t); },
                                                     QStringLiteral("Impossible d'enregistrer les régimes ") + mode_,
                                                     NoterTitresTrouves);
}

// colonne names both a column of REGIME and the table of known codes. It is pasted into the SQL
// text, as identifiers cannot be bound, so it must be a fixed name such as REGIME_SCONET, not
// input. The result is false when the known codes cannot be read or the new ones written; with
// noter false, a successful read is enough for true.
bool LireCorrespondanceRegimes(SqlConnection& connexion, const QString& colonne,
                               std::vector<TFichierSiecle::RegimeSconet>& regimes,
                               std::vector<TFichierSiecle::RegimeVRK>& regimesVRK,
                               const std::function<void(const QString&)>& journaliser, const QString& echec,
                               bool noter) {
  regimesVRK.clear();
  WriteGuard guard(connexion);
  Transaction& tr = guard.transaction();
  {
    Statement st(tr, QStringLiteral("select id,designation,%1 from REGIME order by designation").arg(colonne));
    st.open();
    while (st.next()) {
      TFichierSiecle::RegimeVRK r;
      r.id = st.value(0).toInt();
      r.designation = st.value(1).toString();
      r.regimeSconet = st.value(2).toString();
      regimesVRK.push_back(r);
    }
  }
  bool enregistrables = true;
  QStringList connus;
  try {
    Statement st(tr, QStringLiteral("select IDENT from %1").arg(colonne));
    st.open();
    while (st.next()) connus << st.value(0).toString().toUpper();
  } catch (const std::exception& e) {
    // A missing or unreadable table only disables the recording. The import goes on, and the
    // mapping at the end is still computed from REGIME.
    enregistrables = false;
    journaliser(QStringLiteral(
                    "- Impossible d'enregistrer l'association des régimes dans la base. Vérifiez que le script 269 de "
                    "mise à jour de la base de données a bien été executé.\r- Cela ne gène pas l'importation. \r(") +
                MessageException(e) + QStringLiteral(")"));
  }
  // This is the only branch that commits, so nothing is written when noter is false or the read
  // failed.
  if (enregistrables && noter) {
    try {
      for (const TFichierSiecle::RegimeSconet& r : regimes) {
        if (connus.contains(r.ident.toUpper())) continue;
        executeSql(tr, QStringLiteral("insert into %1 (IDENT, DESIGNATION) values (?, ?)").arg(colonne),
                   {r.ident, r.designation});
        // Adding the code just inserted prevents a second insert if the list contains it again in
        // another case.
        connus << r.ident.toUpper();
      }
      guard.commit();
    } catch (const std::exception&) {
      enregistrables = false;
      journaliser(echec);
    }
  }
  for (TFichierSiecle::RegimeSconet& r : regimes) {
    // rdes is rebuilt from the database at each call. A code "dp" takes the designation of the
    // REGIME row holding "DP"; when several rows match, the last by designation wins, and without
    // a match it stays empty.
    r.rdes.clear();
    for (const TFichierSiecle::RegimeVRK& v : regimesVRK)
      if (v.regimeSconet.compare(r.ident, Qt::CaseInsensitive) == 0) r.rdes = v.designation;
  }
  return enregistrables;
}

QStringList TFichierSiecle::ListeRegimesVRK() const {
  // The empty first entry shifts the list by one against regimesVRK_: entry 1 is regime 0.
  QStringList liste{QString()};
  for (const RegimeVRK& r : regimesVRK_) liste << r.designation;
  return liste;
}

std::vector<int> TFichierSiecle::OrdreIndexDivision() const {
  std::vector<int> ordre(lignes_.size());
  for (size_t i = 0; i < ordre.size(); ++i) ordre[i] = int(i);
  const int division = IndexChamp(QStringLiteral("Division"));
  const int nom = IndexChamp(QStringLiteral("nom"));
  const int prenom = IndexChamp(QStringLiteral("Prénom 1"));
  const int ine = IndexChamp(QStringLiteral("INE"));
  // Rows go by division, surname, first name from Z to A, then INE. In one division with the same
  // surname, "Paul" thus precedes "Anne". Only indexes move, so they remain valid for Valeur.
  std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) {
    const QStringList& va = lignes_[size_t(a)].valeurs;
    const QStringList& vb = lignes_[size_t(b)].valeurs;
    if (int c = va[division].compare(vb[division])) return c < 0;
    if (int c = va[nom].compare(vb[nom])) return c < 0;
    if (int c = va[prenom].compare(vb[prenom])) return c > 0;  // descending
    return va[ine].compare(vb[ine]) < 0;
  });
  return ordre;
}

void TFichierSiecle::MarquerDoublons() {
  const int nom = IndexChamp(QStringLiteral("nom"));
  const int prenom = IndexChamp(QStringLiteral("Prénom 1"));
  const int ine = IndexChamp(QStringLiteral("INE"));
  QString cle;
  bool premiere = true;
  for (int i : OrdreIndexDivision()) {
    Ligne& l = lignes_[size_t(i)];
    // The division is not part of the key, but only neighbours in the sorted order are compared,
    // so this depends on OrdreIndexDivision bringing equal pupils together. Three equal rows in a
    // division get 0, 1, 1.
    const QString c = l.valeurs[ine] + l.valeurs[nom] + l.valeurs[prenom];
    // premiere is needed because a first row with an empty key would equal the initial cle and be
    // marked as a duplicate.
    if (premiere || c != cle) {
      l.Doublon = 0;
      cle = c;
      premiere = false;
    } else {
      l.Doublon = 1;
    }
  }
  // From now on LignesAImporter leaves out the marked rows, until the next load switches this off.
  filtreDoublons_ = true;
}

std::vector<int> TFichierSiecle::LignesAImporter() const {
  std::vector<int> ordre = OrdreIndexDivision();
  // Duplicates are removed from the index list only; the rows themselves stay in lignes_. Before
  // MarquerDoublons has run, every row is returned.
  if (filtreDoublons_)
    ordre.erase(std::remove_if(ordre.begin(), ordre.end(), [&](int i) { return lignes_[size_t(i)].Doublon == 1; }),
                ordre.end());
  return ordre;
}
