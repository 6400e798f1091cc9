/*
 * Runs a bar of buttons over one dataset. A click asks the permission hook, then passes through
 * the execution hook to the handler last bound to the button: the frame's own operation, or a
 * form's handler that may call it. The operations change Etat, insert, edit, post, cancel or
 * delete only while GereDataSet is true, and use MajBoutons to work out the enabled buttons, Vide
 * and the global EnSaisie, then tell the form through OnChangeEtat. SynchroniserCombo brings the
 * combo to the current key after a move or a validation. MajBoutons must be called after
 * SetDataSet, which refreshes no button.
 */
#include "app/data/nav_frame.h"
#include "app/data/nav_droits.h"
#include "app/data/scroll_handler.h"
#include "admin/references.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/search_form.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/skin_unit.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStylePainter>

namespace {
const QString Blancs = QStringLiteral("     ");

// False for a null or closed dataset as well as for an absent field, so a FieldByName placed
// behind this test has a field to return.
bool aLeChamp(const DataSet* ds, const char* nom) { return ds && ds->Active() && ds->FindField(QLatin1String(nom)); }
}  // namespace

// ------------------------------------------------------------ buttons

void TBoutonNav::setVisible(bool visible) { NamedButton::setVisible(visible && !refuse_); }

// The captions start with blanks that leave room for the skin's image; with
// a wider font than the skin was drawn for, "Supprimer" no longer fits the
// button, so the blanks give way before the word is cut.
void TBoutonNav::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  // Four pixels are kept free beside the text. With contents 80 pixels wide, a caption of 84 loses
  // leading blanks until it measures 76 or less, or until it starts with a letter.
  const int place = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this).width() - 4;
  // Only the option's copy of the text is shortened: text() still returns the caption with its
  // five blanks, and a later, wider paint starts again from it.
  while (opt.text.startsWith(QLatin1Char(' ')) && opt.fontMetrics.horizontalAdvance(opt.text) > place)
    opt.text.remove(0, 1);
  p.drawControl(QStyle::CE_PushButton, opt);
}

// The flag makes setVisible turn later requests to show into requests to hide. The base setVisible
// is called directly, and the fixed height of 0 stays until Retablir lifts it.
void TBoutonNav::Refuser() {
  refuse_ = true;
  setFixedHeight(0);
  NamedButton::setVisible(false);
}

// The flag is cleared and both height limits are lifted, since setFixedHeight(0) had set the
// minimum and the maximum to 0. A height of 0 or less lifts the limits without setting a new
// height.
void TBoutonNav::Retablir(int hauteur) {
  refuse_ = false;
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  if (hauteur > 0) setFixedHeight(hauteur);
  NamedButton::setVisible(true);
}

// Kept hidden because it only holds the dataset pointer. That pointer is a QPointer, so GetDataSet
// returns null once the dataset is destroyed.
TNavigateur::TNavigateur(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Navigateur"));
  hide();
}

// ------------------------------------------------------------ creation

