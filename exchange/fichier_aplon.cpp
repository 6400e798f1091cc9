/*
 * Loads the first CSV of a workbook into rows of text and keeps beside them the regime codes and
 * divisions those rows mention. ChargerFichier obtains the CSV files, finds the separator and the
 * columns from the header, passes each record to AjouterLigne, then compares the codes gathered
 * with the database. A row holds one text per entry of champs_, in the same order, so a lookup by
 * field name first turns the name into that shared index. EnregistrerRegimes belongs after a load,
 * since it writes the codes the load has listed.
 */
#include "exchange/fichier_aplon.h"
#include "exchange/assistant_siecle.h"
#include "exchange/ligne_csv.h"
#include "foundation/common/classeur.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_files.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/valeur_trop_longue.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <algorithm>

TFichierAplon::TFichierAplon(SqlConnection* connexion) : connexion_(connexion) {
  // The widths of the columns the values go to: INDIVIDU.NOM and PRENOM,
  // DIVISION.DESIGNATION, REGIME_APLON.IDENT, RESPONSABLE.CODE_POSTAL and
  // VILLE, ORGANISME_BANCAIRE and VILLE's designations. The guardian's name
  // and address are cut by the import, the IBAN and BIC checked there.
  const struct {
    const char* nom;
    bool obligatoire;
    int taille;
    bool sansCoupe;
  } champs[] = {{"Code", true, 0, false},          {"Nom", true, 50, false},
                {"Prénom", true, 100, false},      {"Classe", true, 40, false},
                {"Code appellation", true, 20, false}, {"Libellé", false, 0, false},
                {"Nom 1", false, 0, false},        {"Prénom 1", false, 0, false},
                {"Rue", false, 0, false},          {"Complément rue", false, 0, false},
                {"Code postal", false, 10, true},  {"Commune", false, 100, false},
                {"Banque", false, 100, false},     {"Domiciliation", false, 70, false},
                {"Iban", false, 0, false},         {"Bic", false, 0, false}};
  // The order of this table becomes the order of champs_ and so of the texts in each row. No
  // column is known yet: colonne stays at -1 until a header has been read.
  for (const auto& c : champs) {
    Champ champ{S(c.nom), c.obligatoire};
    champ.taille = c.taille;
    champ.sansCoupe = c.sansCoupe;
    champs_.push_back(champ);
  }
}

// The connection is resolved at each call, so the global one may be opened after the object is
// built. A connection given to the constructor wins.
SqlConnection& TFichierAplon::connexion() const {
  SqlConnection* c = connexion_ ? connexion_ : GlobalSQLConnection();
  if (!c) throw Error(S("Aucune connexion à la base de données"));
  return *c;
}

void TFichierAplon::journaliser(const QString& texte) {
  if (Journaliser) Journaliser(texte);
  else Journal << texte;
}

