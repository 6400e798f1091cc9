/*
 * Turns what readers and files deliver into card texts, and keeps them bound to badge numbers in
 * BADGE or BADGE2. Charger picks the table and must come before the other calls, as Table() enters
 * their SQL. Lier, the import and the BADGE2 copy first look for another badge holding the card,
 * then write through ecrireLigne. requete_ serves these statements one after another, while
 * cartes_ holds the listing that Recharger reopens after a write.
 */
#include "terminals/badges/enregistrement_cartes.h"
#include "foundation/common/constants.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "terminals/badges/requetes_liees.h"
#include "terminals/badges/unicite_badges.h"
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

#define S QStringLiteral

// ------------------------------------------------------------ readers

std::optional<QString> TLectureCarte::Recevoir(const QString& morceau) {
  // A card can arrive in pieces: with Longueur 8, "0A00" waits and "8310" completes it. Surplus
  // characters of the last piece stay in the card's text and are not kept for the next one.
  tampon_ += AlphaNumOuCar(morceau, QChar());
  if (tampon_.size() < Longueur) return std::nullopt;
  QString carte;
  carte.swap(tampon_);
  return carte;
}

QString TLectureCarte::BadgeCourt(const QString& carte) {
  return carte.size() < 6 ? QString() : carte.mid(5, 4);
}

namespace {

QString pairesInversees(const QString& dix) {
  // Drops the leading characters beyond eight, then "12345678" becomes "78563412".
  const QString huit = dix.right(8);
  return huit.mid(6, 2) + huit.mid(4, 2) + huit.mid(2, 2) + huit.mid(0, 2);
}

}  // namespace

QString TransformerLectureUSB(int item, const QString& texte) {
  if (item <= 0) throw Error(S("Pas de lecteur USB"));
  // Filling does not shorten: a longer text passes whole through choices 2 and 4, while 1 and 3
  // use its last 8 characters. With "12345678", choice 3 gives "78563412" and choice 1 the same
  // value in decimal, 2018915346.
  const QString dix = texte.rightJustified(10, QLatin1Char('0'));
  switch (item) {
  case 1:
    return QString::number(HexToInt64(pairesInversees(dix)));
  case 2:
    return QString::number(HexToInt64(dix));
  case 3:
    return pairesInversees(dix);
  default:
    return dix;
  }
}

QString DecimalVersHexa(const QString& texte) {
  bool ok = false;
  const qint64 valeur = texte.trimmed().toLongLong(&ok);
  if (!ok) throw Error(S("'%1' n'est pas un nombre entier valide").arg(texte));
  return Int64ToHex(valeur, 1);
}

QString HexaVersDecimal(const QString& texte) {
  return QString::number(HexToInt64(texte.trimmed()));
}

QString ResultatImportCartes::Message() const {
  return S("%1 badges ont été ajoutés - %2 badges ont été modifiés").arg(Ajoutes).arg(Modifies);
}

// ------------------------------------------------------------ the card table

TCartesBadges::TCartesBadges(QObject* connection)
    : connexion_(connection), cartes_(std::make_unique<TZylClientDataSet>()),
      requete_(std::make_unique<TZylClientDataSet>()) {
  LierDataset(*cartes_, connection);
  LierDataset(*requete_, connection);
}

TCartesBadges::~TCartesBadges() = default;

QString TCartesBadges::Table() const { return badge2_ ? S("BADGE2") : S("BADGE"); }

void TCartesBadges::Charger() {
  // The columns are looked up first because a select naming a missing one would fail; the && below
  // then skips the query, and badge2_ stays false. Recharger comes last, as it needs the table
  // just chosen.
  colonneBadge2_ = ColonneExiste(BoundAttachment(*requete_), S("PARAM_APPLI"), S("SAVEBADGE_IN_TABLEBADGE2"));
  colonneKorrigo_ = ColonneExiste(BoundAttachment(*requete_), S("BADGE"), S("KORRIGO"));
  badge2_ = colonneBadge2_ &&
            requete_->GetSQLInteger(S("select first 1 coalesce(SAVEBADGE_IN_TABLEBADGE2, 0) from PARAM_APPLI")) == 1;
  Recharger();
}

