/*
 * Runs the dialog that finds an individual in one dataset and edits the RIB of two guardians held
 * in two others, plus a small form that tries out the RIB formatting. Moving in CDS leads through
 * CDSAfterScroll to afficher, which looks up both guardians by ID and remembers which one each
 * side shows. Typing sets a side's modified mark; losing the focus or closing the form sends that
 * side through quitterRIB, which checks it and passes it to enregistrer. The copy buttons reach
 * enregistrer too, from the stored value. Both sides share the same code by way of cote, and an id
 * of 0 means there is nothing to write.
 */
#include "banking/rib_indiv_form.h"
#include "app/data/cdm2.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "banking/rib_indiv.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/messages.h"
#include "foundation/common/rib.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/index_def.h"
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

bool peutModifier() { return DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier); }

// Builds a display edit that is filled by code; without a focus policy the Tab key passes over it.
QLineEdit* lecture(QWidget* parent, const char* nom) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(nom));
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  return e;
}

// The individuals are already sorted on that field (ascending or not).
bool trieSur(DataSet& ds, const QString& champ) {
  // No index name means no sort. The whole field list must equal the name, so an index on several
  // fields does not count as sorted on one of them.
  const IndexDef* def = ds.IndexName().isEmpty() ? nullptr : ds.IndexDefs().Find(ds.IndexName());
  return def && def->fields.compare(champ, Qt::CaseInsensitive) == 0;
}

