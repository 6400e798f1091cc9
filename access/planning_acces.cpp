/*
 * Builds the weekly access planning from the ACCES rules of the chosen owners and writes back the
 * changes made to it. SetOwnerFilter keeps the owners, makes the SQL filter and reloads; loading
 * turns each rule into one bar per day it covers, and for an individual adds the bars of the
 * resulting access. Writes run in transactions on the dataset given by exec(). Imports and
 * deletions by owner reload at once, while Apply only notes the reload in PendingReload. Creer has
 * to run first for the hints to carry the designations.
 */
#include "access/planning_acces.h"
#include "access/acces_individu.h"
#include "app/data/cdm.h"
#include "app/session/droits_actions.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "platform/base/errors.h"
#include "platform/data/params.h"
#include <QtCore/QDateTime>
#include <cmath>

namespace {
// Throws instead of returning null, so the callers can chain straight on to the module's members.
Tcdm& module() {
  Tcdm* c = cdm();
  if (!c) throw Error(QStringLiteral("Module central non créé"));
  return *c;
}
QString n(qint64 v) { return QString::number(v); }

// An owner or prestation id on its way into the SQL text: empty, or an integer.
QString idVerifie(const QString& texte) {
  const QString t = texte.trimmed();
  if (t.isEmpty()) return t;
  bool ok = false;
  const qint64 v = t.toLongLong(&ok);
  if (!ok) throw Error(QStringLiteral("Identifiant incorrect : ") + texte);
  // The parsed number is printed again rather than the text passed on: " 12 " gives "12", and
  // "12a" has already thrown.
  return n(v);
}

// The readers of a rule, one bound statement for them all (a null reader stays null).
void insererLecteurs(TZylClientDataSet& e, int acces, const QList<QVariant>& lecteurs) {
  for (const QVariant& l : lecteurs) {
    e.Close();
    // The dataset is shared with the caller and may still hold another statement, so the text is
    // set before the parameters are looked up.
    e.SetText(QStringLiteral("insert into acces_lecteurs (id,acces,lecteur) values (gen_id(acces_lecteurs,1),:ACCES,:LECTEUR)"));
    e.Params().ParamByName(QStringLiteral("ACCES")).SetAsInteger(acces);
    Param& p = e.Params().ParamByName(QStringLiteral("LECTEUR"));
    if (l.isNull()) p.Clear();
    else p.SetAsLargeInt(l.toLongLong());
    e.Execute();
  }
}

// The time of day as a fraction of the day.
double fraction(const DateTime& t) { return double(t.msOfDay()) / double(DateTime::MsPerDay); }
// With the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int arrondi(double v) { return int(std::nearbyint(v)); }

// A dialog time on 30/12/1899, quoted by the one helper.
QString heureSQL(const QString& hhmm) {
  DateTime t;
  // Apply converts its times before it opens a transaction, so an unreadable one stops it with
  // nothing written.
  if (!PlageHoraire::LireHeure(hhmm, t)) throw Error(QStringLiteral("Heure incorrecte : ") + hhmm);
  return VarToQuotedSqlValue(QDateTime(QDate(1899, 12, 30), t.toQTime()));
}

// The index is the day number used by the bars, the Days text and the dialog's Jours: Monday is 0.
// FERIE stays last so that a loop over seven days leaves it out; the queries select that column
// for the Ferie variant alone.
const char* const ColonnesJours[] = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI", "DIMANCHE", "FERIE"};


// Gives the rule's id ahead of its insert, because the reader rows written next have to carry it.
int nouvelIdAcces() {
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw Error(QStringLiteral("Module serveur non créé"));
  return serveur->GetNewId(QStringLiteral("ACCES")).toInt();
}

bool consent(const QString& question) {
  // Any answer other than No counts as agreement, whereas the deletion in Apply asks for an
  // explicit Yes.
  return AfficheMessageDlg(question, MessageKind::Question, MsgButton::Oui | MsgButton::Non) != ModalResult::mrNo;
}
}  // namespace

QString SlotKey::Name() const {
  // Block 0, day 2, row 1, slot 0 gives "Acces_0_2_1_0", which FromName splits back into the same
  // four numbers.
  return QStringLiteral("Acces_%1_%2_%3_%4").arg(Block).arg(Day).arg(Row).arg(Slot);
}

bool SlotKey::FromName(const QString& name, SlotKey& key) {
  const QStringList parts = name.split(QLatin1Char('_'));
  if (parts.size() != 5 || parts[0] != QLatin1String("Acces")) return false;
  bool ok[4];
  // A wrong prefix or number of parts leaves key untouched, but from here on it is overwritten
  // even when a part is not a number. Callers must look at the result before using it.
  key = {parts[1].toInt(&ok[0]), parts[2].toInt(&ok[1]), parts[3].toInt(&ok[2]), parts[4].toInt(&ok[3])};
  return ok[0] && ok[1] && ok[2] && ok[3];
}

// Red sits in the low byte and blue in the third: 0x008000 has red 0, green 128 and blue 0.
int RougeDe(quint32 c) { return int(c & 0xFF); }
int VertDe(quint32 c) { return int((c >> 8) & 0xFF); }
int BleuDe(quint32 c) { return int((c >> 16) & 0xFF); }

TPlanningAccesModel::TPlanningAccesModel(PlanningVariant variant) : variant_(variant) {}
TPlanningAccesModel::~TPlanningAccesModel() = default;

// The writes run on a dataset of the program's connection: the reads made
// inside a write see what it wrote, and an error undoes all of it.
TZylClientDataSet& TPlanningAccesModel::exec() {
  if (!ecriture_) ecriture_ = std::make_unique<TZylClientDataSet>();
  // Binds only a dataset that has no connection yet, so later calls keep the one in use, and with
  // it any transaction under way.
  if (!ecriture_->BoundSQLConnection() && !ecriture_->BoundIBDatabase()) BindToGlobalConnection(*ecriture_);
  return *ecriture_;
}