void TCartesBadges::Recharger() {
  cartes_->OpenSQL(S("select * from ") + Table() + S(" order by BADGE"));
}

namespace {
// BADGE_NUM of the card tables: a longer reading is no card of theirs.
constexpr int LongueurCarte = 30;
}  // namespace

int TCartesBadges::BadgeDeCarte(const QString& carte) {
  if (carte.size() > LongueurCarte) return 0;
  OuvrirLie(*requete_, S("select first 1 BADGE from ") + Table() + S(" where BADGE_NUM = :CARTE"), {{S("CARTE"), carte}});
  const int badge = requete_->Eof() ? 0 : requete_->Fields(0).AsInteger();
  requete_->Close();
  return badge;
}

QString TCartesBadges::CarteDuBadge(int badge) {
  OuvrirLie(*requete_, S("select first 1 BADGE_NUM from ") + Table() + S(" where BADGE = :BADGE"), {{S("BADGE"), badge}});
  const QString carte = requete_->Eof() ? QString() : requete_->Fields(0).AsString();
  requete_->Close();
  return carte;
}

int TCartesBadges::LireNumeroBadge(const QString& texte) {
  const QString t = texte.trimmed();
  if (t.isEmpty()) throw TSaisieException(S("EditNewbadge"), S("Renseigner le numéro de badge"));
  bool ok = false;
  // toInt also fails past the int range, so "3000000000" gets the same message as "12a", "0" or
  // "-5".
  const int badge = t.toInt(&ok);
  if (!ok || badge <= 0) throw TSaisieException(S("EditNewbadge"), S("Le numéro de badge doit être un nombre"));
  return badge;
}

// The rows of a badge that a new card replaces: not its Korrigo card's,
// which stands for the same badge beside the school card.
QString TCartesBadges::lignesRemplacees() const {
  // The table's own name qualifies BADGE_NUM so that the subquery compares the outer row's card. A
  // badge whose sole row is a Korrigo card matches nothing here, and ecrireLigne then inserts a
  // second row beside it.
  QString condition = S(" where BADGE = :BADGE and not exists(select 1 from KORRIGO_ENROL k where k.CARTE_KORRIGO = ") +
                      Table() + S(".BADGE_NUM)");
  if (!badge2_ && colonneKorrigo_) condition += S(" and coalesce(KORRIGO, 0) = 0");
  return condition;
}

// The badge's row edited, or inserted; in BADGE2 with the individual
// holding the badge. Inside the caller's transaction.
void TCartesBadges::ecrireLigne(int badge, const QString& carte) {
  // Counts with the same condition as the update below, so an update is chosen just when it has a
  // row to change.
  OuvrirLie(*requete_, S("select count(*) from ") + Table() + lignesRemplacees(), {{S("BADGE"), badge}});
  const bool existe = requete_->Fields(0).AsInteger() > 0;
  requete_->Close();
  QVariant individu;
  if (badge2_) {
    OuvrirLie(*requete_, S("select first 1 ID from INDIVIDU where BADGE = :BADGE"), {{S("BADGE"), badge}});
    if (!requete_->Eof()) individu = requete_->Fields(0).AsInteger();
    requete_->Close();
  }
  ValeursLiees valeurs{{S("BADGE"), badge}, {S("CARTE"), carte}};
  // INDIVIDU is bound only for BADGE2, whose statements have that parameter; an individual not
  // found is written as null.
  if (badge2_) valeurs.append({S("INDIVIDU"), individu.isValid() ? individu : QVariant()});
  if (existe)
    ExecuterLie(*requete_,
                S("update ") + Table() + S(" set BADGE_NUM = :CARTE") + (badge2_ ? S(", INDIVIDU = :INDIVIDU") : QString()) +
                    lignesRemplacees(),
                valeurs);
  else
    ExecuterLie(*requete_,
                S("insert into ") + Table() + (badge2_ ? S(" (BADGE, BADGE_NUM, INDIVIDU) values (:BADGE, :CARTE, :INDIVIDU)")
                                                       : S(" (BADGE, BADGE_NUM) values (:BADGE, :CARTE)")),
                valeurs);
}