TNavFrame::TNavFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("NavFrame1"));
  SetTag(this, 99);
  // The children are placed at fixed coordinates inside these 629 by 79 pixels, so a change of
  // size goes with a change of their geometry.
  setFixedSize(629, 79);
  // Needed for the state colour: SetCouleurEtat only changes the palette's Window colour, which a
  // plain frame would not paint by itself.
  setAutoFillBackground(true);
  QPalette p = palette();
  const QColor bordeaux(128, 0, 0);
  // Disabled buttons keep the style's grey, so that the state shows.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::WindowText, bordeaux);
    p.setColor(g, QPalette::ButtonText, bordeaux);
  }
  setPalette(p);

  STATUS = new QLabel(this);
  STATUS->setObjectName(QStringLiteral("STATUS"));
  STATUS->setAlignment(Qt::AlignCenter);
  STATUS->setFrameShape(QFrame::Panel);
  STATUS->setFrameShadow(QFrame::Sunken);
  STATUS->setAutoFillBackground(true);
  // The label gets a white ground of its own, so that the state colour given to the frame does not
  // show behind the caption.
  QPalette blanc = STATUS->palette();
  blanc.setColor(QPalette::Window, Qt::white);
  STATUS->setPalette(blanc);
  STATUS->setGeometry(6, 6, 112, 26);

  // Created before the end of the constructor needs it: MajBoutons reads the dataset through
  // Navigateur.
  Navigateur = new TNavigateur(this);

  // The state buttons are 96 wide and start 98 apart (124, 222, 320, 418, 516), which leaves 2
  // pixels between neighbours.
  auto bouton = [this](const char* nom, const QString& libelle, int x) {
    auto* b = new TBoutonNav(Blancs + libelle, this);
    b->setObjectName(QLatin1String(nom));
    b->setGeometry(x, 5, 96, 28);
    return b;
  };
  Ajouter = bouton("Ajouter", QStringLiteral("Ajouter"), 124);
  Modifier = bouton("Modifier", QStringLiteral("Modifier"), 222);
  Supprimer = bouton("Supprimer", QStringLiteral("Supprimer"), 320);
  Valider = bouton("Valider", QStringLiteral("Valider"), 418);
  Annuler = bouton("Annuler", QStringLiteral("Annuler"), 516);
  Valider->setEnabled(false);
  Annuler->setEnabled(false);

  // The four moves are 30 wide and start 32 apart, from 6 to 102. Their captions stay empty here
  // because the skin in use decides between text and icon further down.
  auto deplacement = [this](const char* nom, int x) {
    QPushButton* b = NamedPushButton(this, nom, QString());
    b->setGeometry(x, 43, 30, 30);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
  };
  Premier = deplacement("Premier", 6);
  Precedent = deplacement("Precedent", 38);
  Suivant = deplacement("Suivant", 70);
  Dernier = deplacement("Dernier", 102);
  Recherche = NamedPushButton(this, "Recherche", Blancs + QStringLiteral("&Rechercher"));
  Recherche->setGeometry(140, 45, 110, 26);
  DBLookupComboBox1 = new TDBLookupComboBox(this);
  DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
  DBLookupComboBox1->setGeometry(258, 46, 355, 24);
  // The combo stores the ID as its key and shows the DESIGNATION of the row holding it; the
  // synchronisation methods below compare and set that key.
  DBLookupComboBox1->SetKeyField(QStringLiteral("ID"));
  DBLookupComboBox1->SetListField(QStringLiteral("DESIGNATION"));
  DBLookupComboBox1->setEnabled(false);
  Rafraichir = NamedPushButton(this, "Rafraichir", QStringLiteral("Rafraichir"));
  Rafraichir->setGeometry(600, 5, 24, 24);
  Rafraichir->hide();

  // Bound through RelierBouton rather than a plain connect, so that the connection is remembered
  // and a form can replace it later.
  RelierBouton(Ajouter, [this] { AjouterClick(); });
  RelierBouton(Modifier, [this] { ModifierClick(); });
  RelierBouton(Supprimer, [this] { SupprimerClick(); });
  RelierBouton(Valider, [this] { ValiderClick(); });
  RelierBouton(Annuler, [this] { AnnulerClick(); });
  RelierBouton(Premier, [this] { PremierClick(); });
  RelierBouton(Precedent, [this] { PrecedentClick(); });
  RelierBouton(Suivant, [this] { SuivantClick(); });
  RelierBouton(Dernier, [this] { DernierClick(); });
  RelierBouton(Recherche, [this] { RechercheClick(); });
  RelierBouton(Rafraichir, [this] { RafraichirClick(); });
  // The combo is connected directly: its closing goes through neither the permission hook nor the
  // execution hook.
  connect(DBLookupComboBox1, &TDBLookupComboBox::closeUp, this, [this] { DBLookupComboBox1CloseUp(); });

  // 1. The skin-data engine draws no images on the moves: they get captions.
  if (SkinKind() == SkinKindData) {
    Premier->setText(QStringLiteral("|<"));
    Precedent->setText(QStringLiteral("<"));
    Suivant->setText(QStringLiteral(">"));
    Dernier->setText(QStringLiteral(">|"));
  } else {
    // The other skins draw the style's arrows on the moves.
    const std::pair<QPushButton*, QStyle::StandardPixmap> fleches[] = {
        {Premier, QStyle::SP_MediaSkipBackward},
        {Precedent, QStyle::SP_MediaSeekBackward},
        {Suivant, QStyle::SP_MediaSeekForward},
        {Dernier, QStyle::SP_MediaSkipForward}};
    for (const auto& [b, image] : fleches) {
      b->setIcon(b->style()->standardIcon(image, nullptr, b));
      b->setIconSize(QSize(16, 16));
    }
  }
  // 2.
  GereDataSet = true;
  // No dataset is known yet, so MajBoutons finds Vide true here and leaves Modifier, Supprimer and
  // the combo disabled until it is called again with a dataset.
  Etat = 0;
  SetCouleurEtat(0);
  setStatus(QStringLiteral("Visualisation"));
  MajBoutons();
  // 3. Read-only consultation: nothing can be changed from here.
  if (GlobalIni() && GlobalIni()->ConsultationSeule)
    for (TBoutonNav* b : {Ajouter, Modifier, Supprimer, Valider, Annuler}) b->setVisible(false);
  // 4.
  if (GlobalIni() && GlobalIni()->NoDeleteInForms) Supprimer->setVisible(false);
  // 5. The deletions window opened this form to delete one record.
  if (SuppressionEnCours) {
    // Done last, so that Supprimer shows in this mode even when step 3 or 4 has just hidden it.
    // The direct children include the status label and the combo, not only the buttons.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w != Supprimer) w->setVisible(false);
    Supprimer->move(10, 10);
    Supprimer->setVisible(true);
  }
}