void TPlanningAccesModel::Creer() {
  // Read once here and used by Editable for the inherited rules; a change of the parameter shows
  // after the next Creer.
  CanModifyHeritedAccess = module().GetParam(QStringLiteral("GUI"), QStringLiteral("CanMofifiedHeritedAccess")) ==
                           QLatin1String("1");
  // The designations are cached for all prestations, so loading a block needs no query for its
  // name.
  designations_.clear();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(QStringLiteral("select * from prestation"));
  for (ds.First(); !ds.Eof(); ds.Next())
    designations_.insert(ds.FieldByName(QStringLiteral("ID")).AsInteger(),
                         ds.FieldByName(QStringLiteral("DESIGNATION")).AsString());
}

int TPlanningAccesModel::SelectedPrestation() const {
  // An index outside the list reads as 0, the same answer as the "Toutes" entry.
  if (SelectedPrestationIndex < 0 || SelectedPrestationIndex >= Prestations.size()) return 0;
  return Prestations[SelectedPrestationIndex].first.toInt();
}

QStringList TPlanningAccesModel::GetPrestationIds() const {
  QStringList ids;
  // Starts at 1 to pass over "Toutes", which FillPrestations puts first.
  for (int i = 1; i < Prestations.size(); ++i) ids << Prestations[i].first;
  return ids;
}

bool TPlanningAccesModel::SelectPrestation(const QString& id) {
  for (int i = 0; i < Prestations.size(); ++i)
    if (Prestations[i].first == id) {
      SelectedPrestationIndex = i;
      return true;
    }
  // An unknown id leaves the current selection as it was.
  return false;
}

// ---------------------------------------------------------------- owner filter

void TPlanningAccesModel::SetOwnerFilter(const QString& individu, const QString& regime, const QString& division,
                                         const QString& groupe, const QStringList* prestations) {
  // The owners are checked once here, since the other methods join these members directly into
  // their SQL text.
  Individu = idVerifie(individu);
  Regime = idVerifie(regime);
  Division = idVerifie(division);
  Groupe = idVerifie(groupe);
  IsIndividu = !Individu.isEmpty();
  // A null pointer keeps the current prestation filter; an empty list removes it.
  if (prestations) {
    QStringList ids;
    for (const QString& p : *prestations) ids << idVerifie(p);
    ids.removeAll(QString());
    PrestationFilter = ids;
  }
  QStringList clauses;
  // The regroupement codes name the owner's kind: 2 division, 3 regime, 4 group, 5 individual.
  // Regime 3 with individual 12 gives "((a.regroupement=3 and a.valeur=3) or (a.regroupement=5 and
  // a.valeur=12))". The outer parentheses are needed because further conditions are joined with
  // "and".
  if (!Regime.isEmpty()) clauses << QStringLiteral("(a.regroupement=3 and a.valeur=") + Regime + QLatin1Char(')');
  if (!Division.isEmpty()) clauses << QStringLiteral("(a.regroupement=2 and a.valeur=") + Division + QLatin1Char(')');
  if (!Groupe.isEmpty() && variant_ != PlanningVariant::Ferie)
    clauses << QStringLiteral("(a.regroupement=4 and a.valeur=") + Groupe + QLatin1Char(')');
  if (!Individu.isEmpty()) clauses << QStringLiteral("(a.regroupement=5 and a.valeur=") + Individu + QLatin1Char(')');
  // With no owner a condition is still produced, so the queries do not widen to the rules of all
  // owners.
  OwnerFilter = clauses.isEmpty() ? QStringLiteral(" a.valeur=0 ")
                                  : QLatin1Char('(') + clauses.join(QStringLiteral(" or ")) + QLatin1Char(')');
  if (!PrestationFilter.isEmpty())
    OwnerFilter += QStringLiteral(" and a.prestation in (") + PrestationFilter.join(QLatin1Char(',')) +
                   QStringLiteral(") ");
  // Both flags are reset on each call; a caller that wants to keep CumulSeul has to save it, as
  // DeleteOwnerAccesses does.
  CumulSeul = IsIndividu;
  CumulVisible = IsIndividu;
  // Must be known before the reload below, because layCumul passes it on to the computation.
  if (variant_ == PlanningVariant::Individu && IsIndividu)
    GroupHasRules = module().AccesGroupeIndividu(Individu.toInt());
  ReloadService();
}

QString TPlanningAccesModel::FillPrestationsSQL(int service) const {
  const QString s = n(service);
  // The Ferie variant disregards the group, in step with SetOwnerFilter, which gives the group no
  // clause there.
  const bool sansProprietaireGroupe =
      variant_ == PlanningVariant::Ferie ? Division.isEmpty() : (Division.isEmpty() && Groupe.isEmpty());
  QString sql;
  // A regime on its own lists the prestations of the service whether or not they have a rule,
  // narrowed by the prestation filter.
  if (!IsIndividu && !Regime.isEmpty()) {
    sql = QStringLiteral("select id,designation from PRESTATION p where p.service = ") + s;
    if (!PrestationFilter.isEmpty())
      sql += QStringLiteral(" and p.id in (") + PrestationFilter.join(QLatin1Char(',')) + QLatin1Char(')');
  } else if (IsIndividu || sansProprietaireGroupe) {
    // Here only prestations that already have a rule of these owners are listed. Several rules may
    // share a prestation, hence the distinct, and the alias a is required by OwnerFilter.
    sql = QStringLiteral("select distinct a.prestation, p.designation from acces a left join prestation p on "
                         "p.id=a.prestation ") +
          (OwnerFilter.isEmpty() ? QStringLiteral(" where a.prestation is null") : QStringLiteral(" where ") + OwnerFilter) +
          QStringLiteral(" and p.service = ") + s;
  } else {
    sql = QStringLiteral("select id,designation from PRESTATION p where p.service = ") + s;
  }
  // Each form above names the table p and returns the id first and the designation second, as
  // FillPrestations reads them by position.
  return sql + QStringLiteral(" order by p.designation");
}

