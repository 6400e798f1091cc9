/*
 * Copies one individual in a single write transaction run by Copie::copier. The row of INDIVIDU
 * comes first, because its new id is the owner written into the rows that follow: wallets,
 * scholarship record, access rules with their readers, suspensions. The guardians are inserted
 * even before that row, which has to carry their new ids. Bulk copying skips the columns listed in
 * ColonnesPropres, and copier then fills those that need a value of their own. Three datasets are
 * reused from step to step, so a step must finish with one before the next reopens it.
 */
#include "individuals/suppression/copie_individu.h"
#include "app/data/cdm.h"
#include "app/session/login_vrk.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QHash>

// Being listed here means skipped by the bulk copy, not left empty: copier writes ID, BADGE,
// DATE_CREATE, MODELEBADGE, the login, the password and the guardian links itself. The others stay
// as the appended row has them. A new column that identifies one person belongs here, or the copy
// would share it.
const QStringList TCopyIndividuDatamod::ColonnesPropres = {
    QStringLiteral("ID"),        QStringLiteral("BADGE"),          QStringLiteral("DATE_CREATE"),
    QStringLiteral("MODELEBADGE"), QStringLiteral("SESSION"),      QStringLiteral("MOT_PASSE"),
    QStringLiteral("BADGE_TEMPO"), QStringLiteral("BADGE_TEMPO_ACTIF"), QStringLiteral("BADGE2"),
    QStringLiteral("MATRICULE"), QStringLiteral("RUM"),            QStringLiteral("RUM2"),
    QStringLiteral("DATE_RUM"),  QStringLiteral("DATE_RUM2"),      QStringLiteral("SEPA_LAST_PRELEV"),
    QStringLiteral("LAST_VRKWEB_CONNECT"), QStringLiteral("PHOTO_FILENAME"), QStringLiteral("RESPONSABLE"),
    QStringLiteral("RESPONSABLE2"), QStringLiteral("RESPONSABLE_BOURSE"), QStringLiteral("RESPONSABLE_PRELEV"),
    QStringLiteral("RESPONSABLE_PRELEV2")};

// These links must also stand in ColonnesPropres. Otherwise a link would first receive the
// source's guardian id, and a link skipped by the loop in copier would keep it.
const QStringList TCopyIndividuDatamod::LiensResponsables = {
    QStringLiteral("RESPONSABLE"), QStringLiteral("RESPONSABLE2"), QStringLiteral("RESPONSABLE_BOURSE"),
    QStringLiteral("RESPONSABLE_PRELEV"), QStringLiteral("RESPONSABLE_PRELEV2")};

namespace {

// Working state of one copy. nouvelIndividu_ has to be set before copierLignes runs, since it is
// the default owner of the rows written there.
class Copie {
public:
  Copie() {
    for (TZylClientDataSet* ds : {&source_, &nouveau_, &dependant_}) LierDataset(*ds);
  }