bool estEntree(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int k = static_cast<QKeyEvent*>(event)->key();
  return k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

// The mode is read once, before the widgets: the labels and maximum lengths set here depend on it,
// so it must not change while the form lives.
TRIBIndivForm::TRIBIndivForm(QWidget* parent) : TFormModale(parent), modeIBAN_(::ModeIBAN()) {
  setObjectName(S("RIBIndivForm"));
  setWindowTitle(S("RIB des responsables"));
  auto* l = new QHBoxLayout(this);

  // The individuals.
  auto* gauche = new QVBoxLayout;
  auto* recherche = new QFormLayout;
  EditBadge = new QLineEdit(this);
  EditBadge->setObjectName(S("EditBadge"));
  // Typing is limited to digits, so the conversion of a typed badge in EditBadgeChange can fail
  // only on a number too large for 64 bits.
  EditBadge->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9]*")), EditBadge));
  NomTedit = new QLineEdit(this);
  NomTedit->setObjectName(S("NomTedit"));
  recherche->addRow(S("Badge"), EditBadge);
  recherche->addRow(S("Nom"), NomTedit);
  gauche->addLayout(recherche);
  DBGrid1 = new TZyldbGrid(this);
  DBGrid1->setObjectName(S("DBGrid1"));
  DBGrid1->SetReadOnly(true);
  gauche->addWidget(DBGrid1, 1);
  l->addLayout(gauche, 1);

  // The guardians.
  auto* droite = new QVBoxLayout;
  auto* ligneRIB = new QHBoxLayout;
  ButtonBadge = new QPushButton(S("RIB"), this);
  ButtonBadge->setObjectName(S("ButtonBadge"));
  LabelRIB = new QLabel(S("Cliquer sur ce bouton ou sur la touche \"Enter\" pour renseigner un RIB"), this);
  LabelRIB->setWordWrap(true);
  ligneRIB->addWidget(ButtonBadge);
  ligneRIB->addWidget(LabelRIB, 1);
  droite->addLayout(ligneRIB);
  GroupBoxRadio = new QGroupBox(this);
  GroupBoxRadio->setObjectName(S("RadioGroup1"));
  auto* lr = new QHBoxLayout(GroupBoxRadio);
  RadioRespBourse = new QRadioButton(S("RIB responsable bourse"), GroupBoxRadio);
  RadioResp = new QRadioButton(S("RIB responsable"), GroupBoxRadio);
  RadioRespBourse->setChecked(true);
  lr->addWidget(RadioRespBourse);
  lr->addWidget(RadioResp);
  droite->addWidget(GroupBoxRadio);
  // Builds one guardian's group for either side. The three edits come back through the reference
  // parameters, so the members are set by this call and must not be used before it.
  auto groupe = [this](const char* titre, const char* nomGroupe, QLineEdit*& nom, QLineEdit*& tire, QLineEdit*& rib,
                       const char* n1, const char* n2, const char* n3) {
    auto* g = new QGroupBox(S(titre), this);
    g->setObjectName(QLatin1String(nomGroupe));
    auto* f = new QFormLayout(g);
    nom = lecture(g, n1);
    tire = lecture(g, n2);
    rib = new QLineEdit(g);
    rib->setObjectName(QLatin1String(n3));
    // An IBAN has at most 34 characters; in groups of four that adds 8 blanks, hence 42. A dotted
    // RIB takes 26 (23 characters and 3 dots), so 31 leaves room for a few extra separators.
    rib->setMaxLength(modeIBAN_ ? 42 : 31);
    rib->setMinimumWidth(260);
    rib->installEventFilter(this);
    f->addRow(S("Nom"), nom);
    f->addRow(S("Tiré"), tire);
    f->addRow(modeIBAN_ ? S("IBAN") : S("RIB"), rib);
    return g;
  };
  GroupBoxRespBourse = groupe("Responsable bourse", "GroupBoxRespBourse", DBEditRespBourse, DBEditTireRespBourse,
                              DBEditRIBRespBourse, "DBEditRespBourse", "DBEditTireRespBourse", "DBEditRIBRespBourse");
  droite->addWidget(GroupBoxRespBourse);
  auto* copies = new QHBoxLayout;
  Button1to2 = new QPushButton(S("->"), this);
  Button1to2->setObjectName(S("Button1to2"));
  Button2To1 = new QPushButton(S("<-"), this);
  Button2To1->setObjectName(S("Button2To1"));
  copies->addStretch();
  copies->addWidget(Button1to2);
  copies->addWidget(Button2To1);
  copies->addStretch();
  droite->addLayout(copies);
  GroupBoxResp = groupe("Responsable", "GroupBoxResp", DBEditResp, DBEditTireResp, DBEditRIBResp, "DBEditResp",
                        "DBEditTireResp", "DBEditRIBResp");
  droite->addWidget(GroupBoxResp);
  GroupBoxOrga = new QGroupBox(S("Renseigner les Organismes bancaires des responsables à partir de leur RIB "), this);
  GroupBoxOrga->setObjectName(S("GroupBoxOrga"));
  auto* lo = new QHBoxLayout(GroupBoxOrga);
  CheckBoxOnlyEmptyOrgaBanque = new QCheckBox(S("Seulement les organismes bancaires non renseignés"), GroupBoxOrga);
  CheckBoxOnlyEmptyOrgaBanque->setObjectName(S("CheckBoxOnlyEmptyOrgaBanque"));
  CheckBoxOnlyEmptyOrgaBanque->setChecked(true);
  Button1 = new QPushButton(S("Executer"), GroupBoxOrga);
  Button1->setObjectName(S("Button1"));
  lo->addWidget(CheckBoxOnlyEmptyOrgaBanque, 1);
  lo->addWidget(Button1);
  droite->addWidget(GroupBoxOrga);
  droite->addStretch();
  auto* bas = new QHBoxLayout;
  bas->addStretch();
  Fermer = new QPushButton(S("Fermer"), this);
  Fermer->setObjectName(S("Fermer"));
  bas->addWidget(Fermer);
  droite->addLayout(bas);
  l->addLayout(droite, 1);
  // Enter moves to the RIB: no button takes it.
  for (QPushButton* b : {ButtonBadge, Button1to2, Button2To1, Button1, Fermer}) {
    // A focused auto-default button would take Enter as a click, and a copy could start that way.
    // Switched off, the key goes on to keyPressEvent.
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{EditBadge, NomTedit, DBGrid1}) w->installEventFilter(this);

  // FormCreate: the three datasets.
  for (TZylClientDataSet* ds : {&CDS, &CDSResponsableBourse, &CDSResponsable}) BindToGlobalConnection(*ds);
  CDSResponsableBourse.SetIdKeyOnly(true);
  CDSResponsable.SetIdKeyOnly(true);
  CDS.OpenSQL(RIBIndiv::RequeteIndividus());
  CDSResponsableBourse.OpenSQL(RIBIndiv::RequeteResponsablesBourse());
  CDSResponsable.OpenSQL(RIBIndiv::RequeteResponsables());
  DBGrid1->SetDataSet(&CDS);
  DBGrid1->SetColonnes({{S("BADGE"), S("Badge"), 80}, {S("NOMPRENOM"), S("Nom prénom"), 240}});
  // Attached after the three datasets are open, because the handler searches both guardian
  // datasets.
  CDS.AfterScroll = [this](DataSet&) { CDSAfterScroll(); };
  // A click on the row the grid stands on shows its guardians again after a
  // search that found nobody.
  connect(DBGrid1, &QAbstractItemView::clicked, this, GuardedSlot([this] { CDSAfterScroll(); }));

  // The central module is fetched at the call, not here, so the form opens without it and only
  // this action raises.
  RenseignerOrganismes = [](bool seulementVides) {
    TCDM2* c = CDM2();
    if (!c) throw Error(S("Le module central n'est pas créé"));
    c->RenseignerOrganismesBancaires(seulementVides);
  };

  connect(EditBadge, &QLineEdit::textChanged, this, GuardedSlot([this](const QString& t) { EditBadgeChange(t); }));
  // setText raises textChanged but not textEdited, so this slot does not call itself. It also
  // moves the cursor to the end, hence the position put back for typing in the middle of a name.
  connect(NomTedit, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = NomTedit->cursorPosition();
    NomTedit->setText(t.toUpper());
    NomTedit->setCursorPosition(pos);
  });
  connect(NomTedit, &QLineEdit::textChanged, this, GuardedSlot([this](const QString& t) { NomTeditChange(t); }));
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
          GuardedSlot([this](int c) { DBGrid1TitleClick(c); }));
  connect(ButtonBadge, &QPushButton::clicked, this, [this] { AllerAuRIB(); });
  // Connected to clicked, which a setChecked from code does not raise: choosing a button by code
  // leaves the focus where it is.
  connect(RadioRespBourse, &QRadioButton::clicked, this, [this] { RadioGroup1Click(); });
  connect(RadioResp, &QRadioButton::clicked, this, [this] { RadioGroup1Click(); });
  // textEdited comes from the user's input and not from setText, so showing a stored RIB does not
  // mark it as changed.
  connect(DBEditRIBRespBourse, &QLineEdit::textEdited, this, [this] { modifieBourse_ = true; });
  connect(DBEditRIBResp, &QLineEdit::textEdited, this, [this] { modifieResp_ = true; });
  connect(Button1to2, &QPushButton::clicked, this, GuardedClick([this] { Button1to2Click(); }));
  connect(Button2To1, &QPushButton::clicked, this, GuardedClick([this] { Button2To1Click(); }));
  connect(Button1, &QPushButton::clicked, this, GuardedClick([this] { Button1Click(); }));
  connect(Fermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // A profile that may not change the individuals' files reads the RIBs.
  if (!peutModifier()) {
    // Read-only is used rather than disabled because afficher enables and disables these edits
    // with each guardian; it does not touch this setting.
    for (QLineEdit* e : {DBEditRIBRespBourse, DBEditRIBResp}) e->setReadOnly(true);
    for (QPushButton* b : {Button1to2, Button2To1, Button1}) b->setEnabled(false);
    ButtonBadge->hide();
    LabelRIB->hide();
  }
  // The explicit call fills the guardians' side whether or not First makes the dataset scroll.
  CDS.First();
  CDSAfterScroll();
  resize(900, 520);
}

