/*
 * Translates access rules between their ACCES columns and the kinds the weekly plans draw, and
 * holds the queries and checks behind the access lists and the slot dialog. A row's regroupement
 * and type become one kind through PlanningKind, which also gives the colour, captions and columns
 * for that kind. Short reads go through the central module's SelectCDS, a dataset shared by its
 * callers, so a result must be copied out before the next read. Functions that walk several rows
 * open a local dataset on the global connection instead. Failed checks are raised as errors whose
 * text is meant for the user.
 */
#include "access/details_acces.h"
#include "app/data/cdm.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "reports/dm.h"
#include <QtCore/QRegularExpression>

namespace {
// Turns an absent central module into an error, so callers can use the reference without a test.
// GroupeIndividu calls cdm() itself because it answers 0 in that case.
Tcdm& module() {
  Tcdm* c = cdm();
  if (!c) throw Error(QStringLiteral("Module central non créé"));
  return *c;
}
// Ids enter the SQL text through this conversion from an integer, so what is spliced can only be
// digits with perhaps a minus sign.
QString n(qint64 v) { return QString::number(v); }
}  // namespace

// ---------------------------------------------------------------- kinds

int PlanningKind::FromRow(int regroupement, int typeAcces) {
  // The regroupement tells who owns the rule, and for individuals and groups the type then splits
  // allowed from forbidden. Only type 2 counts as allowed; every other type falls on the forbidden
  // side. So (4, 2) gives 5, (4, 3) gives 6, (5, 1) gives 4 and (1, 1) gives 0.
  switch (regroupement) {
    case 3: return Regime;
    case 2: return Division;
    case 5: return typeAcces == 2 ? Individu : Exclusif;
    case 4: return typeAcces == 2 ? GroupeAutorise : GroupeInterdit;
    default: return 0;
  }
}

int PlanningKind::Row(int kind) {
  // Individual and group rules share rows: the allowing kinds on 2, the excluding ones on 3. An
  // unknown kind gives -1, to be tested before it is used as an offset.
  switch (kind) {
    case Regime: return 0;
    case Division: return 1;
    case Individu: case GroupeAutorise: return 2;
    case Exclusif: case GroupeInterdit: return 3;
    default: return -1;
  }
}

quint32 PlanningKind::Colour(int kind) {
  // The low byte is red, so 0xFF0000 is blue and 0x8080FF a light red. TFDetailsAcces::SetColour
  // unpacks the value in that order.
  switch (kind) {
    case Regime: return 0xFF0000;
    case Division: return 0xF0CAA6;
    case Individu: case GroupeAutorise: return 0x808000;
    case Exclusif: case GroupeInterdit: return 0x8080FF;
    default: return 0x808080;
  }
}

QString PlanningKind::Label(int kind) {
  switch (kind) {
    case Regime: return QStringLiteral("régime");
    case Division: return QStringLiteral("division");
    case Individu: return QStringLiteral("individu");
    case Exclusif: return QStringLiteral("exclusif");
    case GroupeAutorise: return QStringLiteral("autorisé");
    case GroupeInterdit: return QStringLiteral("interdit");
    default: return QString();
  }
}

QString PlanningKind::Caption(int kind) {
  switch (kind) {
    case Regime: return QStringLiteral("Accès régime");
    case Division: return QStringLiteral("Accès division");
    case Individu: return QStringLiteral("Accès individu");
    case Exclusif: return QStringLiteral("Accès exclusif");
    case GroupeAutorise: return QStringLiteral("Accès groupe autorisé");
    case GroupeInterdit: return QStringLiteral("Accès groupe interdit");
    default: return QString();
  }
}

int PlanningKind::TypeAcces(int kind) {
  // Together with Regroupement this is the inverse of FromRow for the six kinds: GroupeInterdit is
  // written as type 3, regroupement 4, and reads back as 6. Kind 0 has no such round trip: it
  // gives type 1 and regroupement 5, which FromRow reads as Exclusif, so the kind has to be chosen
  // before a rule is written.
  switch (kind) {
    case Individu: case GroupeAutorise: return 2;
    case Exclusif: case GroupeInterdit: return 3;
    default: return 1;
  }
}

