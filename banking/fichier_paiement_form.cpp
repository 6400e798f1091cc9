/*
 * Builds the widgets, lists and button wiring common to the payment-file windows, and leaves to
 * the derived window what depends on its kind: captions, SQL conditions, validation and bank
 * details. The constructor creates the controls, CreerSelection and the two Ligne helpers place
 * them, then Charger fills them from the global connection and connects the signals; that order is
 * required. Afterwards the hidden state of PanelChoixEtab decides which widget answers for the
 * establishments, the checked list or the frame. principal_, read in Charger, is the establishment
 * to fall back on.
 */
#include "banking/fichier_paiement_form.h"

#include <QtCore/QDir>
#include <algorithm>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "app/data/listes_references.h"
#include "banking/sepa/sepa_virement.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_path.h"
#include "reports/repertoire_etats.h"

namespace {

// Turns a missing connection into an error with a message, so that a caller can use the reference
// without testing it.
Attachment &base() {
  Attachment *a = GetGlobalConnection();
  if (!a) throw Error(S("Aucune connexion à la base"));
  return *a;
}

// Charger reads the folder under this key and done() writes it back, so both must keep using the
// same one.
const char *const kCleDossier = "disquette_directory";
// The length typing stops at, on the upper-case edits.
const char *const kLongueurSaisie = "longueurSaisie";

}  // namespace

// Creates controls only: nothing is laid out, loaded or connected yet, and the panel, checked list
// and combo stay null until CreerSelection. The kind is kept twice because type_ can change with
// the window's kind, while parDefaut_ stays as the answer to an unknown text in
// SetTypeDisquetteTexte.
TFFichierPaiement::TFFichierPaiement(QWidget *parent, TTypeDisquette parDefaut)
    : TFormModale(parent), type_(parDefaut), parDefaut_(parDefaut) {
  FSelectEtablissement = new TFrameSelect(this);
  FSelectEtablissement->setObjectName(S("FSelectEtablissement"));
  FSelectRegime = new TFrameSelect(this);
  FSelectRegime->setObjectName(S("FSelectRegime"));
  DirectoryEdit = new QLineEdit(this);
  DirectoryEdit->setObjectName(S("DirectoryEdit"));
  BoutonDossier = new QPushButton(S("..."), this);
  BoutonDossier->setMaximumWidth(48);
  Test = new QPushButton(S("Test"), this);
  Test->setObjectName(S("Test"));
  // Hidden, because it shows the raw SQL conditions. It still gets its place in LigneBoutons,
  // where a hidden widget takes no room.
  Test->setVisible(false);
  Valider = new QPushButton(S("OK"), this);
  Valider->setObjectName(S("Valider"));
  Annuler = new QPushButton(S("Annuler"), this);
  Annuler->setObjectName(S("Annuler"));
}

TFFichierPaiement::~TFFichierPaiement() = default;

// Must run before Charger and before the methods that ask for the current establishment or the
// conditions: they use PanelChoixEtab without testing it for null.
QVBoxLayout *TFFichierPaiement::CreerSelection(QVBoxLayout *fenetre, std::initializer_list<QWidget *> cadres) {
  auto *selection = new QGroupBox(S("Sélection des mouvements"), this);
  auto *ls = new QVBoxLayout(selection);
  // The frames were created as children of the window; adding them to the group's layout makes the
  // group their parent, so they are shown, hidden and destroyed with it.
  for (QWidget *w : cadres) ls->addWidget(w);
  PanelChoixEtab = new QGroupBox(selection);
  PanelChoixEtab->setObjectName(S("PanelChoixEtab"));
  auto *lp = new QGridLayout(PanelChoixEtab);
  lp->addWidget(new QLabel(S("Sélectionner les individus de(s) établissement(s)"), PanelChoixEtab), 0, 0);
  CheckListBoxEtab = new TZylDatasetCheckListBox(PanelChoixEtab);
  CheckListBoxEtab->setObjectName(S("CheckListBoxEtab"));
  CheckListBoxEtab->setMaximumHeight(70);
  lp->addWidget(CheckListBoxEtab, 1, 0);
  lp->addWidget(new QLabel(S("Etablissement dont les coordonnées seront affichées"), PanelChoixEtab), 0, 1);
  ComboBoxEtab = new QComboBox(PanelChoixEtab);
  ComboBoxEtab->setObjectName(S("ComboBoxEtab"));
  lp->addWidget(ComboBoxEtab, 1, 1, Qt::AlignTop);
  ls->addWidget(PanelChoixEtab);
  fenetre->addWidget(selection);
  return ls;
}

