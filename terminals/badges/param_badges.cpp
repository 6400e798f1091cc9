/*
 * Loads the badge settings and badge numbers, keeps them in memory for the dialogs to edit, and
 * writes them back inside write transactions. In TParamBadges, Charger comes first: it records
 * which option columns exist, their values as read and whether the stored model is known, and the
 * save methods depend on all three. TBadgesTech edits a plain list that Valider exchanges for the
 * table's whole content. TTableBadges loads a delimited file into a dataset of its own, then turns
 * the rows into BADGE rows or an SQL script, carrying refused lines along as text.
 */
#include "terminals/badges/param_badges.h"
#include "foundation/data/dataset_export.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "terminals/badges/requetes_liees.h"

#define S QStringLiteral

// Built on the first call and shared afterwards. Colonne is pasted into the update statement as
// both column and parameter name, so it has to stay a plain SQL identifier; Controle becomes the
// check box's object name.
const QList<OptionBadges>& OptionsBadges() {
  static const QList<OptionBadges> options{
      {"DBCheckBox1", "Ne pas contrôler la validité des badges sur les TouchPanel ", "NOCHECKBADGEVALIDONTOUCHPANEL"},
      {"DBCheckBox2", "Autoriser les sites 0", "AUTORISER_SITE_0"},
      {"DBCheckBoxcodeBarreCrypted_only", "Badges code barres Zyl : N'autoriser que les badges cryptés",
       "CODEBARRECRYPTED_ONLY"},
      {"DBCheckBoxProxCrypted_only", "Badges de PROX Zyl : N'autoriser que les badges cryptés", "PROXCRYPTED_ONLY"},
      {"DBCheckBoxcontroler_modulo", "Contrôler le modulo", "CONTROLER_MODULO"},
  };
  return options;
}

// ------------------------------------------------------------ PARAM_BADGES and SITES

TParamBadges::TParamBadges(QObject* connection) : requete_(std::make_unique<TZylClientDataSet>()) {
  LierDataset(*requete_, connection);
}

TParamBadges::~TParamBadges() = default;

void TParamBadges::Charger() {
  sites_.clear();
  requete_->OpenSQL(S("select ID from SITES"));
  for (requete_->First(); !requete_->Eof(); requete_->Next()) sites_ << requete_->Fields(0).AsString();
  requete_->Close();

  modulo_ = 0;
  modele_ = 0;
  options_.clear();
  requete_->OpenSQL(S("select * from PARAM_BADGES"));
  if (!requete_->Eof()) {
    try {
      modulo_ = requete_->FieldByName(S("MODULO")).AsInteger();
    } catch (const std::exception&) {
      modulo_ = 0;
    }
    if (const Field* f = requete_->FindField(S("MODELE_BADGE"))) modele_ = f->AsInteger();
  }
  for (const OptionBadges& o : OptionsBadges()) {
    // An option is listed as soon as its column exists, even when the table has no row; it is then
    // unticked. Eof is tested before the value is read, and a stored 2 reads as unticked too.
    const Field* f = requete_->FindField(QString::fromLatin1(o.Colonne));
    if (f) options_.append({QString::fromLatin1(o.Colonne), !requete_->Eof() && f->AsInteger() == 1});
  }
  optionsLues_ = options_;
  requete_->Close();

  modeles_.clear();
  requete_->OpenSQL(S("select id, designation from MODELEBADGE order by id"));
  for (requete_->First(); !requete_->Eof(); requete_->Next())
    modeles_.append({requete_->Fields(0).AsInteger(), requete_->Fields(1).AsString()});
  requete_->Close();
  // Missing until a model with the same id turns up. An empty PARAM_BADGES gives modele_ 0, so the
  // model is missing there unless MODELEBADGE has an id 0.
  modeleManquant_ = true;
  for (const auto& m : modeles_)
    if (m.first == modele_) modeleManquant_ = false;
}

QString TParamBadges::AvertissementModele() const {
  return S("Attention , Modele badge = %1 non existant dans table MODELEBADGE").arg(modele_);
}

QString TParamBadges::LibelleModeleManquant() const {
  return S("Modele badge = %1 non existant dans table MODELEBADGE").arg(modele_);
}