// The checks and the question come before the transaction, so no write is pending while the user
// decides, and a refusal leaves the tables as they were.
bool TCartesBadges::Lier(const QString& carte, const QString& badgeSaisi,
                         const std::function<bool(const QString&)>& confirmer) {
  // Nothing read yet: binding an empty text would take the badge's card away.
  if (carte.trimmed().isEmpty()) throw TSaisieException(S("EditCarteNum"), S("Lisez ou saisissez le numéro de la carte"));
  if (carte.size() > LongueurCarte)
    throw TSaisieException(S("EditCarteNum"), S("La carte « %1 » dépasse %2 caractères : elle ne peut pas être enregistrée")
                                                  .arg(carte)
                                                  .arg(LongueurCarte));
  const int badge = LireNumeroBadge(badgeSaisi);
  const int autre = TUniciteBadges(*requete_).AutreBadgeDeCarte(carte, badge, Table());
  if (autre > 0 &&
      !confirmer(S("Cette carte est déjà affecté au badge %1. Confirmer sa nouvelle affectation ? ").arg(autre)))
    return false;
  // Both writes share one transaction so that a failed insert does not leave the card taken from
  // its former badge.
  requete_->InWriteTransaction([&] {
    // The card leaves the other badge; that badge's other cards stay.
    if (autre > 0)
      ExecuterLie(*requete_, S("delete from ") + Table() + S(" where BADGE_NUM = :CARTE and BADGE <> :BADGE"),
                  {{S("CARTE"), carte}, {S("BADGE"), badge}});
    ecrireLigne(badge, carte);
  });
  Recharger();
  return true;
}

void TCartesBadges::Supprimer(int badge, const QString& carte) {
  // coalesce lets an empty card text match a row whose BADGE_NUM is null, which a plain equality
  // would miss.
  ExecuterLie(*requete_, S("delete from ") + Table() + S(" where BADGE = :BADGE and coalesce(BADGE_NUM, '') = :CARTE"),
              {{S("BADGE"), badge}, {S("CARTE"), carte}});
  Recharger();
}

ResultatImportCartes TCartesBadges::Importer(const QString& fichier, const QString& separateur,
                                             bool premiereColonnePhysique) {
  QFile f(fichier);
  if (!f.open(QIODevice::ReadOnly)) throw Error(S("Impossible de lire le fichier ") + fichier);
  // Bytes are decoded in the system's encoding. The pattern below tries the two-character line end
  // first, so a Windows line end is one cut and not two.
  QStringDecoder decodeur(QStringDecoder::System);
  const QString texte = decodeur(f.readAll());
  return ImporterLignes(texte.split(QRegularExpression(S("\r\n|\n|\r"))), separateur, premiereColonnePhysique);
}