// The layout is returned without a parent: the caller must add it to another layout, which then
// owns it. The same holds for LigneBoutons.
QHBoxLayout *TFFichierPaiement::LigneDossier() {
  auto *ld = new QHBoxLayout;
  ld->addWidget(DirectoryEdit);
  ld->addWidget(BoutonDossier);
  return ld;
}

QHBoxLayout *TFFichierPaiement::LigneBoutons() {
  auto *boutons = new QHBoxLayout;
  boutons->addWidget(Test);
  boutons->addStretch();
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  return boutons;
}

// The typing limit is stored as a property because maxLength cannot be trusted to hold it: it is
// raised for a longer stored value. With a limit of 11 and a value of 14 characters, maxLength is
// 14; deleting one character brings it to 13, and below 11 characters it stays at 11.
QLineEdit *TFFichierPaiement::EditionMajuscules(QWidget *parent, const char *nom, int longueur) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(nom));
  e->setProperty(kLongueurSaisie, longueur);
  e->setMaxLength(longueur);
  // textEdited comes from the user's typing and not from setText, so the setText below does not
  // call this handler again. setText moves the cursor to the end, hence the saved position: typing
  // "b" between the letters of "AC" leaves the cursor at 2, where setText alone would put it at 3.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
  // A longer value put in by the window may be shortened, never lengthened.
  QObject::connect(e, &QLineEdit::textChanged, e,
                   [e, longueur](const QString &t) { e->setMaxLength(std::max(longueur, int(t.size()))); });
  return e;
}

void TFFichierPaiement::ChargerTexte(QLineEdit *edition, const QString &texte) {
  // Upper-casing comes before measuring because it can lengthen a text: "ß" becomes "SS".
  const QString t = texte.toUpper();
  // The property gives the limit set at creation, even when an earlier long value has raised
  // maxLength. An edit not made by EditionMajuscules has no such property, so its current maximum
  // is used and never lowered.
  const int longueur = edition->property(kLongueurSaisie).isValid() ? edition->property(kLongueurSaisie).toInt()
                                                                    : edition->maxLength();
  // A QLineEdit cuts what it is given at its maximum length: raised first.
  edition->setMaxLength(std::max(longueur, int(t.size())));
  edition->setText(t);
}