// Case is ignored but accents count: "NOM" finds "Nom", while "Prenom" does not find "Prénom".
int TFichierAplon::indexChamp(const QString& nom) const {
  for (size_t i = 0; i < champs_.size(); ++i)
    if (champs_[i].nom.compare(nom, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

int TFichierAplon::ColonneDuChamp(const QString& champ) const {
  const int i = indexChamp(champ);
  return i < 0 ? -1 : champs_[size_t(i)].colonne;
}

// ligne is a position in lignes_, not the CSV line number kept in Ligne::numero. An unknown field
// or a row out of range gives an empty text instead of an error.
QString TFichierAplon::Valeur(int ligne, const QString& champ) const {
  const int i = indexChamp(champ);
  if (i < 0 || ligne < 0 || size_t(ligne) >= lignes_.size()) return {};
  return lignes_[size_t(ligne)].valeurs.value(i);
}

QChar TFichierAplon::DetecterSeparateur(const QString& entete) {
  // The comma is tried first and needs two occurrences: "a,b;c;d" splits into only 2 pieces at the
  // comma, then into 3 at the semicolon, so ';' is returned. A header of two columns is refused
  // with either separator.
  if (entete.split(QLatin1Char(',')).size() >= 3) return QLatin1Char(',');
  if (entete.split(QLatin1Char(';')).size() > 2) return QLatin1Char(';');
  throw Error(S("Le fichier semble avoir un format incorrect (le séparateur de champ du fichier csv doit être \",\" ou "
                "\";\""));
}

void TFichierAplon::ChargerFichier() {
  // 2. The CSV files of the workbook's sheets.
  QStringList csv;
  if (ConserverCsv) {
    const QFileInfo f(NomFichier);
    // completeBaseName drops the last extension only: "/imports/a.b.xlsx" gives "/imports/a.b",
    // hence "/imports/a.b.1.csv".
    const QString base = f.path() + QLatin1Char('/') + f.completeBaseName();
    for (const char* n : {".1.csv", ".2.csv"})
      if (QFileInfo::exists(base + S(n))) csv << base + S(n);
  } else {
    csv = ExcelToCsvMulti(NomFichier);
  }
  // 3. The financial data are on the second sheet.
  if (csv.size() < 2) {
    // An empty list reaches this question too; answering yes then only leads to the next test,
    // which raises.
    const QString question = S("Il manque les données financières, souhaitez vous continuer ?");
    const bool continuer = Question ? Question(question) : DemandeOuiNon(question, true);
    if (!continuer) throw Error(S("Importation annulée"));
  }
  if (csv.isEmpty()) throw Error(S("Impossible d'ouvrir le fichier ") + NomFichier +
                                 S(". Vérifier qu'il n'est pas ouvert par une autre application"));
  // 4. The pupils' sheet.
  QString texte;
  try {
    texte = LireFichierTexte(csv.first()).texte;
  } catch (const std::exception&) {
    throw Error(S("Impossible d'ouvrir le fichier ") + csv.first() +
                S(". Vérifier qu'il n'est pas ouvert par une autre application"));
  }
  QStringList lignes = texte.split(QRegularExpression(S("\r\n|\n|\r")));
  // 5. The records.
  NombreEnregistrements = int(std::count_if(lignes.begin(), lignes.end(), [](const QString& l) { return l.size() > 20; }));
  // 6. and 7. The header, its separator and the fields' columns (titles
  // compared in capitals without accents: "PRENOM" is "Prénom").
  QString entete = lignes.value(0);
  // Quotes go before the split so that "Nom" in quotes compares equal to the bare field name.
  entete.remove(QLatin1Char('"'));
  const QChar separateur = DetecterSeparateur(entete);
  QStringList titres = entete.split(separateur);
  for (Champ& c : champs_) {
    // Columns are reset because the previous file may have had others. When a title occurs twice,
    // the last occurrence is kept.
    c.colonne = -1;
    for (int p = 0; p < titres.size(); ++p)
      if (MajusculeSansAccent(titres[p].trimmed()) == MajusculeSansAccent(c.nom)) c.colonne = p;
  }
  // 8. The required fields.
  QString manquants;
  // The names are gathered before raising, so one message shows the user every missing field.
  for (const Champ& c : champs_)
    if (c.obligatoire && c.colonne < 0) manquants += S(" - ") + c.nom;
  if (!manquants.isEmpty()) throw Error(S("Des champs obligatoires manquent au fichier  : ") + manquants);
  // 9. and 10. The lines.
  colonneRegime_ = ColonneDuChamp(S("Code appellation"));
  colonneClasse_ = ColonneDuChamp(S("Classe"));
  // The former rows are dropped only here, once the header is accepted: an error raised earlier
  // leaves them in place.
  lignes_.clear();
  if (Progression) Progression(0, NombreEnregistrements);
  int lues = 0;
  for (int n = 1; n < lignes.size(); ++n) {
    QString brute = lignes[n];
    if (brute.trimmed().isEmpty()) continue;
    try {
      // Quoted fields keep their separator and their line breaks; a text
      // formula (="+33…") gives its value, '+' and '=' inside values stay.
      numeroLigne_ = n + 1;
      AjouterLigne(LigneCsv::Enregistrement(lignes, n, separateur, titres.size(), &brute));
    } catch (const std::exception&) {
      // A record that raises is logged and skipped, and the loop goes on with the next one.
      journaliser(S("-ERREUR, Enregistrement incorrect :") + brute);
    }
    // The position counts records tried, refused ones included, whereas the total counts lines by
    // length; the two need not end equal.
    if (Progression) Progression(++lues, NombreEnregistrements);
  }
  // Zero means "not from a file": a later direct call of AjouterLigne then logs no line number.
  numeroLigne_ = 0;
  // 12. and 13. The codes recorded in REGIME_APLON, their mapped regimes.
  regimesEnregistrables_ =
      LireCorrespondanceRegimes(connexion(), S("REGIME_APLON"), regimes_, regimesVRK_,
                                [this](const QString& t) { journaliser(t); }, S("Impossible d'enregistrer les régimes "),
                                NoterRegimes);
}

void TFichierAplon::AjouterLigne(const QStringList& pieces) {
  // The values as their columns hold them: a longer one is cut (a name, a
  // designation, a code whose cut stays one key) or left out (a postal
  // code), which the log says with the line and the pupil.
  QStringList valeurs;
  // A field without a column, or a record too short to reach it, still adds an empty text, which
  // keeps the indexes aligned with champs_.
  for (const Champ& c : champs_) valeurs << (c.colonne >= 0 ? pieces.value(c.colonne).trimmed() : QString());
  const QString qui = S(" : ") + valeurs.value(indexChamp(S("Nom"))).left(50) + S(" ") +
                      valeurs.value(indexChamp(S("Prénom"))).left(100);
  for (size_t i = 0; i < champs_.size(); ++i) {
    const Champ& c = champs_[i];
    QString& v = valeurs[int(i)];
    // A width of 0 sets no limit. A "Classe" of 45 characters is cut to 40, a "Code postal" of 12
    // is emptied.
    if (c.taille <= 0 || v.size() <= c.taille) continue;
    if (c.sansCoupe) {
      journaliser(S("Valeur trop longue pour la rubrique ") + c.nom + S(" : ") + v + qui +
                  (numeroLigne_ > 0 ? S(" (ligne %1)").arg(numeroLigne_) : QString()));
      v.clear();
    } else {
      journaliser(ValeurCoupee({numeroLigne_, c.nom, v, c.taille}) + qui);
      v = v.left(c.taille);
    }
  }
  // Read after the cut, so the lists below hold the same text as the row.
  const QString regime = valeurs.value(indexChamp(S("Code appellation")));
  const QString classe = valeurs.value(indexChamp(S("Classe")));
  if (!regime.isEmpty() &&
      std::none_of(regimes_.begin(), regimes_.end(),
                   [&](const RegimeAplon& r) { return r.ident.compare(regime, Qt::CaseInsensitive) == 0; })) {
    RegimeAplon r;
    // The code is listed in capitals while the row keeps its own case, so comparisons between the
    // two must ignore case.
    r.ident = r.designation = regime.toUpper();
    regimes_.push_back(r);
  }
  if (!classe.isEmpty() &&
      std::none_of(divisions_.begin(), divisions_.end(),
                   [&](const DivisionAplon& d) { return d.designation.compare(classe, Qt::CaseInsensitive) == 0; })) {
    DivisionAplon d;
    d.id = d.designation = classe;
    // upper_bound requires divisions_ to be sorted by designation already. DivisionSconetCDS()
    // gives out a modifiable reference, so callers must keep that order.
    divisions_.insert(std::upper_bound(divisions_.begin(), divisions_.end(), d,
                                       [](const DivisionAplon& a, const DivisionAplon& b) {
                                         return a.designation < b.designation;
                                       }),
                      d);
  }
  // A row without a class is not stored, yet its regime code has already been listed above.
  if (classe.isEmpty()) return;
  Ligne l;
  l.numero = numeroLigne_;
  l.valeurs = valeurs;
  lignes_.push_back(l);
}

std::vector<int> TFichierAplon::OrdreDivision() const {
  std::vector<int> ordre(lignes_.size());
  for (size_t i = 0; i < ordre.size(); ++i) ordre[i] = int(i);
  const int classe = indexChamp(S("Classe"));
  // Only indexes are sorted, so they remain valid for Valeur. Classes "6B", "6a", "6b" give 1, 0,
  // 2: case is ignored and equal classes keep their file order.
  std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) {
    return lignes_[size_t(a)].valeurs.value(classe).toUpper() < lignes_[size_t(b)].valeurs.value(classe).toUpper();
  });
  return ordre;
}

QStringList TFichierAplon::ListeRegimesVRK() const {
  // Because of the empty first entry, entry i of the list is regimesVRK_[i - 1].
  QStringList liste{QString()};
  for (const RegimeVRK& r : regimesVRK_) liste << r.designation;
  return liste;
}

bool TFichierAplon::EnregistrerRegimes() {
  QString erreur;
  // A missing connection does not end as false: connexion() raises before the call is made.
  if (AssistantSiecle::EnregistrerRegimes(regimes_, regimesEnregistrables_, S("REGIME_APLON"), erreur, &connexion()))
    return true;
  journaliser(S("Impossible d'enregistrer les régimes"));
  return false;
}
