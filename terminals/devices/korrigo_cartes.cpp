/*
 * Turns key presses or serial text into a card number, finds the BADGE rows for that number or for
 * an individual, and writes enrolments. A reading kept in TLectureKorrigo goes to the lookup,
 * whose open rows then answer the questions about holder, kind and state. Lookups, short-lived
 * statements and the printed list use separate datasets, so an enrolment does not disturb the rows
 * on display. Enrolment and deletion touch several rows and therefore run in a write transaction.
 */
#include "terminals/devices/korrigo_cartes.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "terminals/badges/requetes_liees.h"
#include <Qt>

#define S QStringLiteral

namespace {

// Stops before the last character, so "0000" becomes "0" rather than an empty text; an empty text
// comes back empty.
QString sansZerosDeTete(QString texte) {
  int i = 0;
  while (i < texte.size() - 1 && texte[i] == QLatin1Char('0')) ++i;
  return texte.mid(i);
}

std::optional<QChar> chiffreHexa(int touche) {
  if (touche >= Qt::Key_0 && touche <= Qt::Key_9) return QChar(u'0' + (touche - Qt::Key_0));
  if (touche >= Qt::Key_A && touche <= Qt::Key_F) return QChar(u'A' + (touche - Qt::Key_A));
  return std::nullopt;
}

}  // namespace

// The length test runs after a digit is added: the eighth key completes a school card, the tenth a
// Korrigo card. "0000ABCD" gives 43981, while Korrigo "0001234567" gives 1234567. Texte and
// Korrigo outlive the result, so Effacer must be called before the next school card.
std::optional<QString> TLectureKorrigo::Touche(int touche, bool pave) {
  Recommence = false;
  if (touche == Qt::Key_K || (touche == Qt::Key_Plus && pave)) {
    Texte.clear();
    Korrigo = true;
    Recommence = true;
    return std::nullopt;
  }
  const auto c = chiffreHexa(touche);
  if (!c) return std::nullopt;
  Texte += *c;
  if (Texte.size() < (Korrigo ? 10 : 8)) return std::nullopt;
  if (!Korrigo) {
    // HexToInt64 throws on a text that is not hexadecimal; the reading is then kept as typed and
    // loses just its leading zeros.
    try {
      Texte = QString::number(HexToInt64(Texte));
    } catch (const std::exception&) {
    }
  }
  Texte = sansZerosDeTete(Texte);
  return Texte;
}

QString TLectureKorrigo::Recevoir(const QString& morceau) {
  Texte += AlphaNumOuCar(morceau, QChar());
  return Texte;
}

void TLectureKorrigo::Effacer() {
  Texte.clear();
  Korrigo = false;
  Recommence = false;
}

QString GenreCarte(bool korrigo) { return korrigo ? S("KORRIGO") : S("LYCEE"); }

TKorrigoCartes::TKorrigoCartes(QObject* connection)
    : cartes_(std::make_unique<TZylClientDataSet>()),
      requete_(std::make_unique<TZylClientDataSet>()), liste_(std::make_unique<TZylClientDataSet>()) {
  LierDataset(*cartes_, connection);
  LierDataset(*requete_, connection);
  LierDataset(*liste_, connection);
  // Asked before any lookup, because the queries name INACTIF only when the column exists.
  inactif_ = ColonneExiste(BoundAttachment(*requete_), S("BADGE"), S("INACTIF"));
}

TKorrigoCartes::~TKorrigoCartes() = default;

// The condition is joined into the SQL as text, so it must be a constant of this class; the
// searched value travels as the parameter called nom. The join accepts the row's individual or the
// holder of its badge, which also finds cards bound to a badge alone.
bool TKorrigoCartes::ouvrir(const QString& condition, const QString& nom, const QVariant& valeur) {
  OuvrirLie(*cartes_,
            S("select b.BADGE, i.id individu, i.nom, i.prenom, b.badge_num, b.korrigo") +
                (inactif_ ? S(", b.inactif") : QString()) + S(" from BADGE b  ") +
                S(" join individu i on i.id = b.individu or i.badge = b.badge ") + S(" where ") + condition,
            {{nom, valeur}});
  return !cartes_->IsEmpty();
}

namespace {
// BADGE.BADGE_NUM: a longer reading is no card of the table.
constexpr int LongueurCarte = 30;
}  // namespace

bool TKorrigoCartes::Rechercher(const QString& carte) {
  if (carte.size() > LongueurCarte) {
    // Closing drops the rows of the previous lookup, so the Trouve methods cannot answer for an
    // earlier card.
    cartes_->Close();
    return false;
  }
  return ouvrir(S(" badge_num = :CARTE"), S("CARTE"), carte);
}

bool TKorrigoCartes::RechercherIndividu(int individu) {
  return ouvrir(S(" i.id = :ID"), S("ID"), individu);
}

// With no row open the result keeps Id 0, which callers read as no individual.
IndividuCarte TKorrigoCartes::IndividuTrouve() const {
  IndividuCarte i;
  if (!cartes_->Active() || cartes_->IsEmpty()) return i;
  i.Id = cartes_->FieldByName(S("INDIVIDU")).AsInteger();
  i.Nom = cartes_->FieldByName(S("NOM")).AsString();
  i.Prenom = cartes_->FieldByName(S("PRENOM")).AsString();
  i.Badge = cartes_->FieldByName(S("BADGE")).AsInteger();
  return i;
}

bool TKorrigoCartes::KorrigoTrouve() const {
  return cartes_->Active() && !cartes_->IsEmpty() && cartes_->FieldByName(S("KORRIGO")).AsInteger() == 1;
}

