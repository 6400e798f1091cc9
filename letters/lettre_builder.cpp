/*
 * Merges a letter model with the current row of the letters query, then prints, mails and archives
 * it; LettreIndividu runs the whole path. The model exists twice: as raw lines in Lignes, which
 * Fusionner scans for tokens, and as the document Cible, where values are put in. curseur_ ties
 * the two, so tokens are handled in document order. For a token, remplacerCode loads its data,
 * then asks for the value in the period held by lettre_. CommencerFusion must set individu_ first,
 * since the cached data are checked against it. The small queries share cds_, so a result is read
 * before the next one.
 */
#include "letters/lettre_builder.h"
#include "platform/base/fichier_prive.h"
#include "aids/bourse_dm.h"
#include "aids/bourses.h"
#include "aids/data_module_ogil.h"
#include "aids/quotient/ogil_indiv.h"
#include "access/prestation_dejeuner.h"
#include "app/data/cdm.h"
#include "foundation/common/constants.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/sql_values.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "individuals/logins/session_logins.h"
#include "letters/data_mod_courrier.h"
#include "letters/choix_apercu.h"
#include "letters/evaluer_expression.h"
#include "letters/lettres_dm.h"
#include "letters/mail_courrier.h"
#include "letters/rtf_lettre.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/db/colonne_existe.h"
#include "platform/report/document_pdf.h"
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTime>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>

namespace {
// A static inside a function is built on first use, so a handler can be installed from another
// file's start-up code whatever the order in which files are initialised. The builders share this
// one handler.
ImpressionLettre& impression() {
  static ImpressionLettre f;
  return f;
}

// The text of a field; empty when the dataset has no such column.
QString texteChamp(const TZylClientDataSet* ds, const QString& nom) {
  // A closed or absent dataset gives an empty text too, so a file name can be formed even when no
  // letters query is open.
  if (ds == nullptr || !ds->Active()) return QString();
  const Field* f = ds->FindField(nom);
  return f ? f->AsString() : QString();
}

// The recipients' text without its control characters.
QString texteMail(const QString& texte) {
  // Codes below 32 are dropped, so a line break or a tab does not reach the archive: "a\r\nb"
  // gives "ab".
  QString s;
  for (QChar c : texte)
    if (c.unicode() >= 32) s += c;
  return s;
}

// The quarter after / before (q, a).
void trimestreSuivant(int& q, int& a) {
  // A year has three quarters here: (2, 2025) becomes (3, 2025), and (3, 2025) becomes (1, 2026).
  if (++q > 3) {
    q = 1;
    ++a;
  }
}
void trimestrePrecedent(int& q, int& a) {
  // The way back: (2, 2025) becomes (1, 2025), and (1, 2025) becomes (3, 2024).
  if (--q < 1) {
    q = 3;
    --a;
  }
}
}  // namespace

// Replaces the handler installed before. With an empty one, Imprimer raises its error unless
// letters go to PDF.
void InstallerImpressionLettre(ImpressionLettre f) { impression() = std::move(f); }

// ---------------------------------------------------------------- creation

TDMLettreBuilder::TDMLettreBuilder(QObject* owner) : QObject(owner) {
  pmsds_ = std::make_unique<TZylClientDataSet>();
  pmSelectSds_ = std::make_unique<TZylClientDataSet>();
  cds_ = std::make_unique<TZylClientDataSet>();
  courriersPropres_ = std::make_unique<TZylClientDataSet>();
  // CourriersCDS is only a pointer: it starts on the builder's own dataset, and PartagerCourriers
  // can turn it to another builder's. Read the current row through it and not through
  // courriersPropres_.
  CourriersCDS = courriersPropres_.get();
  calcul_ = new TCalculSoldes(this);
  calcul_->CreerModules();
  if (TBourseDM* b = calcul_->BourseDM()) b->CreerBourseIndivManquante = false;
  // A failed read leaves MailParDefaut at its initial value and does not stop the construction.
  // The destructor writes the same key back.
  try {
    MailParDefaut = LireRegistreProgramme(true, QStringLiteral("courrier_mail-defaut"), QStringLiteral("0")) ==
                    QLatin1String("1");
  } catch (const std::exception&) {
  }
  // The binding comes before the first query, which cds_ runs just below.
  for (TZylClientDataSet* ds : {pmsds_.get(), pmSelectSds_.get(), cds_.get(), courriersPropres_.get()})
    BindToGlobalConnection(*ds);
  cds_->OpenSQL(QStringLiteral("select TRIMESTRECOURANT, ANNEECOURANTE from PARAMETRES_GENERAUX"));
  trimestreCourant_ = cds_->Fields(0).AsInteger();
  anneeCourante_ = cds_->Fields(1).AsInteger();
  cds_->Close();
  lettre_ = selection_ = {ModePeriode::Courant, trimestreCourant_, anneeCourante_};
  // When IDWEB cannot be read, the link falls back to the portal's address without the page and
  // its establishment number.
  try {
    LienPortail = TSessionLogins::AdressePortail + QStringLiteral("index.php?etab=") +
                  QString::number(cds_->GetSQLInteger(QStringLiteral("select IDWEB from VRKWEB")));
  } catch (const std::exception&) {
    LienPortail = TSessionLogins::AdressePortail;
  }
}

TDMLettreBuilder::~TDMLettreBuilder() {
  // An exception that leaves a destructor ends the program, so a failed write of the preference is
  // dropped.
  try {
    EcrireRegistreProgramme(true, QStringLiteral("courrier_mail-defaut"),
                            MailParDefaut ? QStringLiteral("1") : QStringLiteral("0"));
  } catch (const std::exception&) {
  }
}

// ---------------------------------------------------------------- letters query