void TPlanningAccesModel::FillPrestations(int service) {
  // The id "0" is what SelectedPrestation, ReloadPrestation and DeleteOwnerAccesses take to mean
  // the whole service.
  Prestations = {{QStringLiteral("0"), QStringLiteral("Toutes")}};
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(FillPrestationsSQL(service));
  for (ds.First(); !ds.Eof(); ds.Next()) Prestations.append({ds.Fields(0).AsString(), ds.Fields(1).AsString()});
  SelectedPrestationIndex = 0;
}

// ---------------------------------------------------------------- loading

void TPlanningAccesModel::ReloadService() {
  // Refilling the list also puts the selection back on "Toutes".
  FillPrestations(SelectedService);
  FreeBars();
  QList<int> prestations;
  {
    // SelectCDS is shared through the central module, so the ids are copied out and it is closed
    // before the blocks are loaded.
    TZylClientDataSet& q = module().SelectCDS;
    q.OpenSQL(QStringLiteral("select id, designation from PRESTATION where service = ") + n(SelectedService));
    for (q.First(); !q.Eof(); q.Next()) prestations << q.Fields(0).AsInteger();
    q.Close();
  }
  // The blocks already drawn stay when a service holds too many prestations.
  struct Fin {
    TPlanningAccesModel& m;
    // Runs on leaving the method, also when LoadPlanning throws, so the view is told of the blocks
    // that were loaded. PendingReload is cleared first, so OnReload finds no reload waiting.
    // OnReload must let no exception out, because destructors are noexcept.
    ~Fin() {
      m.PendingReload.clear();
      if (m.OnReload) m.OnReload();
    }
  } fin{*this};
  // The position in the list becomes the block number, which is what the limit in LoadPlanning
  // counts.
  for (int i = 0; i < prestations.size(); ++i) LoadPlanning(prestations[i], i);
}

void TPlanningAccesModel::ReloadPrestation(int prestation) {
  // Prestation 0 stands for "Toutes" and takes the path of the whole service.
  if (prestation == 0) {
    ReloadService();
    return;
  }
  // All blocks go, not just this prestation's, since it is then drawn alone in block 0.
  FreeBars();
  struct Fin {
    TPlanningAccesModel& m;
    ~Fin() {
      m.PendingReload.clear();
      if (m.OnReload) m.OnReload();
    }
  } fin{*this};
  LoadPlanning(prestation, 0);
}

void TPlanningAccesModel::FreeBars() {
  bars_.clear();
  FreeCumulBars();
}

void TPlanningAccesModel::FreeCumulBars() {
  cumulBars_.clear();
  cumulReaders_.clear();
  // The computed accesses and their readers are dropped together with the bars made from them.
  cumul_.Close();
}

SlotBar* TPlanningAccesModel::Slot(const SlotKey& key) {
  auto it = bars_.find(key);
  // The pointer lasts only as long as the bar: a reload clears bars_, so it must not be kept
  // across one.
  return it == bars_.end() ? nullptr : &it->second;
}