// The datasets are members and are destroyed before the child widgets, so the grid must let go of
// CDS first.
TRIBIndivForm::~TRIBIndivForm() { DBGrid1->SetDataSet(nullptr); }

// Gathers what one side needs: true for the scholarship guardian, false for the other. The
// pointers lead into the form itself, so writing through a const Cote changes the form's own ids
// and marks.
TRIBIndivForm::Cote TRIBIndivForm::cote(bool bourse) {
  if (bourse) return {&CDSResponsableBourse, DBEditRespBourse, DBEditTireRespBourse, DBEditRIBRespBourse, &respBourse_,
                      &modifieBourse_};
  return {&CDSResponsable, DBEditResp, DBEditTireResp, DBEditRIBResp, &resp_, &modifieResp_};
}

void TRIBIndivForm::EditBadgeChange(const QString& texte) {
  // An empty text is no search: the row and the guardians shown stay as they are.
  if (synchro_ || texte.isEmpty()) return;
  // The sort is set at the first character and kept for the next ones. The test matters because a
  // toggle on a field already sorted would turn the order round.
  if (texte.size() == 1 && !trieSur(CDS, S("BADGE")))
    ToggleDataSetSort(CDS, S("BADGE"));
  bool ok = false;
  const qlonglong badge = texte.toLongLong(&ok);
  if (!ok || !CDS.Locate(S("BADGE"), badge)) sansIndividu();
}

