/*
 * Builds the account sheet of one individual as a table with one row per wallet, each row holding
 * a balance and a ready-made text of labelled lines. Remplir creates the table, has a balances
 * engine calculate the individual, and turns the requested services into blocks. The blocks are
 * collected in a list by prepending and written to the table at the end, so the rows come out in
 * the reverse order of the code. Services and NomPrenom stand apart from that path and supply the
 * captions and the name.
 */
#include "reports/attendance/situation_fiche.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/table_lignes.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"

namespace {
// The lines of a block.
class Lignes {
public:
  // Each line ends in a blank after the euro sign and then CRLF, as in "Payé : 100,00 € \r\n"; the
  // tests compare against that blank. Returning the object lets the calls be chained in display
  // order.
  Lignes& montant(const char* libelle, Money m) {
    texte_ += S(libelle) + S(" : ") + MontantToStr(m) + S(" € ") + S("\r\n");
    return *this;
  }
  // Leaves the text unchanged for a zero amount, so scholarships and aids take a line when there
  // are some; a negative amount is still written.
  Lignes& siNonNul(const char* libelle, Money m) { return m.isZero() ? *this : montant(libelle, m); }
  Lignes& nombre(const char* libelle, int n) {
    texte_ += S(libelle) + S(" : ") + QString::number(n) + S("\r\n");
    return *this;
  }
  const QString& texte() const { return texte_; }

private:
  QString texte_;
};

// Remplir fills this by position, so the order of the members matters. montantDes names the amount
// line of a restaurant block and stays empty for the other services.
struct Bloc {
  QString service;
  Money solde;
  QString montantDes;
  QString infos;
};
}  // namespace

QList<QPair<int, QString>> TSituationFiche::Services(const TCDMMonnaie& monnaie) {
  QList<QPair<int, QString>> l{{1, S("Restauration")}};
  const std::pair<int, const char*> autres[] = {{2, "Produits"}, {5, "Cafétéria"}, {7, "Photocopie"}};
  for (const auto& [id, texte] : autres)
    if (monnaie.IsServiceUtilise(id)) l.append({id, S(texte)});
  return l;
}

QString TSituationFiche::RequeteIdentite() {
  // The left joins keep an individual without regime, division or establishment, and the coalesce
  // is needed because joining a null first name would make the whole name null.
  return S("select (i.nom || ' ' || coalesce(i.prenom, '')) as nomprenom, i.badge, d.designation division,"
           " r.designation regime, e.designation etablissement from individu i"
           " left join regime r on r.id = i.regime left join division d on d.id = i.division"
           " left join etablissement e on e.id = i.etablissement where i.id = :ID");
}

QString TSituationFiche::NomPrenom(int individu) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetText(RequeteIdentite());
  ds.Params().ParamByName(S("ID")).SetAsInteger(individu);
  ds.Open();
  const QString t = ds.IsEmpty() ? QString() : ds.FieldByName(S("NOMPRENOM")).AsString();
  ds.Close();
  return t;
}

void TSituationFiche::CreerBlocs(ClientDataSet& blocs) {
  QList<ColonneTable> colonnes{{"service", FieldType::String, 100},
                               {"solde", FieldType::Money},
                               {"montant_des", FieldType::String, 15},
                               {"Infos", FieldType::String, 1000}};
  for (const char* f : {"solde_anterieur", "montant", "remise_ordre", "bourses"}) colonnes.append({S(f), FieldType::Money});
  DefinirTable(blocs, colonnes);
}

int TSituationFiche::Remplir(int individu, const QSet<int>& services, ClientDataSet& blocs) {
  CreerBlocs(blocs);
  TCalculSoldes moteur;
  // The second argument is true when service 2 is not requested; the branch that reads the fees
  // wallet runs in the opposite case.
  moteur.CalculSoldeIndividu(individu, !services.contains(2));
  TCDMMonnaie& m = *moteur.CDMMonnaie();
  QList<Bloc> l;
  // Each block goes before those built earlier.
  const auto placer = [&](Bloc b) { l.prepend(std::move(b)); };
  // Service 1 can give no block, one or two: each restaurant wallet must exist and have
  // TarifExiste set.
  if (services.contains(1)) {
    const TPorteMonnaieForfait* f = moteur.GetPorteMonnaieForfait();
    if (f != nullptr && f->TarifExiste) {
      Lignes t;
      t.montant("Solde", f->GetSolde()).montant("Montant", f->GetMontant()).nombre("Repas consommés", f->RepasConsommes);
      t.montant("Payé", f->Paye).montant("Remises d'ordre", f->RemiseOrdre).montant("Solde antérieur", f->SoldeAnterieur);
      t.siNonNul("Bourses", f->GetBoursesTotal()).siNonNul("Aides", f->GetAidesTotal());
      placer({S("Restauration forfait"), f->GetSolde(), S("Montant"), t.texte()});
    }
    const TPorteMonnaieTicket* k = moteur.GetPorteMonnaieTicket();
    if (k != nullptr && k->TarifExiste) {
      Lignes t;
      t.montant("Solde", k->GetSolde()).montant("Consommé", k->GetConsomme()).nombre("Repas consommés", k->RepasConsommes);
      t.montant("Payé", k->Paye).montant("Solde antérieur", k->SoldeAnterieur);
      t.siNonNul("Bourses", k->GetBoursesTotal()).siNonNul("Aides", k->GetAidesTotal());
      placer({S("Restauration ticket"), k->GetSolde(), S("Consommé"), t.texte()});
    }
  }
  if (services.contains(2)) {
    const TPorteMonnaieFrais* p = moteur.GetPorteMonnaieFrais();
    Lignes t;
    t.montant("Solde", p->GetSolde()).montant("Montant", p->GetMontant()).montant("Payé", p->Paye).siNonNul("Aides", p->Aides);
    placer({S("Produits"), p->GetSolde(), QString(), t.texte()});
  }
  if (services.contains(5)) {
    // The wallet has to be loaded before PMCafeteria is read. Its figures make up the lines, while
    // the balance of the block is asked of the engine.
    m.ChargerPorteMonnaieCafet(individu);
    const TPorteMonnaieCafet& c = *m.PMCafeteria;
    Lignes t;
    t.montant("Solde", c.GetSolde()).montant("Consommé", c.GetConsomme()).montant("Payé", c.Paye);
    placer({S("Cafétéria"), moteur.GetSoldeService(5), QString(), t.texte()});
  }
  if (services.contains(7)) {
    m.ChargerPorteMonnaiePhotocopie(individu);
    const TPorteMonnaiePhotocopie& c = *m.PMPhotocopie;
    Lignes t;
    t.montant("Solde", c.GetSolde()).montant("Payé", c.Paye).montant("Concommé", c.GetConsomme());
    placer({S("Photocopie"), moteur.GetSoldeService(7), QString(), t.texte()});
  }
  // The values in the lambda must stay in the order of the column names given here.
  AjouterLignes(blocs, {S("service"), S("solde"), S("montant_des"), S("Infos")}, l, [](const Bloc& b) {
    return QVariantList{b.service, QVariant::fromValue(b.solde), b.montantDes, b.infos};
  });
  return int(l.size());
}