void TPlanningAccesModel::LoadPlanning(int prestation, int block) {
  // Checked before anything is erased, so the blocks loaded earlier remain when this one is
  // refused.
  if (block > MaxBlocks - 1)
    throw Error(QStringLiteral("Erreur : On ne peut afficher plus de 9 prestations par service"));
  const QString designation = designations_.value(prestation);
  for (auto it = bars_.begin(); it != bars_.end();)
    it = it->first.Block == block ? bars_.erase(it) : std::next(it);

  const bool ferie = variant_ == PlanningVariant::Ferie;
  // The number picks one of the columns TARIF1 to TARIF3, so a term outside 1 to 3 is brought back
  // into that range: 0 reads TARIF1.
  const int trimestre = qBound(1, module().GetTrimestreCourant(), 3);
  TZylClientDataSet q;
  BindToGlobalConnection(q);
  // The left joins keep rules without reader or tariff. A rule with two readers comes back as two
  // rows, and so gives two bars on each of its days with the same AccessId.
  q.OpenSQL(QStringLiteral("select a.id,regroupement,type_acces,debut,fin, lundi,mardi,mercredi,jeudi,vendredi,samedi,"
                           "dimanche,") +
            (ferie ? QStringLiteral("ferie,") : QString()) +
            QStringLiteral("  al.lecteur,  t.id as tarif, t.FORFAIT_TICKET,t.PREPAIEMENT,t.TARIF") + n(trimestre) +
            QStringLiteral(" from acces a left join ACCES_LECTEURS al on al.acces=a.id ") +
            QStringLiteral(" left join TARIF t on a.tarif=t.id ") + QStringLiteral(" where a.prestation=") +
            n(prestation) + (OwnerFilter.isEmpty() ? QString() : QStringLiteral(" and ") + OwnerFilter) +
            QStringLiteral(" order by debut"));
  const int jours = DayCount();
  for (q.First(); !q.Eof(); q.Next()) {
    const int regroupement = q.FieldByName(QStringLiteral("REGROUPEMENT")).AsInteger();
    if (ferie && regroupement == 4) continue;
    const int kind = PlanningKind::FromRow(regroupement, q.FieldByName(QStringLiteral("TYPE_ACCES")).AsInteger());
    // Kind 0 means the pair of codes has no row on the planning, so the rule is passed over.
    if (kind == 0) continue;
    const int row = PlanningKind::Row(kind);
    const DateTime debut = q.FieldByName(QStringLiteral("DEBUT")).AsDateTime();
    const DateTime finStockee = q.FieldByName(QStringLiteral("FIN")).AsDateTime();
    // An end of 00:00 closes the day: drawn up to the last minutes of the
    // day, and kept in the record as stored.
    const DateTime fin = finStockee.msOfDay() == 0 ? DateTime::fromDays(double(finStockee.dayNumber()) + 0.999)
                                                   : finStockee;
    // A day is 612 pixels wide: 06:00 is a quarter of it and starts 153 pixels after HourLeft.
    const int left = arrondi(fraction(debut) * 612) + HourLeft;
    // The 64 has to equal HourLeft for the width to match the duration: 06:00 to 12:00 is then 306
    // - 153 = 153 pixels. An end of 00:00, drawn at 0.999 of the day, falls on pixel 611.
    const int width = arrondi(fraction(fin) * 612) - left + 64;
    QString texteJours(jours, QLatin1Char('0'));
    for (int k = 0; k < jours; ++k)
      if (q.FieldByName(QLatin1String(ColonnesJours[k])).AsInteger() == 1) texteJours[k] = QLatin1Char('1');
    const Field& tarif = q.FieldByName(QStringLiteral("TARIF"));
    // A rule without tariff carries 0 and an empty text, and its hint then has no tariff part.
    const int tarifId = tarif.IsNull() ? 0 : tarif.AsInteger();
    QString texteTarif;
    if (tarifId != 0)
      texteTarif = LibelleTarif(q.FieldByName(QStringLiteral("FORFAIT_TICKET")).AsInteger(),
                                MontantToStr(q.FieldByName(QStringLiteral("TARIF") + n(trimestre)).AsMoney()),
                                q.FieldByName(QStringLiteral("PREPAIEMENT")).AsInteger() != 0);
    const Field& lecteurChamp = q.FieldByName(QStringLiteral("LECTEUR"));
    const int lecteur = lecteurChamp.IsNull() ? 0 : lecteurChamp.AsInteger();
    // The hint shows the stored end, so a rule that closes the day reads "à 00:00" and not the
    // minute it is drawn to.
    QString hint = QStringLiteral("Accès ") + PlanningKind::Label(kind) + QStringLiteral(" de ") +
                   debut.toString(QStringLiteral("hh:mm")) + QStringLiteral(" à ") +
                   finStockee.toString(QStringLiteral("hh:mm")) + QStringLiteral(", ") + designation;
    if (lecteur != 0) hint += QStringLiteral(", lecteur ") + n(lecteur);
    if (!texteTarif.isEmpty()) hint += QStringLiteral(", Tarif: ") + texteTarif;
    for (int d = 0; d < jours; ++d) {
      if (texteJours[d] != QLatin1Char('1')) continue;
      // Bars of the same day and row are told apart by Slot alone: the first takes 0, the next 1.
      // The slot has no part in the geometry, so such bars share their row.
      SlotKey key{block, d, row, 0};
      while (bars_.count(key)) ++key.Slot;
      SlotBar bar;
      bar.Rule.AccessId = q.FieldByName(QStringLiteral("ID")).AsInteger();
      bar.Rule.PrestationId = prestation;
      bar.Rule.Debut = debut;
      // The stored end is kept because Apply compares it with the dialog's text; the drawn end
      // would pass for a change.
      bar.Rule.Fin = finStockee;
      bar.Rule.Days = texteJours;
      bar.Rule.Kind = kind;
      bar.Rule.ReaderId = lecteur;
      bar.Rule.TariffId = tarifId;
      bar.Rule.TariffText = texteTarif;
      // Each day takes 32 pixels and each row 8: day 2, row 1 starts 72 pixels below BandTop().
      bar.Geometry = QRect(left, BandTop() + 32 * d + 8 * row, width, 8);
      bar.Colour = PlanningKind::Colour(kind);
      bar.Hint = hint;
      bars_.emplace(key, bar);
    }
  }
  q.Close();
  // The resulting access is computed for one individual and one prestation, so plannings of a
  // regime, division or group have none.
  if (IsIndividu && prestation != 0 && !Individu.isEmpty()) layCumul(prestation);
}

void TPlanningAccesModel::layCumul(int prestation) {
  TZylClientDataSet q;
  BindToGlobalConnection(q);
  // Fills cumul_ and cumulReaders_, from which the bars below are made.
  TAccesIndividuel::ComputeIndividualAccess(q, Individu.toInt(), prestation, cumul_, cumulReaders_,
                                            variant_ == PlanningVariant::Individu, GroupHasRules);
  const int lecteurs = int(cumulReaders_.size());
  // The readers share the height of a day, so bars get thinner as they grow in number: one reader
  // has 16 pixels, four have 8 with an offset of 6, five have 6 with an offset of 5. The divisions
  // are reached with four readers or more, so an empty list divides by nothing.
  int h = 16, e = 8;
  if (lecteurs == 2) h = 10, e = 6;
  else if (lecteurs == 3) h = 8, e = 5;
  else if (lecteurs >= 4) h = 32 / lecteurs, e = 32 / (lecteurs + 1);
  cumulHeight_ = h;
  const int decalage = variant_ == PlanningVariant::Ferie ? 6 : 18;
  const QString designation = designations_.value(prestation);
  for (int v = 0; v < lecteurs; ++v) {
    const int lecteur = cumulReaders_[v].toInt();
    // The computed rows are read again from the start for each reader, so that v gives both the
    // lane and the colour.
    for (cumul_.First(); !cumul_.Eof(); cumul_.Next()) {
      if (cumul_.FieldByName(QStringLiteral("PRESTATION")).AsInteger() != prestation ||
          cumul_.FieldByName(QStringLiteral("LECTEUR")).AsInteger() != lecteur)
        continue;
      CumulBar bar;
      bar.Id = cumul_.FieldByName(QStringLiteral("ID")).AsInteger();
      const int jour = cumul_.FieldByName(QStringLiteral("JOUR")).AsInteger();
      const DateTime debut = cumul_.FieldByName(QStringLiteral("DEBUT")).AsDateTime();
      const DateTime fin = cumul_.FieldByName(QStringLiteral("FIN")).AsDateTime();
      // Same treatment as in LoadPlanning: an end at midnight would otherwise have fraction 0 and
      // lie before the start.
      const double finJour = fin.msOfDay() == 0 ? 0.999 : fraction(fin);
      const int left = arrondi(fraction(debut) * 612) + HourLeft;
      // Lanes are one pixel apart: with two readers h is 10, so the second bar lies 11 pixels
      // under the first.
      bar.Geometry = QRect(left, 32 * jour + e + v * (h + 1) + decalage, arrondi(finJour * 612) - left + 64, h);
      // Starts from green and adds 70 to the low byte, the red one: the second reader gets
      // 0x008046. From the fifth reader on the sum carries into the green byte.
      bar.Colour = 0x008000 + 70u * quint32(v);
      // Reader 0 is worded as "tout lecteur", any reader.
      bar.Hint = QStringLiteral("Cumul de ") + debut.toString(QStringLiteral("hh:mm")) + QStringLiteral(" à ") +
                 fin.toString(QStringLiteral("hh:mm")) + QStringLiteral(", ") + designation +
                 (lecteur != 0 ? QStringLiteral(", lecteur ") + n(lecteur) : QStringLiteral(", tout lecteur "));
      cumulBars_.insert(bar.Id, bar);
    }
  }
}

