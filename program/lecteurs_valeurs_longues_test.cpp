// Every reader of a file (an import, the card tool, the cheque readers) fed a
// value longer than the column it goes to: none cuts it in silence. Where the
// value cut would be wrong (a card, a badge, a code, a registration number,
// an account, a mail, a name the line is matched by) the line is refused and
// named; where a cut text is still the line's (a name or an address written
// as it comes, a designation) it is kept cut and the log says so, naming the
// line. One case per reader and value, each on its own copy of the school.
#include "banking/bic_code_banque.h"
#include "banking/bic_data_module.h"
#include "exchange/carte_jeune_fichier.h"
#include "exchange/cartes_jeunes_import.h"
#include "exchange/fiches.h"
#include "exchange/fichier_aplon.h"
#include "exchange/fichier_siecle.h"
#include "exchange/gep_fichiers_test_support.h"
#include "exchange/import_gep.h"
#include "exchange/import_aplon.h"
#include "exchange/import_apb.h"
#include "exchange/import_dm.h"
#include "exchange/import_siecle.h"
#include "exchange/import_ypareo.h"
#include "exchange/individus_texte.h"
#include "exchange/pronote.h"
#include "exchange/responsables_siecle.h"
#include "finance/cheque.h"
#include "finance/lecteur_cheque_visionx.h"
#include "foundation/common/text_files.h"
#include "foundation/common/valeur_trop_longue.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_import_aplon.h"
#include "platform/testing/school_siecle.h"
#include "platform/testing/test_support.h"
#include "terminals/badges/param_badges.h"
#include <QtCore/QLocale>
#include <functional>
#include <gtest/gtest.h>

using namespace Fiches;

namespace {

// What a reader did with the line holding the long value: its log (or
// refusals, or message), and what it kept of the value ("" when nothing).
struct Lu {
  // Entries are compared from their first character, so a reader's log goes in as the reader wrote
  // it, without trimming or added numbering.
  QStringList journal;
  // For a line expected to be refused this need not be the long value itself. Several cases read a
  // witness from another column, such as an amount or an identifier, that would be there only if
  // the line had been taken.
  QString garde;
};

// Declared ahead because the two types need each other: Lecteur holds a function taking a
// LecteursTest, and LecteursTest takes Lecteur as its parameter type.
class LecteursTest;

// One row of the table below. Rows are filled by position, so the order of these fields must not
// change without changing the rows. The prefix comes last and has a default, which lets a reader
// that logs the bare message leave it out.
struct Lecteur {
  const char* nom;                          // the reader and the value
  std::function<Lu(LecteursTest&)> lire;
  ValeurTropLongue valeur;                  // the value, its line, its column's width
  bool refusee;                             // the line refused; else kept cut
  const char* prefixe = "";                 // the log's own words before the line's
};

// A value of an exact length, so that a case can exceed its column by a known amount. Only a
// Latin-1 character can be repeated.
QString texte(int n, char c = 'X') { return QString(n, QLatin1Char(c)); }

// The fixture gives each case its database and its folder. The lambdas of the table are not
// members of it, so they reach the connection, the attachment and the folder through the public
// methods here.
class LecteursTest : public EcoleConnecteeTest, public ::testing::WithParamInterface<Lecteur> {
public:
  // Writes the lines (CR LF, UTF-8) into the test's folder; returns the path.
  QString fichier(const QString& nom, const QStringList& lignes) {
    const QString chemin = tmp.path() + QStringLiteral("/") + nom;
    // The join puts CR LF between the lines only; the second one ends the last line too.
    EcrireFichierEncode(chemin, lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), EncodageFichier::Utf8);
    return chemin;
  }
  // A null QVariant reads as an empty string, the result expected for a refused line. That is why
  // many requests use max(): with no matching row it still returns one row, holding null.
  QString valeur(const QString& requete, const QVariantList& params = {}) { return scalar(requete, params).toString(); }
  QString dossier() const { return tmp.path(); }
  SqlConnection& connexion() { return sql; }
  Attachment& base() { return *db; }
  void ajouterColonne(const QString& ddl) { exec(ddl); }
  RecordingUserInteraction ui;
};

// 26 letters and 8 digits make 34 characters, already 4 over a card column of 30.
const QString Carte34 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567");
// 26 letters and 2 digits make 28 characters: it fits in 30 alone, but not once the 4 characters
// of 0A00 are put before it (32).
const QString Carte28 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
const QString Nom60 = texte(60, 'N');
const QString Nom120 = texte(120, 'N');
// "12 rue " is 7 characters, so 53 letters bring the address to 60. Cut to 50 it keeps the 7 and
// 43 letters.
const QString Adresse60 = QStringLiteral("12 rue ") + texte(53, 'A');
// 200 letters and the 11 characters of "@exemple.fr". A cut at 200 would leave only the letters, a
// text that is no longer a mail address.
const QString Mail211 = texte(200, 'a') + QStringLiteral("@exemple.fr");