int PlanningKind::Regroupement(int kind) {
  switch (kind) {
    case Regime: return 3;
    case Division: return 2;
    case GroupeAutorise: case GroupeInterdit: return 4;
    default: return 5;
  }
}

QString LibelleTarif(int forfaitTicket, const QString& prix, bool prepaiement) {
  // An unknown type leaves this empty but the separating space stays: (0, "3,00", false) gives "
  // 3,00 Postpaiement".
  QString type;
  if (forfaitTicket == 1) type = QStringLiteral("Forfait");
  else if (forfaitTicket == 2) type = QStringLiteral("Ticket");
  return type + QLatin1Char(' ') + prix + QLatin1Char(' ') +
         (prepaiement ? QStringLiteral("Prepaiement") : QStringLiteral("Postpaiement"));
}

// ---------------------------------------------------------------- the rule record

void TDetailsAcces::Charger(int id) {
  // The joins on prestation and regroupement are inner, so a rule lacking either counts as absent.
  // The reader joins are outer and may repeat the rule once for each reader; the first row is
  // enough, since only the rule's own columns are read. ReaderId and TariffText are left as they
  // were.
  TZylClientDataSet& q = module().SelectCDS;
  q.OpenSQL(QStringLiteral("select a.*, r.designation fromdes, p.designation prestationdes, l.designation lecteurdes "
                           " from acces a  join prestation p  on a.prestation = p.id  join regroupement r on r.id = "
                           "a.regroupement  left join ACCES_LECTEURS al on al.acces=a.id  left join LECTEUR l on "
                           "al.lecteur = l.id  where a.id = ") +
            n(id));
  q.First();
  if (q.Eof()) {
    q.Close();
    return;
  }
  AccessId = q.FieldByName(QStringLiteral("ID")).AsInteger();
  PrestationId = q.FieldByName(QStringLiteral("PRESTATION")).AsInteger();
  Debut = q.FieldByName(QStringLiteral("DEBUT")).AsDateTime();
  Fin = q.FieldByName(QStringLiteral("FIN")).AsDateTime();
  const int kind = PlanningKind::FromRow(q.FieldByName(QStringLiteral("REGROUPEMENT")).AsInteger(),
                                         q.FieldByName(QStringLiteral("TYPE_ACCES")).AsInteger());
  if (kind) Kind = kind;
  // 0 stands for no tariff, the same id as the empty item that PlageHoraire::Tarifs puts first.
  TariffId = q.FieldByName(QStringLiteral("TARIF")).IsNull() ? 0 : q.FieldByName(QStringLiteral("TARIF")).AsInteger();
  // One character a day, Monday first, in the order of colonnes: a rule for Monday to Friday gives
  // "1111100". Only the value 1 sets a day, so a null or another number leaves '0'.
  QString jours = QStringLiteral("0000000");
  const char* colonnes[] = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI", "DIMANCHE"};
  for (int k = 0; k < 7; ++k)
    if (q.FieldByName(QLatin1String(colonnes[k])).AsInteger() == 1) jours[k] = QLatin1Char('1');
  Days = jours;
  q.Close();
}

// ---------------------------------------------------------------- access lists

namespace {
// A rule with two readers comes out as two rows, and a rule without a reader as one row with a
// null lecteur. The casts keep the time of day and drop the date. The text ends before the where
// clause, which each caller adds.
const QString SelectListe = QStringLiteral(
    "select a.id, a.type_acces, a.regroupement, r.designation fromdes, p.designation prestation, l.designation "
    "lecteur,  a.lundi, a.mardi, a.mercredi, a.jeudi, a.vendredi, a.samedi, a.dimanche,  cast(a.debut as time) "
    "debut, cast(a.fin as time) fin  from acces a  join prestation p  on a.prestation = p.id  join regroupement r "
    "on r.id = a.regroupement  left join ACCES_LECTEURS al on al.acces=a.id  left join LECTEUR l on al.lecteur = "
    "l.id ");
}