// ---------------------------------------------------------------- owner-level writes

int TPlanningAccesModel::ownerCount() const {
  // The individual is not counted, as these writes concern the shared owners.
  return int(!Regime.isEmpty()) + int(!Division.isEmpty()) +
         int(!Groupe.isEmpty() && variant_ != PlanningVariant::Ferie);
}

QString TPlanningAccesModel::ownerCondition(int& regroupement, QString& valeur) const {
  // The first owner present wins, in the order regime, division, group. Division 7 without regime
  // gives " and regroupement=2 and valeur=7". With no owner the result is empty and the two
  // outputs keep their values, so callers must test the text or check the owners beforehand.
  if (!Regime.isEmpty()) regroupement = 3, valeur = Regime;
  else if (!Division.isEmpty()) regroupement = 2, valeur = Division;
  else if (!Groupe.isEmpty() && variant_ != PlanningVariant::Ferie) regroupement = 4, valeur = Groupe;
  else return QString();
  return QStringLiteral(" and regroupement=") + n(regroupement) + QStringLiteral(" and valeur=") + valeur;
}

void TPlanningAccesModel::ImportOpeningHours(int prestation, bool ask) {
  if (IsIndividu) return;
  if (variant_ == PlanningVariant::Ferie) {
    // Equal means both missing or both given: the Ferie variant needs exactly one of the two
    // owners.
    if (Regime.isEmpty() == Division.isEmpty()) return;
  } else if (ownerCount() == 0 || ownerCount() == 3) {
    // The other variants accept one or two owners; with two, ownerCondition decides which one
    // receives the rules.
    return;
  }
  int regroupement = 0;
  QString valeur;
  const QString condition = ownerCondition(regroupement, valeur);
  TZylClientDataSet& sel = module().SelectCDS;
  sel.OpenSQL(QStringLiteral("select * from acces where prestation=") + n(prestation) + condition);
  // An owner that already has a rule for this prestation is left alone, and the question is not
  // even asked.
  const bool dejaRegle = !sel.IsEmpty();
  sel.Close();
  if (dejaRegle) return;
  if (ask && !consent(QStringLiteral("Voulez-vous intégrer les heures d'ouverture de la prestation ?"))) return;

  const bool ferie = variant_ == PlanningVariant::Ferie;
  const int jours = DayCount();
  exec().InWriteTransaction([&] {
    TZylClientDataSet heures;
    BindToGlobalConnection(heures);
    // The rows with regroupement 1 hold the prestation's opening hours. An opening with two
    // intervals in heure_acces gives two rows, and so two rules for the owner.
    heures.OpenSQL(QStringLiteral("select a.id, h.heure_debut, h.heure_fin, a.lundi, a.mardi, a.mercredi, a.jeudi, "
                                  "a.vendredi, a.samedi, a.dimanche") +
                   (ferie ? QStringLiteral(", a.ferie") : QString()) +
                   QStringLiteral(" from acces a left join heure_acces h on h.acces=a.id where a.prestation=") +
                   n(prestation) + QStringLiteral(" and a.regroupement=1 "));
    // One text for every row, its values bound.
    QString colonnes, valeurs;
    // Both lists end with a comma because debut and fin follow them. They are built in the same
    // loop, which keeps each column facing its own parameter.
    for (int k = 0; k < jours; ++k) {
      colonnes += QLatin1String(ColonnesJours[k]) + QLatin1Char(',');
      valeurs += QLatin1Char(':') + QLatin1String(ColonnesJours[k]) + QLatin1Char(',');
    }
    const QString insertion = QStringLiteral("insert into acces (id,type_acces,prestation,regroupement,valeur,") +
                              colonnes + QStringLiteral("debut,fin) values (:ID,1,:PRESTATION,:REGROUPEMENT,:VALEUR,") +
                              valeurs + QStringLiteral(":DEBUT,:FIN)");
    // A null hour stays null; otherwise only the time of day is carried over, without the stored
    // date.
    const auto heure = [](Param& p, const Field& f) {
      if (f.IsNull()) p.Clear();
      else p.SetAsDateTime(DateTime::fromQTime(f.AsDateTime().toQTime()));
    };
    TZylClientDataSet lecteurs;
    BindToGlobalConnection(lecteurs);
    // One text serves all the rules: the query is closed, given the next ACCES and opened again on
    // each pass.
    lecteurs.SetText(QStringLiteral("select lecteur from acces_lecteurs where acces=:ACCES"));
    for (heures.First(); !heures.Eof(); heures.Next()) {
      // The id is taken before the insert so that the reader rows go to this
      // rule whatever another workstation inserts meanwhile.
      const int id = nouvelIdAcces();
      TZylClientDataSet& e = exec();
      e.Close();
      // Set again on each pass, because insererLecteurs leaves its own statement in the same
      // dataset.
      e.SetText(insertion);
      ParamList& p = e.Params();
      p.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
      p.ParamByName(QStringLiteral("PRESTATION")).SetAsInteger(prestation);
      p.ParamByName(QStringLiteral("REGROUPEMENT")).SetAsInteger(regroupement);
      p.ParamByName(QStringLiteral("VALEUR")).SetAsLargeInt(valeur.toLongLong());
      for (int k = 0; k < jours; ++k)
        p.ParamByName(QLatin1String(ColonnesJours[k])).SetValue(heures.FieldByName(QLatin1String(ColonnesJours[k])).Value());
      heure(p.ParamByName(QStringLiteral("DEBUT")), heures.FieldByName(QStringLiteral("HEURE_DEBUT")));
      heure(p.ParamByName(QStringLiteral("FIN")), heures.FieldByName(QStringLiteral("HEURE_FIN")));
      e.Execute();
      lecteurs.Close();
      // This is the id of the opening rule being copied; the reader rows are then written under
      // the new id.
      lecteurs.Params().ParamByName(QStringLiteral("ACCES")).SetAsInteger(heures.FieldByName(QStringLiteral("ID")).AsInteger());
      lecteurs.Open();
      QList<QVariant> ids;
      for (lecteurs.First(); !lecteurs.Eof(); lecteurs.Next()) ids << lecteurs.Fields(0).Value();
      lecteurs.Close();
      insererLecteurs(exec(), id, ids);
    }
    heures.Close();
  });
  // Same owners as before: the call serves to rebuild the filter and reload the bars with the
  // imported rules.
  SetOwnerFilter(Individu, Regime, Division, Groupe);
}