QString TDMLettreBuilder::SQLCourriers(const QString& condition, const QString& ordre) {
  // The query is a union of two branches with the same columns: the first gives the pupil's row
  // for the first guardian, the second adds a row for the second guardian when he gets a letter of
  // his own. SQL cannot name a column the database lacks, so BADGE_OUBLI_PASS is added only after
  // this test, and ValeurTexte reads it as a column that may be missing.
  const bool oubliPass =
      ColonneExiste(BoundAttachment(*cds_), QStringLiteral("INDIVIDU"), QStringLiteral("BADGE_OUBLI_PASS"));
  bool payeur = false;
  // The payer's columns are joined only when the setting is 1; a setting that cannot be read
  // counts as no. Tokens 50 to 59 then read as empty.
  try {
    payeur = cds_->GetSQLInteger(QStringLiteral("select RESPONSABLE_PRELEV from PARAMETRES_GENERAUX")) == 1;
  } catch (const std::exception&) {
  }
  // Alias r is the guardian the letter is addressed to, and r2 the other one: branch 1 joins
  // Responsable as r, and branch 2 swaps the two. Tokens such as 34 (RESPONSABLE) and 39
  // (RESPONSABLE2) thus follow the addressee without knowing the branch. A union needs the same
  // columns in the same order on both sides, which one lambda for both keeps true.
  auto branche = [&](int n) {
    QString s = QStringLiteral(
        "SELECT INDIVIDU.id as individu, INDIVIDU.badge , INDIVIDU.nom , INDIVIDU.prenom , DIVISION.designation as "
        "division, REGIME1.designation as regime, ETABLISSEMENT.Designation as etablissement, "
        "INDIVIDU.SESSION,INDIVIDU.MOT_PASSE,");
    if (oubliPass) s += QStringLiteral("INDIVIDU.BADGE_OUBLI_PASS,");
    s += QStringLiteral(
        "INDIVIDU.DATE_NAISSANCE, INDIVIDU.LIEU_NAISSANCE,INDIVIDU.RUM, INDIVIDU.DATE_RUM,REGIME2.designation  as "
        "regime_next_trimestre, STATUT.designation as statut, r.id as responsableID, r.responsable , "
        "r.TIRE_BENEFICIAIRE TIRE, r.adresse1, r.adresse2, r.Code_Postal, r.Ville,  r.mail, mr.Designation as mode, "
        "v1.Designation as domiciliation, ob.Designation as organisme, r.Rib,r.BIC, v2.designation as compensation, "
        "r.telephone as tel1, r.telecopie as tel2, rb.responsable as responsable_bourses, rb.TIRE_BENEFICIAIRE, "
        "rb.adresse1 as adresse1_bourses, rb.adresse2 as adresse2_bourses, rb.Code_Postal as Code_Postal_bourses, "
        "rb.Ville as Ville_bourses, mrb.Designation as mode_bourses, v1b.Designation as domiciliation_bourses,  "
        "obb.Designation as organisme_bourses, ");
    s += QStringLiteral(
        "r2.id as responsableID2, r2.responsable as responsable2 , r2.TIRE_BENEFICIAIRE TIRE2, r2.adresse1 as "
        "adresse12, r2.adresse2 as adresse22, r2.Code_Postal as Code_Postal2, r2.Ville as Ville2,  r2.telephone as "
        "tel12, r2.telecopie as tel22, r2.mail as mail2,r2.Rib as rib2, r2.BIC as bic2, ");
    if (payeur)
      s += QStringLiteral(
          "rp.id as responsableIDp, rp.responsable as responsablep , rp.TIRE_BENEFICIAIRE TIREp, rp.adresse1 as "
          "adresse1p, rp.adresse2 as adresse2p, rp.Code_Postal as Code_Postalp, rp.Ville as Villep,  rp.telephone as "
          "tel1p, rp.telecopie as tel2p, rp.mail as mailp,rp.Rib as ribp, rp.BIC as bicp, ");
    // BRANCHE must stay last in the list, since its position is found below by counting the
    // columns. Its constant also keeps a pupil's two rows apart, as UNION drops identical rows.
    // arg applies to this literal alone, before the caller's condition is added, so a percent sign
    // in a condition is left as it is.
    s += QStringLiteral(
        "rb.Rib as Rib_bourses,rb.BIC as bic_bourses, v2b.designation as compensation_bourses , %1 as BRANCHE "
        "FROM INDIVIDU left join DIVISION on INDIVIDU.division = DIVISION.id left join ETABLISSEMENT on "
        "INDIVIDU.etablissement = ETABLISSEMENT.id left join STATUT on INDIVIDU.statut = STATUT.id left join REGIME "
        "REGIME1 on INDIVIDU.regime = REGIME1.id left join REGIME REGIME2 on INDIVIDU.regime_next_trimestre = "
        "REGIME2.id ")
             .arg(n);
    s += n == 1 ? QStringLiteral("left join RESPONSABLE r on INDIVIDU.Responsable = r.id ")
                : QStringLiteral("left join RESPONSABLE r on INDIVIDU.responsable2 = r.id ");
    s += n == 1 ? QStringLiteral(" left join RESPONSABLE r2 on INDIVIDU.responsable2 = r2.id ")
                : QStringLiteral(" left join RESPONSABLE r2 on INDIVIDU.responsable = r2.id ");
    if (payeur) s += QStringLiteral(" left join RESPONSABLE rp on INDIVIDU.RESPONSABLE_PRELEV = rp.id ");
    s += QStringLiteral(
        "left join MODE_REGLEMENT mr on r.MODE = mr.id left join VILLE v1 on r.Domiciliation = v1.id left join "
        "ORGANISME_BANCAIRE ob on r.Organisme = ob.id left join VILLE v2 on r.Compensation = v2.id left join "
        "RESPONSABLE rb on INDIVIDU.Responsable_Bourse = rb.id left join MODE_REGLEMENT mrb on rb.MODE = mrb.id "
        "left join VILLE v1b on rb.Domiciliation = v1b.id left join ORGANISME_BANCAIRE obb on rb.Organisme = obb.id "
        "left join VILLE v2b on rb.Compensation = v2b.id ");
    // A condition brings its own leading "where", as LettreIndividu passes it, because the
    // guardian test is joined to it with "and".
    s += condition.isEmpty() ? QStringLiteral(" where ") : condition + QStringLiteral(" and ");
    // A null flag lets the letter through in branch 1 but not in branch 2: the second guardian
    // needs a stored value other than 1.
    if (n == 1)
      s += QStringLiteral(" (r.NoPrintCourrier <> 1 or r.NoPrintCourrier is null) ");
    else
      // The second guardian's name is compared only when there is a first one:
      // a pupil whose only guardian is the second gets his letter.
      s += QStringLiteral(
          "  (r.NoPrintCourrier <> 1) and (r.NoPrintCourrier is not null)  and (r.RESPONSABLE is not null) and "
          "(r.RESPONSABLE <> '') and (r2.RESPONSABLE is null or r.RESPONSABLE <> r2.RESPONSABLE) ");
    return s + QLatin1Char(' ');
  };
  // Counts the columns by their commas, between the first blank, just after SELECT, and the first
  // "FROM ": a list "a, b, 1 as BRANCHE" splits into 3 parts, so BRANCHE is column 3.
  // LettreIndividu sorts by that number. A column expression holding a comma, such as a function
  // with two arguments, would shift it.
  const QString premiere = branche(1);
  const int debut = int(premiere.indexOf(QLatin1Char(' '))), fin = int(premiere.indexOf(QStringLiteral("FROM ")));
  colonneBranche_ = int(premiere.mid(debut, fin - debut).split(QLatin1Char(',')).size());
  // The order clause goes after the second branch, where it sorts the whole union.
  return premiere + QStringLiteral(" UNION ") + branche(2) + ordre;
}

// Opening also refreshes colonneBranche_, through SQLCourriers. The new rows replace the old ones
// for a builder that shares this dataset.
void TDMLettreBuilder::OuvrirCourriers(const QString& condition, const QString& ordre) {
  CourriersCDS->Close();
  CourriersCDS->OpenSQL(SQLCourriers(condition, ordre));
}

// Only the pointer is taken, so the dataset's owner must outlive this builder's use of it. The
// current row is shared as well: when one builder moves it, the other moves too.
void TDMLettreBuilder::PartagerCourriers(TDMLettreBuilder& proprietaire) {
  CourriersCDS = proprietaire.CourriersCDS;
}

QString TDMLettreBuilder::NomPrenom() const {
  try {
    return texteChamp(CourriersCDS, QStringLiteral("NOM")) + QLatin1Char(' ') +
           texteChamp(CourriersCDS, QStringLiteral("PRENOM"));
  } catch (const std::exception&) {
    return QString();
  }
}

// With siPresent a missing column reads as empty; without it the column is required. Use siPresent
// for what SQLCourriers adds only under a condition.
QString TDMLettreBuilder::champ(const QString& nom, bool siPresent) const {
  if (siPresent) return texteChamp(CourriersCDS, nom);
  return CourriersCDS->FieldByName(nom).AsString();
}

// ---------------------------------------------------------------- periods

void TDMLettreBuilder::ChoisirPeriodeLettre(int mode) {
  lettre_.Mode = mode;
  // CodeToken has just stored a named period in jetons_. A bare [T] stores nothing, so it takes up
  // the last period named in this letter, or the current quarter that CommencerFusion put there.
  if (mode == ModePeriode::Donne) {
    lettre_.Trimestre = jetons_.Lettre.Trimestre;
    lettre_.Annee = jetons_.Lettre.Annee;
    return;
  }
  // Next and previous count from the current quarter and not from the period in force, so a second
  // [TS] in a row changes nothing. With 3/2025 current, Suivant gives 1/2026 and Precedent gives
  // 2/2025.
  lettre_.Trimestre = trimestreCourant_;
  lettre_.Annee = anneeCourante_;
  if (mode == ModePeriode::Suivant) trimestreSuivant(lettre_.Trimestre, lettre_.Annee);
  if (mode == ModePeriode::Precedent) trimestrePrecedent(lettre_.Trimestre, lettre_.Annee);
}

// Same rules as for the letter, on a separate period: a quarter chosen for a selection does not
// change the values printed in the letter.
void TDMLettreBuilder::ChoisirPeriodeSelection(int mode) {
  selection_.Mode = mode;
  if (mode == ModePeriode::Donne) {
    selection_.Trimestre = jetons_.Selection.Trimestre;
    selection_.Annee = jetons_.Selection.Annee;
    return;
  }
  selection_.Trimestre = trimestreCourant_;
  selection_.Annee = anneeCourante_;
  if (mode == ModePeriode::Suivant) trimestreSuivant(selection_.Trimestre, selection_.Annee);
  if (mode == ModePeriode::Precedent) trimestrePrecedent(selection_.Trimestre, selection_.Annee);
}

// Reading a quarter token stores its period in jetons_ but does not put it in force; that takes
// ChoisirPeriodeLettre or ChoisirPeriodeSelection with the mode Donne.
int TDMLettreBuilder::CodeToken(const QString& nom, bool pourSelection) {
  return jetons_.CodeToken(nom, pourSelection);
}

// ---------------------------------------------------------------- data

void TDMLettreBuilder::libererSuivant() { suivant_.reset(); }