// The GEP import of one pupil (F_ELE alone) into the establishment "L":
// its warnings, and what the request reads of the value kept.
Lu LireGep(LecteursTest& t, const EleveFichierGep& eleve, const QString& garde) {
  const QString source = t.dossier() + QStringLiteral("/gep");
  EcrireFichiersGep(source, {eleve});
  TImportGep run(&t.connexion());
  run.PreparerDossiers(t.dossier() + QStringLiteral("/install"));
  // The hooks stand in for the dialogs and the copy of the database: each answers yes at once, so
  // that the import runs to its end with nobody at the screen.
  run.CopieBase = [](const QString&, QString&) { return true; };
  QStringList messages;
  // Both hooks append to the same list, captured by reference, so ordinary messages and errors end
  // up together in the order they were sent.
  run.Message = run.MessageErreur = [&messages](const QString& m) { messages << m; };
  run.Question = [](const QString&) { return true; };
  run.AfficherAvertissements = nullptr;
  run.CreerPortesMonnaie = nullptr;
  run.QuotientFamilialParDefaut = nullptr;
  OptionsImportGep o;
  o.code = QStringLiteral("L");
  o.premierBadge = 820900;
  run.Executer(source + QStringLiteral("/F_ELE.DBF"), o);
  // The warnings come first, then the messages. The test looks for its entry in the whole list, so
  // it does not matter which of the two channels carried it.
  return Lu{run.Avertissements() + messages, t.valeur(garde)};
}

// The SIECLE import of the file's lines into the school's establishment
// (the details of the guardians when asked): its log, and what the request
// reads of the value kept.
Lu LireSiecle(LecteursTest& t, const QStringList& lignes, bool coordonnees, const QString& garde) {
  Ecole::Siecle::Ajouter(t.base());
  // The default locale belongs to the whole process. It is set before the file is read, so that
  // the reading does not follow the locale of the machine running the test.
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  TFichierSiecle f(&t.connexion());
  // The mode and the file name are set before the loading, which depends on them; the regimes can
  // be given their match only after it, since they come from the lines read.
  f.ModeSiecle();
  f.NomFichier = t.fichier(QStringLiteral("eleves.csv"), lignes);
  f.ChargerFichier();
  // Every regime found in the file is tied to the same known regime of the school. The cases are
  // about long texts, so which regime a pupil gets does not matter here.
  for (auto& r : f.RegimeSconetVRK()) r.rid = Ecole::Regime::Forfait4;
  TImportSiecle import(f, &t.connexion());
  // Not named again: building it on the import is all that is asked of it. It must stay a local
  // declared before the call to Importer, so that it is alive during the import, and it is
  // destroyed before the import it refers to.
  TResponsablesSiecle responsables(import);
  OptionsImportSiecle o;
  o.etablissement = Ecole::Siecle::Etablissement;
  o.typeEtablissement = 1;
  o.premierBadge = Ecole::Siecle::BadgePris1;
  // One flag drives both groups of details. The address case passes true; the two cases about
  // joined names pass false and still expect the name in the database.
  o.civiles = o.financieres = coordonnees;
  o.progression = [](int, int) { return true; };
  import.Importer(o);
  return Lu{import.Journal, t.valeur(garde)};
}