// The scroll handler captures this frame while the dataset can outlive it, so it is taken off
// here. The pointer is null when none was installed or when the dataset went first.
TNavFrame::~TNavFrame() { RetirerGestionnaireDefilement(defilementInstalle_, this); }

// The combo takes this dataset as its list only if it has none: a list given earlier by the form
// is kept, and a later call changes the navigator's dataset alone.
void TNavFrame::SetDataSet(DataSet* ds) {
  Navigateur->SetDataSet(ds);
  if (!DBLookupComboBox1->ListSource()) DBLookupComboBox1->SetListSource(ds);
}

DataSet* TNavFrame::GetDataSet() const { return Navigateur->GetDataSet(); }

namespace {
// Per navigator, a hook its buttons call (the question asked before a
// button's handler runs, and how that handler is run), dropped with it.
template <class Hook>
QHash<const QObject*, Hook>& crochets() {
  // Each hook type has its own static table, so the permission and the execution of one frame are
  // stored and replaced independently.
  static QHash<const QObject*, Hook> h;
  return h;
}

// The cleanup is connected only the first time a frame is given a hook of this type; setting it
// again just replaces the value. The test must therefore come before the insertion.
template <class Hook>
void definirCrochet(TNavFrame& frame, Hook crochet) {
  if (!crochets<Hook>().contains(&frame))
    QObject::connect(&frame, &QObject::destroyed, [cle = static_cast<const QObject*>(&frame)] {
      // When destroyed is emitted the derived frame is already gone, so its address serves only as
      // a key. Without this removal, a new frame allocated at the same address would inherit the
      // old hooks.
      crochets<Hook>().remove(cle);
    });
  crochets<Hook>().insert(&frame, std::move(crochet));
}

using Autorisation = std::function<bool(QAbstractButton*)>;
}  // namespace

// May be called before or after the buttons are bound, since the hook is looked up at each click.
// An empty function lets the clicks through.
void DefinirAutorisationBoutons(TNavFrame& frame, std::function<bool(QAbstractButton*)> autoriser) {
  definirCrochet<Autorisation>(frame, std::move(autoriser));
}

// An empty function goes back to calling the handler directly.
void DefinirExecutionBoutons(TNavFrame& frame, ExecutionBouton executer) {
  definirCrochet<ExecutionBouton>(frame, std::move(executer));
}

// A button has one handler at a time. A null button is ignored, and an empty handler leaves the
// button without effect.
void TNavFrame::RelierBouton(QAbstractButton* bouton, std::function<void()> handler) {
  if (!bouton) return;
  auto it = liaisons_.find(bouton);
  // Without this disconnect the earlier handler would run as well: a form's Valider would then
  // also trigger the frame's own.
  if (it != liaisons_.end()) disconnect(it.value());
  liaisons_.insert(bouton, connect(bouton, &QAbstractButton::clicked, this, [this, bouton, handler] {
                     const auto a = crochets<Autorisation>().constFind(this);
                     // The question covers clicks only. Code that calls AjouterClick or another
                     // operation directly passes through neither hook.
                     if (a != crochets<Autorisation>().constEnd() && *a && !(*a)(bouton)) return;
                     if (!handler) return;
                     const auto e = crochets<ExecutionBouton>().constFind(this);
                     // The hook receives the handler and decides when to run it, so one that does
                     // not call it cancels the operation.
                     if (e != crochets<ExecutionBouton>().constEnd() && *e) (*e)(bouton, handler);
                     else handler();
                   }));
}