// Leaves the wallet dataset on the row of the wanted service and period. colonne then reads that
// row, so nothing may move the cursor in between. The letter and the selection have a dataset
// each, so looking up one does not disturb the other. The pupil's rows are fetched once and kept
// until individu_ changes.
void TDMLettreBuilder::chargerPorteMonnaie(int service, int sousService, bool pourSelection) {
  TZylClientDataSet& ds = pourSelection ? *pmSelectSds_ : *pmsds_;
  int& charge = pourSelection ? pmSelectIndividu_ : pmsdsIndividu_;
  const Periode& p = pourSelection ? selection_ : lettre_;
  if (!ds.Active() || charge != individu_) {
    ds.Close();
    ds.SetText(QStringLiteral("select * from PORTE_MONNAIE where individu=:INDIVIDU"));
    ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu_);
    ds.Open();
    // A row of zeros stands for the wallet the period does not have; it is
    // never applied.
    ds.Append();
    ds.FieldByName(QStringLiteral("ID")).SetValue(0);
    ds.Post();
    charge = individu_;
    // The next quarter was computed from the former pupil's balances, so it goes away with his
    // rows.
    if (suivant_ && suivant_->Individu != individu_) suivant_.reset();
  }
  bool trouve = false;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    if (ds.FieldByName(QStringLiteral("ID")).AsInteger() == 0) continue;
    if (ds.FieldByName(QStringLiteral("SERVICE")).AsInteger() != service) continue;
    if (ds.FieldByName(QStringLiteral("ANNEE")).AsInteger() != p.Annee) continue;
    // Only service 1 is matched on sub-service and quarter too. The others are matched on service
    // and year alone, so the quarter in force has no effect on them.
    if (service == 1 && (ds.FieldByName(QStringLiteral("SOUS_SERVICE")).AsInteger() != sousService ||
                         ds.FieldByName(QStringLiteral("TRIMESTRE")).AsInteger() != p.Trimestre))
      continue;
    trouve = true;
    break;
  }
  // Falls back on the row of zeros. Its empty columns read as zero through colonne, so a period
  // without a wallet gives zero amounts.
  if (!trouve) ds.Locate(QStringLiteral("ID"), 0);
  // Services 1 and 2 also have values that come from the balance engine; those of services 5 and 7
  // are read from the rows alone.
  if (service == 1 || service == 2) calculerPeriode(p);
}

// There is no wallet row to select for these codes: their values come from the engine, so
// computing the period is enough.
void TDMLettreBuilder::chargerBourses(bool pourSelection) { calculerPeriode(pourSelection ? selection_ : lettre_); }

// The year decides first, and the quarter only within the same year: with 3/2025 current, 1/2026
// is later although 1 is less than 3, and 2/2025 is not. A later period, however far, takes the
// next-quarter computation.
void TDMLettreBuilder::calculerPeriode(const Periode& p) {
  const bool plusTard =
      p.Annee > anneeCourante_ || (p.Annee == anneeCourante_ && p.Trimestre > trimestreCourant_);
  // The current period and an earlier one both use the current computation:
  // an earlier period reads its stored wallet rows, and the values that only
  // the engine holds are then the pupil's own current ones, never those the
  // engine kept from the previous letter's pupil.
  if (plusTard) calculerPeriodeSuivante();
  else calculerPeriodeCourante();
}

// Returns at once when the engine already holds this pupil, since many tokens of one letter come
// through here. The counter makes the first call compute even if an idle engine already answers
// with the same number. The labels are rebuilt in the same step, so they describe the same pupil
// as the engine.
void TDMLettreBuilder::calculerPeriodeCourante() {
  if (calcul_->Individu() == individu_ && NombreCalculsSoldes > 0) return;
  calcul_->CalculSoldeIndividu(individu_, false);
  ++NombreCalculsSoldes;
  preparerLibellesBourses();
}

// The next quarter starts from the current one's balances, hence the current computation first.
// suivant_ remembers its pupil, so later tokens of the same letter reuse the result until
// libererSuivant drops it at the end of the merge.
void TDMLettreBuilder::calculerPeriodeSuivante() {
  calculerPeriodeCourante();
  if (!suivant_) suivant_ = std::make_unique<TPorteMonnaiesSuivant>(nullptr, nullptr);
  if (suivant_->Individu == individu_) return;
  TPorteMonnaieForfait* f = calcul_->GetPorteMonnaieForfait();
  TPorteMonnaieTicket* t = calcul_->GetPorteMonnaieTicket();
  TPorteMonnaieFrais* fr = calcul_->GetPorteMonnaieFrais();
  // The fee wallet hands on its opening balance, SoldeAnterieur, while the ticket and forfait
  // wallets hand on what GetSolde gives. A wallet that does not exist hands on zero.
  const Money soldeFrais = fr ? fr->SoldeAnterieur : Money();
  const Money soldeTicket = t ? t->GetSolde() : Money();
  const Money soldeForfait = f ? f->GetSolde() : Money();
  TCDMMonnaie* m = calcul_->CDMMonnaie();
  // The quotient variant needs both the quotient tariff and the QuotientAide object. With the
  // tariff alone, Calculer receives it as a flag.
  if (f && f->TarifQuotient && m && m->QuotientAide)
    suivant_->CalculerQuotient(individu_, *m->QuotientAide, soldeFrais, soldeTicket, soldeForfait);
  else
    suivant_->Calculer(individu_, f && f->TarifQuotient, soldeFrais, soldeTicket, soldeForfait);
}

// The labels go back to their defaults first, so a pupil without grant lines does not keep the
// previous pupil's answers. Labels and amounts pair up through the grant number: number 5 sets
// LibellePrimeEntree, printed by token 85, and ValeurNombre asks for the amount of number 5 under
// token 86.
void TDMLettreBuilder::preparerLibellesBourses() {
  LibelleRemisePrincipe = QStringLiteral("Aucune");
  if (TRemisePrincipe* r = calcul_->RemisePrincipe(); r && r->Taux != 0)
    LibelleRemisePrincipe = QString::number(r->Taux) + QLatin1Char('%');
  LibellePrimeEntree = QStringLiteral("Non");
  LibelleEquipement = LibelleQualification = LibelleInternat = LibelleMerite = QStringLiteral("Non");
  TBourseDM* b = calcul_->BourseDM();
  if (b == nullptr || !b->LignesOuvertes) return;
  for (const TBourseDM::TLigne& l : b->LignesCalculees) {
    switch (l.Bourse) {
      case 5:
        // A type outside 1 to 3 leaves the label at "Non".
        if (l.TypePrimeEntree == 1) LibellePrimeEntree = QStringLiteral("Seconde");
        else if (l.TypePrimeEntree == 2) LibellePrimeEntree = QStringLiteral("Première");
        else if (l.TypePrimeEntree == 3) LibellePrimeEntree = QStringLiteral("Terminale");
        break;
      case 4: LibelleEquipement = QStringLiteral("Oui"); break;
      case 3: LibelleQualification = QStringLiteral("Oui"); break;
      case 7: LibelleInternat = QStringLiteral("Oui"); break;
      case 6: LibelleMerite = QStringLiteral("Oui"); break;
      default: break;
    }
  }
}

// Prepares what the value methods read for a code, so it must run before them. It also tells apart
// codes that read the same column: 21 and 22 both read PAYE, but 21 selects sub-service 1 and 22
// sub-service 2. A code in none of these lists is left to its own source, such as the query row or
// chargerOgil. A new wallet token needs an entry here as well as in ValeurNombre.
void TDMLettreBuilder::chargerDonnees(int code, bool pourSelection) {
  auto dans = [code](std::initializer_list<int> codes) {
    for (int c : codes)
      if (c == code) return true;
    return false;
  };
  if (dans({14, 15, 16, 17, 18, 20, 21, 23, 25, 26, 30, 31, 98, 143, 149}))
    chargerPorteMonnaie(1, 1, pourSelection);
  else if (dans({22, 24, 27, 28, 29, 32, 33, 99, 144, 150}))
    chargerPorteMonnaie(1, 2, pourSelection);
  else if ((code >= 73 && code <= 80) || code == 100 || code == 120)
    chargerPorteMonnaie(2, 0, pourSelection);
  else if ((code >= 81 && code <= 97) || code == 101 || code == 102 || code == 141)
    chargerBourses(pourSelection);
  else if ((code >= 121 && code <= 124) || code == 126 || code == 127)
    chargerPorteMonnaie(5, 0, pourSelection);
  else if (code >= 128 && code <= 133)
    chargerPorteMonnaie(7, 0, pourSelection);
}

// Only the mode Suivant moves away from the current quarter here; a previous or a named period
// uses the current one. With 3/2025 current, Suivant gives (1, 2026) and takes the record from the
// next-year call.
void TDMLettreBuilder::chargerOgil() {
  int q = lettre_.Trimestre, a = lettre_.Annee;
  const bool anneeSuivante = lettre_.Mode == ModePeriode::Suivant && trimestreCourant_ == 3;
  if (lettre_.Mode == ModePeriode::Suivant) {
    q = trimestreCourant_;
    a = anneeCourante_;
    trimestreSuivant(q, a);
  } else {
    q = trimestreCourant_;
    a = anneeCourante_;
  }
  // Pupil, quarter and year together are the key of the copy, so a [TS] in the middle of a letter
  // reloads it.
  if (ogil_ && ogilIndividu_ == individu_ && ogilTrimestre_ == q && ogilAnnee_ == a) return;
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
  TOGIlIndiv& o = anneeSuivante ? m.GetOGIlIndivAnneeSuivante(individu_) : m.GetOGIlIndiv(individu_, q);
  // The fields are copied into an object of the builder, so the tokens do not depend on what the
  // shared module later does with o. A field needed by a new token must be added to this copy.
  ogil_ = std::make_unique<TOGIlIndiv>();
  ogil_->Individu = o.Individu;
  ogil_->Id = o.Id;
  ogil_->Tranche = o.Tranche;
  ogil_->TrancheDesignation = o.TrancheDesignation;
  ogil_->QfValeur = o.QfValeur;
  ogil_->TypeJustQf = o.TypeJustQf;
  ogil_->Montant = o.Montant;
  ogil_->MontantTicket = o.MontantTicket;
  ogil_->AideForfait = o.AideForfait;
  ogil_->AideTicket = o.AideTicket;
  ogilIndividu_ = individu_;
  ogilTrimestre_ = q;
  ogilAnnee_ = a;
}