const std::vector<Lecteur>& Lecteurs() {
  static const std::vector<Lecteur> lecteurs = {
      {"OutilBadgesCarte",
       [](LecteursTest& t) {
         TTableBadges b;
         Lu lu{b.ChargerFichier(t.fichier(QStringLiteral("cartes.csv"), {QStringLiteral("2005;") + Carte34}), false), {}};
         // Field 1 is the second one, the card. With no record the line was refused, and the guard
         // avoids reading a field of an empty set.
         lu.garde = b.Fichier()->RecordCount() ? b.Fichier()->Fields(1).AsString() : QString();
         return lu;
       },
       {1, QStringLiteral("num1"), Carte34, 30},
       true},
      {"OutilBadgesCarteDeProximite",
       [](LecteursTest& t) {
         TTableBadges b;
         // The loading result is left aside: 28 characters fit, so this step is not the one
         // expected to refuse.
         b.ChargerFichier(t.fichier(QStringLiteral("cartes.csv"), {QStringLiteral("2005;") + Carte28}), false);
         // The prefix is added when saving, and only then is the card too long: 4 + 28 = 32 for
         // 30. The refusal is therefore expected from Enregistrer, and it quotes the value with
         // its prefix.
         Lu lu{b.Enregistrer(true), {}};
         // Searching by the first characters would also find a card that had been cut to 30, which
         // an equality with the full value would miss.
         lu.garde = t.valeur(QStringLiteral("select max(BADGE_NUM) from BADGE where BADGE_NUM starting with '0A00ABC'"));
         return lu;
       },
       {1, QStringLiteral("carte (avec le préfixe de proximité 0A00)"), QStringLiteral("0A00") + Carte28, 30},
       true},
      {"CodesBicBic",
       [](LecteursTest& t) {
         Lu lu;
         {
           // The inner block destroys this object before the shared data module is deleted below;
           // the errors have been copied into lu by then.
           TBICCodeBanque b;
           lu.journal = b.Importer(t.fichier(QStringLiteral("bic.csv"), {QStringLiteral("Codebanque;code guichet;BIC"),
                                                                          QStringLiteral("11111;1;ABCDEFGHIJKLMN")}))
                            .Erreurs;
         }
         delete BIC_DataModule();
         // The code 14 characters long exceeds the 11 of the column. Bank 11111 must have no BIC
         // at all, not the first 11 characters.
         lu.garde = t.valeur(QStringLiteral("select BIC from BIC_CODE_BANQUE where CODE_BANQUE = 11111"));
         return lu;
       },
       {2, QStringLiteral("BIC"), QStringLiteral("ABCDEFGHIJKLMN"), 11},
       true},
      {"CodesBicDesignationDuGuichet",
       [](LecteursTest& t) {
         Lu lu;
         {
           TBICCodeBanque b;
           // The BIC here has exactly 11 characters and so passes, leaving the designation as the
           // only long value. Its 160 characters are kept as the first 150, and the line is still
           // imported.
           lu.journal = b.Importer(t.fichier(QStringLiteral("bic.csv"),
                                             {QStringLiteral("Codebanque;code guichet;BIC;designation"),
                                              QStringLiteral("11111;1;PSSTFRPPXXX;") + texte(160, 'G')}))
                            .Erreurs;
         }
         delete BIC_DataModule();
         lu.garde = t.valeur(QStringLiteral("select DESIGNATION_GUICHET from BIC_CODE_BANQUE where CODE_BANQUE = 11111"));
         return lu;
       },
       {2, QStringLiteral("designation"), texte(160, 'G'), 150},
       false},
      {"AidesNomDeLEleve",
       [](LecteursTest& t) {
         TImportDonneesIndividus d;
         OptionsDonnees o;
         o.aide = 1;
         d.Importer(ModeDonnees::Aides,
                    t.fichier(QStringLiteral("aides.csv"), {QStringLiteral("nom_eleve;prenom_eleve;montant_aideC"),
                                                            Nom120 + QStringLiteral(";Léa;13.37")}),
                    o);
         // The name is what finds the pupil, so what is checked is the aid itself: the amount
         // 13.37 serves as a marker, and no row may carry it after the refusal.
         return Lu{d.Log, t.valeur(QStringLiteral("select max(MONTANT) from AIDE_INDIV where MONTANT = 13.37"))};
       },
       {2, QStringLiteral("nom_eleve"), Nom120, 100},
       true,
       "- "},
      {"DonneesMail",
       [](LecteursTest& t) {
         TImportDonneesIndividus d;
         d.Importer(ModeDonnees::Mails, t.fichier(QStringLiteral("mails.csv"), {QStringLiteral("MARTIN;Léa;") + Mail211}),
                    {});
         // Four letters are enough to find the mail even if it had been stored cut, so a silent
         // cut at 200 would show up here as a value instead of nothing.
         return Lu{d.Log, t.valeur(QStringLiteral("select max(MAIL) from RESPONSABLE where MAIL starting with 'aaaa'"))};
       },
       {1, QStringLiteral("mail"), Mail211, 200},
       true,
       "Erreur : "},
      {"DonneesImmatriculation",
       [](LecteursTest& t) {
         // The column an installation adds for the vehicles' registrations.
         t.ajouterColonne(QStringLiteral("alter table INDIVIDU add IMMATRICULATION varchar(30)"));
         TImportDonneesIndividus d;
         d.Importer(ModeDonnees::Immatriculations,
                    t.fichier(QStringLiteral("immat.csv"), {QStringLiteral("MARTIN;Léa;") + texte(35, 'I')}), {});
         // Nothing is read back: this case rests on the message alone, which must quote the 35
         // characters and the width of 30.
         return Lu{d.Log, {}};
       },
       {1, QStringLiteral("immatriculation"), texte(35, 'I'), 30},
       true,
       "Erreur : "},
      {"PronoteNom",
       [](LecteursTest& t) {
         TPronoteDataModule dm;
         dm.ImporterEleves(t.fichier(QStringLiteral("EXP_ELE.txt"), {QStringLiteral("9101;") + Nom120 +
                                                                        QStringLiteral(";Léa;x;x;2NDE A")}),
                           true);
         // The identifier 9101 comes from the file's line. A refused line must leave no Pronote
         // pupil with it, so the maximum is null and reads as empty.
         return Lu{dm.Erreurs(), t.valeur(QStringLiteral("select max(ID_VRK) from PRONOTE_ELEVE where ID = 9101"))};
       },
       {1, QStringLiteral("num1"), Nom120, 100},
       true},
      {"CartesJeunesGrandEstBadge",
       [](LecteursTest& t) {
         TImportCarteJeuneGrandEst run(nullptr, t.dossier());
         run.LireIni();
         run.ChargerLignes({QStringLiteral("Nom;Prenom;Badge;Id"), QStringLiteral("MARTIN;Léa;1234567890123;")});
         return Lu{run.Memo, run.CDS().RecordCount() ? run.CDS().FieldByName(QStringLiteral("badge")).AsString() : QString()};
       },
       {2, QStringLiteral("badge"), QStringLiteral("1234567890123"), 12},
       true},
      {"CartesJeunesOccitanieCarte",
       [](LecteursTest& t) {
         TFichierCarteJeune f;
         f.Lire(t.fichier(QStringLiteral("cartes.csv"), {QStringLiteral("Numéro de carte;Nom du jeune;Prénom du jeune;Dossier"),
                                                         QStringLiteral("1234567890123;MARTIN;Léa;")}));
         // The log is the reader's report and the value comes from its data set in memory; this
         // reader is tested without writing to the database.
         return Lu{f.Rapport, f.CDS().RecordCount() ? f.CDS().FieldByName(QStringLiteral("badge")).AsString() : QString()};
       },
       {2, QStringLiteral("carte"), QStringLiteral("1234567890123"), 12},
       true,
       "Erreur : "},
      {"CartesJeunesOccitanieNom",
       [](LecteursTest& t) {
         TFichierCarteJeune f;
         // The card number is short here, so the line is accepted and only the name is shortened,
         // from 60 characters to 50.
         f.Lire(t.fichier(QStringLiteral("cartes.csv"), {QStringLiteral("Numéro de carte;Nom du jeune;Prénom du jeune;Dossier"),
                                                         QStringLiteral("7000001;") + Nom60 + QStringLiteral(";Léa;")}));
         return Lu{f.Rapport, f.CDS().RecordCount() ? f.CDS().FieldByName(QStringLiteral("nom")).AsString() : QString()};
       },
       {2, QStringLiteral("nom"), Nom60, 50},
       false},
      {"FichesBadge",
       [](LecteursTest& t) {
         TImportFiches imp;
         imp.Importer(t.fichier(QStringLiteral("fiches.csv"),
                                {QStringLiteral("titre"), QStringLiteral("1234567890123;NOUVEAUNOM;Léa;2NDE A;;;;;")}),
                      OptionsFiches{});
         // The badge is too long but the name is valid. Finding no NOUVEAUNOM proves that the
         // whole line was refused, not just its badge.
         return Lu{imp.Log, t.valeur(QStringLiteral("select max(NOM) from INDIVIDU where NOM = 'NOUVEAUNOM'"))};
       },
       {2, QStringLiteral("badge"), QStringLiteral("1234567890123"), 12},
       true,
       "Erreur : "},
      {"FichesNom",
       [](LecteursTest& t) {
         TImportFiches imp;
         // The line starts with an empty badge, so the name is the only value that can go over its
         // width.
         imp.Importer(t.fichier(QStringLiteral("fiches.csv"), {QStringLiteral("titre"), QStringLiteral(";") + Nom60 +
                                                                                          QStringLiteral(";Léa;;;;;;")}),
                      OptionsFiches{});
         // The search uses the start of the name because the stored text is the cut one: 50
         // letters N, not the 60 of the file.
         return Lu{imp.Log, t.valeur(QStringLiteral("select max(NOM) from INDIVIDU where NOM starting with 'NNNN'"))};
       },
       {2, QStringLiteral("nom"), Nom60, 50},
       false},
      {"SiecleNom",
       [](LecteursTest& t) {
         Ecole::Siecle::Ajouter(t.base());
         QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
         TFichierSiecle f(&t.connexion());
         f.ModeSiecle();
         f.NomFichier = t.fichier(QStringLiteral("eleves.csv"),
                                  {QStringLiteral("INE;nom;Prénom 1;Division;Régime"),
                                   QStringLiteral("070999999AA;") + texte(45, 'N') + QStringLiteral(";Léa;5EME 1;DP4")});
         f.ChargerFichier();
         // The cut happens at the reading, so both the log and the value come from the file
         // object, with no import run: 45 letters become 40.
         return Lu{f.Journal, f.SconetCDS().empty() ? QString() : f.Valeur(0, QStringLiteral("nom"))};
       },
       {2, QStringLiteral("nom"), texte(45, 'N'), 40},
       false},
      {"SiecleAdresseDuResponsable",
       [](LecteursTest& t) {
         return LireSiecle(
             t,
             {QStringLiteral("INE;nom;Prénom 1;Division;Régime;Nom resp.;Prénom resp.;Ligne 1 Adresse"),
              QStringLiteral("070999999AA;BLANCHET;Emma;5EME 1;DP4;BLANC;Alice;") + Adresse60},
             true, QStringLiteral("select max(ADRESSE1) from RESPONSABLE where RESPONSABLE = 'BLANC Alice'"));
       },
       {2, QStringLiteral("adresse"), Adresse60, 50},
       false},
      {"SiecleNomDuSecondResponsable",
       [](LecteursTest& t) {
         // Neither part reaches 100 characters alone. The joined name does: 60 + 1 space + 45 =
         // 106, and what is kept is the 60 N, the space and 39 P. The request goes through the
         // pupil's second guardian link, so it does not have to know the name as stored.
         return LireSiecle(t,
                           {QStringLiteral("INE;nom;Prénom 1;Division;Régime;Nom de famille resp. légal2;"
                                           "Prénom resp. légal2"),
                            QStringLiteral("070999999AA;BLANCHET;Emma;5EME 1;DP4;") + texte(60, 'N') +
                                QLatin1Char(';') + texte(45, 'P')},
                           false,
                           QStringLiteral("select max(r.RESPONSABLE) from RESPONSABLE r join INDIVIDU i on "
                                          "i.RESPONSABLE2 = r.ID where i.MATRICULE = '070999999AA'"));
       },
       {2, QStringLiteral("responsable"), texte(60, 'N') + QLatin1Char(' ') + texte(45, 'P'), 100},
       false},
      {"SiecleTireurDuPayeur",
       [](LecteursTest& t) {
         // Same rule for the drawer's name: 60 + 1 + 60 = 121 characters, kept as the first 100.
         // The guardian's own name is short, which lets the request find the row by it.
         return LireSiecle(t,
                           {QStringLiteral("INE;nom;Prénom 1;Division;Régime;Nom resp.;Prénom resp.;"
                                           "Nom resp. financ.;Prénom resp. financ."),
                            QStringLiteral("070999999AA;BLANCHET;Emma;5EME 1;DP4;BLANC;Alice;") + texte(60, 'N') +
                                QLatin1Char(';') + texte(60, 'P')},
                           false,
                           QStringLiteral("select max(TIRE_BENEFICIAIRE) from RESPONSABLE where RESPONSABLE = "
                                          "'BLANC Alice'"));
       },
       {2, QStringLiteral("tireur"), texte(60, 'N') + QLatin1Char(' ') + texte(60, 'P'), 100},
       false},
      {"ApbMatricule",
       [](LecteursTest& t) {
         TDataModuleImport dm(nullptr, &t.connexion());
         TImportAPB apb(dm);
         apb.LireFichier(t.fichier(QStringLiteral("apb.txt"), {texte(25, 'M') + QStringLiteral(";NOMAPB;Léa;2NDE;D")}),
                         QStringLiteral("TOUS"));
         // Lignes holds the rows read from the file, before any import into the database. A
         // refused line must not appear there, so an empty list is the expected result.
         return Lu{apb.Log, apb.Lignes.isEmpty() ? QString() : apb.Lignes.first().Matricule};
       },
       {1, QStringLiteral("matricule"), texte(25, 'M'), 20},
       true},
      {"ApbNom",
       [](LecteursTest& t) {
         TDataModuleImport dm(nullptr, &t.connexion());
         TImportAPB apb(dm);
         apb.LireFichier(t.fichier(QStringLiteral("apb.txt"), {QStringLiteral("M1;") + Nom60 + QStringLiteral(";Léa;2NDE;D")}),
                         QStringLiteral("TOUS"));
         // The first row must exist this time, with the name already cut to 50 in memory.
         return Lu{apb.Log, apb.Lignes.isEmpty() ? QString() : apb.Lignes.first().Nom};
       },
       {1, QStringLiteral("nom"), Nom60, 50},
       false},
      {"LibelluleRegime",
       [](LecteursTest& t) {
         TDataModuleImport dm(nullptr, &t.connexion());
         TImportLibellule lib(dm);
         // The regime is the last field, and its three characters are one too many for a width of
         // 2. Even a value this short is refused, since a cut code could be another code.
         lib.LireFichier(t.fichier(QStringLiteral("lib.txt"), {QStringLiteral("NOMLIB;Léa;;F;;2NDE;;RESP;123")}),
                         QStringLiteral("TOUS"));
         return Lu{lib.Log, lib.Lignes.isEmpty() ? QString() : lib.Lignes.first().Regime};
       },
       {1, QStringLiteral("régime"), QStringLiteral("123"), 2},
       true},
      {"FasteNumeroDeCompte",
       [](LecteursTest& t) {
         TDataModuleImport dm(nullptr, &t.connexion());
         TImportFaste faste(dm);
         // 27 empty fields, so that the chosen positions can be assigned directly and the unused
         // ones still give their semicolons in the join.
         QStringList p(27);
         p[0] = QStringLiteral("NOMFASTE");
         p[1] = QStringLiteral("Léa");
         p[7] = QStringLiteral("2");
         p[17] = QStringLiteral("30004");
         p[18] = QStringLiteral("00003");
         // The only field over its width: 15 digits for an account of 11. The bank and branch
         // codes around it are of ordinary length.
         p[19] = QStringLiteral("123456789012345");
         p[26] = QStringLiteral("43");
         faste.LireFichier(t.fichier(QStringLiteral("faste.txt"), {p.join(QLatin1Char(';'))}));
         return Lu{faste.Log, faste.Lignes.isEmpty() ? QString() : faste.Lignes.first().RIB};
       },
       {1, QStringLiteral("numéro de compte"), QStringLiteral("123456789012345"), 11},
       true},
      {"YPareoIban",
       [](LecteursTest& t) {
         TDataModuleImport dm(nullptr, &t.connexion());
         TImportYPareo y(dm);
         // The IBAN has 31 characters, one more than its column, which tests the limit closely:
         // the line must be refused for a single extra character.
         y.LireFichier(t.fichier(QStringLiteral("ypareo.csv"),
                                 {QStringLiteral("titre"), QStringLiteral("NOMYP;Léa;M1;RESP;Anne;1 rue;;75001;PARIS;"
                                                                          "0123456789;DP;2NDE;FR76300060000112345678901891234")}));
         return Lu{y.Log, y.Lignes.isEmpty() ? QString() : y.Lignes.first().IBAN};
       },
       {2, QStringLiteral("IBAN"), QStringLiteral("FR76300060000112345678901891234"), 30},
       true},
      {"YPareoAdresse",
       [](LecteursTest& t) {
         TDataModuleImport dm(nullptr, &t.connexion());
         TImportYPareo y(dm);
         // The address column is narrower here, 30 characters, so 40 are enough to go over it. The
         // kept text is "12 rue " and 23 letters.
         y.LireFichier(t.fichier(QStringLiteral("ypareo.csv"),
                                 {QStringLiteral("titre"), QStringLiteral("NOMYP;Léa;M1;RESP;Anne;") + Adresse60.left(40) +
                                                               QStringLiteral(";;75001;PARIS;0123456789;DP;2NDE")}));
         return Lu{y.Log, y.Lignes.isEmpty() ? QString() : y.Lignes.first().adresse1Resp};
       },
       {2, QStringLiteral("adresse"), Adresse60.left(40), 30},
       false},
      {"TexteNom",
       [](LecteursTest& t) {
         TDataModuleImport dm(nullptr, &t.connexion());
         TImportIndividusTexte imp(dm);
         imp.LireFichier(t.fichier(QStringLiteral("texte.txt"), {QStringLiteral("830500;") + Nom60 +
                                                                    QStringLiteral(";Alice;2NDE X;DEMI-PENSION")}));
         // This reader puts a dash with no space before its message, unlike the aids import, which
         // writes a dash and a space. The prefix in the row must match to the character.
         return Lu{imp.Log, imp.Lignes.isEmpty() ? QString() : imp.Lignes.first().Nom};
       },
       {1, QStringLiteral("nom"), Nom60, 50},
       false,
       "-"},
      {"AplonAdresseDuResponsable",
       [](LecteursTest& t) {
         Ecole::ImportAplon::Ajouter(t.base());
         const QString base = t.dossier() + QStringLiteral("/aplon");
         // The reader is given the name of a workbook, but the test writes only the two CSV files
         // named after it and sets ConserverCsv before loading. The fields are separated by
         // commas, so the long address must not contain one.
         EcrireLignesFichier(base + QStringLiteral(".1.csv"),
                             {QStringLiteral("Code,Nom,Prénom,Classe,Code appellation,Libellé,Nom 1,Prénom 1,Rue,"
                                             "Complément rue,Code postal,Commune,Banque,Domiciliation,Iban,Bic"),
                              QStringLiteral("7,NOUVEAU,Rue,NOUVDIV,EXT,,DURAND,Anne,") + Adresse60 +
                                  QStringLiteral(",,69002,Lyon,,,,")},
                             EncodageFichier::Utf8);
         EcrireLignesFichier(base + QStringLiteral(".2.csv"), {QStringLiteral("Code,Montant")}, EncodageFichier::Utf8);
         TFichierAplon f(&t.connexion());
         f.ConserverCsv = true;
         f.NomFichier = base + QStringLiteral(".xlsx");
         f.ChargerFichier();
         // The line leaves its label empty, so the regime EXT is given one by hand. This comes
         // after the loading, which finds the regimes, and before they are saved and the import
         // runs.
         for (auto& r : f.RegimeSconetVRK())
           if (r.ident == QStringLiteral("EXT")) r.rdes = QStringLiteral("EXTERNE");
         f.EnregistrerRegimes();
         TImportAplon import(f, &t.connexion());
         OptionsImportAplon o;
         o.etablissement = Ecole::ImportAplon::Etab;
         o.premierBadge = 630600;
         import.Importer(o);
         return Lu{import.Journal,
                   t.valeur(QStringLiteral("select max(ADRESSE1) from RESPONSABLE where RESPONSABLE = 'DURAND Anne'"))};
       },
       {2, QStringLiteral("adresse"), Adresse60, 50},
       false},
      {"GepMatricule",
       [](LecteursTest& t) {
         EleveFichierGep e;
         e.divcod = QStringLiteral("2A");
         e.nom = QStringLiteral("LONGUEUR");
         e.prenom = QStringLiteral("Matricule");
         e.reg = QStringLiteral("2");
         e.matricule = QStringLiteral("082090000AA0123456789");
         // The matricule has 21 characters for 20. The pupil is looked up by name, which is valid,
         // to show that the refusal kept the whole line out.
         return LireGep(t, e, QStringLiteral("select NOM from INDIVIDU where NOM = 'LONGUEUR'"));
       },
       {1, QStringLiteral("matricule"), QStringLiteral("082090000AA0123456789"), 20},
       true},
      {"GepNom",
       [](LecteursTest& t) {
         EleveFichierGep e;
         e.divcod = QStringLiteral("2A");
         e.nom = Nom60;
         e.prenom = QStringLiteral("Nom");
         e.reg = QStringLiteral("2");
         e.matricule = QStringLiteral("082090001AA");
         // The name is stored cut, so the pupil is found by the short matricule instead; the
         // request must return the first 50 letters.
         return LireGep(t, e, QStringLiteral("select NOM from INDIVIDU where MATRICULE = '082090001AA'"));
       },
       {1, QStringLiteral("nom"), Nom60, 50},
       false},
      {"AplonNom",
       [](LecteursTest& t) {
         Ecole::ImportAplon::Ajouter(t.base());
         const QString base = t.dossier() + QStringLiteral("/aplon");
         EcrireLignesFichier(base + QStringLiteral(".1.csv"),
                             {QStringLiteral("Code,Nom,Prénom,Classe,Code appellation,Libellé,Nom 1,Prénom 1,Rue,"
                                             "Complément rue,Code postal,Commune,Banque,Domiciliation,Iban,Bic"),
                              QStringLiteral("7,") + Nom60 + QStringLiteral(",Léa,NOUVDIV,EXT,,,,,,,,,,,")},
                             EncodageFichier::Utf8);
         EcrireLignesFichier(base + QStringLiteral(".2.csv"), {QStringLiteral("Code,Montant")}, EncodageFichier::Utf8);
         TFichierAplon f(&t.connexion());
         f.ConserverCsv = true;
         f.NomFichier = base + QStringLiteral(".xlsx");
         f.ChargerFichier();
         f.EnregistrerRegimes();
         TImportAplon import(f, &t.connexion());
         OptionsImportAplon o;
         o.etablissement = Ecole::ImportAplon::Etab;
         o.premierBadge = 630600;
         import.Importer(o);
         // The logs of the reading and of the import are joined, so the message is found whichever
         // of the two steps cuts the name. Its label, "Nom", has a capital, and the comparison is
         // case-sensitive.
         return Lu{f.Journal + import.Journal,
                   t.valeur(QStringLiteral("select max(NOM) from INDIVIDU where PRENOM = 'Léa' and NOM starting with 'NNNNN'"))};
       },
       {2, QStringLiteral("Nom"), Nom60, 50},
       false},
      {"ChequeZone",
       [](LecteursTest&) {
         Lu lu;
         try {
           // The second zone has 13 digits for 12. LireChaine reports it by throwing, so the
           // assignment never happens and garde stays empty; the message caught becomes the log.
           lu.garde = TCheque::LireChaine(QStringLiteral("1234567-1234567890123-123456789012")).Zone2;
         } catch (const Error& e) {
           lu.journal << e.message();
         }
         return lu;
       },
       {0, QStringLiteral("zone 2"), QStringLiteral("1234567890123"), 12},
       true,
       "Chèque invalide : 1234567-1234567890123-123456789012 ("},
      {"LecteurVisionXZone",
       [](LecteursTest&) {
         const QString ligne = QStringLiteral("<1234567<1234567890123>987654321098:");
         const auto lu = TLecteurChequeVisionX::Analyser(ligne);
         // This reader does not throw: it returns an empty result for a reading it rejects. If it
         // accepted the line, the zone would be returned with no log, and both checks of the test
         // would fail.
         if (lu) return Lu{{}, lu->Zone2};
         return Lu{{TLecteurChequeVisionX::MessageInvalide(ligne)}, {}};
       },
       {0, QStringLiteral("zone 2"), QStringLiteral("1234567890123"), 12},
       true,
       "Chèque invalide ou mal lu (<1234567<1234567890123>987654321098:), repassez le chèque "},
  };
  return lecteurs;
}

}  // namespace