void TPlanningAccesModel::DeletePrestationAccesses(int prestation) {
  int regroupement = 0;
  QString valeur;
  const QString condition = ownerCondition(regroupement, valeur);
  // Without this exit the condition would name the prestation alone and reach the rules of every
  // owner.
  if (condition.isEmpty()) return;
  const QString where = QStringLiteral("where prestation=") + n(prestation) + condition;
  exec().InWriteTransaction([&] {
    TZylClientDataSet ids;
    BindToGlobalConnection(ids);
    ids.OpenSQL(QStringLiteral("select id from acces ") + where);
    // The ids are collected and the reader rows deleted first: once the rules are gone, nothing
    // would tell which reader rows were theirs.
    QList<int> liste;
    for (ids.First(); !ids.Eof(); ids.Next()) liste << ids.Fields(0).AsInteger();
    ids.Close();
    for (int id : liste) exec().ExecSQL(QStringLiteral("delete from acces_lecteurs where acces=") + n(id));
    exec().ExecSQL(QStringLiteral("delete from acces ") + where);
  });
  SetOwnerFilter(Individu, Regime, Division, Groupe);
}

void TPlanningAccesModel::DeleteOwnerAccesses(int regroupement, int typeAcces, int service, const QString& prestation,
                                              const QString& valeur) {
  const QString v = idVerifie(valeur);
  // An empty value means there is no owner, and nothing is deleted or reloaded.
  if (v.isEmpty()) return;
  const QString p = idVerifie(prestation);
  QString sql = QStringLiteral("delete from acces where regroupement=") + n(regroupement) +
                QStringLiteral(" and valeur=") + v;
  // Type 0 removes the rules of every type.
  if (typeAcces != 0) sql += QStringLiteral(" and type_acces=") + n(typeAcces);
  // A given prestation is enough by itself; service is used only when the prestation is empty or
  // "0", to hold the deletion to that service.
  if (!p.isEmpty() && p != QLatin1String("0")) sql += QStringLiteral(" and prestation=") + p;
  else
    sql += (variant_ == PlanningVariant::Ferie ? QStringLiteral(" and prestation in (select id from PRESTATION where service=")
                                               : QStringLiteral(" and prestation in (select id from PRESTATION where service = ")) +
           n(service) + QLatin1Char(')');
  exec().InWriteTransaction([&] { exec().ExecSQL(sql); });
  // SetOwnerFilter sets the flag back to its default, so the user's choice is put aside and
  // restored after it.
  const bool cumul = CumulSeul;
  SetOwnerFilter(Individu, Regime, Division, Groupe);
  CumulSeul = cumul;
  // The reload has already called this, but with the default CumulSeul; the second call lets the
  // view follow the restored value.
  if (OnReload) OnReload();
}

// The pop-ups' deletions write at once, browsing too: the rights of the
// record whose accesses they are (the individual's file, the division).
void TPlanningAccesModel::PopUpDeleteAccesIndividu() {
  // A named local, so that the action lasts until the deletion below has finished.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  // With "Toutes" selected the prestation is 0 and the deletion covers the whole service. Type 2
  // selects the individual's ordinary rules, type 3 in the next method the exclusive ones.
  DeleteOwnerAccesses(5, 2, SelectedService, n(SelectedPrestation()), Individu);
}
void TPlanningAccesModel::PopupDeleteAccesExclusif() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  DeleteOwnerAccesses(5, 3, SelectedService, n(SelectedPrestation()), Individu);
}
void TPlanningAccesModel::MenuDeleteAccesDivision() {
  const ActionEnCours action(DomaineDivisions, ActionDroit::Modifier);
  // Type 0 takes the division's rules whatever their type.
  DeleteOwnerAccesses(2, 0, SelectedService, n(SelectedPrestation()), Division);
}

// ---------------------------------------------------------------- slot editing

bool TPlanningAccesModel::Editable(const TDetailsAcces* rule) const {
  if (!rule) return true;
  if (AccessReadOnly) return false;
  // A planning of a regime, division or group edits what it shows; the distinction below concerns
  // rules an individual inherits.
  if (!IsIndividu) return true;
  const int k = rule->Kind;
  if (k == PlanningKind::Individu || k == PlanningKind::Exclusif) return true;
  const bool herite = variant_ == PlanningVariant::Ferie
                          ? (k == PlanningKind::Regime || k == PlanningKind::Division)
                          : (k == PlanningKind::Regime || k == PlanningKind::Division ||
                             k == PlanningKind::GroupeAutorise || k == PlanningKind::GroupeInterdit);
  // An inherited rule belongs to others as well, so it opens only when the GUI parameter read by
  // Creer allows it. In the Ferie variant the group kinds do not count as inherited and stay
  // closed.
  return herite && CanModifyHeritedAccess;
}