// ---------------------------------------------------------------- text values

QString TDMLettreBuilder::ValeurTexte(int code) {
  // Codes whose column is in the letters query under all settings. The names are the aliases of
  // SQLCourriers and not table columns: TIRE is the TIRE_BENEFICIAIRE of the addressee r, while
  // TIRE_BENEFICIAIRE is that of the grant guardian rb.
  static const QHash<int, QString> colonnes = {
      {9, u"NOM"_qs},          {10, u"PRENOM"_qs},       {11, u"DIVISION"_qs},          {12, u"ETABLISSEMENT"_qs},
      {34, u"RESPONSABLE"_qs}, {35, u"ADRESSE1"_qs},      {36, u"ADRESSE2"_qs},          {37, u"CODE_POSTAL"_qs},
      {38, u"VILLE"_qs},       {60, u"TIRE"_qs},          {61, u"MODE"_qs},              {62, u"ORGANISME"_qs},
      {63, u"DOMICILIATION"_qs}, {64, u"COMPENSATION"_qs}, {65, u"RIB"_qs},             {66, u"BIC"_qs},
      {67, u"RUM"_qs},         {103, u"RESPONSABLE_BOURSES"_qs}, {104, u"TIRE_BENEFICIAIRE"_qs},
      {105, u"ADRESSE1_BOURSES"_qs}, {106, u"ADRESSE2_BOURSES"_qs}, {107, u"CODE_POSTAL_BOURSES"_qs},
      {108, u"VILLE_BOURSES"_qs}, {109, u"MODE_BOURSES"_qs}, {110, u"ORGANISME_BOURSES"_qs},
      {111, u"DOMICILIATION_BOURSES"_qs}, {112, u"RIB_BOURSES"_qs}, {113, u"BIC_BOURSES"_qs},
      {153, u"TEL1"_qs},       {154, u"TEL2"_qs},         {155, u"MAIL"_qs},             {157, u"LIEU_NAISSANCE"_qs},
  };
  // Columns read as empty when missing: 50 to 59 exist only when the payer is joined, and 71 only
  // when INDIVIDU has the column. Codes 39 to 49 read r2, the guardian who is not the addressee.
  static const QHash<int, QString> siPresentes = {
      {39, u"RESPONSABLE2"_qs}, {40, u"ADRESSE12"_qs}, {41, u"ADRESSE22"_qs}, {42, u"CODE_POSTAL2"_qs},
      {43, u"VILLE2"_qs},       {44, u"TEL12"_qs},     {45, u"TEL22"_qs},     {46, u"MAIL2"_qs},
      {47, u"TIRE2"_qs},        {48, u"RIB2"_qs},      {49, u"BIC2"_qs},      {50, u"RESPONSABLEP"_qs},
      {51, u"ADRESSE1P"_qs},    {52, u"ADRESSE2P"_qs}, {53, u"CODE_POSTALP"_qs}, {54, u"VILLEP"_qs},
      {55, u"TEL1P"_qs},        {56, u"TEL2P"_qs},     {57, u"TIREP"_qs},     {58, u"RIBP"_qs},
      {59, u"BICP"_qs},         {69, u"SESSION"_qs},   {70, u"MOT_PASSE"_qs}, {71, u"BADGE_OUBLI_PASS"_qs},
  };
  if (auto it = colonnes.find(code); it != colonnes.end()) return champ(*it);
  if (auto it = siPresentes.find(code); it != siPresentes.end()) return champ(*it, true);
  switch (code) {
    case 6: return QLocale().toString(QDate::currentDate(), QStringLiteral("dd MMMM yyyy"));
    // The next quarter's regime is used only when the letter is in the mode Suivant and the pupil
    // has one; otherwise the present regime is printed.
    case 13: {
      const QString suivant = champ(QStringLiteral("REGIME_NEXT_TRIMESTRE"), true);
      if (lettre_.Mode == ModePeriode::Suivant && !suivant.isEmpty()) return suivant;
      return champ(QStringLiteral("REGIME"));
    }
    case 16:
      // The row's own individual: the engine may still hold the previous letter's.
      cds_->Close();
      cds_->SetText(QStringLiteral("select display_nomontant from QUOTIENT_FAMILIAL_DISPLAY QF join INDIVIDU I on "
                                   "I.QUOTIENT_FAMILIAL = QF.ID where i.id = :ID"));
      cds_->Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu_);
      cds_->Open();
      return cds_->IsEmpty() ? QString() : cds_->Fields(0).AsString();
    case 68: {
      const Field* f = CourriersCDS->FindField(QStringLiteral("DATE_RUM"));
      return f == nullptr || f->IsNull() ? QString() : DateToStrVide(f->AsDateTime());
    }
    case 156: {
      const Field* f = CourriersCDS->FindField(QStringLiteral("DATE_NAISSANCE"));
      return f == nullptr || f->IsNull() ? QString() : DateToStrVide(f->AsDateTime());
    }
    case 72: return LienPortail;
    // The first positive figure wins: Echelon 3 with Taux 40 prints "Echelon 3", Echelon 0 with
    // Taux 40 prints "Taux 40", and with both at 0 the bare Part is printed. The engine must hold
    // this pupil, which chargerDonnees sees to for code 81.
    case 81: {
      TBourseDM* b = calcul_->BourseDM();
      if (b == nullptr) return QString();
      const auto& v = b->BourseIndiv;
      if (v.Echelon > 0) return QStringLiteral("Echelon ") + QString::number(v.Echelon);
      if (v.Taux > 0) return QStringLiteral("Taux ") + QString::number(v.Taux);
      return QString::number(v.Part);
    }
    case 83: return LibelleRemisePrincipe;
    case 85: return LibellePrimeEntree;
    case 87: return LibelleEquipement;
    case 89: return LibelleQualification;
    case 91: return LibelleInternat;
    case 93: return LibelleMerite;
    case 152: return joursResto();
    // ogil_ can be null or hold another pupil until chargerOgil has run, so the call comes first
    // in the OGIL tokens, here and in ValeurNombre.
    case 158: chargerOgil(); return ogil_->TrancheDesignation;
    case 160: chargerOgil(); return TDataModuleOGIL::Instance().GetTypeJustificatifLibelle(ogil_->TypeJustQf);
    default: return QString();
  }
}

// A prestation number of 0 gives an empty text before the access data are asked for; only a
// pupil's letter that needs them can raise the error.
QString TDMLettreBuilder::joursResto() {
  const int prestation = PrestationDejeuner(*cds_);
  if (prestation == 0) return QString();
  Tcdm* c = cdm();
  if (c == nullptr) throw Error(QStringLiteral("Les droits d'accès ne sont pas disponibles."));
  return TJoursConvert::JoursToString(c->JoursAccesPrestation(prestation, individu_));
}

// ---------------------------------------------------------------- numeric values

Money TDMLettreBuilder::colonne(bool pourSelection, const QString& nom) const {
  // Reads the row chargerPorteMonnaie left current. A missing column and a null both count as
  // zero, which lets the added row of zeros hold nothing but its ID.
  const TZylClientDataSet& ds = pourSelection ? *pmSelectSds_ : *pmsds_;
  const Field* f = ds.FindField(nom);
  return f == nullptr || f->IsNull() ? Money() : f->AsMoney();
}