// The row edited, or inserted when the table is empty.
void TParamBadges::ecrireParam(const QString& affectations, const QList<QPair<QString, QVariant>>& valeurs) {
  // The row has to exist before the update, which has no where clause and would change nothing in
  // an empty table. Enregistrer calls this inside its own InWriteTransaction, so the two calls
  // nest. affectations goes into the SQL as it is; the data travels in valeurs.
  requete_->InWriteTransaction([&] {
    if (requete_->GetSQLInteger(S("select count(*) from PARAM_BADGES")) == 0)
      requete_->ExecuteSQL(S("insert into PARAM_BADGES (MODULO) values (null)"));
    ExecuterLie(*requete_, S("update PARAM_BADGES set ") + affectations, valeurs);
  });
}

namespace {
QVariant moduloValeur(int item) { return item > 0 ? QVariant(item) : QVariant(); }
}  // namespace

// modulo_ changes after the write has succeeded, so when the write throws, the frame can still ask
// Modulo() which radio button to put back.
void TParamBadges::SauverModulo(int item) {
  ecrireParam(S("MODULO = :MODULO"), {{S("MODULO"), moduloValeur(item)}});
  modulo_ = item;
}

void TParamBadges::SauverModele(int id) {
  if (modeleManquant_) return;
  ecrireParam(S("MODELE_BADGE = :MODELE"), {{S("MODELE"), id}});
  modele_ = id;
}

void TParamBadges::SetOption(const QString& colonne, bool coche) {
  for (auto& o : options_)
    if (o.first == colonne) o.second = coche;
}

void TParamBadges::Enregistrer(int modulo, int modele) {
  // A site is the number of the first five characters of a badge: anything
  // else could match no badge (or not fit the column).
  for (const QString& site : sites_) {
    // Spaces around the number are dropped: " 123 " passes as 123, while 12a and 123456 are
    // refused. A blank site passes here because the insert below skips it.
    const QString t = site.trimmed();
    bool chiffres = !t.isEmpty() && t.size() <= 5;
    for (QChar c : t) chiffres = chiffres && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!t.isEmpty() && !chiffres) throw Error(S("Site invalide : \"%1\" (un numéro de 5 chiffres au plus)").arg(site));
  }
  QString affectations = S("MODULO = :MODULO");
  QList<QPair<QString, QVariant>> valeurs{{S("MODULO"), moduloValeur(modulo)}};
  if (!modeleManquant_) {
    affectations += S(", MODELE_BADGE = :MODELE");
    valeurs.append({S("MODELE"), modele});
  }
  // The options are written once one of them is changed: left as read, each
  // keeps what is stored (never set, another value than 1).
  if (options_ != optionsLues_)
    for (const auto& o : options_) {
      // For PROXCRYPTED_ONLY this adds ", PROXCRYPTED_ONLY = :PROXCRYPTED_ONLY". One changed tick
      // writes every option present, so a stored 2 beside it becomes 0.
      affectations += S(", ") + o.first + S(" = :") + o.first;
      valeurs.append({o.first, o.second ? 1 : 0});
    }
  requete_->InWriteTransaction([&] {
    ecrireParam(affectations, valeurs);
    requete_->ExecuteSQL(S("delete from SITES"));
    // A blank row of the grid is no site; written, it would end the list the
    // badge rules read (they stop at the first blank site).
    for (const QString& site : sites_)
      if (!site.trimmed().isEmpty())
        ExecuterLie(*requete_, S("insert into SITES (ID) values (:ID)"), {{S("ID"), site.trimmed()}});
  });
  // Reached once the transaction has succeeded. Taking the current ticks as the new reference
  // keeps the options out of the next save unless one changes again.
  modulo_ = modulo;
  if (!modeleManquant_) modele_ = modele;
  optionsLues_ = options_;
}

// ------------------------------------------------------------ technical badges

TBadgesTech::TBadgesTech(QObject* connection) : requete_(std::make_unique<TZylClientDataSet>()) {
  LierDataset(*requete_, connection);
}

TBadgesTech::~TBadgesTech() = default;

void TBadgesTech::Charger() {
  Lignes.clear();
  requete_->OpenSQL(S("select *  from BADGES_TECH order by num desc"));
  for (requete_->First(); !requete_->Eof(); requete_->Next())
    Lignes.append({requete_->FieldByName(S("NUM")).AsInteger(), requete_->FieldByName(S("FONCTION")).AsInteger(),
                   requete_->FieldByName(S("ACTIF")).AsInteger()});
  requete_->Close();
  Fonctions.clear();
  requete_->OpenSQL(S("select * from FONCTION_BADGES_TECH order by id"));
  for (requete_->First(); !requete_->Eof(); requete_->Next())
    Fonctions.append({requete_->FieldByName(S("ID")).AsInteger(), requete_->FieldByName(S("DESIGNATION")).AsString()});
  requete_->Close();
}