// To be called once: a second call would add the combo's items again and connect the buttons
// twice, so that one click would run its action two times. It does not call ChargerEtablissement,
// so the first display of the bank details is up to the derived window.
void TFFichierPaiement::Charger() {
  {
    TZylClientDataSet etabs;
    BindToGlobalConnection(etabs);
    etabs.SetCommandText(RequeteListeEtablissements());
    FSelectEtablissement->Initialiser(etabs, S("INDIVIDU.ETABLISSEMENT"), S("Etablissement"));
    TZylClientDataSet regimes;
    BindToGlobalConnection(regimes);
    regimes.SetCommandText(RequeteListeRegimes());
    FSelectRegime->Initialiser(regimes, S("INDIVIDU.REGIME"), S("Régime"));
  }
  // The main establishment and the choice of the panel come from the SEPA run whatever the
  // window's kind, so the windows built on this class agree on them.
  TSEPAVirement run(base());
  principal_ = run.EtablissementPrincipal();
  if (run.PlusieursEtablissementsNumerotes()) {
    // The checked list is loaded with the same query as the frame, but the combo below gets only
    // what the numbered query returns. A checked establishment may therefore be absent from the
    // combo, which CheckListBoxEtabClickCheck allows for.
    TZylClientDataSet etabs;
    BindToGlobalConnection(etabs);
    etabs.SetCommandText(RequeteListeEtablissements());
    CheckListBoxEtab->SetFieldname(S("INDIVIDU.ETABLISSEMENT"));
    CheckListBoxEtab->SetFieldLabel(S("Etablissement"));
    CheckListBoxEtab->LoadDataset(etabs);
    TZylClientDataSet numerotes;
    BindToGlobalConnection(numerotes);
    numerotes.OpenSQL(RequeteListeEtablissementsNumerotes());
    for (numerotes.First(); !numerotes.Eof(); numerotes.Next()) {
      const int id = numerotes.FieldByName(S("ID")).AsInteger();
      const QString nom = numerotes.FieldByName(S("NOM")).AsString();
      // The ID goes in as the item's data, and lookups use it rather than the text, which carries
      // a prefix for the main establishment.
      ComboBoxEtab->addItem(id == principal_ ? S("Etablissement principal : ") + nom : nom, id);
    }
    numerotes.Close();
    // findData gives -1 when the main establishment is not in the combo; the first item is then
    // selected instead of none.
    ComboBoxEtab->setCurrentIndex(std::max(0, ComboBoxEtab->findData(principal_)));
    // Exactly one of the two choosers stays shown, which ConditionEtablissements and
    // SelectionEtablissements rely on.
    FSelectEtablissement->setVisible(false);
  } else {
    PanelChoixEtab->setVisible(false);
  }
  const QString dossier = LireRegistreProgramme(true, S(kCleDossier), QString());
  // A remembered folder that no longer exists, such as one on a removed drive, gives an empty edit
  // rather than a dead path.
  DirectoryEdit->setText(!dossier.isEmpty() && QDir(dossier).exists() ? dossier : QString());

  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(Test, &QPushButton::clicked, this, GuardedClick([this] { TestClick(); }));
  connect(BoutonDossier, &QPushButton::clicked, this, [this] {
    // A cancelled dialog returns an empty string, and the folder already in the edit is then kept.
    const QString d = QFileDialog::getExistingDirectory(this, S("Dossier du fichier"), DirectoryEdit->text());
    if (!d.isEmpty()) DirectoryEdit->setText(d);
  });
  // activated is emitted for a choice made by the user, not for setCurrentIndex. Code that moves
  // the combo must therefore load the bank details itself, as CheckListBoxEtabClickCheck does.
  connect(ComboBoxEtab, &QComboBox::activated, this, GuardedClick([this] { ComboBoxEtabClick(); }));
  CheckListBoxEtab->OnClickCheck = [this](int) { CheckListBoxEtabClickCheck(); };
}

// Gives the names that SetTypeDisquetteTexte accepts, so a value read from the property can be
// written back. A new kind needs a line in both.
QString TFFichierPaiement::TypeDisquetteTexte() const {
  switch (type_) {
    case TTypeDisquette::BoursesVirements:
      return S("BoursesVirements");
    case TTypeDisquette::FinancesVirements:
      return S("FinancesVirements");
    case TTypeDisquette::FinancesPrelevements:
      return S("FinancesPrelevements");
  }
  return QString();
}

// Surrounding spaces are ignored but case counts: " 1 " gives FinancesVirements,
// "financesvirements" gives the default kind. The change goes through the virtual SetTypeDisquette
// so that the derived window can adapt its display.
void TFFichierPaiement::SetTypeDisquetteTexte(const QString &texte) {
  const QString t = texte.trimmed();
  if (t == S("BoursesVirements") || t == S("0"))
    SetTypeDisquette(TTypeDisquette::BoursesVirements);
  else if (t == S("FinancesVirements") || t == S("1"))
    SetTypeDisquette(TTypeDisquette::FinancesVirements);
  else if (t == S("FinancesPrelevements") || t == S("2"))
    SetTypeDisquette(TTypeDisquette::FinancesPrelevements);
  else
    SetTypeDisquette(parDefaut_);
}