// The mode chooses the source: the balance engine for the current quarter, suivant_ for the next,
// the stored wallet columns for the others. chargerDonnees must have run with the same code and
// pourSelection, because it selects the row that col reads and creates suivant_, whose pointer is
// taken once at the start. Some codes ignore the mode: 21 reads PAYE in all cases.
Money TDMLettreBuilder::ValeurNombre(int code, int mode, bool pourSelection) {
  const bool courant = mode == ModePeriode::Courant;
  const bool suivant = mode == ModePeriode::Suivant;
  const bool stocke = !courant && !suivant;
  TPorteMonnaieForfait* f = calcul_->GetPorteMonnaieForfait();
  TPorteMonnaieTicket* t = calcul_->GetPorteMonnaieTicket();
  TPorteMonnaieFrais* fr = calcul_->GetPorteMonnaieFrais();
  TBourseDM* b = calcul_->BourseDM();
  Tventilation* v = calcul_->Ventilation();
  TPorteMonnaiesSuivant* s = suivant_.get();
  // Only the quarterly values need the next quarter computed: the yearly
  // wallets and the quotient's amounts are read whatever the period.
  auto calculSuivant = [&]() -> TPorteMonnaiesSuivant& {
    if (s == nullptr) throw Error(QStringLiteral("Trimestre suivant non calculé"));
    return *s;
  };
  TPorteMonnaieForfait* sf = s ? s->GetPorteMonnaieForfait() : nullptr;
  TPorteMonnaieTicket* st = s ? s->GetPorteMonnaieTicket() : nullptr;
  TPorteMonnaieFrais* sfr = s ? s->GetPorteMonnaieFrais() : nullptr;
  auto col = [&](const char* nom) { return colonne(pourSelection, QString::fromLatin1(nom)); };
  // Picks one quantity from the three sources: lire reads it from a live wallet, and nom is its
  // stored column. A wallet that does not exist gives zero, but a next quarter that was not
  // computed raises an error, through the left side of the comma, and so cannot pass for a zero.
  auto resto = [&](TPorteMonnaieResto* courantW, TPorteMonnaieResto* suivantW, auto lire, const char* nom) -> Money {
    if (courant) return courantW ? lire(courantW) : Money();
    if (suivant) return calculSuivant(), suivantW ? lire(suivantW) : Money();
    return col(nom);
  };
  const bool rappels = b && b->RappelAutoT1;
  const int trimestrePeriode = pourSelection ? selection_.Trimestre : lettre_.Trimestre;
  switch (code) {
    case 14: return resto(f, sf, [](TPorteMonnaieResto* w) { return w->GetMontant(); }, "MONTANT_CLOTURE");
    // A count carried as an amount to fit the common return type; FormaterNombre prints it as a
    // whole number. Modes other than the current one give zero.
    case 15: return courant && f ? Money::fromInt(f->RepasConsommes) : Money();
    case 17:
      cds_->Close();
      cds_->SetText(QStringLiteral("select MONTANT from QUOTIENT_FAMILIAL QF   join INDIVIDU I on I.QUOTIENT_FAMILIAL "
                                   "= QF.ID  where annee=(select ANNEECOURANTE from PARAMETRES_GENERAUX)  and i.id=:ID"));
      cds_->Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu_);
      cds_->Open();
      return cds_->IsEmpty() ? Money() : cds_->Fields(0).AsMoney();
    case 18: return resto(f, sf, [](TPorteMonnaieResto* w) { return w->RemiseOrdre; }, "REMISE_ORDRE");
    case 20:
      // The amount less the remission: 150 and 20 give 130. The live periods go back through codes
      // 14 and 18, which pick the wallet for the mode.
      if (stocke) return col("MONTANT_CLOTURE") - col("REMISE_ORDRE");
      return ValeurNombre(14, mode, pourSelection) - ValeurNombre(18, mode, pourSelection);
    case 21: case 22: return col("PAYE");
    case 23: return resto(f, sf, [](TPorteMonnaieResto* w) { return w->GetBoursesTotal(); }, "BOURSES");
    case 24: return resto(t, st, [](TPorteMonnaieResto* w) { return w->GetBoursesTotal(); }, "BOURSES");
    case 25: return resto(f, sf, [](TPorteMonnaieResto* w) { return w->SoldeAnterieur; }, "SOLDE_ANTERIEUR");
    // The codes that print a balance without its sign reuse the signed code: -12.50 under 25 gives
    // 12.50 under 26.
    case 26: return ValeurNombre(25, mode, pourSelection).abs();
    case 27: return resto(t, st, [](TPorteMonnaieResto* w) { return w->SoldeAnterieur; }, "SOLDE_ANTERIEUR");
    case 28: return ValeurNombre(27, mode, pourSelection).abs();
    case 29: return col("CONSOMME");
    case 30: return resto(f, sf, [](TPorteMonnaieResto* w) { return w->GetSolde(); }, "SOLDECLOTURER");
    case 31: return ValeurNombre(30, mode, pourSelection).abs();
    case 32: return resto(t, st, [](TPorteMonnaieResto* w) { return w->GetSolde(); }, "SOLDECLOTURER");
    case 33: return ValeurNombre(32, mode, pourSelection).abs();
    case 149: return resto(f, sf, [](TPorteMonnaieResto* w) { return w->GetAidesTotal(); }, "AIDES");
    case 150: return resto(t, st, [](TPorteMonnaieResto* w) { return w->GetAidesTotal(); }, "AIDES");
    case 73: return fr ? fr->GetMontant() : Money();
    case 74: return col("PAYE");
    case 75: return col("SOLDE_ANTERIEUR");
    case 76: return col("SOLDE_ANTERIEUR").abs();
    // A stored period reads the engine's live fee wallet, as the current one does; only Suivant
    // takes the next quarter's.
    case 77: case 78: case 79: {
      TPorteMonnaieFrais* w = suivant ? (calculSuivant(), sfr) : fr;
      if (w == nullptr) return Money();
      return code == 77 ? w->GetBoursesTotal() : code == 78 ? w->GetAides() : w->GetSolde();
    }
    case 120: return ValeurNombre(79, mode, pourSelection).abs();
    case 80: return fr ? fr->PayeNonAffecte : Money();
    case 82: return b ? b->GetMontantBourse(1, rappels) : Money();
    // No wallet column is read for a stored period, which gives zero; the same holds for 95 and
    // 96.
    case 84:
      if (courant) return calcul_->RemisePrincipe() ? calcul_->RemisePrincipe()->GetMontantRemise() : Money();
      if (suivant) return calculSuivant().RemisePrincipe ? s->RemisePrincipe->GetMontantRemise() : Money();
      return Money();
    // Outside the current mode, a period in quarter 1 gives zero for these two grants: with 3/2025
    // current, Suivant means 1/2026 and prints none. The current mode passes this test even in
    // quarter 1.
    case 86: case 88:
      if (!courant && trimestrePeriode == 1) return Money();
      return b ? b->GetMontantBourse(code == 86 ? 5 : 4, rappels) : Money();
    case 90: return b ? b->GetMontantBourse(3, rappels) : Money();
    case 92: return b ? b->GetMontantBourse(7, rappels) : Money();
    case 94: return b ? b->GetMontantBourse(6, rappels) : Money();
    case 95:
      if (courant) return b ? b->GetMontantAutresBoursesAPayer(false) : Money();
      if (suivant) return calculSuivant().BourseIndiv ? s->BourseIndiv->GetAutresBoursesAPayer(false) : Money();
      return Money();
    case 96:
      if (courant) return b ? b->GetMontantAutresBoursesPayees(false) : Money();
      if (suivant) return calculSuivant().BourseIndiv ? s->BourseIndiv->GetAutresBoursesPayees(false) : Money();
      return Money();
    case 97: case 98: case 99: case 100: case 101: case 102: {
      // For a stored period only 98 to 100 have a figure: the BOURSES column of the row
      // chargerDonnees selected, which is the forfait, ticket or fee wallet in turn. The totals
      // 97, 101 and 102 give zero.
      if (stocke) {
        if (code >= 98 && code <= 100) return col("BOURSES");
        return Money();
      }
      Tventilation* w = courant ? v : calculSuivant().Ventilation.get();
      if (w == nullptr) return Money();
      switch (code) {
        case 97: return w->GetTotalBourses();
        case 98: return w->BoursesForfait;
        case 99: return w->BoursesTicket;
        case 100: return w->BoursesFrais;
        case 101: return w->GetTotalBoursesVentilees();
        default: return w->GetMontantAVerser();
      }
    }
    // From here to 133 the codes go in pairs on one column, and the row selected beforehand tells
    // them apart: 121 reads service 5 and 128 reads service 7.
    case 121: case 128: return col("CONSOMME");
    case 122: case 129: return col("PAYE");
    case 123: case 130: return col("SOLDE_ANTERIEUR");
    case 124: case 131: return col("SOLDE_ANTERIEUR").abs();
    case 126: case 132: return col("SOLDECLOTURER");
    case 127: case 133: return col("SOLDECLOTURER").abs();
    case 159: chargerOgil(); return ogil_->QfValeur;
    case 161: chargerOgil(); return ogil_->Montant;
    case 162: chargerOgil(); return ogil_->AideForfait;
    case 163: chargerOgil(); return ogil_->Montant + ogil_->AideForfait;
    case 164: chargerOgil(); return ogil_->MontantTicket;
    case 165: chargerOgil(); return ogil_->AideTicket;
    case 166: chargerOgil(); return ogil_->MontantTicket + ogil_->AideTicket;
    default: throw NonImplemente();
  }
}

// An OGIL amount that is zero once rounded gives an empty text, while a zero under the other codes
// is printed. Testing the rounded value keeps a tiny remainder from printing as a zero.
QString TDMLettreBuilder::FormaterNombre(int code, Money valeur) const {
  if (code == 159 || (code >= 161 && code <= 166))
    return ArrondiMonetaire(valeur).isZero() ? QString() : MontantToStr(valeur);
  if (code == 15) return QString::number(std::llround(valeur.toDouble()));
  return MontantToStr(valeur);
}

// ---------------------------------------------------------------- special values

