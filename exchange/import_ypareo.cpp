/*
 * Reads a semicolon-separated pupil file into `Lignes`, then merges those lines into the school's
 * client datasets. LireFichier must run first; Importer then loads the tables, hands each line to
 * importerLigne and saves the changed datasets at the end. importerLigne finds or creates the
 * individual and, while that record is still open, has responsable fill in the linked payer.
 * Refused, cut or invalid values go to the shared `Log`; homonyms that could not be told apart are
 * marked on the line itself, where LignesRapport picks them up.
 */
#include "exchange/import_ypareo.h"
#include "foundation/common/iban.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/valeur_trop_longue.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <iterator>

namespace {
QString maj(const QString& t) { return MajusculeSansAccent(t); }
// A null field reads as 0, which responsable takes as "no link".
int entier(const Field& f) { return f.IsNull() ? 0 : f.AsInteger(); }
// The matricule, names, regime and division keep what their columns hold
// (an INE has 11 characters); the other fields the file's widths.
constexpr int LargeurMatricule = 20, LargeurNom = 50, LargeurPrenom = 100, LargeurDivision = 40,
              LargeurRegime = 50;
}  // namespace

void TImportYPareo::LireFichier(const QString& chemin) {
  Lignes.clear();
  const QStringList lignes = LignesFichier(chemin);
  const QString etape = S("Lecture du fichier source");
  bool quoteConnue = false;
  QChar quote;
  // Starts at 1: the file's first line is not read as a pupil.
  for (int i = 1; i < lignes.size(); ++i) {
    Avancer(etape, i, int(lignes.size()) - 1);
    QStringList p = lignes[i].split(QLatin1Char(';'));
    // Past this test p[0] to p[11] exist; only the IBAN, the thirteenth field, may be missing. A
    // shorter line is passed over without a log entry.
    if (p.size() < 12) continue;
    for (QString& v : p) v = v.trimmed();
    // The quote character is deduced once, from the first field of the first line long enough, and
    // then removed from the fields of every later line.
    if (!quoteConnue) {
      quote = CaractereQuote(p[0]);
      quoteConnue = true;
    }
    for (QString& v : p) v = SansQuote(v, quote);
    // The matricule, the postcode, the telephone and the IBAN are refused
    // too long (cut, each would be another); a name, an address, a regime or
    // a division is kept cut, which the log says.
    const int n = i + 1;
    // Nine characters mean the leading zero was lost: 612345678 becomes 0612345678.
    const QString tel = p[9].size() == 9 ? S("0") + p[9] : p[9];
    // An IBAN is often written in groups of four: its blanks are no part of it.
    QString iban = p.value(12);
    // Done before the width check: a 27-character IBAN written in groups of four has 6 blanks, so
    // 33 characters, and would be refused against the limit of 30.
    iban.remove(QRegularExpression(S("\\s")));
    const ValeurTropLongue codes[] = {{n, S("matricule"), p[2], LargeurMatricule},
                                      {n, S("code postal"), p[7], 10},
                                      {n, S("téléphone"), tel, 16},
                                      {n, S("IBAN"), iban, 30}};
    // Stops at the first code that is too long, so a refused line gets a single log entry even if
    // several are.
    const auto tropLong = std::find_if(std::begin(codes), std::end(codes),
                                       [](const ValeurTropLongue& v) { return v.valeur.size() > v.largeur; });
    if (tropLong != std::end(codes)) {
      Log << LigneRefusee(*tropLong);
      continue;
    }
    LigneYPareo l;
    l.Nom = CouperEtDire(n, S("nom"), maj(p[0]), LargeurNom, Log);
    l.Prenom = CouperEtDire(n, S("prénom"), p[1], LargeurPrenom, Log);
    l.Matricule = p[2];
    // With both names empty this is a lone space, hence the trimming in responsable before the
    // value is tested or stored.
    l.responsable = CouperEtDire(n, S("responsable"), maj(p[3] + S(" ") + p[4]), 30, Log);
    l.TireNom = l.responsable;
    l.adresse1Resp = CouperEtDire(n, S("adresse"), p[5], 30, Log);
    l.adresse2Resp = CouperEtDire(n, S("complément d'adresse"), p[6], 30, Log);
    l.CodePostalResp = p[7];
    l.VilleResp = CouperEtDire(n, S("ville"), maj(p[8]), 20, Log);
    l.telResp = tel;
    l.Regime = CouperEtDire(n, S("régime"), maj(p[10]), LargeurRegime, Log);
    l.Division = CouperEtDire(n, S("division"), maj(p[11]), LargeurDivision, Log);
    if (p.size() > 12) l.IBAN = iban;
    Lignes << l;
  }
}

