/*
 * Creates and updates the guardians of the pupils a SIECLE import reads: legal, scholarship and
 * second legal guardian, with their bank details. The constructor plugs the methods into the
 * import's hooks; `debut` loads guardians, towns and bank organisations into `tables_`, and each
 * pupil's line then works on copies of these rows. What a line writes waits in `attente_` until
 * `finLigne` merges or drops it, so the memory follows the lines that were kept. Guardian rows are
 * written through `enregistrer`, whose refusal goes back to the import with the pupil's name.
 * `ApprendreBIC` comes last, with the BIC and IBAN pairs gathered on the way.
 */
#include "exchange/responsables_siecle.h"
#include "banking/bic_data_module.h"
#include "foundation/common/bic.h"
#include "foundation/common/iban.h"
#include "foundation/common/rib.h"
#include "foundation/common/valeur_trop_longue.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <algorithm>

namespace {
// The line of the SIECLE file a guardian comes from (the header is line 1).
int numeroLigne(const LigneImportSiecle& l) { return l.fichier.SconetCDS()[size_t(l.ligne)].numero; }
// A guardian's row the database refused: the whole pupil's line goes back.
class GuardianRefused : public Error {
public:
  using Error::Error;
};
// An empty text is written NULL.
QVariant enBase(const QVariant& v) {
  // enregistrer compares and writes values through this function, so an empty text and a NULL
  // count as equal; a zero or a text of blanks is kept as it is.
  if (!v.isValid() || v.isNull()) return QVariant();
  if (v.typeId() == QMetaType::QString && v.toString().isEmpty()) return QVariant();
  return v;
}
QString majuscules(const QVariant& v) { return v.toString().trimmed().toUpper(); }
// Bank codes compared as numbers when they are ("00123" = "123").
bool memeCode(const QString& a, const QString& b) {
  // One code that is not a number makes both compare as text, so a blank code equals nothing but
  // another blank one.
  bool okA = false, okB = false;
  const qlonglong na = a.trimmed().toLongLong(&okA);
  const qlonglong nb = b.trimmed().toLongLong(&okB);
  if (okA && okB) return na == nb;
  return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}
// What CopierResponsableBourse copies to an existing scholarship guardian under the financial
// option; the next list goes with the civil one. BIC and MAIL may be lacking in the database: the
// copy skips a column the legal guardian's row does not have.
const char* const kColonnesFinancieres[] = {"TIRE_BENEFICIAIRE", "MODE", "RIB", "BIC", "COMPENSATION",
                                            "DOMICILIATION", "ORGANISME"};
const char* const kColonnesCiviles[] = {"RESPONSABLE", "ADRESSE1", "ADRESSE2", "CODE_POSTAL",
                                        "VILLE", "TELEPHONE", "TELECOPIE", "MAIL"};
// RESPONSABLE.RESPONSABLE and TIRE_BENEFICIAIRE: a name and first name of the
// file may together hold more (the payer's 60 + 60, the second guardian's
// 150 + 100).
constexpr int LargeurNomResponsable = 100;
}  // namespace

// The hooks keep `this`, so the object has to stay alive, at the same address, for as long as the
// import may call them.
TResponsablesSiecle::TResponsablesSiecle(TImportSiecle& import) : import_(import) {
  auto& h = import_.HooksResponsables;
  h.ImporterResponsable = [this](LigneImportSiecle& l) { ImporterResponsable(l, false); };
  h.ImporterResponsableBourse = [this](LigneImportSiecle& l) { ImporterResponsable(l, true); };
  h.CopierResponsableBourse = [this](LigneImportSiecle& l, bool nouveau) { CopierResponsableBourse(l, nouveau); };
  h.ImporterResponsable2 = [this](LigneImportSiecle& l) { ImporterResponsable2(l); };
  h.Debut = [this](Transaction& tr) { debut(tr); };
  h.FinLigne = [this](bool gardee) { finLigne(gardee); };
}

// ---------------------------------------------------------------- the rules