QString TDMLettreBuilder::detailRemisesOrdre() {
  // One line for each remission of the letter's quarter. NB_JOURS 4 adds "4 jours : ", and 0 or
  // less adds nothing. No row gives an empty text, which takes the token out of the letter.
  cds_->Close();
  cds_->SetText(QStringLiteral(
      "select FINANCES.REFERENCE as MOTIF,  FINANCES.montant as montant,  FINANCES.DATE_ENCAISSEMENT,  "
      "FINANCES.NB_JOURS  from  FINANCES   where FINANCES.individu=:INDIVIDU and FINANCES.TYPE_ENREG=2  and "
      "FINANCES.TRIMESTRE=:TRIMESTRE and FINANCES.ANNEE=:ANNEE"));
  cds_->Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu_);
  cds_->Params().ParamByName(QStringLiteral("TRIMESTRE")).SetAsInteger(lettre_.Trimestre);
  cds_->Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(lettre_.Annee);
  cds_->Open();
  QString texte;
  Money total;
  const QString euro = QString(SigneEuro());
  for (cds_->First(); !cds_->Eof(); cds_->Next()) {
    const Field& date = cds_->FieldByName(QStringLiteral("DATE_ENCAISSEMENT"));
    texte += date.IsNull() ? QString() : DateToStrVide(date.AsDateTime());
    texte += QStringLiteral(" : ") + cds_->FieldByName(QStringLiteral("MOTIF")).AsString() + QStringLiteral(" - ");
    const int jours = cds_->FieldByName(QStringLiteral("NB_JOURS")).AsInteger();
    if (jours > 0) texte += QString::number(jours) + QStringLiteral(" jours : ");
    const Money montant = cds_->FieldByName(QStringLiteral("MONTANT")).AsMoney();
    total += montant;
    texte += MontantToStr(montant) + QLatin1Char(' ') + euro + QStringLiteral("\r\n");
  }
  // The total is shown only when positive. It has no line end, so no empty paragraph follows it;
  // without the total, the line end of the last row leaves one.
  if (total > Money())
    texte += QStringLiteral("Total détail des remises d'ordre : ") + MontantToStr(total) + QLatin1Char(' ') + euro;
  return texte;
}

QString TDMLettreBuilder::detailAutresBourses() {
  // Returned when there is no list to read for the period. RemplacerToken leaves the document
  // alone when the value equals the token's text, so the token then stays visible and does not
  // turn into an empty list.
  const QString laisser = QStringLiteral("[DABOU]");
  const QString euro = QString(SigneEuro());
  QString texte;
  if (lettre_.Mode == ModePeriode::Courant) {
    TBourseDM* b = calcul_->BourseDM();
    if (b == nullptr || !b->LignesOuvertes) return laisser;
    int reduction = b->BourseIndiv.ReductionBoursesDef;
    for (const TBourseDM::TLigne& l : b->LignesCalculees) {
      if (!l.Actif) continue;
      // Grants flagged AutreBourse print their computed Montant. Numbers 8 to 11, and the pupil's
      // reduction grant when reductions are in use, print ParamMontant and are left out when it is
      // zero.
      if (l.AutreBourse) {
        texte += l.Designation + QStringLiteral(": ") + MontantToStr(l.Montant) + QLatin1Char(' ') + euro +
                 QStringLiteral("\r\n");
      } else if (((l.Bourse >= 8 && l.Bourse <= 11) || (b->UseReduction() && l.Bourse == reduction)) &&
                 !l.ParamMontant.isZero()) {
        texte += l.Designation + QStringLiteral(": ") + MontantToStr(l.ParamMontant) + QLatin1Char(' ') + euro +
                 QStringLiteral("\r\n");
      }
    }
    return texte;
  }
  if (lettre_.Mode == ModePeriode::Suivant) {
    if (!suivant_ || !suivant_->BoursesCDS.Active()) return laisser;
    TZylClientDataSet& l = suivant_->BoursesCDS;
    // The fields follow the dataset's current row, so one lookup before the loop is enough. A
    // missing DESIGNATION gives an empty name, but without one of the other three there is no
    // list.
    const Field* autre = l.FindField(QStringLiteral("AUTRE_BOURSE"));
    const Field* actif = l.FindField(QStringLiteral("ACTIF"));
    const Field* designation = l.FindField(QStringLiteral("DESIGNATION"));
    const Field* montant = l.FindField(QStringLiteral("MONTANT"));
    if (!autre || !actif || !montant) return laisser;
    for (l.First(); !l.Eof(); l.Next())
      if (actif->AsInteger() == 1 && autre->AsInteger() == 1)
        texte += (designation ? designation->AsString() : QString()) + QStringLiteral(": ") +
                 MontantToStr(montant->AsMoney()) + QLatin1Char(' ') + euro + QStringLiteral("\r\n");
    return texte;
  }
  return laisser;  // the stored periods leave the token as written
}

// The period is the one in force when the token is met, so a [TS] earlier in the model changes the
// list. A quarter without aids gives an empty text.
QString TDMLettreBuilder::detailAides() {
  cds_->Close();
  // The period's year too: the aids of other years are not this letter's.
  cds_->SetText(QStringLiteral(
      "select AIDES.designation as AIDE, AIDE_INDIV.montant as montantbrut,  AIDE_INDIV.DATE_ATTRIBUTION, "
      "AIDES.POURCENT  from  AIDE_INDIV   join AIDES on AIDES.id=AIDE_INDIV.aide  where "
      "AIDE_INDIV.individu=:INDIVIDU and AIDE_INDIV.trimestre=:TRIMESTRE and AIDE_INDIV.annee=:ANNEE"));
  cds_->Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu_);
  cds_->Params().ParamByName(QStringLiteral("TRIMESTRE")).SetAsInteger(lettre_.Trimestre);
  cds_->Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(lettre_.Annee);
  cds_->Open();
  QString texte;
  for (cds_->First(); !cds_->Eof(); cds_->Next())
    texte += cds_->FieldByName(QStringLiteral("AIDE")).AsString() + QStringLiteral(" : ") +
             MontantToStr(cds_->FieldByName(QStringLiteral("MONTANTBRUT")).AsMoney()) + QLatin1Char(' ') +
             QString(SigneEuro()) + QStringLiteral("\r\n");
  return texte;
}

// The casts give both sides of the conditional the same type, which two pointers to different
// derived classes do not have. A wallet that does not exist counts as no direct debit.
bool TDMLettreBuilder::prelevement(int sousService) {
  TPorteMonnaieResto* w = sousService == 1 ? static_cast<TPorteMonnaieResto*>(calcul_->GetPorteMonnaieForfait())
                                           : static_cast<TPorteMonnaieResto*>(calcul_->GetPorteMonnaieTicket());
  return w && w->Prelevement;
}

// A code that is not listed raises NonImplemente, which remplacerSpecial turns into a text in the
// letter.
QString TDMLettreBuilder::ValeurSpeciale(int code) {
  switch (code) {
    case 8: return champ(QStringLiteral("BADGE"));
    case 19: return detailRemisesOrdre();
    case 141: chargerBourses(false); return detailAutresBourses();
    case 142: return detailAides();
    case 143:
    case 144:
      // prelevement reads the engine's live wallets, so the pupil must be computed first;
      // otherwise the answer could be that of the previous letter's pupil.
      chargerDonnees(code, false);
      return prelevement(code == 143 ? 1 : 2) ? QStringLiteral("Prélèvement automatique activé")
                                               : QStringLiteral("Pas de prélèvement automatique");
    default: throw NonImplemente();
  }
}