QString ListeAcces::Restriction(int service, int prestation) {
  // The prestation wins over the service when both are given, being the narrower. The text starts
  // with " and", so it can only follow an existing where condition.
  if (prestation >= 1) return QStringLiteral(" and (a.prestation = ") + n(prestation) + QLatin1Char(')');
  if (service > 0)
    return QStringLiteral(" and (a.prestation in (select id from prestation where service = ") + n(service) +
           QStringLiteral("))");
  return QString();
}

QString ListeAcces::SQLIndividu(int individu, int service, int prestation) {
  const QString id = n(individu);
  // The four owner tests sit in one outer pair of parentheses, so that the restriction added
  // behind them applies to all four and not just to the last "or". When the individual has no
  // division, régime or group, the subselect yields null, the comparison is not true and that
  // branch adds no rows.
  return SelectListe + QStringLiteral(" where ((regroupement = 5 and valeur = ") + id + QLatin1Char(')') +
         QStringLiteral(" or (regroupement = 2 and valeur = (select division from individu where id = ") + id +
         QStringLiteral(") ) ") +
         QStringLiteral(" or (regroupement = 3 and valeur = (select regime from individu where id = ") + id +
         QStringLiteral(") ) ") +
         QStringLiteral(" or (regroupement = 4 and valeur = (select groupe from individu where id = ") + id +
         QStringLiteral(") )) ") + Restriction(service, prestation) +
         QStringLiteral(" order by p.designation, r.designation ");
}

QString ListeAcces::SQLGroupe(int groupe, int service, int prestation) {
  return SelectListe + QStringLiteral(" where regroupement = 4 and valeur = (") + n(groupe) + QLatin1Char(')') +
         Restriction(service, prestation);
}

QString ListeAcces::TypeTexte(int regroupement, int typeAcces) {
  // Stricter than FromRow: for a group or an individual only types 2 and 3 get a text, and another
  // type gives an empty one. Other owners get the general word whatever their type.
  if (regroupement == 4) {
    if (typeAcces == 2) return QStringLiteral("Autorisé");
    if (typeAcces == 3) return QStringLiteral("Interdit");
    return QString();
  }
  if (regroupement == 5) {
    if (typeAcces == 2) return QStringLiteral("Accès individuel");
    if (typeAcces == 3) return QStringLiteral("Accès exclusif");
    return QString();
  }
  return QStringLiteral("Accès");
}

QString ListeAcces::Legende(int service, int prestation) {
  TZylClientDataSet& q = module().SelectCDS;
  // Tests the prestation before the service, as Restriction does, so the caption names the same
  // narrowing as the list applies.
  if (prestation > 0)
    return QStringLiteral("Accés de la prestation : ") +
           q.GetSQLString(QStringLiteral("select designation from prestation where id = ") + n(prestation));
  if (service > 0)
    return QStringLiteral("Accés du service : ") +
           q.GetSQLString(QStringLiteral("select designation from service where id = ") + n(service));
  return QString();
}

bool ListeAcces::SupprimerAccesIndividu(int id, int regroupement) {
  // The order matters: no row selected ends quietly, a row of another owner is refused with an
  // error, and the user is asked only about a deletion that is allowed. Rules from a division,
  // régime or group also appear in the individual's list, and deleting one there would change the
  // access of others.
  if (id == 0) return false;
  if (regroupement != 5) throw Error(QStringLiteral("Vous ne pouvez supprimer que des accés attribués à l'individu"));
  if (!ConfirmerOuiNon(QStringLiteral("Confirmer la suppression de cet accés ?"), true)) return false;
  // The reader rows stay: the decision never reads a reader row without its
  // rule, and other workstations' lists of readers keep their history.
  TZylClientDataSet exec;
  BindToGlobalConnection(exec);
  exec.InWriteTransaction([&] { exec.ExecSQL(QStringLiteral("delete from acces where id = ") + n(id)); });
  return true;
}