QString TResponsablesSiecle::FormaterTelephone(const QString& texte) {
  // "612345678" becomes "0612345678". A text of another length comes back as it was, outer blanks
  // included.
  const QString t = texte.trimmed();
  if (t.size() == 9) return QLatin1Char('0') + t;
  return texte;
}

std::pair<std::optional<QString>, std::optional<QString>> TResponsablesSiecle::Adresses(const QStringList& lignes,
                                                                                        QStringList* coupees) {
  // Lines of two characters or fewer once trimmed are passed over: "12 rue X", "-", "Bât B", "Zone
  // 4" give "12 rue X" and "Bât B". The loop stops at the second one, so later lines are neither
  // kept nor reported as cut. A part not found stays unset, which tells AffecterAdresse to leave
  // the stored column alone.
  std::pair<std::optional<QString>, std::optional<QString>> r;
  for (const QString& ligne : lignes) {
    if (ligne.trimmed().size() <= 2) continue;
    if (coupees && ligne.size() > 50) *coupees << ligne;
    if (!r.first) r.first = ligne.left(50);
    else {
      r.second = ligne.left(50);
      break;
    }
  }
  return r;
}

// ---------------------------------------------------------------- the run

void TResponsablesSiecle::debut(Transaction& tr) {
  // Everything a previous run gathered goes, the BIC pairs included, since the maps have to mirror
  // the database as this transaction sees it.
  tables_ = Tables();
  attente_ = Tables();
  pairesBIC_.clear();
  pairesAttente_.clear();
  colonnes_.clear();
  codesBanque_.clear();
  avecMail_ = ColonneExiste(tr, QStringLiteral("RESPONSABLE"), QStringLiteral("MAIL"));
  avecBIC_ = ColonneExiste(tr, QStringLiteral("RESPONSABLE"), QStringLiteral("BIC"));
  // The second guardian needs both the column and the application's setting; the setting is not
  // even read when the column is missing.
  avecResponsable2_ = ColonneExiste(tr, QStringLiteral("INDIVIDU"), QStringLiteral("RESPONSABLE2")) &&
                      selectValue(tr, QStringLiteral("select MODULE2017 from PARAM_APPLI")).toInt() == 1;
  {
    Statement st(tr, QStringLiteral("select * from RESPONSABLE"));
    st.open();
    // Names are put in capitals because the rest of the code looks them up that way. The list also
    // tells CopierResponsableBourse which columns to give a new scholarship guardian.
    for (const ColumnInfo& c : st.columns()) colonnes_ << c.alias.toUpper();
    while (st.next()) {
      Ligne r;
      for (int i = 0; i < colonnes_.size(); ++i) r.insert(colonnes_[i], st.value(i));
      tables_.responsables[r.value(QStringLiteral("ID")).toInt()] = std::move(r);
    }
  }
  {
    // Towns whose names are equal once trimmed and in capitals share one key, and the last row
    // read wins.
    Statement st(tr, QStringLiteral("select ID, DESIGNATION from VILLE"));
    st.open();
    while (st.next()) tables_.villes.insert(majuscules(st.value(1)), st.value(0).toInt());
  }
  {
    Statement st(tr, QStringLiteral("select ID, DESIGNATION, CODE_BANQUE from ORGANISME_BANCAIRE"));
    st.open();
    while (st.next())
      tables_.organismes << Organisme{st.value(0).toInt(), st.value(1).toString(), st.value(2).toString()};
  }
  // Without this table the run goes on: OrganismeDeBanque then creates no organisation, but can
  // still link one whose code is already stored.
  try {
    // The bank names' table is not in every database.
    Statement st(tr, QStringLiteral("select ID, DESIGNATION from CODE_BANQUE"));
    st.open();
    while (st.next()) codesBanque_.insert(st.value(0).toInt(), st.value(1).toString());
  } catch (const std::exception&) {
    codesBanque_.clear();
  }
}