// A value other than 1 or 2 gives the browse colour. Only the Window role changes; the text
// colours set in the constructor stay.
void TNavFrame::SetCouleurEtat(int etat) {
  const TCouleur c = etat == 1 ? CouleurNavAjout : etat == 2 ? CouleurNavModification : CouleurNavConsultation;
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
  setPalette(p);
}

void TNavFrame::setStatus(const QString& texte) { STATUS->setText(texte); }

// Null while the combo shows no record, which the callers turn into 0.
QVariant TNavFrame::cleCombo() const { return DBLookupComboBox1->KeyValue(); }

// ------------------------------------------------------------ button update

void TNavFrame::MajBoutons() {
  // For states 0, 1 and 2 this equals Etat == 0. For another value the two tests differ: Ajouter
  // would be offered while the moves and the search stay off.
  const bool consultation = Etat != 1 && Etat != 2;
  // 1.
  Navigateur->setEnabled(consultation);
  // 2.
  for (QAbstractButton* b : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) b->setEnabled(Etat == 0);
  DBLookupComboBox1->setEnabled(Etat == 0);
  // 3.
  Valider->setEnabled(!consultation);
  Annuler->setEnabled(!consultation);
  // Overrides the general pass above for these four. In state 1, for instance, step 2 turns the
  // buttons off, then Valider and Annuler come back on and these stay off.
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(Ajouter), static_cast<QAbstractButton*>(Supprimer),
                             static_cast<QAbstractButton*>(Modifier), static_cast<QAbstractButton*>(Rafraichir)})
    b->setEnabled(consultation);
  // 4.
  const DataSet* ds = GetDataSet();
  // Missing, closed and empty datasets count alike. This comes after step 3, which has just
  // enabled Modifier and Supprimer in browse; Ajouter is left enabled even then.
  Vide = !(ds && ds->Active() && ds->RecordCount() > 0);
  if (Vide) {
    Supprimer->setEnabled(false);
    Modifier->setEnabled(false);
    DBLookupComboBox1->setEnabled(false);
  }
  // 5.
  EnSaisie = Etat != 0;
  // 6.
  if (OnChangeEtat) OnChangeEtat(this, Etat == 0);
}

// Called after MajBoutons, because OnChangeEtat may be where the form enables its controls. A
// control that is unset, destroyed, hidden or disabled gets no focus.
void TNavFrame::FocusPremierControle() {
  if (PremierControle && PremierControle->isVisible() && PremierControle->isEnabled()) PremierControle->setFocus();
}

// ------------------------------------------------------------ states

void TNavFrame::AjouterClick() {
  Etat = 1;
  // Read before the next line empties the combo. 0 stands for no key, and AnnulerClick then leaves
  // the combo as it is.
  CleMemorisee = cleCombo().isNull() ? 0 : cleCombo().toInt();
  DBLookupComboBox1->SetKeyValue(QVariant());
  DataSet* ds = GetDataSet();
  // A dataset already inserting is left alone, so a second call does not open another new row over
  // the one being typed.
  if (GereDataSet && ds && ds->State() != DataSetState::Insert) ds->Insert();
  setStatus(QStringLiteral("Création"));
  SetCouleurEtat(1);
  MajBoutons();
  FocusPremierControle();
}

void TNavFrame::ModifierClick() {
  CleMemorisee = cleCombo().isNull() ? 0 : cleCombo().toInt();
  // A record being created stays in creation.
  if (Etat == 1) return;
  Etat = 2;
  DataSet* ds = GetDataSet();
  // A dataset the form has already put in edit is not put there again.
  if (GereDataSet && ds && ds->State() != DataSetState::Edit) ds->Edit();
  setStatus(QStringLiteral("Modification"));
  SetCouleurEtat(2);
  MajBoutons();
  FocusPremierControle();
}

// Only a ClientDataSet holds updates to apply; with another dataset, or none, the call does
// nothing.
void TNavFrame::appliquerMisesAJour(int maxErreurs) {
  if (auto* cds = dynamic_cast<ClientDataSet*>(GetDataSet())) cds->ApplyUpdates(maxErreurs);
}