void TImportYPareo::Importer(const OptionsYPareo& o) {
  if (Log.isEmpty()) Debut();
  TDataModuleImport& m = dm();
  m.Lire({&m.DataSetDivision, &m.DataSetIndiv, &m.DataSetRegime, &m.datasetResponsable, &m.DatasetOrgaBanque,
          &m.datasetVille});
  if (!m.DatasetEtab.Active()) m.Lire({&m.DatasetEtab});
  ChoisirEtablissement(o.etablissement, o.code);
  IndexerIndividus(0);
  // One counter for the whole run, passed by reference so that numbering carries on from pupil to
  // pupil.
  int badge = o.premierBadge;
  const QString etape = S("Importation des données");
  // Goes from the last line to the first; `n` only drives the progress. If two lines match the
  // same individual, the one higher in the file is applied last and its matricule, unless empty,
  // is the one kept.
  for (int i = int(Lignes.size()) - 1, n = 1; i >= 0; --i, ++n) {
    Avancer(etape, n, int(Lignes.size()));
    importerLigne(Lignes[i], o, badge);
  }
  const QString enregistrement = S("Enregistrement des données");
  // Progress out of 10 after each dataset, in the order of the list below: the two must keep the
  // same length. Individuals come after the responsables, whose ID they hold.
  const int jauge[] = {2, 4, 5, 10};
  Avancer(enregistrement, 0, 10);
  m.Enregistrer({{&m.datasetVille, S(" Impossible d'enregistrer les villes")},
                 {&m.DatasetOrgaBanque, S("Impossible d'enregistrer les organismes bancaires")},
                 {&m.datasetResponsable, S("Impossible d'enregistrer les responsables")},
                 {&m.DataSetIndiv, S("Impossible d'enregistrer les individus")}},
                [&](int i) { Avancer(enregistrement, jauge[i], 10); });
  Fin();
}