// Has to be called after each line, kept or not: rows left in `attente_` would otherwise be
// settled with the next line's. The BIC pairs follow the same path, so those of a rejected line
// are not learnt.
void TResponsablesSiecle::finLigne(bool gardee) {
  if (gardee) {
    for (auto& [id, r] : attente_.responsables) tables_.responsables[id] = std::move(r);
    for (auto it = attente_.villes.begin(); it != attente_.villes.end(); ++it) tables_.villes.insert(it.key(), it.value());
    tables_.organismes << attente_.organismes;
    pairesBIC_ << pairesAttente_;
  }
  attente_ = Tables();
  pairesAttente_.clear();
}

QString TResponsablesSiecle::val(const LigneImportSiecle& l, const char* champ) const {
  return l.fichier.Valeur(l.ligne, QString::fromUtf8(champ));
}

Error TResponsablesSiecle::refus(const LigneImportSiecle& l, const Error& e) const {
  return Error(individu(l) + QStringLiteral(" : ") + e.message());
}

QString TResponsablesSiecle::individu(const LigneImportSiecle& l) const {
  return l.fiche.value(QStringLiteral("NOM")).toString() + QLatin1Char(' ') +
         l.fiche.value(QStringLiteral("PRENOM")).toString();
}

void TResponsablesSiecle::journaliser(const QString& texte) { import_.Journaliser(texte); }

// The draw is not undone by a rollback, so a rejected line leaves a gap in the ids.
int TResponsablesSiecle::nouvelId(Transaction& tr, const char* generateur) {
  return selectValue(tr, QStringLiteral("select GEN_ID(") + QString::fromLatin1(generateur) +
                             QStringLiteral(",1) as ID from rdb$database"))
      .toInt();
}

// The pending copy comes first, so a step sees what an earlier step of the same line wrote, such
// as the legal guardian that CopierResponsableBourse copies. The result is a copy: changes to it
// count once enregistrer has stored them.
std::optional<TResponsablesSiecle::Ligne> TResponsablesSiecle::responsable(int id) const {
  if (auto it = attente_.responsables.find(id); it != attente_.responsables.end()) return it->second;
  if (auto it = tables_.responsables.find(id); it != tables_.responsables.end()) return it->second;
  return std::nullopt;
}