void TNavFrame::ValiderClick() {
  if (Etat != 1 && Etat != 2) return;
  // Kept because RetourNavigation sets Etat to 0 before the combo test at the end needs to know
  // that this was an edit.
  const quint8 etatDebut = Etat;
  DataSet* ds = GetDataSet();
  if (GereDataSet && ds) {
    // After an apply that failed the row is already posted, so a second Valider skips the post and
    // goes straight to the apply.
    if (ds->IsEditing()) ds->Post();
    // Refused rows go to the dataset's reconcile handler: no error limit here.
    if (AutoApply) {
      // The return to browse follows the apply: an exception leaves Etat at 1 or 2, and the user
      // can correct or cancel. Without AutoApply the form applies and calls RetourNavigation
      // itself.
      appliquerMisesAJour(-1);
      RetourNavigation();
    }
  }
  if (aLeChamp(ds, "id")) SynchroniserCombo(ds->FieldByName(QStringLiteral("id")).Value());
  // A designation changed by this edit shows in the combo at once.
  try {
    DataSet* liste = DBLookupComboBox1->ListSource();
    // After an edit the key is usually unchanged, so SynchroniserCombo saw nothing to do. With key
    // 9 renamed from Dupont to Dupond, only the text tells that the combo is behind.
    if (aLeChamp(liste, "DESIGNATION") && etatDebut == 2 && aLeChamp(ds, "id") &&
        liste->FieldByName(QStringLiteral("DESIGNATION")).AsString() != DBLookupComboBox1->Text()) {
      // Passing through a null key makes the combo read the text again, which setting the same key
      // alone might not do.
      DBLookupComboBox1->SetKeyValue(QVariant());
      DBLookupComboBox1->SetKeyValue(ds->FieldByName(QStringLiteral("id")).Value());
    }
  } catch (...) {
  }
}

void TNavFrame::AnnulerClick() {
  if (Etat != 1 && Etat != 2) return;
  // Kept because Etat goes back to 0 before step 3 compares the starting state with the record's
  // status.
  const quint8 etatDebut = Etat;
  DataSet* ds = GetDataSet();
  // 1.
  if (CleMemorisee != 0 && aLeChamp(ds, "ID")) DBLookupComboBox1->SetKeyValue(CleMemorisee);
  // 2.
  Etat = 0;
  // 3. Only the record this navigator was creating or changing goes back:
  // the other changes waiting for their apply (a deletion, say) stay.
  if (GereDataSet && ds && ds->Active()) {
    if (ds->IsEditing()) {
      // Read before Cancel, which ends the insert or edit state.
      const bool insertion = ds->State() == DataSetState::Insert;
      // After a cancelled insertion the current row is another one. Its own pending change must
      // stay, hence the insertion test before the revert.
      ds->Cancel();
      // An edit already posted once (a validation whose apply failed) is undone too.
      if (!insertion && ds->RecordCount() > 0 && ds->GetUpdateStatus() == UpdateStatus::Modified) ds->RevertRecord();
    } else if (ds->RecordCount() > 0) {
      // Posted but not applied: the record still current is the one of this input.
      const UpdateStatus s = ds->GetUpdateStatus();
      // The status must match what this navigator was doing. In creation only an Inserted row is
      // reverted; a Modified one carries some other change and is kept.
      if ((etatDebut == 1 && s == UpdateStatus::Inserted) || (etatDebut == 2 && s == UpdateStatus::Modified))
        ds->RevertRecord();
    }
  }
  // 4.
  setStatus(QStringLiteral("Visualisation"));
  SetCouleurEtat(0);
  MajBoutons();
}

// Leaves the dataset untouched, so the post and the apply must be done before this call.
void TNavFrame::RetourNavigation() {
  Etat = 0;
  setStatus(QStringLiteral("Visualisation"));
  SetCouleurEtat(0);
  MajBoutons();
}

