#include "reports/dm.h"
#include "app/session/etab_selected.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "platform/data/field.h"
#include <QtCore/QStringList>

namespace {
TDM* g_dm = nullptr;
TDataModEtat* g_dataModEtat = nullptr;

// The first column of the first row of a one-value query, 0 without a row.
int valeurEntiere(TZylClientDataSet& ds, const QString& sql) {
  ds.OpenSQL(sql);
  const int v = ds.RecordCount() > 0 && !ds.Fields(0).IsNull() ? ds.Fields(0).AsInteger() : 0;
  ds.Close();
  return v;
}
}  // namespace

TDM* DM() { return g_dm; }
TDataModEtat* DataModEtat() { return g_dataModEtat; }

TDM::TDM(QObject* owner) : QObject(owner) {
  g_dm = this;
  BindToGlobalConnection(CDSOngletDivision);
  BindToGlobalConnection(CDSExec);
  BindToGlobalConnection(CDSCoordEtab);
  BindToGlobalConnection(CDSOngletDiversLecteur);
  CDSOngletDiversLecteur.SetCommandText(
      QStringLiteral("SELECT id,designation from lecteur where id > 0 order by designation"));
  LireSansDivisionsTempo();
}

TDM::~TDM() {
  if (g_dm == this) g_dm = nullptr;
}

void TDM::OuvrirCoordEtabEnTete() {
  ++appelsCoordEtab_;
  OuvrirCoordEtab(0);
}

void TDM::OuvrirCoordEtab(int id) {
  CDSCoordEtab.Close();
  if (!CDSCoordEtab.HasInternalProvider()) return;
  // Older databases lack the bank identifier columns: the header then shows none.
  const auto colonne = [this](const char* nom) {
    try {
      CDSExec.OpenSQL(QStringLiteral("select ") + QLatin1String(nom) + QStringLiteral(" from etablissement where id = 0"));
      CDSExec.Close();
      return QString();
    } catch (const std::exception&) {
      CDSExec.Close();
      return QStringLiteral(", cast(null as varchar(11)) as ") + QLatin1String(nom);
    }
  };
  const QString manquantes = colonne("BIC") + colonne("BIC2");
  const QString condition = id > 0 ? QString::number(id)
                                   : QStringLiteral(" (select main_etablissement from parametres_generaux) ");
  try {
    CDSCoordEtab.OpenSQL(QStringLiteral("select ETABLISSEMENT.*") + manquantes +
                         QStringLiteral(" from ETABLISSEMENT  where ETABLISSEMENT.id = ") + condition);
  } catch (const std::exception& e) {
    // A report then prints without its header rather than not at all.
    CDSCoordEtab.Close();
    LogError(QStringLiteral("En-tête des états"), e);
  }
}

void TDM::LireSansDivisionsTempo() {
  sansDivisionsTempo_ = false;
  if (!CDSExec.HasInternalProvider()) return;
  try {
    sansDivisionsTempo_ = valeurEntiere(CDSExec, QStringLiteral("select ROZA3 from PARAM_APPLI")) == 1 &&
                          valeurEntiere(CDSExec, QStringLiteral("select ETAT_NO_DISPLAY_TEMPO from PARAM_APPLI")) == 1;
  } catch (const std::exception&) {
    sansDivisionsTempo_ = false;
  }
}

QString TDM::RequeteDivisions(const QString& filtreEtab, bool avecTempo) {
  QStringList conditions;
  if (!filtreEtab.isEmpty()) conditions << filtreEtab;
  if (!avecTempo) conditions << QStringLiteral(" DIVISION.designation not like 'TEMPO%'");
  return QStringLiteral(
             " SELECT DIVISION.id, DIVISION.designation, ETABLISSEMENT.designation, DIVISION.cycle,  "
             "DIVISION.primeentree, DIVISION.primequalif, DIVISION.primeequip FROM DIVISION  left join ETABLISSEMENT on "
             "DIVISION.etablissement = ETABLISSEMENT.id ") +
         (conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" AND "))) +
         QStringLiteral(" order by DIVISION.designation");
}

TZylClientDataSet& TDM::GetDataSetDivisions(bool avecTempo) {
  const QString filtre = EtabSelected ? EtabSelected->GetFiltreEtab(QStringLiteral("DIVISION.etablissement")) : QString();
  CDSOngletDivision.Close();
  CDSOngletDivision.SetCommandText(RequeteDivisions(filtre, avecTempo));
  return CDSOngletDivision;
}

bool TDM::ChoisirAffichageDivisionsTempo() {
  const int choix = ChoixParmiListe(QStringLiteral("Choisir d'afficher ou non les divisions TEMPO dans tous les états"),
                                    {QStringLiteral("AFFICHER les divisions TEMPO dans tous les états"),
                                     QStringLiteral("NE PAS AFFICHER les divisions TEMPO dans tous les états"),
                                     QStringLiteral("Annuler")},
                                    sansDivisionsTempo_ ? 1 : 0);
  if (choix != 0 && choix != 1) return false;
  SetSansDivisionsTempo(choix == 1);
  return true;
}

void TDM::SetSansDivisionsTempo(bool sans) {
  CDSExec.ExecSQL(QStringLiteral("update PARAM_APPLI set ETAT_NO_DISPLAY_TEMPO = ") +
                  (sans ? QStringLiteral("1") : QStringLiteral("0")));
  sansDivisionsTempo_ = sans;
}

TDataModEtat::TDataModEtat(QObject* owner) : QObject(owner) { g_dataModEtat = this; }

TDataModEtat::~TDataModEtat() {
  if (g_dataModEtat == this) g_dataModEtat = nullptr;
}

void TDataModEtat::ConnecterBaseEtats(bool, bool) {}
