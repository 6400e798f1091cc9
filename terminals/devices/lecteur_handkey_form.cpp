/*
 * Builds the window that edits the HandKey readers and passes its add, delete and validate actions
 * to donnees_. Two datasets feed the editors: Lecteurs holds the list, the designation and the
 * service, while HandKey holds the bus, port and option columns of the current reader. Each change
 * of row in the grid first calls Suivre, then Rafraichir, because Rafraichir reads whatever row
 * HandKey is on. The text editors and the service list are bound to their fields, but the option
 * boxes are not: Rafraichir fills them and optionCochee writes them back.
 */
#include "terminals/devices/lecteur_handkey_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/push_button.h"
#include "terminals/devices/devices_grid.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

TLecteurHandKeyForm::TLecteurHandKeyForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("LecteurHandKeyForm"));
  setWindowTitle(QStringLiteral("Lecteurs Handkey"));
  // Opened first, since the grid and the editors made below are bound to these datasets.
  donnees_.Ouvrir();

  Grille = new TGrilleDevices(this);
  Grille->setObjectName(QStringLiteral("DBGrid1"));
  Grille->Afficher(&donnees_.Lecteurs(), {{QStringLiteral("ID"), QStringLiteral("ID")},
                                          {QStringLiteral("DESIGNATION"), QStringLiteral("Désignation")}});
  EditDesignation = new TDBEdit(this);
  EditDesignation->setObjectName(QStringLiteral("EditDesignation"));
  EditDesignation->SetDataSet(&donnees_.Lecteurs());
  EditDesignation->SetDataField(QStringLiteral("DESIGNATION"));
  ComboService = new TDBLookupCombo(this);
  ComboService->setObjectName(QStringLiteral("DBLService"));
  ComboService->SetDataSet(&donnees_.Lecteurs());
  ComboService->SetDataField(QStringLiteral("SERVICE"));
  ComboService->SetListSource(&donnees_.Services(), QStringLiteral("ID"), QStringLiteral("DESIGNATION"), QString());
  // These editors are bound to HandKey, unlike the designation and the service, which edit the
  // Lecteurs row.
  const auto edit = [this](const char* nom, const QString& champ) {
    auto* e = new TDBEdit(this);
    e->setObjectName(QString::fromLatin1(nom));
    e->SetDataSet(&donnees_.HandKey());
    e->SetDataField(champ);
    return e;
  };
  EditBusID = edit("EditBusID", QStringLiteral("BUSID"));
  EditComBadge = edit("EditComBadge", QStringLiteral("COMBADGE"));
  EditComNum = edit("EditComNum", QStringLiteral("COMNUM"));

  auto* f = new QFormLayout;
  f->addRow(QStringLiteral("Désignation"), EditDesignation);
  f->addRow(QStringLiteral("Service"), ComboService);
  f->addRow(QStringLiteral("Adresse sur le Bus RS485 (Bus ID)"), EditBusID);
  f->addRow(QStringLiteral("Port com du lecteur de badge"), EditComBadge);
  f->addRow(QStringLiteral("Port com (facultatif)"), EditComNum);
  const QList<QPair<QString, QString>> options = {{QStringLiteral("ACTIF"), QStringLiteral("Actif")},
                                                  {QStringLiteral("NO_CONTROL_CREDIT"), QStringLiteral("Ne pas contrôler les crédits")},
                                                  {QStringLiteral("NO_CONTROL_ACCES"), QStringLiteral("Ne pas contrôler les horaires")},
                                                  {QStringLiteral("NO_CONTROL"), QStringLiteral("Enrôlement seul ")}};
  auto* cases = new QVBoxLayout;
  for (const auto& [colonne, libelle] : options) {
    auto* c = new QCheckBox(libelle, this);
    c->setObjectName(QStringLiteral("Check") + colonne);
    Options.insert(colonne, c);
    cases->addWidget(c);
    // The signal is clicked, not toggled: setChecked in Rafraichir does not raise clicked, so
    // showing another reader never writes to its row or puts it in edit. The column name is copied
    // into the lambda because the loop variable is gone when the click comes.
    connect(c, &QCheckBox::clicked, this, GuardedSlot([this, colonne = colonne](bool coche) { optionCochee(colonne, coche); }));
    // ACTIF stays visible in every case. A hidden box remains in Options, so Rafraichir and
    // optionCochee must cope with a column that does not exist.
    if (colonne != QLatin1String("ACTIF") && !donnees_.ColonneExiste(colonne)) c->hide();
  }
  // The label is hidden along with the editor, otherwise its text would stay alone on the form
  // row.
  if (!donnees_.ColonneExiste(QStringLiteral("COMNUM"))) {
    EditComNum->hide();
    f->labelForField(EditComNum)->hide();
  }
  ButtonAjouter = NamedPushButton(this, "ButtonAjouter", QStringLiteral("   Ajouter"));
  ButtonSupprimer = NamedPushButton(this, "ButtonSupprimer", QStringLiteral("   Supprimer"));
  ButtonValider = NamedPushButton(this, "ButtonValider", QStringLiteral("   Valider"));
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonAjouter);
  boutons->addWidget(ButtonSupprimer);
  boutons->addStretch(1);
  boutons->addWidget(ButtonValider);
  auto* editeurs = new QVBoxLayout;
  editeurs->addLayout(f);
  editeurs->addLayout(cases);
  editeurs->addStretch(1);
  auto* milieu = new QHBoxLayout;
  milieu->addWidget(Grille, 1);
  milieu->addLayout(editeurs, 1);
  auto* l = new QVBoxLayout(this);
  l->addLayout(milieu, 1);
  l->addLayout(boutons);
  resize(760, 380);

  // Suivre must come before Rafraichir, or the boxes would show the options of the reader just
  // left.
  connect(Grille->Modele(), &DataSetModel::currentRowChanged, this, GuardedSlot([this] {
            donnees_.Suivre();
            Rafraichir();
          }));
  connect(ButtonAjouter, &QPushButton::clicked, this, GuardedSlot([this] { Ajouter(); }));
  connect(ButtonSupprimer, &QPushButton::clicked, this, GuardedSlot([this] { Supprimer(); }));
  connect(ButtonValider, &QPushButton::clicked, this, GuardedSlot([this] { Valider(); }));
  // The Handkey entry's right: domain 3, change.
  for (QPushButton* b : {ButtonAjouter, ButtonSupprimer, ButtonValider})
    b->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
  // The editors are filled explicitly here, so the first display does not depend on First raising
  // currentRowChanged.
  donnees_.Lecteurs().First();
  donnees_.Suivre();
  Rafraichir();
}