// The reader's log holds the line's words (after its own, "Erreur : …"):
// refused, nothing of the value kept; or kept cut to its column.
TEST_P(LecteursTest, AValueLongerThanItsColumnIsNeverCutInSilence) {
  const Lecteur& l = GetParam();
  const Lu lu = l.lire(*this);
  const ValeurTropLongue& v = l.valeur;
  // The cheque readers' own message names the reading; the others the line.
  const QString attendu = QString::fromUtf8(l.prefixe) +
                          (QString::fromUtf8(l.prefixe).startsWith(QStringLiteral("Chèque invalide ou mal lu"))
                               ? QString()
                               : (l.refusee ? LigneRefusee(v) : ValeurCoupee(v)));
  // One matching entry is enough, wherever it stands in the log. Comparing only the start allows
  // the reader to add words after the expected ones, such as the closing of the parenthesis opened
  // by the cheque message.
  const bool dit = std::any_of(lu.journal.begin(), lu.journal.end(),
                               [&](const QString& ligne) { return ligne.startsWith(attendu); });
  EXPECT_TRUE(dit) << "expected: " << attendu.toStdString() << "\nlog:\n" << lu.journal.join(U("\n")).toStdString();
  // A null QString equals an empty one, so a missing row and a null column both pass for a
  // refusal. For a cut value the text must be exact: the designation of 160 characters must come
  // back as its first 150, neither shorter nor altered.
  EXPECT_EQ(lu.garde, l.refusee ? QString() : v.valeur.left(v.largeur));
}

// The suffix of each test name is the row's nom, so it must be unique and made of ASCII letters,
// digits or underscores, as GoogleTest requires. The rows use the text constants above, which are
// initialised first because they come earlier in the same file.
INSTANTIATE_TEST_SUITE_P(Lecteurs, LecteursTest, ::testing::ValuesIn(Lecteurs()),
                         [](const ::testing::TestParamInfo<Lecteur>& i) { return std::string(i.param.nom); });

// The table holds every reader that cuts a value to a column, each once by
// name: the count is the list of docs/exchange.md.
TEST(LecteursTable, EveryReaderIsInTheTable) {
  // Adding or removing a row means changing this number as well, together with the list in the
  // document.
  EXPECT_EQ(Lecteurs().size(), 30u);
  QSet<QString> noms;
  for (const Lecteur& l : Lecteurs()) noms << QString::fromLatin1(l.nom);
  // A set keeps a repeated name once, so two rows with the same name would make it smaller than
  // the table.
  EXPECT_EQ(noms.size(), qsizetype(Lecteurs().size()));
}