// Tokens 4 and 5 change the structure of the document and not just its text, so they edit Cible
// here and move curseur_ themselves, as RemplacerToken does for the others.
void TDMLettreBuilder::remplacerSpecial(int code) {
  const QString texte = QLatin1Char('[') + NomToken(code) + QLatin1Char(']');
  if (code == 4) {
    // A page break: what follows starts a new page.
    int debut = 0, fin = 0;
    if (!trouver(texte, curseur_, debut, fin)) return;
    QTextCursor c(Cible);
    c.setPosition(debut);
    c.setPosition(fin, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // The paragraph format is read before the new block exists and then set on it with the break
    // added, so the text after the token keeps its alignment and spacing.
    QTextBlockFormat bf = c.blockFormat();
    c.insertBlock();
    bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.setBlockFormat(bf);
    curseur_ = c.position();
    return;
  }
  if (code == 5) {
    // The page number field.
    int debut = 0, fin = 0;
    if (!trouver(texte, curseur_, debut, fin)) return;
    QTextCursor c(Cible);
    c.setPosition(debut);
    c.setPosition(fin, QTextCursor::KeepAnchor);
    // The page number is not known during the merge, so an object character of type
    // ObjetNumeroPage holds its place, in the token's own font. Inserting over the selection
    // removes the token.
    QTextCharFormat f = c.charFormat();
    f.setObjectType(ObjetNumeroPage);
    c.insertText(QString(QChar::ObjectReplacementCharacter), f);
    curseur_ = c.position();
    return;
  }
  QString valeur;
  try {
    valeur = ValeurSpeciale(code);
  } catch (const NonImplemente&) {
    valeur = TexteNonImplemente();
  }
  RemplacerToken(texte, valeur);
}

// ---------------------------------------------------------------- replacement

bool TDMLettreBuilder::trouver(const QString& texte, int depuis, int& debut, int& fin) const {
  // In "[[NOM] [NOM]" the first match for "[NOM]" starts at 1, after another bracket, so the
  // search goes on from 2 and returns 7 to 12. QTextDocument::find ignores case by default, which
  // is how the canonical "[NOM]" also finds a token written "[Nom]".
  if (Cible == nullptr) return false;
  int position = depuis;
  for (;;) {
    const QTextCursor c = Cible->find(texte, position);
    if (c.isNull()) return false;
    const int d = c.selectionStart();
    // "[[NOM]" is the written text "[NOM]", not a token.
    if (d > 0 && Cible->characterAt(d - 1) == QLatin1Char('[')) {
      position = d + 1;
      continue;
    }
    debut = d;
    fin = c.selectionEnd();
    return true;
  }
}

// Replaces the first occurrence from curseur_ on and leaves curseur_ after the inserted text, so
// brackets inside a value are not taken for tokens. When the text is not found, nothing changes,
// curseur_ included; Fusionner uses that to notice a formula it could not replace.
void TDMLettreBuilder::RemplacerToken(const QString& texte, const QString& valeur) {
  int debut = 0, fin = 0;
  if (!trouver(texte, curseur_, debut, fin)) return;
  QTextCursor c(Cible);
  c.setPosition(debut);
  c.setPosition(fin, QTextCursor::KeepAnchor);
  // The token stays as written, but curseur_ must still move past it, or the next identical token
  // would be searched for and found here again.
  if (valeur == texte) {
    curseur_ = fin;
    return;
  }
  // The format is saved before the removal, so the value keeps the token's font. A line end starts
  // a new paragraph: "a\r\nb" gives two.
  const QTextCharFormat format = c.charFormat();
  c.removeSelectedText();
  const QStringList lignes = QString(valeur).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
  for (int i = 0; i < lignes.size(); ++i) {
    if (i > 0) c.insertBlock();
    c.insertText(lignes[i], format);
  }
  curseur_ = c.position();
}

void TDMLettreBuilder::remplacerCode(int code) {
  // A quarter token is searched for as written, because its canonical form "[T]" does not occur in
  // "[T1 2025]". A name outside the vocabulary has no canonical form, so it is searched for as
  // written too.
  const QString ecrit = QLatin1Char('[') + jetons_.NomEcrit + QLatin1Char(']');
  const QString texte = code == CodesJeton::Trimestre ? ecrit
                        : (code >= 4 && code <= 166) ? QLatin1Char('[') + NomToken(code) + QLatin1Char(']')
                                                     : ecrit;
  switch (FamilleToken(code)) {
    case FamilleJeton::Numerique: {
      QString valeur;
      Money montant;
      try {
        chargerDonnees(code, false);
        montant = ValeurNombre(code, lettre_.Mode, false);
        valeur = FormaterNombre(code, montant);
      } catch (const std::exception&) {
        RemplacerToken(texte, texte);  // a value that cannot be computed leaves the token
        return;
      }
      // Inside a formula the document is not touched yet: the amount itself, and not its printed
      // form, goes into the calculation, and the closing # replaces the whole formula at once.
      if (formule_) formule_->AjouterNombre(montant);
      else RemplacerToken(texte, valeur);
      return;
    }
    case FamilleJeton::Texte:
      chargerDonnees(code, false);
      RemplacerToken(texte, ValeurTexte(code));
      return;
    case FamilleJeton::Videe: RemplacerToken(texte, QString()); return;
    case FamilleJeton::Speciale:
      switch (code) {
        // Opens a selection line: while etat_ is 4, Fusionner hands the line to ligneSelection, so
        // the token's text stays in place here.
        case 114: etat_ = 4; RemplacerToken(texte, texte); return;
        // Period tokens print nothing. They set the period for the tokens after them, until
        // another period token or the next merge.
        case 116: ChoisirPeriodeLettre(ModePeriode::Suivant); RemplacerToken(texte, QString()); return;
        case 117: ChoisirPeriodeLettre(ModePeriode::Precedent); RemplacerToken(texte, QString()); return;
        case 118: ChoisirPeriodeLettre(ModePeriode::Courant); RemplacerToken(texte, QString()); return;
        case 119: ChoisirPeriodeLettre(ModePeriode::Donne); RemplacerToken(texte, QString()); return;
        default: remplacerSpecial(code); return;
      }
    case FamilleJeton::SansValeur: RemplacerToken(texte, texte); return;
  }
}

// ---------------------------------------------------------------- merge

void TDMLettreBuilder::CommencerFusion() {
  // Clears what a former letter left behind. individu_ comes from the current row of CourriersCDS,
  // so the caller places the cursor first. jetons_ gets the current quarter as well, so that a
  // bare [T] has a real period to take.
  erreurs_.clear();
  individu_ = CourriersCDS->FieldByName(QStringLiteral("INDIVIDU")).AsInteger();
  formule_.reset();
  jetons_.Lettre = jetons_.Selection = {trimestreCourant_, anneeCourante_};
  lettre_ = selection_ = {ModePeriode::Courant, trimestreCourant_, anneeCourante_};
  etat_ = 0;
  curseur_ = 0;
}

// Scans the raw lines and edits Cible in step. etat_ says how a character is read: 0 plain text, 1
// a run of tabs, 2 inside brackets, 3 the rest of the line is skipped, 4 a selection line. It is a
// member, so remplacerCode can switch to another state in the middle of a line. The result is
// false only when ligneSelection ends the merge with it.
bool TDMLettreBuilder::Fusionner() {
  CommencerFusion();
  // The destructor drops the next quarter's computation on every way out, an exception included.
  struct Fin {
    TDMLettreBuilder* b;
    ~Fin() { b->libererSuivant(); }
  } fin{this};
  for (ligne_ = 0; ligne_ < Lignes.size(); ++ligne_) {
    const QString& l = Lignes[ligne_];
    int p = 0;  // 0-based position
    marque_ = 0;
    while (p < l.size()) {
      const QChar c = l[p];
      // This block must come before the switch. The opening # finds no formula yet, so it is not
      // added to one; the closing # still finds the formula open, and its result is put in the
      // letter before the switch discards it.
      if (formule_ && etat_ == 0) {
        if (c == QLatin1Char('#')) {
          const QString resultat = formule_->Resultat();
          // An error text still goes into the letter; erreurs_ keeps a copy of it.
          if (resultat.startsWith(QStringLiteral("Erreur calcul : "))) erreurs_ << resultat;
          // The search goes back to where the formula began, because a token left or replaced
          // inside it has moved curseur_ further. If curseur_ has not moved afterwards, nothing
          // was replaced, and the former position is restored so that the tokens already handled
          // are not searched again.
          const int garde = curseur_;
          curseur_ = debutFormule_;
          RemplacerToken(formule_->TexteFormule(), resultat);
          if (curseur_ == debutFormule_) curseur_ = garde;
        } else {
          formule_->AjouterCaractere(c, true);
        }
      } else if (formule_ && etat_ == 2) {
        formule_->AjouterCaractere(c, false);
      }
      switch (etat_) {
        case 0:
          if (c == QLatin1Char('\t')) {
            etat_ = 1;
          } else if (c == QLatin1Char('#')) {
            if (formule_) {
              formule_.reset();
            } else {
              formule_ = std::make_unique<TCalcul>();
              debutFormule_ = curseur_;
            }
          } else if (c == QLatin1Char('[')) {
            // Both brackets of a doubled one are skipped, so "[[NOM]" is read as plain text.
            // trouver keeps the same rule in the document; the two must agree.
            if (p + 1 < l.size() && l[p + 1] == QLatin1Char('[')) {
              p += 2;
              continue;
            }
            marque_ = p;
            etat_ = 2;
          }
          break;
        case 1:
          // The first character after the tabs is read again in state 0, since it may open a token
          // or a formula; hence no step forward.
          if (c != QLatin1Char('\t')) {
            marque_ = p;
            etat_ = 0;
            continue;
          }
          break;
        case 2:
          if (c == QLatin1Char(']')) {
            // In "ab[NOM]", marque_ is 2 and p is 6, so mid(3, 3) gives "NOM".
            const QString nom = l.mid(marque_ + 1, p - marque_ - 1);
            const int code = CodeToken(nom, false);
            remplacerCode(code);
            // The replacement can switch to state 4, as token 114 does, and that state must
            // outlast the closing bracket.
            if (etat_ != 3 && etat_ != 4) etat_ = 0;
            marque_ = p + 1;
          }
          break;
        case 3: p = int(l.size()); continue;
        case 4: {
          bool finMerge = false, resultat = true;
          // The step at the bottom of the loop is skipped in this state, so moving on is up to
          // ligneSelection.
          if (!ligneSelection(p, finMerge, resultat)) continue;
          if (finMerge) return resultat;
          continue;
        }
        default: break;
      }
      ++p;
    }
    // Skipping ends with its line, while the other states carry over to the next one.
    if (etat_ == 3) etat_ = 0;
  }
  return true;
}

// Empty when no model is open, so that file names, mail subjects and archive entries can still be
// formed.
QString TDMLettreBuilder::DesignationLettre() const {
  TLettresDM* m = LettresDM();
  if (m == nullptr || m->LettresCDS == nullptr || !m->LettresCDS->Active() || m->LettresCDS->IsEmpty())
    return QString();
  return texteChamp(m->LettresCDS, QStringLiteral("DESIGNATION"));
}

// ---------------------------------------------------------------- outputs

QString TDMLettreBuilder::NomFichierLettre(bool dansDossierPdf, const QString& extension) const {
  // Minutes, seconds and milliseconds tell apart two letters of one pupil: 14:05:09.123 adds
  // "0509123". A second call gives another name, so a caller must keep the one it got. The
  // extension is added after NomFichierValide, which therefore does not see it.
  QString nom = texteChamp(CourriersCDS, QStringLiteral("NOM")) + QLatin1Char('_') +
                texteChamp(CourriersCDS, QStringLiteral("PRENOM")) + QLatin1Char('_') + DesignationLettre() +
                QLatin1Char('_') + QTime::currentTime().toString(QStringLiteral("mmsszzz"));
  nom = NomFichierValide(nom) + extension;
  if (dansDossierPdf && LettresDM()) return ConcatChemin(LettresDM()->PdfDirectory, nom);
  return nom;
}

// curseur_ goes back with the text, since a position in the old content means nothing in an empty
// document.
void TDMLettreBuilder::Effacer() {
  if (Cible) Cible->clear();
  curseur_ = 0;
}

// fichier is filled in even when nothing is written, so the name alone can be asked for with
// sauver false.
void TDMLettreBuilder::EnregistrerPDF(bool sauver, QString& fichier) {
  fichier = NomFichierLettre(true, QStringLiteral(".pdf"));
  if (!sauver || Cible == nullptr) return;
  DocumentPdf pdf;
  pdf.Titre = DesignationLettre();
  pdf.Source = Cible;
  pdf.ImprimerPDF(fichier, false);
}

// PDF when letters print to PDF or mails carry one, RTF otherwise. A file that cannot be opened or
// written raises an error, which stops EnvoyerParMail before it sends anything.
void TDMLettreBuilder::Enregistrer(bool sauver, QString& fichier) {
  TLettresDM* m = LettresDM();
  if (m && (m->PrintToPdf || m->MailWithPdf)) {
    EnregistrerPDF(sauver, fichier);
    return;
  }
  fichier = m ? m->GetFichierTemp(QStringLiteral(".rtf")) : NomFichierLettre(false, QStringLiteral(".rtf"));
  if (!sauver || Cible == nullptr) return;
  QFile f(fichier);
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate) || f.write(EcrireRtf(*Cible)) < 0)
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 »").arg(fichier));
}