// The column flag is tested first, since the field is absent from the rows when BADGE has no
// INACTIF.
bool TKorrigoCartes::InactifTrouve() const {
  return inactif_ && cartes_->Active() && !cartes_->IsEmpty() && cartes_->FieldByName(S("INACTIF")).AsInteger() == 1;
}

QString TKorrigoCartes::Enregistrer(const QString& carte, bool korrigo, const IndividuCarte& individu) {
  if (carte.size() > LongueurCarte)
    throw Error(S("La carte « %1 » dépasse %2 caractères : elle ne peut pas être enregistrée")
                    .arg(carte)
                    .arg(LongueurCarte));
  // The card's holder is its row's individual, or, on a row that names
  // none (the card tools bind a card to a badge alone), whoever holds its
  // badge: a card of another holder is refused, not taken.
  OuvrirLie(*requete_,
            S("select i.nom, i.prenom, i.badge from BADGE b left join individu i on i.id = b.individu  or b.badge = "
              "i.badge where badge_num = :CARTE and coalesce(b.individu, i.id) <> :ID"),
            {{S("CARTE"), carte}, {S("ID"), individu.Id}});
  if (!requete_->Eof()) {
    const QString nom = requete_->FieldByName(S("NOM")).AsString() + S(" ") + requete_->FieldByName(S("PRENOM")).AsString();
    requete_->Close();
    throw Error(S("Cette carte est déjà affecté à un autre individu : ") + nom);
  }
  requete_->Close();
  requete_->InWriteTransaction([&] {
    // One set of values serves both the update and the insert. Neither statement sets INACTIF, so
    // a card already in the table keeps its state.
    const ValeursLiees ligne{{S("CARTE"), carte},
                             {S("BADGE"), individu.Badge},
                             {S("ID"), individu.Id},
                             {S("KORRIGO"), korrigo ? 1 : 0}};
    OuvrirLie(*requete_, S("select count(*) from BADGE where badge_num = :CARTE"), {{S("CARTE"), carte}});
    const bool existe = requete_->Fields(0).AsInteger() > 0;
    requete_->Close();
    if (existe)
      ExecuterLie(*requete_,
                  S("update BADGE set badge = :BADGE, individu = :ID, korrigo = :KORRIGO where badge_num = :CARTE"), ligne);
    else
      ExecuterLie(*requete_,
                  S("insert into BADGE (badge_num, badge, individu, korrigo) values (:CARTE, :BADGE, :ID, :KORRIGO)"),
                  ligne);
    // The individual's other school card (never the card just enrolled).
    OuvrirLie(*requete_,
              S("select first 1 badge_num from BADGE where (BADGE = :BADGE or individu = :ID) and (korrigo is null or "
                "korrigo = 0) and badge_num <> :CARTE"),
              {{S("BADGE"), individu.Badge}, {S("ID"), individu.Id}, {S("CARTE"), carte}});
    QString autre = S("");  // empty, not null, when there is none
    const bool trouve = !requete_->Eof();
    if (trouve) autre = requete_->Fields(0).AsString();
    requete_->Close();
    if (trouve)
      ExecuterLie(*requete_,
                  S("update BADGE set ") + (inactif_ ? S("inactif = 1, ") : QString()) +
                      S("individu = :ID where badge_num = :AUTRE and (korrigo is null or korrigo = 0) and (BADGE = "
                        ":BADGE or individu = :ID)"),
                  {{S("ID"), individu.Id}, {S("AUTRE"), autre}, {S("BADGE"), individu.Badge}});
    // CARTE_KORRIGO receives the card just enrolled, even when it is a school card.
    ExecuterLie(*requete_,
                S("insert into KORRIGO_ENROL (id,individu,CARTE_KORRIGO,CARTE_LYCEE,BADGEVRK) values "
                  "(gen_id(KORRIGO_ENROL,1), :ID, :CARTE, :AUTRE, :BADGE)"),
                {{S("ID"), individu.Id}, {S("CARTE"), carte}, {S("AUTRE"), autre}, {S("BADGE"), individu.Badge}});
  });
  return S("La carte ") + GenreCarte(korrigo) + S(" a été enregistrée pour ") + individu.Nom + S(" ") + individu.Prenom;
}

// Needs the INACTIF column, so callers check AvecInactif first.
void TKorrigoCartes::Activer(const QString& carte, bool inactif) {
  ExecuterLie(*requete_, S("update BADGE set inactif = :V where badge_num = :CARTE"),
              {{S("V"), inactif ? 1 : 0}, {S("CARTE"), carte}});
}

// Enrolments that mention the card as CARTE_LYCEE stay, and a school card made inactive by the
// enrolment is not reactivated.
void TKorrigoCartes::Supprimer(const QString& carte) {
  requete_->InWriteTransaction([&] {
    ExecuterLie(*requete_, S("delete from BADGE where BADGE_NUM = :CARTE"), {{S("CARTE"), carte}});
    ExecuterLie(*requete_, S("delete from korrigo_enrol where CARTE_KORRIGO  = :CARTE"), {{S("CARTE"), carte}});
  });
}

// Joins on the individual alone, so a card bound just to a badge is not listed. The dataset
// belongs to this object and is reopened by the next call.
TZylClientDataSet& TKorrigoCartes::ListeKorrigo() {
  liste_->OpenSQL(
      S("select i.badge, i.nom, i.prenom, b.badge_num from individu i join badge b on b.individu = i.id  where "
        "b.korrigo = 1 order by nom , prenom"));
  return *liste_;
}