QString TBadgesTech::DesignationFonction(int fonction) const {
  for (const auto& f : Fonctions)
    if (f.first == fonction) return f.second;
  return QString();
}

// Starting from -1 makes the first number 0; with 0, 1 and 5 present the new row gets 6, as gaps
// are not filled. The row goes in front, hence index 0.
int TBadgesTech::Inserer() {
  int num = -1;
  for (const BadgeTech& b : Lignes) num = std::max(num, b.Num);
  Lignes.prepend({num + 1, 0, 1});
  return 0;
}

// The position in the array is the NUM: 0 gets function 2, 1 gets 7, 7 gets 10. The loop bound
// must match the array's eight entries.
void TBadgesTech::ValeursParDefaut() {
  static const int fonctions[] = {2, 7, 3, 4, 5, 6, 9, 10};
  Lignes.clear();
  for (int num = 0; num < 8; ++num) Lignes.append({num, fonctions[num], 1});
}

// Function 0 is stored as null. Duplicate numbers are not looked for here;
// TFormBadgesTech::ValiderClick refuses them before calling.
void TBadgesTech::Valider() {
  requete_->InWriteTransaction([&] {
    requete_->ExecuteSQL(S("delete from BADGES_TECH"));
    for (const BadgeTech& b : Lignes)
      ExecuterLie(*requete_, S("insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (:NUM, :FONCTION, :ACTIF)"),
                  {{S("NUM"), b.Num},
                   {S("FONCTION"), b.Fonction ? QVariant(b.Fonction) : QVariant()},
                   {S("ACTIF"), b.Actif}});
  });
}

QString TBadgesTech::TexteActif(int actif) { return actif == 1 ? S("Oui") : S("Non"); }