// With PrintToPdf the file takes the place of the printer, so no handler needs to be installed.
void TDMLettreBuilder::Imprimer() {
  TLettresDM* m = LettresDM();
  if (m && m->PrintToPdf) {
    QString fichier;
    EnregistrerPDF(true, fichier);
    return;
  }
  if (!impression()) throw Error(QStringLiteral("L'impression des courriers n'est pas disponible."));
  if (Cible) impression()(*Cible, QStringLiteral("Courrier VarnokeCSv2"));
}

// Stores the document as RTF lines, and only when the settings ask for it. It must run while Cible
// still holds the letter.
void TDMLettreBuilder::Archiver() {
  try {
    TVarnokeCSv2Ini* ini = GlobalIni();
    if (ini == nullptr || !ini->SaveCourrier) return;
    QStringList lignes;
    if (Cible) lignes = QString::fromLatin1(EcrireRtf(*Cible)).split(QStringLiteral("\r\n"));
    ArchiverLettre(QString(), 0, lignes);
  } catch (const std::exception&) {
    // An archive that fails does not stop the letters.
  }
}

// The pupil's name is read from INDIVIDU through individu_ and not from the letters row, so it
// does not depend on where the cursor of CourriersCDS stands. Without a mail object the recipients
// stay empty, which is no error.
void TDMLettreBuilder::ArchiverLettre(const QString& fichier, int genre, const QStringList& lignes) {
  try {
    cds_->Close();
    cds_->SetText(QStringLiteral("select nom,prenom from INDIVIDU where id=:ID"));
    cds_->Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu_);
    cds_->Open();
    QString destinataires;
    if (TMailCourrier* mail = MailCourrierExistant()) destinataires = texteMail(mail->AdressTo.join(QLatin1Char(';')));
    AssurerDataModCourrier().ArchiverLettre(
        TIndivCourrier{individu_, cds_->FieldByName(QStringLiteral("NOM")).AsString(),
                   cds_->FieldByName(QStringLiteral("PRENOM")).AsString()},
        DesignationLettre(), destinataires, fichier, lignes, genre);
  } catch (const std::exception&) {
    // An archive that fails does not stop the letters.
  }
}

void TDMLettreBuilder::EnvoyerParMail(bool pieceJointe) {
  // Asked for before MailCourrier(), so that it tells whether the mail object was already there;
  // only then are its settings applied again.
  TMailCourrier* existant = MailCourrierExistant();
  TMailCourrier& mail = MailCourrier();
  if (existant) mail.ApplyConfig();
  // A subject already set is kept; otherwise it is made of the main establishment's name, " : "
  // and the letter's name.
  if (mail.Subject.isEmpty())
    mail.Subject = cds_->GetSQLString(QStringLiteral("select designation from etablissement where id=(select "
                                                     "MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX)")) +
                   QStringLiteral(" : ") + DesignationLettre();
  mail.SendAsPieceJointe = pieceJointe;
  QString fichier;
  // The file is written before the address is looked up. Without an address the method ends there
  // and nothing is sent.
  Enregistrer(true, fichier);
  mail.Files = QStringList{fichier};
  // The row's own guardian: the second guardian's letter goes to him.
  const Field* responsable = CourriersCDS->FindField(QStringLiteral("RESPONSABLEID"));
  const QString adresse = responsable && !responsable->IsNull()
                              ? mail.GetMailResponsable(responsable->AsInteger(), true, QString())
                              : mail.GetMailIndividu(individu_, true, QString());
  if (adresse.isEmpty()) return;
  mail.AdressTo = QStringList{adresse};
  mail.Envoyer();
}

// Makes one pupil's letter from the query to the archive. Only the first row is merged: the first
// guardian's, or the second's when branch 1 gives no row.
void TDMLettreBuilder::LettreIndividu(int lettre, int individu, bool apercu, QTextDocument* cible) {
  // This first opening sets colonneBranche_, which the order clause of the second one needs while
  // its arguments are still being built.
  OuvrirCourriers(QStringLiteral(" where INDIVIDU.ID=") + IntToSQL(individu), QString());
  // The first guardian's letter first.
  OuvrirCourriers(QStringLiteral(" where INDIVIDU.ID=") + IntToSQL(individu),
                  QStringLiteral(" order by ") + QString::number(colonneBranche_));
  if (CourriersCDS->IsEmpty()) return;
  CourriersCDS->First();
  TLettresDM* m = LettresDM();
  if (m == nullptr) throw Error(QStringLiteral("Les modèles de courrier ne sont pas disponibles."));
  m->OuvrirLettre(lettre);
  // The same bytes feed both sides of the merge: Lignes holds the RTF source, one character for
  // each byte in Latin-1, and LireRtf builds Cible from it. If the two came from different models,
  // the tokens scanned would not be found in the document.
  const QByteArray modele = m->LettresCDS->FieldByName(QStringLiteral("LETTRE")).AsBytes();
  // The model alone: a builder asked for a second letter does not scan the first one again.
  Lignes = QString::fromLatin1(modele).split(QLatin1Char('\n'));
  Cible = cible;
  LireRtf(modele, *Cible);
  // A merge that a selection line ends with false stops here, before the letter is printed, sent
  // or archived.
  if (!Fusionner()) return;
  // Mail and printing start as opposites: MailParDefaut, set by the last letter or by the stored
  // preference, decides which of the two is chosen.
  int choixMail = MailParDefaut ? ChoixCourrier::Faire : ChoixCourrier::PasCeluiCi;
  int choixImpression = MailParDefaut ? ChoixCourrier::PasCeluiCi : ChoixCourrier::Faire;
  bool continuer = true;
  if (apercu) {
    // The letter's lines as the preview shows them: its text, without the formatting.
    VisualiserRTF(Cible->toPlainText().split(QLatin1Char('\n')), NomPrenom(), choixMail, choixImpression, continuer,
                  QString());
  }
  // The choice made for this letter becomes the default for the next one, and the destructor
  // stores it.
  if (choixMail != ChoixCourrier::Faire) {
    MailParDefaut = false;
  } else {
    EnvoyerParMail(false);
    MailParDefaut = true;
  }
  if (choixImpression == ChoixCourrier::Faire) Imprimer();
  // The archive comes after the mail, so that it can record the recipients, and before Effacer,
  // which empties the document it reads.
  Archiver();
  Effacer();
}