int TFFichierPaiement::GetEtablissementCourant() const {
  // isHidden rather than isVisible: before the window is on screen isVisible is false even for a
  // panel meant to be shown, and the combo would be ignored. The index test covers an empty combo,
  // which has no current item.
  if (!PanelChoixEtab->isHidden() && ComboBoxEtab->currentIndex() >= 0) return ComboBoxEtab->currentData().toInt();
  return principal_;
}

void TFFichierPaiement::ComboBoxEtabClick() { ChargerEtablissement(GetEtablissementCourant()); }

// The choice passes through the combo and is read back from it, so the establishment displayed and
// the one loaded are the same. With 7 alone checked and present in the combo, 7 is loaded; with 7
// and 9 checked, or 7 absent from the combo, the main one is.
void TFFichierPaiement::CheckListBoxEtabClickCheck() {
  const QStringList coches = CheckListBoxEtab->GetCheckedIDs();
  int id = principal_;
  if (coches.size() == 1 && ComboBoxEtab->findData(coches[0].toInt()) >= 0) id = coches[0].toInt();
  ComboBoxEtab->setCurrentIndex(std::max(0, ComboBoxEtab->findData(id)));
  ChargerEtablissement(GetEtablissementCourant());
}

// The combo plays no part here: it picks whose details are displayed, not which receipts are
// selected.
QString TFFichierPaiement::ConditionEtablissements() const {
  return PanelChoixEtab->isHidden() ? FSelectEtablissement->GetSQLCondition(false)
                                    : CheckListBoxEtab->GetSQLCondition(false);
}

// Makes the same test as ConditionEtablissements, so that the text describes the selection really
// applied.
QString TFFichierPaiement::SelectionEtablissements() const {
  return PanelChoixEtab->isHidden() ? FSelectEtablissement->GetSelectionLabel(QString())
                                    : CheckListBoxEtab->GetSelectionLabel(QString());
}

void TFFichierPaiement::TestClick() { AfficheMessage(GetConditionsSQL()); }

// Sets the field definitions only; adding the rows is left to the caller. Clearing first lets the
// same dataset be defined again without duplicate columns.
void TFFichierPaiement::ChampsCouverture(ClientDataSet &cds, std::initializer_list<const char *> textes) {
  cds.FieldDefs().Clear();
  for (const char *n : textes) cds.FieldDefs().Add(S(n), FieldType::String, 70);
  cds.FieldDefs().Add(S("MONTANT"), FieldType::Money);
}

void TFFichierPaiement::ApercuCouverture(ClientDataSet &lignes, const QString &modele,
                                         const QMap<QString, QVariant> &variables) {
  // Filling the rows can leave the cursor on the last one, so it is put back on the first before
  // the preview.
  lignes.First();
  Report etat = Report::load(ReportPath::resolve(GetRepertoireEtats(), modele));
  for (auto it = variables.cbegin(); it != variables.cend(); ++it) etat.setVariableIfDeclared(it.key(), it.value());
  // "main" must match the dataset name used in the report model. Variables and rows are both in
  // place before the report runs.
  etat.bindDataset(S("main"), &lignes);
  RunReport(this, lignes, etat);
}

// The folder is written whatever the result, so one chosen before cancelling is remembered too.
// Closing comes after the try block: a failed write to the settings must not keep the window open.
void TFFichierPaiement::done(int result) {
  try {
    EcrireRegistreProgramme(true, S(kCleDossier), DirectoryEdit->text().trimmed());
  } catch (const std::exception &) {
    // The folder is only a convenience for the next file.
  }
  TFormModale::done(result);
}