int ListeAcces::GroupeIndividu(int individu) {
  Tcdm* c = cdm();
  if (!c) return 0;
  TZylClientDataSet& q = c->SelectCDS;
  q.Reset();
  q.SetText(QStringLiteral("select GROUPE from INDIVIDU where ID = :ID"));
  q.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu);
  q.Open();
  return q.RecordCount() > 0 && q.FieldCount() > 0 ? ZylVariantToInteger(q.Fields(0).Value()) : 0;
}

QList<QPair<int, QString>> ListeAcces::PrestationsAChoisir(const QList<int>& ids) {
  QStringList liste;
  for (int id : ids) liste << n(id);
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Numbers only: spliced as such.
  ds.OpenSQL(liste.isEmpty() ? QStringLiteral("select ID, DESIGNATION from PRESTATION")
                             : QStringLiteral("select ID, DESIGNATION from PRESTATION where ID in (") +
                                   liste.join(QLatin1Char(',')) + QLatin1Char(')'));
  QList<QPair<int, QString>> prestations;
  // Fields are read by position, so the select must keep the id first and the designation second.
  for (ds.First(); !ds.Eof(); ds.Next()) prestations.append({ds.Fields(0).AsInteger(), ds.Fields(1).AsString()});
  return prestations;
}

// ---------------------------------------------------------------- the slot dialog's rules

bool PlageHoraire::LireHeure(const QString& texte, DateTime& heure) {
  // Each part may have one or two digits with spaces around them, because the masked field can
  // hold blanks: " 8: 5" reads as 08:05. A missing hour or minute does not match.
  static const QRegularExpression forme(QStringLiteral("^\\s*(\\d{1,2})\\s*:\\s*(\\d{1,2})\\s*$"));
  const QRegularExpressionMatch m = forme.match(texte);
  if (!m.hasMatch()) return false;
  const int h = m.captured(1).toInt();
  const int mn = m.captured(2).toInt();
  // The pattern lets 99:99 through, so the range is tested here. 24:00 is refused; the end of the
  // day is entered as 00:00. On failure heure keeps its value.
  if (h > 23 || mn > 59) return false;
  heure = DateTime::fromTime(h, mn);
  return true;
}

PlageHoraire::Verdict PlageHoraire::Verifier(const QString& debut, const QString& fin, const QList<bool>& jours,
                                             int kindChoisi) {
  // The input mask leaves its colon in the text of an empty field, so the colon is removed before
  // testing for blank.
  auto vide = [](const QString& t) { return QString(t).remove(QLatin1Char(':')).trimmed().isEmpty(); };
  // Only two blank times mean nothing to do. With one of them blank, the matching reading below
  // fails and names the field.
  if (vide(debut) && vide(fin)) return Verdict::Rien;
  DateTime d, f;
  if (!LireHeure(debut, d)) throw Error(QStringLiteral("Heure de début incorrecte"));
  if (!LireHeure(fin, f)) throw Error(QStringLiteral("Heure de fin incorrecte"));
  // An end at 00:00 is the end of the day, after any start.
  if (d > f && f.msOfDay() != 0) throw Error(QStringLiteral("L'heure de début est supérieure à l'heure de fin"));
  if (!jours.contains(true))
    throw Error(QStringLiteral("Validation annulée - Veuillez selectionner au moins un jour de passage"));
  if (kindChoisi <= 0) throw Error(QStringLiteral("Validation annulée - Veuillez selectionner un type d'accès"));
  return Verdict::Valide;
}