int TBadgesTech::ActifDeTexte(const QString& texte) {
  return texte.trimmed().compare(S("oui"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

QString TBadgesTech::NotaValidation() {
  return S("Nota : Si Scanning est lancé, vous devez le relancer pour que la modification soit prise en compte");
}

// ------------------------------------------------------------ the card-table tool

TTableBadges::TTableBadges(QObject* connection)
    : badges_(std::make_unique<TZylClientDataSet>()), requete_(std::make_unique<TZylClientDataSet>()) {
  // Two datasets, because badges_ stays open behind the grid while requete_ runs the counts,
  // writes and scripts.
  LierDataset(*badges_, connection);
  LierDataset(*requete_, connection);
}

TTableBadges::~TTableBadges() = default;

void TTableBadges::ChargerTable() { badges_->OpenSQL(S("select * from BADGE order by BADGE")); }

namespace {
// BADGE.BADGE_NUM, and the width the file's columns are read at.
constexpr int LargeurCarte = 30;
// Four characters long, so a card text that gets the prefix can have at most 26 to stay within
// LargeurCarte.
const QString PrefixeProximite = QStringLiteral("0A00");
}  // namespace

// The callback receives a value that is too long, notes the refusal and returns false to leave its
// line out. lignesFichier_ gets the source line of each row kept, so that a refusal made later,
// for the prefix, can still name it.
QStringList TTableBadges::ChargerFichier(const QString& fichier, bool titre) {
  refusChargement_.clear();
  lignesFichier_.clear();
  fichier_ = LoadDelimitedFileToDataSet(
      fichier, !titre, LargeurCarte,
      [this](const ValeurTropLongue& v) {
        refusChargement_ << LigneRefusee(v);
        return false;
      },
      &lignesFichier_);
  return refusChargement_;
}

void TTableBadges::verifierFichier() const {
  if (!fichier_ || !fichier_->Active() || fichier_->FieldCount() < 2)
    throw Error(S("Vous devez charger un fichier badge"));
}

// Works on the row under the file's cursor. With prox, 820050 becomes 0A00820050; a text of 27
// characters becomes 31 and is refused, though it passed the load.
std::optional<QString> TTableBadges::carteFichier(bool prox, QStringList& refus) const {
  const QString carte = (prox ? PrefixeProximite : QString()) + fichier_->Fields(1).AsString().trimmed();
  if (carte.size() <= LargeurCarte) return carte;
  const int ligne = fichier_->RecNo() >= 1 && size_t(fichier_->RecNo()) <= lignesFichier_.size()
                        ? lignesFichier_[size_t(fichier_->RecNo() - 1)]
                        : 0;
  refus << LigneRefusee({ligne, S("carte (avec le préfixe de proximité ") + PrefixeProximite + S(")"), carte, LargeurCarte});
  return std::nullopt;
}

QStringList TTableBadges::Enregistrer(bool prox) {
  verifierFichier();
  QStringList refus = refusChargement_;
  requete_->InWriteTransaction([&] {
    for (fichier_->First(); !fichier_->Eof(); fichier_->Next()) {
      bool ok = false;
      // An empty, non-numeric or overflowing badge number throws and ends the whole import,
      // whereas a card that is too long skips just its own row.
      const int badge = fichier_->Fields(0).AsString().trimmed().toInt(&ok);
      if (!ok) throw Error(S("'%1' n'est pas un numéro de badge").arg(fichier_->Fields(0).AsString()));
      const std::optional<QString> carte = carteFichier(prox, refus);
      if (!carte) continue;
      const ValeursLiees valeurs{{S("BADGE"), badge}, {S("CARTE"), *carte}};
      // Counted row by row inside the transaction: when a new badge appears twice in the file, the
      // first line inserts it and the second updates it.
      OuvrirLie(*requete_, S("select count(*) from BADGE where BADGE = :BADGE"), {{S("BADGE"), badge}});
      const bool existe = requete_->Fields(0).AsInteger() > 0;
      requete_->Close();
      // A badge may have two cards (a school card and a Korrigo card): the
      // line changes its first card, never both into one.
      ExecuterLie(*requete_,
                  existe ? S("update BADGE set BADGE_NUM = :CARTE where BADGE = :BADGE order by RDB$DB_KEY rows 1")
                         : S("insert into BADGE (BADGE, BADGE_NUM) values (:BADGE, :CARTE)"),
                  valeurs);
    }
  });
  ChargerTable();
  return refus;
}

// Const, yet it moves the file's cursor. Lines refused at load time come first; those refused for
// the prefix appear at their place among the statements.
QStringList TTableBadges::ScriptFichier(bool prox) const {
  verifierFichier();
  QStringList lignes;
  for (const QString& r : refusChargement_) lignes << S("-- ") + r;
  for (fichier_->First(); !fichier_->Eof(); fichier_->Next()) {
    // The file's first column becomes SQL text: a number, or the line is refused.
    bool ok = false;
    const int numero = fichier_->Fields(0).AsString().trimmed().toInt(&ok);
    if (!ok) throw Error(S("'%1' n'est pas un numéro de badge").arg(fichier_->Fields(0).AsString()));
    QStringList refus;
    const std::optional<QString> carte = carteFichier(prox, refus);
    if (!carte) {
      lignes << S("-- ") + refus.join(S(" "));
      continue;
    }
    const QString badge = QString::number(numero);
    lignes << S("delete from BADGE where BADGE=") + badge + S(";");
    lignes << S("insert into BADGE (BADGE,BADGE_NUM) values (") + badge + S(",") + QuotedStr(*carte) + S(");");
  }
  return lignes;
}

// Queries the database through requete_, so edits still pending in badges_ are not in the script.
QStringList TTableBadges::ScriptTable() {
  QStringList lignes;
  TZylClientDataSet& t = *requete_;
  t.OpenSQL(S("select BADGE, BADGE_NUM, TYPE_BADGE, FONCTION_BADGES_TECH from BADGE order by BADGE"));
  const auto nulOuValeur = [](const Field& f) { return f.AsInteger() == 0 ? S("null") : QString::number(f.AsInteger()); };
  for (t.First(); !t.Eof(); t.Next()) {
    const QString badge = t.Fields(0).AsString();
    lignes << S("delete from BADGE where BADGE=") + badge + S(";");
    lignes << S("insert into BADGE (BADGE,BADGE_NUM,TYPE_BADGE,FONCTION_BADGES_TECH)  values (") + badge + S(",") +
                  QuotedStr(t.Fields(1).AsString()) + S(",") + nulOuValeur(t.Fields(2)) + S(",") +
                  nulOuValeur(t.Fields(3)) + S(");");
  }
  t.Close();
  return lignes;
}

void TTableBadges::AppliquerTable() {
  if (!badges_->Active()) return;
  // An edit in progress has to be posted first: until then it is not among the changes counted
  // below.
  if (badges_->State() == DataSetState::Edit || badges_->State() == DataSetState::Insert) badges_->Post();
  if (badges_->ChangeCount() > 0) badges_->ApplyUpdates(0);
}