  int copier(int source) {
    Tcdm* c = cdm();
    TServeurRDM* serveur = ServeurRDM();
    if (!c || !serveur) throw Error(QStringLiteral("Module central non créé"));
    int nouvelId = 0;
    source_.InWriteTransaction([&] {
      ouvrir(source_, QStringLiteral("select i.* from INDIVIDU i where i.id =:ID"), source);
      if (source_.IsEmpty()) throw Error(QStringLiteral("Individu inexistant"));
      // Opened for its columns: the condition on id 0 is meant to bring no row, so that the
      // dataset starts empty before Append.
      nouveau_.OpenSQL(QStringLiteral("select i.* from INDIVIDU i where i.id = 0"));
      nouveau_.Append();
      CopyFieldValuesExcept(source_, nouveau_, TCopyIndividuDatamod::ColonnesPropres);
      nouvelId = c->NouvelId(QStringLiteral("individu"));
      nouvelIndividu_ = nouvelId;
      champ(nouveau_, "ID").SetAsInteger(nouvelId);
      champ(nouveau_, "BADGE").SetAsInteger(serveur->GetNextBadgeNumber());
      champ(nouveau_, "DATE_CREATE").SetAsDateTime(DateTime::now());
      // The new number is a barcode.
      champ(nouveau_, "MODELEBADGE").SetAsInteger(0);
      // A source without a login gives a copy without one; the password is made together with the
      // login.
      if (!champ(source_, "SESSION").AsString().isEmpty()) {
        champ(nouveau_, "SESSION").SetAsString(TLoginVRK::GenererLogin(
            nouvelId, champ(source_, "NOM").AsString(), champ(source_, "PRENOM").AsString()));
        champ(nouveau_, "MOT_PASSE").SetAsString(TLoginVRK::NouveauMotPasse());
      }
      // Guardians: a copy of each, once for links holding the same id.
      QHash<int, int> copies;
      // Links holding guardians 12, 12 and 15 make two copies, say 90 and 91, and the new links
      // read 90, 90 and 91. A null link or an id of 0 or less is passed over and stays unset in
      // the copy.
      for (const QString& lien : TCopyIndividuDatamod::LiensResponsables) {
        const Field* f = source_.FindField(lien);
        if (!f || f->IsNull() || f->AsInteger() <= 0) continue;
        const int ancien = f->AsInteger();
        if (!copies.contains(ancien)) copies.insert(ancien, copierResponsable(*c, ancien));
        nouveau_.FieldByName(lien).SetAsInteger(copies.value(ancien));
      }
      nouveau_.Post();
      nouveau_.ApplyUpdates(-1);

      // This inner catch keeps a wallet error from reaching the transaction, which would undo the
      // whole copy. When the first wallet fails, the second is not tried.
      try {
        TCDMMonnaie* monnaie = CDMMonnaie();
        if (!monnaie) throw Error(QStringLiteral("Module des porte-monnaies non créé"));
        monnaie->CreerPorteMonnaieResto(nouvelId, 1);
        monnaie->CreerPorteMonnaieResto(nouvelId, 2);
      } catch (const std::exception& e) {
        AfficheMessage(QStringLiteral("Erreur à la création des porte monnaies : ") + MessageException(e));
      }

      // His scholarship record, one: the first by ID, the one his file shows
      // and saves (an older database may hold more than one).
      ouvrir(dependant_, QStringLiteral("select first 1 * from BOURSE_INDIV where individu = :ID order by ID"), source);
      const bool sansBourse = dependant_.IsEmpty();
      copierLignes(QStringLiteral("BOURSE_INDIV"), QStringLiteral("select * from BOURSE_INDIV where individu = 0 "),
                   nullptr);
      // The copy gets a record even when the source has none. nouveau_ can be reused here because
      // the individual's row has already been applied.
      if (sansBourse) {
        nouveau_.Close();
        nouveau_.OpenSQL(QStringLiteral("select * from BOURSE_INDIV where individu = 0 "));
        nouveau_.Append();
        champ(nouveau_, "ID").SetAsInteger(c->NouvelId(QStringLiteral("BOURSE_INDIV")));
        champ(nouveau_, "INDIVIDU").SetAsInteger(nouvelId);
        nouveau_.Post();
        nouveau_.ApplyUpdates(-1);
      }
      // In these two tables the owner is the pair regroupement 5 and valeur, not an INDIVIDU
      // column, hence the "VALEUR" handed to copierLignes.
      for (const char* table : {"ACCES", "SUSPENSION"}) {
        const QString t = QLatin1String(table);
        ouvrir(dependant_, QStringLiteral("select * from ") + t + QStringLiteral(" where regroupement = 5 and valeur = :ID"),
               source);
        const QHash<int, int> nouveaux =
            copierLignes(t, QStringLiteral("select * from ") + t + QStringLiteral(" where id = 0"), "VALEUR");
        // A rule without its readers would grant every reader.
        if (t == QLatin1String("ACCES"))
          for (auto it = nouveaux.begin(); it != nouveaux.end(); ++it) {
            // The key is the source rule's id, used to read its readers; the value is the new
            // rule's id, which owns the copied readers. Reopening dependant_ does no harm, as its
            // rules are already copied.
            ouvrir(dependant_, QStringLiteral("select * from ACCES_LECTEURS where acces = :ID"), it.key());
            copierLignes(QStringLiteral("ACCES_LECTEURS"), QStringLiteral("select * from ACCES_LECTEURS where id = 0"),
                         "ACCES", it.value());
          }
      }
    });
    return nouvelId;
  }

private:
  static Field& champ(DataSet& ds, const char* nom) { return ds.FieldByName(QLatin1String(nom)); }

  static void ouvrir(TZylClientDataSet& ds, const QString& sql, int id) {
    ds.Close();
    ds.SetText(sql);
    ds.Params()[0].SetAsInteger(id);
    ds.Open();
  }

  // Works on two datasets of its own, because copier calls it while source_ is being read and
  // nouveau_ holds a row not yet posted.
  int copierResponsable(Tcdm& c, int ancien) {
    TZylClientDataSet lu, copie;
    for (TZylClientDataSet* ds : {&lu, &copie}) LierDataset(*ds);
    ouvrir(lu, QStringLiteral("select * from RESPONSABLE where id = :ID"), ancien);
    if (lu.IsEmpty()) throw Error(QStringLiteral("Responsable inexistant : ") + QString::number(ancien));
    copie.OpenSQL(QStringLiteral("select * from responsable where id = 0 "));
    copie.Append();
    CopyFieldValuesExcept(lu, copie, {QStringLiteral("ID")});
    const int id = c.NouvelId(QStringLiteral("responsable"));
    champ(copie, "ID").SetAsInteger(id);
    copie.Post();
    copie.ApplyUpdates(-1);
    return id;
  }

  // The rows of dependant_ into `table` with new ids of that name; the
  // owner column (INDIVIDU, or `colonneValeur`) takes `proprietaire`, by
  // default the new individual. Returns each source id's new one.
  QHash<int, int> copierLignes(const QString& table, const QString& vide, const char* colonneValeur,
                               int proprietaire = 0) {
    TZylClientDataSet cible;
    LierDataset(cible);
    cible.OpenSQL(vide);
    QHash<int, int> nouveaux;
    for (dependant_.First(); !dependant_.Eof(); dependant_.Next()) {
      cible.Append();
      CopyFieldValuesExcept(dependant_, cible, {QStringLiteral("ID")});
      const int id = cdm()->NouvelId(table);
      nouveaux.insert(champ(dependant_, "ID").AsInteger(), id);
      champ(cible, "ID").SetAsInteger(id);
      // An owner of 0 stands for the new individual, so a caller passes an id just for rows that
      // hang off something else, such as the readers of a rule.
      champ(cible, colonneValeur ? colonneValeur : "INDIVIDU").SetAsInteger(proprietaire ? proprietaire : nouvelIndividu());
      cible.Post();
    }
    cible.ApplyUpdates(-1);
    return nouveaux;
  }

  int nouvelIndividu() const { return nouvelIndividu_; }

  TZylClientDataSet source_, nouveau_, dependant_;
  int nouvelIndividu_ = 0;
};

}  // namespace

// A new Copie for each call, so nothing is carried over from one copy to the next.
int TCopyIndividuDatamod::CopierIndividu(int source) { return Copie().copier(source); }