namespace {
// The deletion of a row of a reference table that other rows still name is
// refused, naming the first table that does (the schema's reference list,
// admin/references.h); the record stays.
bool referenceeAilleurs(DataSet* ds, const QStringList& sauf) {
  // A dataset that is missing, closed, empty or being edited gives no ID, and the answer is then
  // false: the deletion is not held back here.
  const Field* id = ds && ds->Active() && !ds->IsEmpty() && !ds->IsEditing() ? ds->FindField(QStringLiteral("ID")) : nullptr;
  // No query is run for a field without an origin table or for a table absent from the reference
  // list.
  if (!id || id->IsNull() || id->OriginTable().isEmpty() || !TableReferencee(id->OriginTable())) return false;
  // Asked where the record was read.
  TZylClientDataSet requete;
  if (auto* lu = dynamic_cast<TZylClientDataSet*>(ds)) {
    // The connection of the record's own dataset is preferred. The global one serves when asking
    // for it throws, or when the dataset is of another class.
    try {
      requete.SetConnection(&BoundAttachment(*lu));
    } catch (const std::exception&) {
      BindToGlobalConnection(requete);
    }
  } else {
    BindToGlobalConnection(requete);
  }
  const QList<TReferenceUtilisee> refs = ReferencesUtilisees(requete, id->OriginTable(), id->AsInteger(), sauf);
  if (refs.isEmpty()) return false;
  // The message names the record by its DESIGNATION, or by its ID when the dataset has no such
  // field.
  const Field* designation = ds->FindField(QStringLiteral("DESIGNATION"));
  AfficheMessage(MessageSuppressionImpossible(designation ? designation->AsString() : id->AsString(), refs.first()));
  return true;
}
}  // namespace

void TNavFrame::SupprimerClick() {
  // Checked before the question, so that the user is not asked to confirm a deletion that cannot
  // be done; SansConfirmation does not skip it.
  if (GereDataSet && referenceeAilleurs(GetDataSet(), SupprimesAvec)) {
    SuppressionRefusee = true;
    MajBoutons();
    return;
  }
  // Its form may be closed while the question shows: nothing is deleted then.
  const QPointer<TNavFrame> vivant(this);
  const bool oui = SansConfirmation ||
                   ShowMessageFormDlg(QStringLiteral("Confirmez vous la suppression de l'enregistrement en cours ?"),
                                      MsgButton::Oui | MsgButton::Non) == ModalResult::mrYes;
  // Must come before any use of a member: the modal question runs an event loop in which this
  // frame can be destroyed.
  if (!vivant) return;
  if (oui) {
    DataSet* ds = GetDataSet();
    // With GereDataSet false a yes deletes nothing here: the form reads the answer in
    // SuppressionRefusee and acts on it.
    if (GereDataSet && ds) {
      ds->Delete();
      if (AutoApply) appliquerMisesAJour(0);
    }
    SuppressionRefusee = false;
  } else {
    SuppressionRefusee = true;
  }
  // The last row may just have gone, in which case Modifier, Supprimer and the combo must be
  // turned off.
  MajBoutons();
}

// ------------------------------------------------------------ moves

namespace {
bool aDesEnregistrements(const DataSet* ds) { return ds && ds->Active() && ds->RecordCount() > 0; }
}  // namespace

void TNavFrame::PremierClick() {
  // Leaving the new row would end its creation.
  if (Etat == 1) return;
  DataSet* ds = GetDataSet();
  if (!aDesEnregistrements(ds)) return;
  ds->First();
  // The moves set the combo themselves, since a scroll handler is not installed on each dataset.
  if (aLeChamp(ds, "ID")) SynchroniserCombo(ds->FieldByName(QStringLiteral("ID")).Value());
}

void TNavFrame::PrecedentClick() {
  DataSet* ds = GetDataSet();
  if (!aDesEnregistrements(ds)) return;
  ds->Prior();
  if (aLeChamp(ds, "ID")) SynchroniserCombo(ds->FieldByName(QStringLiteral("ID")).Value());
}

void TNavFrame::SuivantClick() {
  DataSet* ds = GetDataSet();
  if (!aDesEnregistrements(ds)) return;
  ds->Next();
  if (aLeChamp(ds, "ID")) SynchroniserCombo(ds->FieldByName(QStringLiteral("ID")).Value());
}

void TNavFrame::DernierClick() {
  DataSet* ds = GetDataSet();
  if (!aDesEnregistrements(ds)) return;
  ds->Last();
  if (aLeChamp(ds, "ID")) SynchroniserCombo(ds->FieldByName(QStringLiteral("ID")).Value());
}

void TNavFrame::RafraichirClick() {
  // Other dataset classes are left as they are. The button is hidden by the constructor, so a form
  // that wants it has to show it.
  if (auto* cds = dynamic_cast<TZylClientDataSet*>(GetDataSet())) ReopenKeepingId(*cds);
}