NewRuleDefaults TPlanningAccesModel::DefaultsForNew() {
  NewRuleDefaults d;
  // The order differs from ownerCondition: here the group comes before the division.
  if (IsIndividu) d.Kind = PlanningKind::Individu;
  else if (!Regime.isEmpty()) d.Kind = PlanningKind::Regime;
  else if (!Groupe.isEmpty() && variant_ != PlanningVariant::Ferie) d.Kind = PlanningKind::GroupeAutorise;
  else d.Kind = PlanningKind::Division;

  QString prestation = n(SelectedPrestation());
  // Two entries mean "Toutes" and a single prestation, which is then taken without asking.
  if (Prestations.size() < 3 && Prestations.size() >= 2) prestation = Prestations[1].first;
  if (prestation == QLatin1String("0")) {
    // Without a callback the choice is 0, and the test below turns that into an error, as it does
    // when the user picks nothing.
    const int choisie = ChoisirPrestation ? ChoisirPrestation(GetPrestationIds()) : 0;
    prestation = n(choisie);
  }
  if (prestation == QLatin1String("0")) throw Error(QStringLiteral("Vous devez choisir une prestation"));
  d.Prestation = prestation.toInt();
  // Tariffs are offered for a regime's rule only; for the other kinds the list stays as
  // constructed.
  if (d.Kind == PlanningKind::Regime) d.Tarifs = PlageHoraire::Tarifs(Regime.toInt(), d.Prestation);

  const int jours = DayCount();
  // The list gets its full length first, because the loop below assigns by index. A prestation
  // without opening hours keeps these unticked days.
  for (int k = 0; k < jours; ++k) d.Jours << false;
  TZylClientDataSet q;
  BindToGlobalConnection(q);
  q.OpenSQL(QStringLiteral("select a.id, h.heure_debut, h.heure_fin, a.lundi, a.mardi, a.mercredi, a.jeudi, "
                           "a.vendredi, a.samedi, a.dimanche") +
            (variant_ == PlanningVariant::Ferie ? QStringLiteral("   , a.ferie ") : QString()) +
            QStringLiteral(" from acces a left join heure_acces h on h.acces=a.id where a.prestation=") +
            n(d.Prestation) + QStringLiteral(" and a.regroupement=1 "));
  // Only the first opening row serves as a proposal, even when there are several intervals.
  q.First();
  if (!q.Eof()) {
    d.Debut = q.FieldByName(QStringLiteral("HEURE_DEBUT")).AsDateTime().toString(QStringLiteral("hh:mm"));
    d.Fin = q.FieldByName(QStringLiteral("HEURE_FIN")).AsDateTime().toString(QStringLiteral("hh:mm"));
    for (int k = 0; k < jours; ++k) d.Jours[k] = q.FieldByName(QLatin1String(ColonnesJours[k])).AsInteger() == 1;
  }
  q.Close();
  return d;
}

QList<QPair<int, QString>> TPlanningAccesModel::ReadersOf(int accessId) const {
  QList<QPair<int, QString>> out;
  TZylClientDataSet q;
  BindToGlobalConnection(q);
  q.OpenSQL(QStringLiteral("select l.id,l.designation from acces_lecteurs al left join lecteur l on al.lecteur=l.id "
                           "where al.acces=") +
            n(accessId));
  for (q.First(); !q.Eof(); q.Next())
    if (!q.Fields(0).IsNull()) out.append({q.Fields(0).AsInteger(), q.Fields(1).AsString()});
  return out;
}

void TPlanningAccesModel::writeReaders(int id, const QStringList& lecteurs) {
  // The whole list is replaced, so this has to run inside the caller's transaction: an error on an
  // insert then brings the old rows back.
  exec().ExecSQL(QStringLiteral("delete from acces_lecteurs where acces=") + n(id));
  QList<QVariant> ids;
  for (const QString& l : lecteurs) ids << QVariant(idVerifie(l).toLongLong());
  insererLecteurs(exec(), id, ids);
}

void TPlanningAccesModel::scheduleReload(const QString& id, int prestation) {
  // Nothing is loaded here. The id, "0" after a deletion, waits until a reload clears it.
  PendingReload = id;
  SelectPrestation(n(prestation));
}