// The text typed finds nobody: the row the grid stays on is not the one
// searched, so no guardian of it is offered to type a RIB for.
void TRIBIndivForm::sansIndividu() {
  // A null id empties the side, disables its RIB edit and sets its id to 0, which makes
  // enregistrer and copier return without writing. CDS is not moved.
  afficher(cote(true), QVariant());
  afficher(cote(false), QVariant());
}

void TRIBIndivForm::NomTeditChange(const QString& texte) {
  if (synchro_ || texte.isEmpty()) return;
  // clear raises the badge edit's textChanged at once, inside this call; the flag makes
  // EditBadgeChange leave it alone.
  synchro_ = true;
  EditBadge->clear();
  synchro_ = false;
  if (texte.size() == 1 && !trieSur(CDS, S("NOMPRENOM")))
    ToggleDataSetSort(CDS, S("NOMPRENOM"));
  // Stays false when Locate raises, so a failed search empties the guardians just as a name not
  // found does.
  bool trouve = false;
  try {
    trouve = CDS.Locate(S("NOMPRENOM"), texte, LocateOptions(LocateOption::CaseInsensitive) | LocateOption::PartialKey);
  } catch (const std::exception&) {
    // The search goes on with the next character.
  }
  if (!trouve) sansIndividu();
}

void TRIBIndivForm::DBGrid1TitleClick(int colonne) {
  const QList<TColonneGrille>& colonnes = DBGrid1->Colonnes();
  // The header's section number serves as index in the column list: 0 is BADGE, 1 is NOMPRENOM.
  if (colonne < 0 || colonne >= colonnes.size()) return;
  ToggleDataSetSort(CDS, colonnes[colonne].FieldName);
}

void TRIBIndivForm::afficher(const Cote& c, const QVariant& id) {
  *c.modifie = false;
  // A null, zero or negative id, or one the dataset does not hold, goes to the empty state below.
  // The id is recorded only once the row is found, so a nonzero id was found in its dataset.
  if (!id.isNull() && id.toInt() > 0 && c.ds->Locate(S("ID"), id.toInt())) {
    *c.id = id.toInt();
    c.nom->setText(c.ds->FieldByName(S("RESPONSABLE")).AsString());
    c.tire->setText(c.ds->FieldByName(S("TIRE_BENEFICIAIRE")).AsString());
    c.rib->setText(RIBIndiv::Afficher(c.ds->FieldByName(S("RIB")).AsString().trimmed(), modeIBAN_));
    c.rib->setEnabled(true);
  } else {
    *c.id = 0;
    c.nom->clear();
    c.tire->clear();
    c.rib->clear();
    c.rib->setEnabled(false);
  }
}

void TRIBIndivForm::CDSAfterScroll() {
  // Without a current row there is no guardian field to read, so both sides are emptied.
  if (!CDS.Active() || CDS.RecordCount() == 0) {
    afficher(cote(true), QVariant());
    afficher(cote(false), QVariant());
    return;
  }
  afficher(cote(true), CDS.FieldByName(S("RESPONSABLE_BOURSE")).Value());
  afficher(cote(false), CDS.FieldByName(S("RESPONSABLE")).Value());
}

void TRIBIndivForm::AllerAuRIB() {
  // With no guardian on the chosen side its edit is disabled and does not take the focus.
  // Otherwise the whole text is selected, so typing replaces the old RIB.
  QLineEdit* e = RadioResp->isChecked() ? DBEditRIBResp : DBEditRIBRespBourse;
  e->setFocus();
  e->selectAll();
}