// `ligne` must hold the ID; an update leaves columns absent from it untouched. The caller sets the
// pupil's link afterwards, from the same ID.
bool TResponsablesSiecle::enregistrer(Transaction& tr, const Ligne& ligne, bool nouveau) {
  const int id = ligne.value(QStringLiteral("ID")).toInt();
  try {
    QStringList noms;
    QVariantList valeurs;
    if (nouveau) {
      for (auto it = ligne.begin(); it != ligne.end(); ++it) {
        const QVariant v = enBase(it.value());
        // NULL columns are left out of the insert, so a default defined on the column applies.
        if (it.key() == QLatin1String("ID") || v.isNull()) continue;
        noms << it.key();
        valeurs << v;
      }
      valeurs.prepend(id);
      executeSql(tr,
                 QStringLiteral("insert into RESPONSABLE (ID") + (noms.isEmpty() ? QString() : QStringLiteral(",")) +
                     noms.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                     QStringList(noms.size() + 1, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                 valeurs);
    } else {
      // The comparison is with the row as this run last read or wrote it, and only the differing
      // columns are sent. A value another workstation changed meanwhile in one of the other
      // columns is therefore not overwritten.
      const Ligne avant = responsable(id).value_or(Ligne());
      for (auto it = ligne.begin(); it != ligne.end(); ++it) {
        if (it.key() == QLatin1String("ID")) continue;
        const QVariant a = enBase(avant.value(it.key()));
        const QVariant v = enBase(it.value());
        // Skipped when both are NULL, or both set and equal: a stored NULL against "" is no
        // change, a stored NULL against "75001" is one.
        if (a.isNull() == v.isNull() && (a.isNull() || a == v)) continue;
        noms << it.key();
        valeurs << v;
      }
      // Nothing differs, and an update without a column would be invalid SQL.
      if (noms.isEmpty()) return true;
      valeurs << id;
      executeSql(tr, QStringLiteral("update RESPONSABLE set ") + noms.join(QStringLiteral(" = ?, ")) +
                         QStringLiteral(" = ? where ID = ?"),
                 valeurs);
    }
  } catch (const std::exception& e) {
    throw GuardianRefused(ligne.value(QStringLiteral("RESPONSABLE")).toString() + QStringLiteral(" : ") + MessageException(e));
  }
  // Done after the statement, so that a refused row does not enter the memory.
  attente_.responsables[id] = ligne;
  return true;
}

// ---------------------------------------------------------------- legal and scholarship guardians

void TResponsablesSiecle::ImporterResponsable(LigneImportSiecle& l, bool bourse) {
  // A line without guardian makes no scholarship guardian either.
  if (val(l, "Nom resp.").isEmpty()) return;
  try {
    const QString lien = bourse ? QStringLiteral("RESPONSABLE_BOURSE") : QStringLiteral("RESPONSABLE");
    // A NULL link reads as 0 and leads to a new row. A link whose guardian was not loaded is
    // logged, and the pupil keeps it unchanged.
    const int idLien = l.fiche.value(lien).toInt();
    Ligne r;
    bool nouveau = false;
    if (idLien != 0) {
      std::optional<Ligne> lu = responsable(idLien);
      if (!lu) {
        journaliser(individu(l) + QStringLiteral(" : ERREUR : ") + lien.toLower() + QStringLiteral(" non récupéré "));
        return;
      }
      r = *lu;
    } else {
      r.insert(QStringLiteral("ID"), nouvelId(l.transaction, "responsable"));
      nouveau = true;
    }
    const OptionsImportSiecle& o = import_.Options();
    if (!nouveau && !o.civiles && !o.financieres) return;

    const QString payeurLu = !val(l, "Nom resp. financ.").isEmpty()
                                 ? val(l, "Nom resp. financ.") + QLatin1Char(' ') + val(l, "Prénom resp. financ.")
                                 : val(l, "Nom resp.") + QLatin1Char(' ') + val(l, "Prénom resp.");
    // The payer as his column keeps him (a longer one would refuse the
    // pupil's whole line).
    const QString payeur = payeurLu.left(LargeurNomResponsable);
    const QString nom = val(l, "Nom resp.") + QLatin1Char(' ') + val(l, "Prénom resp.");
    // The stored names are taken before the row is changed below, since the choice of the payer
    // depends on the old values.
    const QString nomStocke = majuscules(r.value(QStringLiteral("RESPONSABLE")));
    const QString tireStocke = majuscules(r.value(QStringLiteral("TIRE_BENEFICIAIRE")));
    // The payer is replaced when none is stored, when the financial option is set, or when the
    // guardian was his own payer and the file gives someone else. With guardian A and payer A
    // stored, a file naming payer B writes B; with payer C stored, C stays unless the option is
    // set. A new guardian has no stored payer, so the first case applies.
    if (tireStocke.isEmpty() || o.financieres ||
        (nomStocke != payeur.trimmed().toUpper() && nomStocke == tireStocke))
      r[QStringLiteral("TIRE_BENEFICIAIRE")] = couperNom(l, QStringLiteral("tireur"), payeurLu);

    // A guardian stored without a name is filled in even without the civil option. Here an empty
    // phone, postcode or town in the file empties the stored one, whereas an address is replaced
    // only by lines that Adresses accepts.
    if (nouveau || o.civiles || nomStocke.isEmpty()) {
      r[QStringLiteral("RESPONSABLE")] = nom;
      r[QStringLiteral("TELEPHONE")] = FormaterTelephone(val(l, "Tel maison resp."));
      r[QStringLiteral("TELECOPIE")] = FormaterTelephone(val(l, "Tel mobile resp."));
      r[QStringLiteral("CODE_POSTAL")] = val(l, "Code postal resp.");
      r[QStringLiteral("VILLE")] = val(l, "Commune resp.");
      AffecterAdresse(l, r);
    }
    // This does not depend on the civil option, and an empty mail in the file keeps the stored
    // one.
    if (avecMail_ && !val(l, "Courriel resp.").isEmpty()) r[QStringLiteral("MAIL")] = val(l, "Courriel resp.");

    if (nouveau || o.financieres) {
      // RIB, IBAN and BIC of one guardian: the payer's when the file names
      // him or gives one of his bank columns, else the legal guardian's.
      const bool payeurBancaire = !val(l, "Nom resp. financ.").isEmpty() || !val(l, "RIB financ.").isEmpty() ||
                                  !val(l, "IBAN financ.").isEmpty() || !val(l, "BIC financ.").isEmpty();
      // The sources are not mixed: a payer named without bank columns takes nothing from the legal
      // guardian's, and the stored details stay. The IBAN comes after the RIB because both go to
      // the RIB column, where a valid IBAN has to win.
      if (payeurBancaire) {
        AffecterRIB(l, r, val(l, "RIB financ."));
        AffecterIBAN(l, r, val(l, "IBAN financ."), val(l, "BIC financ."));
      } else {
        AffecterRIB(l, r, val(l, "RIB Resp."));
        AffecterIBAN(l, r, val(l, "IBAN Resp."), val(l, "BIC Resp."));
      }
      // Comes after the RIB and IBAN, so that an organisation the file names replaces the one
      // found from the bank code.
      AffecterBanque(l, r);
    }
    // The pupil is linked once the row is written, so a failure before this leaves the link as it
    // was.
    if (enregistrer(l.transaction, r, nouveau)) l.fiche[lien] = r.value(QStringLiteral("ID"));
  } catch (const GuardianRefused& e) {
    // An exception thrown from this handler is not caught by the one below, so the refusal reaches
    // the import instead of being merely logged.
    throw refus(l, e);
  } catch (const std::exception& e) {
    journaliser(individu(l) + QStringLiteral(" : ") + MessageException(e));
  }
}

QString TResponsablesSiecle::couperNom(LigneImportSiecle& l, const QString& champ, const QString& nom) {
  // A name is still the guardian's cut to its column, which the log says.
  QStringList coupes;
  const QString r = CouperEtDire(numeroLigne(l), champ, nom, LargeurNomResponsable, coupes);
  for (const QString& c : coupes) journaliser(c + QStringLiteral(" : ") + individu(l));
  return r;
}

void TResponsablesSiecle::AffecterAdresse(LigneImportSiecle& l, Ligne& r) {
  QStringList coupees;
  const auto [a1, a2] = Adresses({val(l, "Ligne 1 Adresse"), val(l, "Ligne 2 Adresse"), val(l, "Ligne 3 Adresse"),
                                  val(l, "Ligne 4 Adresse")},
                                 &coupees);
  // An address line is kept cut to 50 characters, which the log says.
  for (const QString& c : coupees)
    journaliser(ValeurCoupee({numeroLigne(l), QStringLiteral("adresse"), c, 50}) + QStringLiteral(" : ") + individu(l));
  if (a1) r[QStringLiteral("ADRESSE1")] = *a1;
  if (a2) r[QStringLiteral("ADRESSE2")] = *a2;
}

void TResponsablesSiecle::AffecterRIB(LigneImportSiecle& l, Ligne& r, const QString& texte) {
  if (texte.isEmpty()) return;
  TRIB rib;
  try {
    rib.SetRIB(texte.toUpper());
  } catch (const std::exception&) {
    // A refused RIB is not stored: it would reach the direct-debit files.
    journaliser(individu(l) + QStringLiteral(" : RIB invalide : ") + texte);
    return;
  }
  r[QStringLiteral("RIB")] = rib.GetRIB(false);
  // The bank code inside the RIB is enough to find the organisation, without a column for it in
  // the file.
  OrganismeDeBanque(l.transaction, r, rib.Banque());
}

void TResponsablesSiecle::AffecterIBAN(LigneImportSiecle& l, Ligne& r, const QString& iban, const QString& bic) {
  // Without an IBAN the BIC is ignored too. With an invalid one the RIB column keeps its value,
  // while the BIC is still checked on its own.
  if (iban.isEmpty()) return;
  TIBAN lu;
  bool valide = false;
  try {
    lu.SetIBAN(iban.toUpper());
    r[QStringLiteral("RIB")] = lu.GetIBAN(false);
    valide = true;
  } catch (const std::exception&) {
    journaliser(individu(l) + QStringLiteral(" : IBAN invalide : ") + iban);
  }
  if (avecBIC_ && !bic.isEmpty()) {
    const QString b = bic.toUpper();
    if (TBIC::IsBICValide(b)) {
      r[QStringLiteral("BIC")] = b;
      // The pair is worth learning only when both halves are valid; it waits here until finLigne
      // knows whether the line is kept.
      if (valide) pairesAttente_ << std::make_pair(b, lu.GetIBAN(false));
    } else {
      journaliser(individu(l) + QStringLiteral(" : BIC invalide : ") + bic);
    }
  }
  if (valide && lu.HasRIB()) OrganismeDeBanque(l.transaction, r, lu.RIB().Banque());
}

// Links the guardian to the organisation having this bank code, creating it first when the bank is
// known by name. For "00123", key 123 gives a designation; if no organisation bears it, one is
// inserted with code "00123", and the search at the end finds it. A code that is not a number
// changes nothing.
void TResponsablesSiecle::OrganismeDeBanque(Transaction& tr, Ligne& r, const QString& codeBanque) {
  bool ok = false;
  const int code = codeBanque.toInt(&ok);
  if (!ok) return;
  // The list is built anew at each call, so the last search includes an organisation created just
  // above.
  auto tous = [&] {
    QList<Organisme> t = tables_.organismes;
    t << attente_.organismes;
    return t;
  };
  if (codesBanque_.contains(code)) {
    const QString designation = codesBanque_.value(code);
    const QList<Organisme> t = tous();
    // The test is on the name, not the code: an organisation of that name stored with another code
    // prevents a second one, and the search below may then find none and leave ORGANISME as it is.
    const bool connu = std::any_of(t.begin(), t.end(), [&](const Organisme& o) {
      return o.designation.trimmed().compare(designation.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (!connu) {
      try {
        Organisme o{nouvelId(tr, "ORGANISME_BANCAIRE"), designation, codeBanque};
        executeSql(tr, QStringLiteral("insert into ORGANISME_BANCAIRE (ID, DESIGNATION, CODE_BANQUE) values (?, ?, ?)"),
                   {o.id, o.designation, o.codeBanque});
        attente_.organismes << o;
      } catch (const std::exception& e) {
        // The organisation is not created, the guardian keeps his, the
        // journal says it; a failing database stops the import.
        if (EndsARun(e)) throw;
        journaliser(QStringLiteral("Organisme bancaire non créé : ") + designation + QStringLiteral(" : ") +
                    MessageException(e));
      }
    }
  }
  for (const Organisme& o : tous())
    if (memeCode(o.codeBanque, codeBanque)) {
      r[QStringLiteral("ORGANISME")] = o.id;
      return;
    }
}

// Clearing place and domiciliation are both stored as town ids. An empty text gives no id, so the
// stored value stays.
void TResponsablesSiecle::AffecterBanque(LigneImportSiecle& l, Ligne& r) {
  if (const QString v = val(l, "compensation"); !v.isEmpty()) {
    if (const int id = ChercherVille(l.transaction, v)) r[QStringLiteral("COMPENSATION")] = id;
  }
  if (const QString v = val(l, "organisme"); !v.isEmpty()) {
    if (const int id = ChercherOrganisme(l.transaction, v)) r[QStringLiteral("ORGANISME")] = id;
  }
  if (const QString v = val(l, "domiciliation"); !v.isEmpty()) {
    if (const int id = ChercherVille(l.transaction, v)) r[QStringLiteral("DOMICILIATION")] = id;
  }
}

int TResponsablesSiecle::ChercherVille(Transaction& tr, const QString& designation) {
  const QString cle = designation.trimmed().toUpper();
  if (cle.isEmpty()) return 0;
  // Towns of kept lines are looked at first, then those this line has just made, so a name used
  // for both clearing place and domiciliation makes a single row.
  if (tables_.villes.contains(cle)) return tables_.villes.value(cle);
  if (attente_.villes.contains(cle)) return attente_.villes.value(cle);
  const int id = nouvelId(tr, "VILLE");
  // The town keeps the file's spelling; trimming and capitals serve for the key alone.
  executeSql(tr, QStringLiteral("insert into VILLE (ID, DESIGNATION) values (?, ?)"), {id, designation});
  attente_.villes.insert(cle, id);
  return id;
}

int TResponsablesSiecle::ChercherOrganisme(Transaction& tr, const QString& designation) {
  if (designation.trimmed().isEmpty()) return 0;
  QList<Organisme> t = tables_.organismes;
  t << attente_.organismes;
  for (const Organisme& o : t)
    if (o.designation.trimmed().compare(designation.trimmed(), Qt::CaseInsensitive) == 0) return o.id;
  // Made without a bank code, so OrganismeDeBanque cannot match it by code; a later line naming it
  // finds it by its designation.
  Organisme o{nouvelId(tr, "ORGANISME_BANCAIRE"), designation, QString()};
  executeSql(tr, QStringLiteral("insert into ORGANISME_BANCAIRE (ID, DESIGNATION) values (?, ?)"),
             {o.id, o.designation});
  attente_.organismes << o;
  return o.id;
}

// ---------------------------------------------------------------- second legal guardian

void TResponsablesSiecle::ImporterResponsable2(LigneImportSiecle& l) {
  // Nothing below tests the guardian's name, so calling this for lines that name a second guardian
  // is the caller's part.
  if (!avecResponsable2_) return;
  try {
    const QString lien = QStringLiteral("RESPONSABLE2");
    const int idLien = l.fiche.value(lien).toInt();
    Ligne r;
    bool nouveau = false;
    if (idLien != 0) {
      std::optional<Ligne> lu = responsable(idLien);
      if (!lu) {
        journaliser(individu(l) + QStringLiteral(" : ERREUR : responsable2 non récupéré "));
        return;
      }
      r = *lu;
    } else {
      r.insert(QStringLiteral("ID"), nouvelId(l.transaction, "responsable"));
      nouveau = true;
    }
    // The second guardian gets no bank details here, so the civil option alone decides whether an
    // existing one is updated.
    if (!nouveau && !import_.Options().civiles) return;
    const QString nom = couperNom(l, QStringLiteral("responsable"),
                                  val(l, "Nom de famille resp. légal2") + QLatin1Char(' ') + val(l, "Prénom resp. légal2"));
    r[QStringLiteral("RESPONSABLE")] = nom;
    // He is recorded as his own payer, under the same cut name.
    r[QStringLiteral("TIRE_BENEFICIAIRE")] = nom;
    r[QStringLiteral("TELEPHONE")] = FormaterTelephone(val(l, "Tel maison resp. légal2"));
    r[QStringLiteral("TELECOPIE")] = FormaterTelephone(val(l, "Tel mobile resp. légal2"));
    r[QStringLiteral("CODE_POSTAL")] = val(l, "Code postal resp. légal2");
    r[QStringLiteral("VILLE")] = val(l, "Commune resp. légal2");
    // Blank lines are dropped before the two columns are filled: "", "5 rue X", "", "Bât C" give
    // "5 rue X" and "Bât C". Unlike Adresses, this keeps short lines and allows 100 characters.
    QStringList lignes;
    for (const char* c : {"Ligne 1 Adresse légal2", "Ligne 2 Adresse légal2", "Ligne 3 Adresse légal2",
                          "Ligne 4 Adresse légal2"})
      if (const QString t = val(l, c).trimmed(); !t.isEmpty()) lignes << t;
    if (!lignes.isEmpty()) {
      // Cut to the columns' width (a longer line would refuse the guardian),
      // which the log says.
      QStringList coupes;
      r[QStringLiteral("ADRESSE1")] = CouperEtDire(numeroLigne(l), QStringLiteral("adresse"), lignes.value(0), 100, coupes);
      // With a single line, `value(1)` is an empty text, so a stored second line is cleared; with
      // no line at all the stored address stays.
      r[QStringLiteral("ADRESSE2")] = CouperEtDire(numeroLigne(l), QStringLiteral("adresse"), lignes.value(1), 100, coupes);
      for (const QString& c : coupes) journaliser(c + QStringLiteral(" : ") + individu(l));
    }
    if (avecMail_ && !val(l, "Courriel resp. légal2").isEmpty())
      r[QStringLiteral("MAIL")] = val(l, "Courriel resp. légal2");
    if (enregistrer(l.transaction, r, nouveau)) l.fiche[lien] = r.value(QStringLiteral("ID"));
  } catch (const GuardianRefused& e) {
    throw refus(l, e);
  } catch (const std::exception& e) {
    journaliser(individu(l) + QStringLiteral(" : ") + MessageException(e));
  }
}

// ---------------------------------------------------------------- SIECLE 2018 scholarship guardian

void TResponsablesSiecle::CopierResponsableBourse(LigneImportSiecle& l, bool nouveau) {
  // Has to run after the legal guardian's import, whose link and pending row it reads.
  try {
    const OptionsImportSiecle& o = import_.Options();
    QStringList colonnes;
    if (nouveau) {
      // A new scholarship guardian takes the whole row whatever the options; the ID is excluded
      // because each guardian keeps his own.
      for (const QString& c : colonnes_)
        if (c != QLatin1String("ID")) colonnes << c;
    } else {
      if (o.financieres)
        for (const char* c : kColonnesFinancieres) colonnes << QString::fromLatin1(c);
      if (o.civiles)
        for (const char* c : kColonnesCiviles) colonnes << QString::fromLatin1(c);
    }
    const std::optional<Ligne> legal = responsable(l.fiche.value(QStringLiteral("RESPONSABLE")).toInt());
    if (!legal) return;
    const int idBourse = l.fiche.value(QStringLiteral("RESPONSABLE_BOURSE")).toInt();
    std::optional<Ligne> bourse = idBourse != 0 ? responsable(idBourse) : std::nullopt;
    // A link whose row was not loaded counts as no link: a new row is made and the pupil linked to
    // it.
    const bool cree = !bourse;
    if (bourse) {
      // The name is compared whichever columns the options copy.
      const QString nom = majuscules(bourse->value(QStringLiteral("RESPONSABLE")));
      // A different name means another person is the scholarship guardian, and he is left alone. A
      // row without a name is filled from the legal guardian.
      if (!nom.isEmpty() && nom != majuscules(legal->value(QStringLiteral("RESPONSABLE")))) return;
    } else {
      bourse = Ligne();
      bourse->insert(QStringLiteral("ID"), nouvelId(l.transaction, "responsable"));
    }
    for (const QString& c : colonnes) {
      // A guardian made in this run is remembered with just the columns set for him. Copying an
      // absent one would write NULL over the scholarship guardian's value.
      if (!legal->contains(c)) continue;
      (*bourse)[c] = legal->value(c);
    }
    // An existing scholarship guardian is already linked, so the pupil's record changes only for a
    // new one.
    if (enregistrer(l.transaction, *bourse, cree) && cree)
      l.fiche[QStringLiteral("RESPONSABLE_BOURSE")] = bourse->value(QStringLiteral("ID"));
  } catch (const GuardianRefused& e) {
    throw refus(l, e);
  } catch (const std::exception& e) {
    journaliser(individu(l) + QStringLiteral(" : ") + MessageException(e));
  }
}

// ---------------------------------------------------------------- after the commit

int TResponsablesSiecle::ApprendreBIC(QObject* connexion) {
  // The pairs come from kept lines alone. They stay until `debut` clears them, so this has to be
  // called before another run starts.
  if (pairesBIC_.isEmpty()) return 0;
  TBIC_DataModule module(nullptr, connexion);
  return module.AjouterBICIBANs(pairesBIC_, 0);
}