TLecteurHandKeyForm::~TLecteurHandKeyForm() = default;

// Sets each box from the column it is keyed by. Only the value 1 ticks a box: a stored 2 shows
// unticked, like 0.
void TLecteurHandKeyForm::Rafraichir() {
  DataSet& h = donnees_.HandKey();
  for (auto it = Options.begin(); it != Options.end(); ++it) {
    // A null field stands for three cases: HandKey closed, no row, or a column this database
    // lacks. The box is then unticked and disabled, so that it cannot be clicked with nowhere to
    // write.
    Field* f = h.Active() && !h.IsEmpty() ? h.FindField(it.key()) : nullptr;
    it.value()->setChecked(f && f->AsInteger() == 1);
    it.value()->setEnabled(f != nullptr);
  }
}

// Writes a click to the current HandKey row as 1 or 0, and does nothing when there is no row or no
// such column. The value is only set here, not posted.
void TLecteurHandKeyForm::optionCochee(const QString& colonne, bool coche) {
  DataSet& h = donnees_.HandKey();
  if (!h.Active() || h.IsEmpty() || !h.FindField(colonne)) return;
  // Edit is called only from Browse, so a row being inserted or already edited keeps its state and
  // several clicks gather in the same pending change.
  if (h.State() == DataSetState::Browse) h.Edit();
  h.FieldByName(colonne).SetAsInteger(coche ? 1 : 0);
}

void TLecteurHandKeyForm::Ajouter() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  donnees_.Ajouter();
  // The boxes have no field binding, so they are refreshed by hand after the new reader is made.
  Rafraichir();
  EditDesignation->setFocus();
}

void TLecteurHandKeyForm::Supprimer() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  // Checked before the question, so that the user is not asked to confirm a deletion with no
  // reader to delete.
  if (donnees_.Lecteurs().IsEmpty()) return;
  if (!ConfirmerOuiNon(QStringLiteral("Confirmez la suppression du lecteur handkey ?"), true)) return;
  donnees_.Supprimer();
  Rafraichir();
}

void TLecteurHandKeyForm::Valider() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  donnees_.Valider();
  // Reached only when donnees_.Valider returns: if it raises, the modal result is not set to mrOk.
  SetModalResult(ModalResult::mrOk);
}