bool TPlanningAccesModel::Apply(const TDetailsAcces* rule, int prestation, const SlotAnswer& answer) {
  // A rule without a positive id has not been stored yet and is treated as a new one.
  const bool existante = rule && rule->AccessId > 0;
  if (answer.Result == 3) {
    if (AfficheMessageDlg(QStringLiteral("Etes-vous certain de vouloir supprimer cet accès ?"), MessageKind::Question,
                          MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
      return false;
    // A slot that was never stored has nothing to delete, but the reload is still scheduled.
    if (existante)
      exec().InWriteTransaction([&] {
        exec().ExecSQL(QStringLiteral("delete from acces_lecteurs where acces=") + n(rule->AccessId));
        exec().ExecSQL(QStringLiteral("delete from acces where id=") + n(rule->AccessId));
      });
    scheduleReload(QStringLiteral("0"), prestation);
    return true;
  }
  // Any other way of closing the dialog, or an unchanged answer, writes nothing and returns false,
  // so the caller has nothing to reload.
  if (answer.Result != 1 || !answer.Changed) return false;

  const bool ferie = variant_ == PlanningVariant::Ferie;
  const int kind = answer.Kind;
  if (IsIndividu) {
    const bool groupe = !ferie && (kind == PlanningKind::GroupeAutorise || kind == PlanningKind::GroupeInterdit);
    // On an individual's planning these kinds write to a shared owner, so that owner must exist
    // and the user must agree before anything is written.
    if (kind == PlanningKind::Regime || kind == PlanningKind::Division || groupe) {
      if (kind == PlanningKind::Regime && Regime.isEmpty()) throw Error(QStringLiteral("Cet individu n'a pas de régime"));
      if (kind == PlanningKind::Division && Division.isEmpty())
        throw Error(QStringLiteral("Cet individu n'a pas de division"));
      if (groupe && Groupe.isEmpty()) throw Error(QStringLiteral("Cet individu n'a pas de groupe"));
      // These fragments complete the "d" of the question: "d" and "u régime" make "du régime".
      const QString qui = kind == PlanningKind::Regime     ? QStringLiteral("u régime")
                          : kind == PlanningKind::Division ? QStringLiteral("e la division")
                                                           : QStringLiteral("u groupe");
      if (!consent(QStringLiteral("Ce changement affectera tous les membres d") + qui + QStringLiteral(", confimer ?")))
        return false;
    }
  }
  const int jours = DayCount();
  // A day beyond the end of the dialog's list counts as not ticked.
  auto jour = [&](int k) { return k < answer.Jours.size() && answer.Jours[k] ? 1 : 0; };
  const QString tarif = answer.Tarif < 1 ? QStringLiteral("null") : n(answer.Tarif);
  const QString debut = heureSQL(answer.Debut);
  const QString fin = heureSQL(answer.Fin);

  if (existante) {
    // Only what the dialog changed is written: a time still showing the
    // stored one keeps it (its seconds, an end at 00:00), a day, the tariff
    // and the readers as they were keep their rows.
    QStringList changes;
    const auto affichee = [](const DateTime& t) { return t.toString(QStringLiteral("hh:mm")); };
    if (answer.Debut.trimmed() != affichee(rule->Debut)) changes << QStringLiteral("debut=") + debut;
    if (answer.Fin.trimmed() != affichee(rule->Fin)) changes << QStringLiteral("fin=") + fin;
    const char* noms[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche", "ferie"};
    // A day is written when it differs or when the stored text is too short to tell: "1111100"
    // with Saturday added writes samedi=1 alone.
    for (int k = 0; k < (ferie ? 8 : 7); ++k)
      if (k >= rule->Days.size() || (rule->Days[k] == QLatin1Char('1')) != (jour(k) == 1))
        changes << QLatin1String(noms[k]) + QLatin1Char('=') + n(jour(k));
    // Zero and negative both mean no tariff, so going from 0 to -1 is not a change.
    if (qMax(answer.Tarif, 0) != qMax(rule->TariffId, 0)) changes << QStringLiteral("tarif=") + tarif;
    QStringList lecteursStockes, lecteursDonnes = answer.Lecteurs;
    for (const auto& l : ReadersOf(rule->AccessId)) lecteursStockes << n(l.first);
    // Both lists are sorted as text, so readers given in another order do not cause a rewrite.
    lecteursStockes.sort();
    lecteursDonnes.sort();
    const int id = rule->AccessId;
    exec().InWriteTransaction([&] {
      // An update without any column would not be valid SQL, so it is skipped when only the
      // readers changed.
      if (!changes.isEmpty())
        exec().ExecSQL(QStringLiteral("update acces set ") + changes.join(QStringLiteral(", ")) +
                       QStringLiteral(" where id=") + n(id));
      if (lecteursDonnes != lecteursStockes) writeReaders(id, answer.Lecteurs);
    });
    scheduleReload(n(id), prestation);
    return true;
  }

  const int typeAcces = PlanningKind::TypeAcces(kind);
  const int regroupement = PlanningKind::Regroupement(kind);
  // The owner must match the code written beside it: 3 takes the regime, 2 the division, 4 the
  // group, and otherwise the individual. A kind whose owner is not set ends in the error below.
  const QString valeur = regroupement == 3 ? Regime : regroupement == 2 ? Division : regroupement == 4 ? Groupe : Individu;
  if (valeur.isEmpty()) throw Error(QStringLiteral("Aucun propriétaire pour ce type d'accès"));
  if (regroupement == 5) {
    // Counts rules of the same individual, prestation, type and tariff; days and hours are not
    // compared. A missing tariff needs "is null", since "= null" is never true in SQL.
    const int doublons = module().SelectCDS.GetSQLInteger(
        QStringLiteral(" select count(*) from ACCES  where prestation=") + n(prestation) +
        QStringLiteral(" and type_acces=") + n(typeAcces) + QStringLiteral(" and ") +
        (answer.Tarif < 1 ? QStringLiteral("tarif is null") : QStringLiteral("tarif=") + n(answer.Tarif)) +
        QStringLiteral(" and regroupement=") + n(regroupement) + QStringLiteral(" and valeur=") + valeur);
    // Declining here raises an error, whereas declining the question about shared owners returns
    // false; in both cases nothing has been inserted.
    if (doublons > 0 &&
        !consent(QStringLiteral("Attention, un accès de ce type existe déjà, il est préférable, si possible, de le "
                                "modifier.\rSouhaitez-vous vraiment ajouter un nouvel accès ?")))
      throw Error(QStringLiteral("Opération annulée"));
  }
  // Declared outside the transaction because the reload needs the id once the insert is done.
  int id = 0;
  exec().InWriteTransaction([&] {
    // Taken first: the reader rows go to this rule even when the generator
    // moves between the insert and a read of it.
    id = nouvelIdAcces();
    QStringList valeursJours;
    // The values follow the order of the columns named in the insert, so DayCount() has to be 8
    // exactly when ferie is among them.
    for (int k = 0; k < jours; ++k) valeursJours << n(jour(k));
    exec().ExecSQL(QStringLiteral("insert into acces (id,type_acces,prestation,regroupement,valeur,lundi,mardi,mercredi,"
                                  "jeudi,vendredi,samedi,dimanche,") +
                   (ferie ? QStringLiteral("ferie,") : QString()) + QStringLiteral("debut,fin,tarif) values (") +
                   n(id) + QLatin1Char(',') + n(typeAcces) + QLatin1Char(',') + n(prestation) + QLatin1Char(',') +
                   n(regroupement) + QLatin1Char(',') + valeur + QLatin1Char(',') + valeursJours.join(QLatin1Char(',')) +
                   QLatin1Char(',') + debut + QLatin1Char(',') + fin + QLatin1Char(',') + tarif + QLatin1Char(')'));
    writeReaders(id, answer.Lecteurs);
  });
  // Reached only when the transaction has succeeded, so a failed insert leaves PendingReload and
  // the selection as they were.
  scheduleReload(n(id), prestation);
  return true;
}