ResultatImportCartes TCartesBadges::ImporterLignes(const QStringList& lignes, const QString& separateur,
                                                   bool premiereColonnePhysique) {
  ResultatImportCartes r;
  // One transaction serves the whole list; a line that fails is caught inside the loop, so its
  // exception does not reach InWriteTransaction and undo the others.
  requete_->InWriteTransaction([&] {
    for (const QString& ligne : lignes) {
      // Splitting on an empty text would cut between characters, hence the fallback.
      const QStringList pieces = ligne.split(separateur.isEmpty() ? S(";") : separateur);
      if (pieces.size() < 2) continue;
      // "0A00831019;83101" with the physical column first gives card 0A00831019 and badge 83101; a
      // heading line fails the number test and is listed.
      const QString carte = (premiereColonnePhysique ? pieces[0] : pieces[1]).trimmed();
      const QString numero = (premiereColonnePhysique ? pieces[1] : pieces[0]).trimmed();
      bool ok = false;
      const int badge = numero.toInt(&ok);
      // A line without a card would take the badge's card away.
      if (!ok || badge <= 0 || carte.isEmpty()) {
        r.Echecs << S("Echec pour la ligne : ") + ligne;
        continue;
      }
      try {
        // A card bound to another badge is moved by the single-card binding
        // only, once the user confirms it: here the line is refused.
        if (const int autre = TUniciteBadges(*requete_).AutreBadgeDeCarte(carte, badge, Table())) {
          r.Echecs << S("Echec pour la ligne : ") + ligne + S(" (carte déjà affectée au badge %1)").arg(autre);
          continue;
        }
        OuvrirLie(*requete_, S("select count(*) from ") + Table() + lignesRemplacees(), {{S("BADGE"), badge}});
        const bool existe = requete_->Fields(0).AsInteger() > 0;
        requete_->Close();
        ecrireLigne(badge, carte);
        ++(existe ? r.Modifies : r.Ajoutes);
      } catch (const std::exception&) {
        // Leaves requete_ closed for the next line when the failure came between an open and its
        // close.
        requete_->Close();
        r.Echecs << S("Echec pour la ligne : ") + ligne;
      }
    }
  });
  Recharger();
  return r;
}

void TCartesBadges::EcrireModeBadge2(bool actif) {
  ExecuterLie(*requete_, S("update PARAM_APPLI set SAVEBADGE_IN_TABLEBADGE2 = :V"), {{S("V"), actif ? 1 : 0}});
  Charger();
}

QStringList TCartesBadges::MettreEnServiceBadge2() {
  QStringList journal;
  // A dataset of its own, as requete_ is reused inside the loop that walks these rows.
  TZylClientDataSet liaisons;
  LierDataset(liaisons, connexion_);
  liaisons.OpenSQL(
      S("select b.badge, b.badge_num, i.id, i.badge as ibadge from BADGE2 b join individu i on i.id = b.individu  and  "
        "b.badge_num is not null and b.badge_num <> '' order by i.badge "));
  // Table() and the conditions built on it follow badge2_, so clearing it redirects ecrireLigne;
  // the saved value is put back before Recharger lists the current table again.
  const bool modeBadge2 = badge2_;
  badge2_ = false;  // the rows are written into BADGE
  for (liaisons.First(); !liaisons.Eof(); liaisons.Next()) {
    const QString ibadge = liaisons.FieldByName(S("IBADGE")).AsString();
    try {
      if (liaisons.FieldByName(S("IBADGE")).IsNull()) throw Error(S("l'individu n'a pas de numéro de badge"));
      // The individual's badge is used, not the row's: a BADGE2 row of badge 100 whose individual
      // holds 200 puts the card under 200.
      const int badge = liaisons.FieldByName(S("IBADGE")).AsInteger();
      const QString carte = liaisons.FieldByName(S("BADGE_NUM")).AsString();
      if (const int autre = TUniciteBadges(*requete_).AutreBadgeDeCarte(carte, badge, S("BADGE")))
        throw Error(S("la carte %1 est déjà affectée au badge %2").arg(carte).arg(autre));
      // One transaction per binding: a failure costs that row and its log line, and earlier rows
      // stay.
      requete_->InWriteTransaction([&] { ecrireLigne(badge, carte); });
      journal << S("Individu badge ") + ibadge + S(" traité");
    } catch (const std::exception& e) {
      journal << S("Individu badge :") + ibadge + S(" - ERREUR : ") + MessageException(e);
    }
  }
  badge2_ = modeBadge2;
  journal << S("terminé");
  Recharger();
  return journal;
}