void TRIBIndivForm::RadioGroup1Click() { AllerAuRIB(); }

void TRIBIndivForm::enregistrer(const Cote& c, const QString& texte) {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  // The row is found again by id, since the dataset's cursor is not bound to the guardian shown.
  if (*c.id == 0 || !c.ds->Locate(S("ID"), *c.id)) return;
  // Before the post: the stored form (23 characters, or the compact IBAN).
  const QString valeur = RIBIndiv::Stocker(texte, modeIBAN_);
  // Stocker has already run: a text it refuses raises before the row is put in edit, and the row
  // stays unchanged.
  if (c.ds->State() != DataSetState::Edit) c.ds->Edit();
  // An empty text is stored as null, not as an empty string. Copying from a guardian without a RIB
  // comes here too and erases the other's.
  if (valeur.isEmpty()) c.ds->FieldByName(S("RIB")).Clear();
  else c.ds->FieldByName(S("RIB")).SetAsString(valeur);
  c.ds->Post();
  // After the post: sent at once.
  c.ds->ApplyUpdates(0);
  *c.modifie = false;
  // The edit takes the form of the stored value: in RIB mode "20041 00001.11122233344 43" is
  // stored as 20041000011112223334443 and shown as 20041.00001.11122233344.43.
  c.rib->setText(RIBIndiv::Afficher(valeur, modeIBAN_));
  // One guardian in both roles: the other side shows his row too, as stored now.
  const Cote autre = cote(c.ds != &CDSResponsableBourse);
  if (*autre.id == *c.id && autre.ds->Locate(S("ID"), *c.id)) {
    // The database already has this value; the second dataset only brings its own copy of the row
    // up to date. With logging on, the change would wait there and be sent again by that dataset's
    // next ApplyUpdates. The former setting is put back afterwards.
    const bool journal = autre.ds->LogChanges;
    autre.ds->LogChanges = false;
    autre.ds->Edit();
    if (valeur.isEmpty()) autre.ds->FieldByName(S("RIB")).Clear();
    else autre.ds->FieldByName(S("RIB")).SetAsString(valeur);
    autre.ds->Post();
    autre.ds->LogChanges = journal;
    afficher(autre, *c.id);
  }
}

bool TRIBIndivForm::quitterRIB(const Cote& c) {
  // An unchanged text is not checked, so a stored value the rules refuse does not hold the user in
  // the edit.
  if (!*c.modifie) return true;
  if (!peutModifier()) {
    // The change refused is dropped: the stored RIB shows again.
    afficher(c, *c.id > 0 ? QVariant(*c.id) : QVariant());
    // The display is reset before this call because an exception leaves the method here. With the
    // mark still set, done would meet the same refusal at every closing.
    ExigerDroit(DomaineFicheIndiv, ActionDroit::Modifier);
  }
  const QString texte = c.rib->text();
  if (!RIBIndiv::EstValide(texte, modeIBAN_)) {
    AfficheMessage(RIBIndiv::MessageInvalide(modeIBAN_));
    QLineEdit* e = c.rib;
    // During a FocusOut Qt is still giving the focus to another widget, which would undo an
    // immediate setFocus; the timer runs once that is over. The edit is the timer's context, so
    // nothing runs if it is destroyed first. The mark stays set, so the text is checked again at
    // the next exit.
    QTimer::singleShot(0, e, [e] { e->setFocus(); });
    e->setFocus();
    return false;
  }
  enregistrer(c, texte);
  return true;
}

bool TRIBIndivForm::DBEditRIBRespBourseExit() { return quitterRIB(cote(true)); }
bool TRIBIndivForm::DBEditRIBRespExit() { return quitterRIB(cote(false)); }

void TRIBIndivForm::copier(const Cote& de, const Cote& vers) {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (*de.id == 0 || *vers.id == 0) return;
  if (!de.ds->Locate(S("ID"), *de.id)) return;
  // The source is the stored value, not the text in its edit. It passes through Stocker again, so
  // in IBAN mode a stored 20041000011112223334443 reaches the other guardian as
  // FR7620041000011112223334443, while the source row keeps its RIB.
  enregistrer(vers, de.ds->FieldByName(S("RIB")).AsString().trimmed());
}