void TNavFrame::RechercheClick() {
  // A record being typed stays the one shown.
  if (Etat != 0) return;
  DataSet* liste = DBLookupComboBox1->ListSource();
  if (!liste || !liste->Active()) return;
  // The list field may name several fields separated by semicolons: "DESIGNATION;CODE" would
  // search DESIGNATION.
  const QString champ = DBLookupComboBox1->ListField().section(QLatin1Char(';'), 0, 0);
  // Its form may be closed while the search shows: nothing moves then.
  const QPointer<TNavFrame> vivant(this);
  const QString texte = SaisieRecherche(champ);
  if (!vivant || texte.isEmpty()) return;
  // Locate moves the list itself, which is also the master dataset unless the form chose another
  // list. Typing "dup" finds "Dupont"; without a match the combo is not touched.
  if (liste->Locate(champ, texte, LocateOptions(LocateOption::CaseInsensitive) | LocateOption::PartialKey) &&
      aLeChamp(liste, "ID"))
    SynchroniserCombo(liste->FieldByName(QStringLiteral("ID")).Value());
}

// ------------------------------------------------------------ combo

void TNavFrame::SynchroniserCombo(const QVariant& cle) {
  DataSet* liste = DBLookupComboBox1->ListSource();
  // The combo is left alone while the user is in it, when it already holds the key, and when its
  // list is missing, closed, being inserted or being edited.
  if (DBLookupComboBox1->hasFocus() || DBLookupComboBox1->KeyValue() == cle || !liste ||
      liste->State() != DataSetState::Browse)
    return;
  // Raised only while the key is set, so that code called back meanwhile can tell this from a
  // choice by the user. The catch below ensures it is lowered again after an exception.
  SynchroEnCours = true;
  try {
    DBLookupComboBox1->SetKeyValue(cle);
  } catch (...) {
  }
  SynchroEnCours = false;
}

void TNavFrame::SynchroniserComboListe() {
  try {
    DataSet* liste = DBLookupComboBox1->ListSource();
    // The key comes from the list's current row, not from the navigator's dataset, which matters
    // when the two differ.
    if (aLeChamp(liste, "ID")) SynchroniserCombo(liste->FieldByName(QStringLiteral("ID")).Value());
  } catch (...) {
  }
}

void TNavFrame::DBLookupComboBox1CloseUp() {
  try {
    DataSet* liste = DBLookupComboBox1->ListSource();
    DataSet* ds = GetDataSet();
    if (aLeChamp(liste, "DESIGNATION") && aLeChamp(ds, "id") &&
        liste->FieldByName(QStringLiteral("DESIGNATION")).AsString() != DBLookupComboBox1->Text()) {
      // The null key comes first for the same reason as in ValiderClick: it forces the text to be
      // read again, here for the record the navigator is on.
      DBLookupComboBox1->SetKeyValue(QVariant());
      DBLookupComboBox1->SetKeyValue(ds->FieldByName(QStringLiteral("id")).Value());
    }
  } catch (...) {
  }
}

void TNavFrame::AppliquerSkin() {
  for (QWidget* b : {static_cast<QWidget*>(Premier), static_cast<QWidget*>(Precedent), static_cast<QWidget*>(Suivant),
                     static_cast<QWidget*>(Dernier), static_cast<QWidget*>(Ajouter), static_cast<QWidget*>(Supprimer),
                     static_cast<QWidget*>(Modifier), static_cast<QWidget*>(Valider), static_cast<QWidget*>(Annuler),
                     static_cast<QWidget*>(Rafraichir), static_cast<QWidget*>(Recherche)})
    ApplySkinToControl(b, 0);
  // Forms own the event through MasterCDSChange; a frame used without one
  // keeps the combo on the record itself.
  DataSet* ds = GetDataSet();
  // A handler set earlier by a form is not replaced, so the form must set its own before calling
  // this.
  if (ds && !ds->AfterScroll) {
    InstallerGestionnaireDefilement(*ds, this, [this](DataSet& d) {
      try {
        if (aLeChamp(&d, "ID")) SynchroniserCombo(d.FieldByName(QStringLiteral("ID")).Value());
      } catch (...) {
      }
    });
    // Remembered so that the destructor takes the handler off this dataset, even if SetDataSet has
    // changed the navigator's since.
    defilementInstalle_ = ds;
  }
}