// Leaves in `NIndiv` how many individuals matched: 0, one is created; 1, it is updated; more,
// nothing is written and the line is reported.
void TImportYPareo::importerLigne(LigneYPareo& l, const OptionsYPareo& o, int& badge) {
  TZylClientDataSet& ds = dm().DataSetIndiv;
  QList<int> candidats = Candidats(l.Nom, l.Prenom);
  // The matricule, compared without regard to case, only decides between homonyms: of three
  // candidates, one bearing it is enough to settle the line. If none bears it, all three remain
  // and the line is left out.
  if (candidats.size() > 1 && !l.Matricule.isEmpty()) {
    QList<int> memeMatricule;
    for (int id : candidats) {
      AllerIndividu(id);
      if (ds.FieldByName(S("MATRICULE")).AsString().toUpper() == l.Matricule.toUpper()) memeMatricule << id;
    }
    if (!memeMatricule.isEmpty()) candidats = memeMatricule;
  }
  if (candidats.size() > 1) {
    l.NIndiv = int(candidats.size());
    l.Message = S(" homonymie");
    return;
  }
  l.NIndiv = int(candidats.size());
  if (candidats.size() == 1) {
    AllerIndividu(candidats.first());
    ds.Edit();
  } else {
    InsererIndividu(l.Nom, l.Prenom);
    ds.FieldByName(S("STATUT")).SetValue(l.Division.isEmpty() ? 2 : 1);
  }
  if (!l.Matricule.isEmpty()) ds.FieldByName(S("MATRICULE")).SetAsString(l.Matricule);
  ds.FieldByName(S("ETABLISSEMENT")).SetValue(Etablissement());

  // Must stay between Edit or the insertion and Post, as it writes the individual's RESPONSABLE
  // field.
  responsable(l, o);

  // An empty value in the file never clears a regime or division; one already set is replaced only
  // if the option asks for it.
  Field& regime = ds.FieldByName(S("REGIME"));
  if (!l.Regime.isEmpty() && (regime.IsNull() || o.modifierRegime)) regime.SetValue(Regime(l.Regime, false));
  Field& division = ds.FieldByName(S("DIVISION"));
  if (!l.Division.isEmpty() && (division.IsNull() || o.modifierDivision))
    division.SetValue(Division(l.Division, false));

  // Comes after the regime, since a regime just assigned decides whether the pupil is external. A
  // badge already held is never changed.
  Field& b = ds.FieldByName(S("BADGE"));
  if (b.IsNull()) {
    const bool externe = DesignationRegime(regime.Value()).toUpper().contains(S("EXTERN"));
    if (o.affecterExternes || !externe) {
      const int n = BadgeSuivant(badge);
      b.SetValue(n);
      NoterBadge(ds.FieldByName(S("ID")).AsInteger(), 0, n);
    }
  }
  ds.Post();
}

// Updates the row the individual is linked to, or appends one when there is no link or its row is
// not found. An existing row stays untouched if the option is off or the file names nobody.
void TImportYPareo::responsable(const LigneYPareo& l, const OptionsYPareo& o) {
  TZylClientDataSet& ds = dm().DataSetIndiv;
  TZylClientDataSet& r = dm().datasetResponsable;
  Field& lien = ds.FieldByName(S("RESPONSABLE"));
  const int id = entier(lien);
  const bool existe = id != 0 && r.Locate(S("ID"), id);
  if (existe && (!o.modifierResponsable || l.responsable.trimmed().isEmpty())) return;
  if (existe) {
    r.Edit();
  } else {
    r.Append();
    r.FieldByName(S("ID")).SetValue(dm().NouvelId(S("responsable")));
  }
  r.FieldByName(S("RESPONSABLE")).SetAsString(l.responsable.trimmed());
  r.FieldByName(S("ADRESSE1")).SetAsString(l.adresse1Resp);
  r.FieldByName(S("ADRESSE2")).SetAsString(l.adresse2Resp);
  r.FieldByName(S("CODE_POSTAL")).SetAsString(l.CodePostalResp);
  r.FieldByName(S("VILLE")).SetAsString(l.VilleResp);
  r.FieldByName(S("TELEPHONE")).SetAsString(l.telResp);
  r.FieldByName(S("TIRE_BENEFICIAIRE")).SetAsString(l.TireNom.trimmed());
  // No IBAN leaves the RIB as it was. So does an invalid one, as SetIBAN throws before the field
  // is written; the rest of the row is still posted.
  if (!l.IBAN.isEmpty()) {
    try {
      TIBAN iban;
      iban.SetIBAN(l.IBAN);
      r.FieldByName(S("RIB")).SetAsString(iban.GetIBAN(false));
    } catch (const Error&) {
      Log << l.Nom + S(" ") + l.Prenom + S(" : IBAN invalide : ") + l.IBAN;
    }
  }
  r.Post();
  lien.SetValue(r.FieldByName(S("ID")).AsInteger());
}

// Copies of the homonym lines, in file order; `NIndiv` is set by importerLigne, so call this after
// Importer.
QList<LigneYPareo> TImportYPareo::LignesRapport() const {
  QList<LigneYPareo> r;
  for (const LigneYPareo& l : Lignes)
    if (l.NIndiv > 1) r << l;
  return r;
}