void TRIBIndivForm::Button1to2Click() { copier(cote(true), cote(false)); }
void TRIBIndivForm::Button2To1Click() { copier(cote(false), cote(true)); }

bool TRIBIndivForm::FormCloseQuery() {
  // The scholarship side goes first and is saved on its own: if the second side is then refused,
  // the form stays open but the first change is already stored.
  for (bool bourse : {true, false})
    if (!quitterRIB(cote(bourse))) return false;
  return true;
}

void TRIBIndivForm::Button1Click() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  // The question is asked only when existing organisations may be replaced; filling the empty ones
  // starts at once.
  if (!CheckBoxOnlyEmptyOrgaBanque->isChecked() &&
      !ConfirmerOuiNon(S("Confirmez vous le remplacement des organismes bancaires existants par ceux correspondants "
                         "aux RIB"),
                       true))
    return;
  RenseignerOrganismes(CheckBoxOnlyEmptyOrgaBanque->isChecked());
  // The update is written outside these two datasets, so they are reopened to read the new rows.
  // That loses their position, and CDSAfterScroll finds the current individual's guardians again.
  CDSResponsableBourse.Close();
  CDSResponsableBourse.Open();
  CDSResponsable.Close();
  CDSResponsable.Open();
  CDSAfterScroll();
}

bool TRIBIndivForm::eventFilter(QObject* objet, QEvent* event) {
  if (objet == DBEditRIBRespBourse || objet == DBEditRIBResp) {
    // Enter does nothing in a RIB edit; leaving it checks and saves.
    if (estEntree(event)) return true;
    // The reason for the focus loss is not tested, so switching to another window also checks and
    // saves a changed text. The event still goes on to the edit, which needs it for its own state.
    if (event->type() == QEvent::FocusOut) {
      // An exception must not pass through Qt's event dispatch, so it ends here as a message.
      try {
        if (objet == DBEditRIBRespBourse) DBEditRIBRespBourseExit();
        else DBEditRIBRespExit();
      } catch (const std::exception& e) {
        AfficheMessage(MessageException(e));
      }
    }
  } else if (estEntree(event)) {
    // The other watched widgets are the two search edits and the grid: there Enter goes to the RIB
    // and is consumed.
    AllerAuRIB();
    return true;
  }
  return TFormModale::eventFilter(objet, event);
}

void TRIBIndivForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Reached when the focused widget leaves Enter unhandled, as the buttons do. The key is not
    // passed to the base class, so it cannot close the form or press a button.
    QWidget* f = focusWidget();
    if (f != DBEditRIBRespBourse && f != DBEditRIBResp) AllerAuRIB();
    return;
  }
  TFormModale::keyPressEvent(event);
}

void TRIBIndivForm::done(int result) {
  bool ok = false;
  try {
    // An Error raised while saving counts as a refusal: ok stays false, the message is shown and
    // the form stays open with its text.
    ok = FormCloseQuery();
  } catch (const Error& e) {
    AfficheMessage(e.message());
  }
  if (!ok) return;
  TFormModale::done(result);
}

// ------------------------------------------------------------ test form

TForm_test::TForm_test(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("Form_test"));
  setWindowTitle(S("Form_test"));
  auto* l = new QVBoxLayout(this);
  auto* h = new QHBoxLayout;
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(S("Edit1"));
  Button1 = new QPushButton(S("Button1"), this);
  Button1->setObjectName(S("Button1"));
  h->addWidget(Edit1, 1);
  h->addWidget(Button1);
  l->addLayout(h);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(S("Memo1"));
  l->addWidget(Memo1, 1);
  connect(Button1, &QPushButton::clicked, this, GuardedClick([this] { Button1Click(); }));
  resize(420, 300);
}

void TForm_test::Button1Click() { Memo1->appendPlainText(TRIB::FormatRIB(Edit1->text(), false)); }

void EnregistrerFenetresRIBIndiv() {
  EnregistrerDialogue<TRIBIndivForm>("TRIBIndivForm");
  EnregistrerDialogue<TForm_test>("TForm_test");
}