QList<QPair<QString, QString>> PlageHoraire::Tarifs(int regime, int prestation) {
  QList<QPair<QString, QString>> items{{QStringLiteral("0"), QString()}};
  Tcdm& c = module();
  const QString q = c.SelectCDS.GetSQLString(QStringLiteral("select TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
  const int trimestre = q.toInt();
  // The quarter becomes part of a column name, TARIF1 to TARIF3, so anything else must stop here.
  // An empty or non-numeric setting converts to 0 and leaves just the empty item.
  if (trimestre < 1 || trimestre > 3) return items;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(QStringLiteral("select id,FORFAIT_TICKET,PREPAIEMENT,TARIF") + n(trimestre) +
             QStringLiteral(" from TARIF  where prestation=") + n(prestation) + QStringLiteral(" and regime=") +
             n(regime));
  for (ds.First(); !ds.Eof(); ds.Next())
    items.append({ds.Fields(0).AsString(), LibelleTarif(ds.Fields(1).AsInteger(), MontantToStr(ds.Fields(3).AsMoney()),
                                                        ds.Fields(2).AsInteger() != 0)});
  return items;
}

QPair<QString, QString> PlageHoraire::Tarif(int id) {
  Tcdm& c = module();
  const int trimestre = c.GetTrimestreCourant();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Unlike Tarifs, an out-of-range quarter is brought to the nearest bound: 0 reads TARIF1 and 4
  // reads TARIF3, so an existing tariff still gets a label.
  ds.OpenSQL(QStringLiteral("select id,FORFAIT_TICKET,PREPAIEMENT,TARIF") + n(qBound(1, trimestre, 3)) +
             QStringLiteral(" from TARIF where id=") + n(id));
  ds.First();
  if (ds.Eof()) return {n(id), QString()};
  return {n(id), LibelleTarif(ds.Fields(1).AsInteger(), MontantToStr(ds.Fields(3).AsMoney()), ds.Fields(2).AsInteger() != 0)};
}

QList<QPair<int, QString>> PlageHoraire::Lecteurs(int prestation) {
  QList<QPair<int, QString>> out;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Both queries return id then designation, so one reader serves them; it closes the dataset so
  // that the second can reuse it.
  auto lire = [&](const QString& sql) {
    ds.OpenSQL(sql);
    for (ds.First(); !ds.Eof(); ds.Next()) out.append({ds.Fields(0).AsInteger(), ds.Fields(1).AsString()});
    ds.Close();
  };
  lire(QStringLiteral("select l.id,l.designation from prestation_lecteur pl  join lecteur l on pl.lecteur=l.id where "
                      "pl.prestation=") +
       n(prestation));
  // The service's readers are offered only when no reader is linked to the prestation. With the
  // rows of DeuxDejeuners, 12200 gives its linked readers 12204 and 12206, while 12201 has no link
  // and gives the readers of service 1, 12205 among them.
  if (out.isEmpty())
    lire(QStringLiteral("select l.id, l.designation from LECTEUR l  join PRESTATION p on P.service=l.service and p.id=") +
         n(prestation));
  return out;
}

QStringList PlageHoraire::IdsLecteurs(const QStringList& designations) {
  QStringList ids;
  TDM* dm = DM();
  if (!dm) throw Error(QStringLiteral("Module des états non créé"));
  for (const QString& d : designations) {
    const int id = FindIdByFieldValue(dm->CDSOngletDiversLecteur, d, QStringLiteral("designation"));
    // A designation that is not found is skipped, so the result can be shorter than the input and
    // must not be matched to it by position.
    if (id > 0) ids << n(id);
  }
  return ids;
}

QString PlageHoraire::Titre(int prestation, int service) {
  const QString designation =
      module().SelectCDS.GetSQLString(QStringLiteral("select designation from PRESTATION where ID =") + n(prestation));
  // The bounds are tested before the conversion to size_t, which would turn a negative service
  // into a huge index. Outside them the title simply ends without a service name.
  const QString nomService =
      service > 0 && service < int(DesignationsServices.size()) ? DesignationsServices[size_t(service)] : QString();
  return QStringLiteral("Prestation ") + designation + QStringLiteral(" du service ") + nomService;
}
