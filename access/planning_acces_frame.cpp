/*
 * Draws the weekly access plan held by the model and turns clicks into rule edits. The frame owns
 * a TPlanningAccesModel: the combos, the check box and the public calls hand their values to it,
 * it reloads, and its OnReload callback then rebuilds the bars as child widgets. A clicked bar
 * finds its rule again through its object name; the dialog works on a copy of that rule, its
 * answer goes to Apply, and the redraw that follows waits for Timer1. The holiday frame is the
 * same code with another variant, and TPlanningAccesOrFerie forwards a host's calls to whichever
 * of the two it was given.
 */
#include "access/planning_acces_frame.h"
#include "foundation/ui/control_tag.h"
#include "access/acces_frame.h"
#include "access/details_acces_dialog.h"
#include "access/services_combo.h"
#include "app/data/cdm.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/data/help.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/zyl_combo_box.h"
#include "platform/base/errors.h"
#include <QtGui/QContextMenuEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtCore/QTimer>

namespace {
// The model's colours hold blue in the high byte and red in the low one, the reverse of QColor's
// order: 0x000000FF must come out as QColor(255, 0, 0), pure red.
QColor couleur(quint32 c) { return QColor(RougeDe(c), VertDe(c), BleuDe(c)); }

// The week grid behind the bars: hours along the top, one band per day.
class GrilleSemaine : public QWidget {
public:
  // haut is the y of Monday's band. It must be the model's BandTop, or the bars would no longer
  // sit on the bands painted here.
  GrilleSemaine(QWidget* parent, int haut, bool ferie, std::function<void()> doubleClic)
      : QWidget(parent), haut_(haut), ferie_(ferie), doubleClic_(std::move(doubleClic)) {}

protected:
  // Paints with fixed measures that the bar geometry has to share: 62 px on the left for the day
  // names (the model's HourLeft), 32 px per day and 25.5 px per hour. Noon falls at 62 + 306 = 368
  // and midnight at 62 + 612 = 674, inside the 689 px widget.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QStringList jours{QStringLiteral("Lundi"), QStringLiteral("Mardi"), QStringLiteral("Mercredi"),
                            QStringLiteral("Jeudi"), QStringLiteral("Vendredi"), QStringLiteral("Samedi"),
                            QStringLiteral("Dimanche"), QStringLiteral("Férié")};
    const int n = ferie_ ? 8 : 7;
    QFont petite = p.font();
    petite.setPointSize(8);
    p.setFont(petite);
    for (int d = 0; d < n; ++d) {
      // With haut_ at 50, Wednesday (d = 2) covers y 114 to 145; the seventh band ends at 273,
      // above the bottom of the 289 px grid. The eight holiday bands start at 38 and end at 293,
      // within 300.
      const QRect bande(0, haut_ + 32 * d, width(), 32);
      p.fillRect(bande.adjusted(62, 0, 0, 0), d % 2 ? QColor(245, 245, 245) : QColor(232, 238, 246));
      p.setPen(Qt::black);
      p.drawText(QRect(2, bande.top(), 58, 32), Qt::AlignVCenter | Qt::AlignLeft, jours[d]);
    }
    QFont f = p.font();
    f.setPointSize(8);
    p.setFont(f);
    // One line every two hours; those at multiples of four are thicker, darker and labelled, so 0,
    // 4, 8 up to 24 get a caption and 2, 6, 10 do not.
    for (int h = 0; h <= 24; h += 2) {
      const int x = 62 + int(h * 25.5);
      const bool fort = h % 4 == 0;
      p.setPen(QPen(fort ? QColor(110, 110, 110) : QColor(190, 190, 190), fort ? 2 : 1));
      p.drawLine(x, haut_ - 4, x, haut_ + 32 * n);
      if (fort) {
        p.setPen(Qt::black);
        // The right edge reads "0h" in the ordinary week, where it is also the start of the next
        // day, and "24h" in the holiday plan.
        const QString t = QStringLiteral("%1h").arg(h == 24 && !ferie_ ? 0 : h);
        p.drawText(QRect(x - 15, haut_ - 18, 30, 14), Qt::AlignCenter, t);
      }
    }
    p.setPen(QColor(150, 150, 150));
    p.drawLine(0, haut_ + 32 * n - 1, width(), haut_ + 32 * n - 1);
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    if (doubleClic_) doubleClic_();
  }

private:
  int haut_;
  bool ferie_;
  std::function<void()> doubleClic_;
};
}  // namespace

// Builds and wires the widgets first, then sets the model's callbacks, and touches the data last,
// so that a frame made without a data module still has its controls.
TFPlanningAcces::TFPlanningAcces(QWidget* parent, PlanningVariant variant) : QFrame(parent), model_(variant) {
  const bool ferie = variant == PlanningVariant::Ferie;
  setObjectName(ferie ? QStringLiteral("FPlanningAccesFerie") : QStringLiteral("FPlanningAcces"));
  resize(688, ferie ? 300 : 291);
  // The individual's file creates rules from "Nouvel accès" only.
  Image1 = new GrilleSemaine(this, model_.BandTop(), ferie, GuardedSlot([this] {
                               if (model_.Variant() != PlanningVariant::Individu) Image1Click();
                             }));
  // The grid is the first child created, so the controls and the bars added later are stacked
  // above it and receive their own clicks; only double clicks on bare grid reach it.
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, 689, ferie ? 300 : 289);
  Image1->setToolTip(QStringLiteral("Double-clic pour créer un nouvel accès"));

  LabelServices = new QLabel(QStringLiteral("Services"), this);
  LabelServices->setGeometry(4, 4, 50, 20);
  ComboServices = new TZylComboBox(this);
  ComboServices->setObjectName(QStringLiteral("ComboServices"));
  ComboServices->setGeometry(56, 2, 120, 22);
  LabelPrestation = new QLabel(QStringLiteral("Prestation"), this);
  LabelPrestation->setGeometry(184, 4, 60, 20);
  ComboPrestations = new TZylComboBox(this);
  ComboPrestations->setObjectName(QStringLiteral("ComboPrestations"));
  ComboPrestations->setGeometry(246, 2, 150, 22);
  ButtonPrestation = new QPushButton(QStringLiteral("..."), this);
  ButtonPrestation->setObjectName(QStringLiteral("ButtonPrestation"));
  ButtonPrestation->setGeometry(398, 2, 24, 22);
  ButtonPrestation->hide();
  CheckBoxCumul = new QCheckBox(QStringLiteral("Cumul seul"), this);
  CheckBoxCumul->setObjectName(QStringLiteral("CheckBoxCumul"));
  CheckBoxCumul->setGeometry(426, 3, 86, 20);
  CheckBoxCumul->setChecked(true);
  ButtonNewAcces = new QPushButton(QStringLiteral("Nouvel accès"), this);
  ButtonNewAcces->setObjectName(QStringLiteral("ButtonNewAcces"));
  ButtonNewAcces->setGeometry(514, 2, 86, 22);
  ButtonShowAcces = new QPushButton(QStringLiteral("Voir accès"), this);
  ButtonShowAcces->setObjectName(QStringLiteral("ButtonShowAcces"));
  ButtonShowAcces->setToolTip(QStringLiteral("Afficher tous les accés"));
  ButtonShowAcces->setGeometry(514, 2, 86, 22);
  ButtonShowAcces->hide();
  ButtonAide = new QPushButton(QStringLiteral("?"), this);
  ButtonAide->setObjectName(QStringLiteral("ButtonAide"));
  ButtonAide->setGeometry(660, 2, 24, 22);
  // The filter watches these buttons for font and style changes, upon which eventFilter lays out
  // the top line again.
  for (QPushButton* b : {ButtonNewAcces, ButtonShowAcces, ButtonAide}) b->installEventFilter(this);
  if (ferie) {
    // The holiday grid starts higher: its controls sit in a narrower line.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelServices, ComboServices, LabelPrestation, ComboPrestations,
                                                      ButtonPrestation, CheckBoxCumul, ButtonNewAcces, ButtonAide})
      w->move(w->x(), 0);
  }

  // Looking at the plan changes nothing: the hosts' switch to browsing
  // (ActiverControles) leaves these usable, the model refuses the writes.
  for (QWidget* w : std::initializer_list<QWidget*>{Image1, ComboServices, ComboPrestations, CheckBoxCumul,
                                                    ButtonNewAcces, ButtonShowAcces, ButtonAide})
    SetTag(w, -9);

  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  // Long enough to return to the event loop, short enough not to be seen: the reload must not run
  // inside the click that asked for it.
  Timer1->setInterval(5);
  PopupIndiv = new QMenu(this);
  PopupIndiv->addAction(QStringLiteral("Supprimer accès individus"), this,
                        GuardedSlot([this] { model_.PopUpDeleteAccesIndividu(); }));
  PopupIndiv->addAction(QStringLiteral("Supprimer accès exclusif"), this,
                        GuardedSlot([this] { model_.PopupDeleteAccesExclusif(); }));
  PopupDivision = new QMenu(this);
  PopupDivision->addAction(QStringLiteral("Supprimer accès"), this,
                           GuardedSlot([this] { model_.MenuDeleteAccesDivision(); }));

  // activated is emitted for a user's choice only, so filling a combo or setting its index from
  // code does not start a reload.
  connect(ComboServices, qOverload<int>(&QComboBox::activated), this, GuardedSlot([this] { ComboServicesClick(); }));
  connect(ComboPrestations, qOverload<int>(&QComboBox::activated), this, GuardedSlot([this] { prestcbChange(); }));
  connect(CheckBoxCumul, &QCheckBox::clicked, this, GuardedSlot([this] { CheckBoxCumulClick(); }));
  connect(ButtonNewAcces, &QPushButton::clicked, this, GuardedSlot([this] { Image1Click(); }));
  connect(ButtonPrestation, &QPushButton::clicked, this, GuardedSlot([this] { ButtonPrestationClick(); }));
  connect(ButtonAide, &QPushButton::clicked, this, GuardedSlot([this] { ButtonAideClick(); }));
  connect(ButtonShowAcces, &QPushButton::clicked, this, GuardedSlot([this] { ButtonShowAccesClick(); }));
  connect(Timer1, &QTimer::timeout, this, GuardedSlot([this] { Timer1Timer(); }));

  // From here on a reload in the model redraws the frame; the callback holds this, which is why
  // the destructor clears it.
  model_.OnReload = [this] { redessiner(); };
  model_.ChoisirPrestation = [this](const QStringList& ids) {
    // Choisir, when set, takes the place of the frame's own chooser. ButtonPrestationClick makes
    // the same choice, so both paths have to change together.
    return Choisir ? Choisir(ids) : ChoisirPrestation(ids);
  };
  if (!cdm()) return;
  model_.Creer();
  TNumerosServices services{1, 3, 5, 9, 7};
  if (CDMMonnaie()) services = CDMMonnaie()->FiltrerServicesUtilises(services);
  RemplirComboServices(ComboServices, services, QStringLiteral("service"), false);
  // The model keeps its own copy of the service. The methods below that depend on it copy the
  // combo's value again before they call the model.
  model_.SelectedService = GetSelectedService();
}

// The model is a member and outlives this body, and the child widgets are deleted later still;
// with the callback gone, nothing the model does in between can redraw a frame that is being
// destroyed.
TFPlanningAcces::~TFPlanningAcces() { model_.OnReload = nullptr; }

void TFPlanningAcces::SetAccessReadOnly(bool v) {
  model_.AccessReadOnly = v;
  // A host browsing has just disabled what its switch walks: the bars (tag
  // 99, for the skin) open their rule read-only and must take clicks.
  for (QFrame* b : barres_) b->setEnabled(true);
  for (QFrame* b : cumul_) b->setEnabled(true);
}

int TFPlanningAcces::GetSelectedService() const { return GetServiceCombo(ComboServices); }

void TFPlanningAcces::remplirCombos() {
  // While the flag is up prestcbChange returns at once, so that refilling the list is not taken
  // for a choice and does not start another reload.
  remplissage_ = true;
  ComboPrestations->Clear();
  for (const auto& [id, designation] : model_.Prestations) ComboPrestations->AjouterItem(id, designation);
  // The index comes from the model, since Clear has just lost the combo's own; the model must
  // therefore hold the right index before this is called.
  ComboPrestations->setCurrentIndex(model_.SelectedPrestationIndex);
  remplissage_ = false;
}

QList<QFrame*> TFPlanningAcces::Barres() const { return barres_; }
QList<QFrame*> TFPlanningAcces::BarresCumul() const { return cumul_; }

// Throws away the bar widgets and makes new ones from the model's records. The old widgets are
// deleted at once, not through deleteLater, so this must not run while one of them is still
// handling an event; EditAccess defers its reload for that reason.
void TFPlanningAcces::redessiner() {
  qDeleteAll(barres_);
  barres_.clear();
  qDeleteAll(cumul_);
  cumul_.clear();
  remplirCombos();
  auto barre = [this](const QString& nom, const QRect& g, quint32 c, const QString& hint) {
    auto* b = new QFrame(this);
    b->setObjectName(nom);
    b->setGeometry(g);
    b->setAutoFillBackground(true);
    QPalette p = b->palette();
    p.setColor(QPalette::Window, couleur(c));
    b->setPalette(p);
    b->setToolTip(hint);
    SetTag(b, 99);  // the skin leaves its colour alone
    b->setCursor(Qt::PointingHandCursor);
    // Slot and cumul bars share this filter, but only names beginning with "Acces_" open a rule
    // there; the "Cumul_" ones take no action on a click.
    b->installEventFilter(this);
    return b;
  };
  for (const auto& [key, slot] : model_.Slots()) {
    QFrame* b = barre(key.Name(), slot.Geometry, slot.Colour, slot.Hint);
    // Slots() is read-only, so the record is fetched again by key to store its widget. EditAccess
    // reads it back to know that the rule came from a bar.
    if (SlotBar* s = model_.Slot(key)) s->Rule.Bar = b;
    barres_ << b;
  }
  for (const CumulBar& c : model_.CumulBars()) {
    QFrame* b = barre(QStringLiteral("Cumul_%1").arg(c.Id), c.Geometry, c.Colour, c.Hint);
    b->hide();
    cumul_ << b;
  }
  CheckBoxCumul->setChecked(model_.CumulSeul);
  CheckBoxCumul->setVisible(model_.CumulVisible);
  // setChecked does not emit clicked, and children added to a frame already on screen stay hidden
  // until shown, so visibility has to be applied by this direct call.
  CheckBoxCumulClick();
}

// Switches between the rule bars and the cumul bars. For an individual with "Cumul seul" ticked
// the rules are hidden and the cumul bars shown; for other owners the cumul bars are left hidden
// as redessiner made them.
void TFPlanningAcces::CheckBoxCumulClick() {
  model_.CumulSeul = CheckBoxCumul->isChecked();
  for (QFrame* b : barres_) b->setVisible(!model_.CumulSeul);
  if (model_.IsIndividu) {
    const bool montrer = model_.CumulSeul && !model_.CumulBars().isEmpty();
    for (QFrame* b : cumul_) b->setVisible(montrer);
  }
  apresVisibilite();
}

void TFPlanningAcces::SetOwnerFilter(const QString& individu, const QString& regime, const QString& division,
                                     const QString& groupe, const QStringList* prestations, int) {
  // The service goes first because the model reloads inside SetOwnerFilter and would otherwise
  // load the previous one.
  model_.SelectedService = GetSelectedService();
  model_.SetOwnerFilter(individu, regime, division, groupe, prestations);
}

void TFPlanningAcces::SetOwnerFilterAndSelect(const QString& individu, const QString& regime, int prestation,
                                              int service, const QString& division, const QString& groupe,
                                              const QStringList* prestations, int flag) {
  // Service 0 keeps the current one. The combo must move before SetOwnerFilter, which reads the
  // service from it, and the prestation can only be selected afterwards, once the list for this
  // owner and service has been filled.
  if (service != 0) ComboServices->SelectID(QString::number(service));
  SetOwnerFilter(individu, regime, division, groupe, prestations, flag);
  if (prestation != 0 && model_.SelectPrestation(QString::number(prestation))) {
    model_.ReloadPrestation(prestation);
  }
}

void TFPlanningAcces::ImportOpeningHours(int prestation, bool ask) {
  model_.SelectedService = GetSelectedService();
  model_.ImportOpeningHours(prestation, ask);
}

void TFPlanningAcces::DeletePrestationAccesses(int prestation) { model_.DeletePrestationAccesses(prestation); }

void TFPlanningAcces::DeleteOwnerAccesses(int regroupement, int typeAcces, int service, const QString& prestation,
                                          const QString& valeur) {
  model_.DeleteOwnerAccesses(regroupement, typeAcces, service, prestation, valeur);
}

void TFPlanningAcces::ComboServicesClick() {
  model_.SelectedService = GetSelectedService();
  model_.ReloadService();
}

void TFPlanningAcces::prestcbChange() {
  if (remplissage_) return;
  model_.SelectedPrestationIndex = ComboPrestations->currentIndex();
  const QString id = ComboPrestations->GetSelectedID();
  // Id "0" is the "Toutes" entry; an empty id, when nothing is selected, is treated the same way
  // and reloads the whole service.
  if (id == QLatin1String("0") || id.isEmpty()) model_.ReloadService();
  else {
    // The user's index is kept aside and set again after the reload, then pushed back to the
    // combo, so the choice stands whatever the reload did to the selection or the list.
    const int index = model_.SelectedPrestationIndex;
    model_.FreeBars();
    model_.ReloadPrestation(id.toInt());
    model_.SelectedPrestationIndex = index;
    remplirCombos();
  }
}

// Runs the reload left pending by EditAccess, once the click and its dialog are over and the bars
// may be deleted. When one prestation is selected its index is restored as in prestcbChange; on
// "Toutes" (0) there is nothing to restore.
void TFPlanningAcces::Timer1Timer() {
  if (model_.PendingReload.isEmpty()) return;
  Timer1->stop();
  const int index = model_.SelectedPrestationIndex;
  model_.ReloadPrestation(model_.SelectedPrestation());
  if (model_.SelectedPrestation() == 0) return;
  model_.SelectedPrestationIndex = index;
  remplirCombos();
}

void TFPlanningAcces::Image1Click() {
  if (model_.AccessReadOnly) return;
  // The first entry is "Toutes", so a list of one holds no real prestation and a rule would have
  // nothing to attach to.
  if (model_.Prestations.size() < 2) {
    AfficheMessage(QStringLiteral("Aucune prestation n'est accessible"));
    return;
  }
  EditAccess(QString());
}

void TFPlanningAcces::barOnClick(const QString& name) { EditAccess(name); }

// Opens the dialog on a rule or on a new one. The rule comes from fromList when given, otherwise
// from the slot named by barName; an empty name with no record means a new rule. A name whose slot
// no longer exists does nothing.
void TFPlanningAcces::EditAccess(const QString& barName, TDetailsAcces* fromList) {
  const TDetailsAcces* regle = fromList;
  QFrame* barre = nullptr;
  SlotKey key;
  if (!regle && !barName.isEmpty() && SlotKey::FromName(barName, key)) {
    SlotBar* s = model_.Slot(key);
    if (!s) return;
    regle = &s->Rule;
    barre = qobject_cast<QFrame*>(s->Rule.Bar);
  }
  // The record is copied: the deferred reload frees the bars.
  TDetailsAcces copie;
  // From here on only the copy is used, in the dialog and in Apply: regle points into the model's
  // map, whose records may go while the dialog is open.
  if (regle) copie = *regle;
  const bool existante = regle != nullptr;
  const bool editable = model_.Editable(existante ? &copie : nullptr);
  const bool ferie = model_.Variant() == PlanningVariant::Ferie;

  TFDetailsAcces dlg(this, ferie);
  // A rule that cannot be changed is still shown, with its fields disabled and the buttons that
  // write or answer hidden.
  if (!editable) {
    dlg.Panel1->setEnabled(false);
    dlg.ComboTarif->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.Lecteurs, dlg.Supprimer, dlg.Annuler, dlg.Valider}) w->hide();
  }
  dlg.ServiceNumber = GetSelectedService();
  int prestation = 0;
  if (existante) {
    dlg.AccessId = copie.AccessId;
    prestation = copie.PrestationId;
    dlg.PrestationId = QString::number(prestation);
    if (barre) dlg.SetColour(PlanningKind::Colour(copie.Kind));
    dlg.DebEdit->setText(copie.Debut.toString(QStringLiteral("hh:mm")));
    dlg.FinEdit->setText(copie.Fin.toString(QStringLiteral("hh:mm")));
    // Days holds one character per day, matched to the boxes by position: "1111100" ticks the
    // first five. The shorter of the two lengths bounds the loop, so seven characters against
    // eight boxes leave the last one alone.
    for (int k = 0; k < dlg.Jours.size() && k < copie.Days.size(); ++k)
      dlg.Jours[k]->setChecked(copie.Days[k] == QLatin1Char('1'));
    dlg.SetTypeAcces(copie.Kind);
    // The kind of an existing rule is fixed; it can be chosen only when the rule is created.
    dlg.ComboAccesFrom->setEnabled(false);
    if (copie.Kind == PlanningKind::Regime) {
      // The tariffs are listed before one is selected, as an id can only be found in a filled
      // list.
      dlg.FillTarifs(model_.Regime.toInt(), prestation);
      dlg.SelectionnerTarif(copie.TariffId);
    }
    dlg.SetLecteurs(model_.ReadersOf(copie.AccessId));
  } else {
    // May call the chooser, through ChoisirPrestation, when the combo stands on "Toutes" and there
    // are several prestations.
    const NewRuleDefaults d = model_.DefaultsForNew();
    prestation = d.Prestation;
    dlg.PrestationId = QString::number(prestation);
    if (ferie && model_.IsIndividu) {
      dlg.ComboAccesFrom->Clear();
      // The kinds offered are cut down to 3 and 4 before SetTypeAcces picks one, so that the
      // default is chosen from the reduced list.
      for (int k : {3, 4}) dlg.ComboAccesFrom->AjouterItem(QString::number(k), PlanningKind::Caption(k));
    }
    dlg.SetTypeAcces(d.Kind);
    if (d.Kind == PlanningKind::Regime) {
      dlg.ComboTarif->Clear();
      for (const auto& [id, libelle] : d.Tarifs) dlg.ComboTarif->AjouterItem(id, libelle);
      dlg.ComboTarif->setCurrentIndex(0);
    }
    dlg.DebEdit->setText(d.Debut);
    dlg.FinEdit->setText(d.Fin);
    for (int k = 0; k < dlg.Jours.size() && k < d.Jours.size(); ++k) dlg.Jours[k]->setChecked(d.Jours[k]);
    dlg.Supprimer->hide();
  }
  // Filling the fields marks the dialog changed, as typing would: "Valider"
  // always writes an opened rule.
  dlg.Changed = true;
  const int resultat = MontrerDialogue ? MontrerDialogue(dlg) : dlg.exec();
  SlotAnswer r;
  r.Result = resultat;
  r.Changed = dlg.Changed;
  r.Kind = dlg.Kind;
  r.Debut = dlg.DebEdit->text();
  r.Fin = dlg.FinEdit->text();
  r.Jours = dlg.JoursCoches();
  // Only a régime rule carries a tariff; 0 means none to the model, whatever was left in the
  // combo.
  r.Tarif = dlg.Kind == PlanningKind::Regime ? dlg.TarifChoisi() : 0;
  r.Lecteurs = dlg.ListBoxId;
  // The timer starts only when something was written and the model left a reload pending. Starting
  // it here, not reloading, lets the bar whose click led here finish its event before it is
  // deleted.
  if (model_.Apply(existante ? &copie : nullptr, prestation, r) && !model_.PendingReload.isEmpty()) {
    remplirCombos();
    Timer1->start();
  }
}

void TFPlanningAcces::ButtonPrestationClick() {
  const int p = Choisir ? Choisir(GetPrestationIds()) : ChoisirPrestation(GetPrestationIds());
  if (!model_.AccessReadOnly && p != 0) ImportOpeningHours(p, true);
  model_.SelectPrestation(QString::number(p));
  // prestcbChange reads the combo and not the model, so the selection has to be copied there
  // first. The reload it makes also brings in the hours just imported.
  remplirCombos();
  prestcbChange();
}

void TFPlanningAcces::ButtonAideClick() { THelp::AfficherAideID(15, true); }

void TFPlanningAcces::ButtonShowAccesClick() {
  throw Error(QStringLiteral("Implémenté seulement pour \"individu\""));
}

void TFPlanningAcces::ButtonShowAccesGroupClick() {
  if (model_.Groupe.isEmpty()) {
    AfficheMessage(QStringLiteral("l'individu n'a pas de groupe"));
    return;
  }
  TFormAcces::AfficherAccesGroupe(model_.Individu.toInt(), GetSelectedService(), false, model_.Groupe.toInt(),
                                  GetSelectedPrestation());
}

void TFPlanningAcces::contextMenuEvent(QContextMenuEvent* e) {
  // The frame has no menu of its own choosing: without an attached one a right click shows
  // nothing.
  if (popupAttache_) popupAttache_->popup(e->globalPos());
}

namespace {
// The width a button needs for its caption in its font and style now. Not
// its sizeHint: that one is kept from before a change of style or font until
// the button itself has handled the change, after the frame is told. The
// style's margins are measured on a caption wide enough that no minimum
// width of the style applies (Fusion widens any captioned button to 80 px).
int largeurLegende(const QPushButton* b) {
  // autoDefault is added by hand because initFrom fills only the general widget state, and some
  // styles reserve extra width for such buttons.
  const auto largeur = [b](const QString& texte) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = texte;
    if (b->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    return b->style()->sizeFromContents(QStyle::CT_PushButton, &opt, b->fontMetrics().size(Qt::TextShowMnemonic, texte), b)
        .width();
  };
  const QString etalon(20, QLatin1Char('M'));
  // If twenty M's measure 200 px and the style asks 216 for them, the margins are 16, and a
  // caption of 70 px needs 86.
  const int marges = largeur(etalon) - b->fontMetrics().horizontalAdvance(etalon);
  return b->fontMetrics().horizontalAdvance(b->text()) + marges;
}
}  // namespace

void TFPlanningAcces::placerBoutons() {
  // The skin's font is wider than the default one: the buttons of the top
  // line take their captions' width, laid from the right edge ("?", then
  // "Voir accès" where the plan shows it, then "Nouvel accès"); "Cumul seul"
  // and the prestation list give way when they no longer fit. Each starts
  // from where the plan was drawn to have it.
  const QList<QWidget*> ligne{ComboPrestations, CheckBoxCumul, ButtonNewAcces, ButtonShowAcces, ButtonAide};
  // Taken once, on the first call, and in the order of ligne, which the indexes below rely on.
  // Later passes start again from these places and not from the last result, so repeated font
  // changes do not add up.
  if (prevu_.isEmpty())
    for (QWidget* w : ligne) prevu_ << w->geometry();
  constexpr int marge = 2;
  const auto poser = [&](QWidget* w, int x, int largeur) { w->setGeometry(x, w->y(), largeur, w->height()); };
  const int aide = std::max(prevu_[4].width(), largeurLegende(ButtonAide));
  // The smaller of the two x values lets a button move left of its drawn place but never right. At
  // a width of 688 and 24 px for "?", 688 - 4 - 24 gives the planned 660.
  poser(ButtonAide, std::min(prevu_[4].x(), width() - 4 - aide), aide);
  int droite = ButtonAide->x() - marge;
  // isHidden tells whether the button itself was hidden; isVisible would also be false whenever
  // the frame is not on screen, and the room for it would be lost.
  if (!ButtonShowAcces->isHidden()) {
    const int voir = std::max(prevu_[3].width(), largeurLegende(ButtonShowAcces));
    poser(ButtonShowAcces, std::min(prevu_[3].x(), droite - voir), voir);
    droite = ButtonShowAcces->x() - marge;
  }
  const int nouvel = std::max(prevu_[2].width(), largeurLegende(ButtonNewAcces));
  poser(ButtonNewAcces, std::min(prevu_[2].x(), droite - nouvel), nouvel);
  // Hidden, it takes the place of "Nouvel accès", so that a plan swapping the two shows it in the
  // same spot.
  if (ButtonShowAcces->isHidden()) ButtonShowAcces->setGeometry(ButtonNewAcces->geometry());
  const int cumul =
      std::max(prevu_[1].width(), CheckBoxCumul->fontMetrics().horizontalAdvance(CheckBoxCumul->text()) + 24);
  poser(CheckBoxCumul, std::min(prevu_[1].x(), ButtonNewAcces->x() - marge - cumul), cumul);
  // With "?" at 660 and "Nouvel accès" 180 px wide, that button starts at 478, the check box at
  // 390, and the list shrinks from 150 to 390 - 4 - 246 = 140. The lower bound is 80 or the
  // planned width if smaller, which keeps it from passing the upper one, as std::clamp requires.
  poser(ComboPrestations, prevu_[0].x(),
        std::clamp(CheckBoxCumul->x() - 4 - prevu_[0].x(), std::min(80, prevu_[0].width()), prevu_[0].width()));
}

void TFPlanningAcces::showEvent(QShowEvent* e) {
  placerBoutons();
  QFrame::showEvent(e);
}

bool TFPlanningAcces::eventFilter(QObject* o, QEvent* e) {
  // A skin applied to the buttons after the frame is shown (the host's skin pass).
  if ((e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) &&
      (o == ButtonNewAcces || o == ButtonShowAcces || o == ButtonAide)) {
    QFrame::eventFilter(o, e);
    placerBoutons();
    // False lets the button receive the event too; it has not yet handled the change at this
    // point.
    return false;
  }
  if (e->type() == QEvent::MouseButtonRelease && o->objectName().startsWith(QLatin1String("Acces_"))) {
    // The name is copied since the bar may be deleted while the dialog runs its own event loop.
    // The call is wrapped like the signal handlers because Qt does not support exceptions leaving
    // an event handler.
    const QString nom = o->objectName();
    GuardedSlot([this, nom] { barOnClick(nom); })();
    return true;
  }
  return QFrame::eventFilter(o, e);
}

// ---------------------------------------------------------------- holiday plan

TFPlanningAccesFerie::TFPlanningAccesFerie(QWidget* parent) : TFPlanningAcces(parent, PlanningVariant::Ferie) {}

// Opens the general settings on first use. Without a data module, or when opening or reading them
// throws a standard exception, the answer is no, so callers need no error handling of their own.
bool TFPlanningAccesFerie::UseFerieOnAcces() {
  Tcdm* c = cdm();
  if (!c) return false;
  try {
    if (!c->ParamGenerauxCDS.Active()) c->ParamGenerauxCDS.Open();
    return c->ParamGenerauxCDS.FieldByName(QStringLiteral("USE_FERIE_ON_ACCES")).AsInteger() == 1;
  } catch (const std::exception&) {
    return false;
  }
}

TPlanningAccesOrFerie::TPlanningAccesOrFerie(QWidget* frame) {
  // The holiday frame derives from the plain one and would pass both casts, so it is tried first.
  // A frame of neither kind leaves both pointers null, and the methods below test their target
  // before each call.
  ferie_ = dynamic_cast<TFPlanningAccesFerie*>(frame);
  if (!ferie_) plain_ = dynamic_cast<TFPlanningAcces*>(frame);
}

void TPlanningAccesOrFerie::SetOwnerFilter(const QString& individu, const QString& regime, const QString& division,
                                           const QString& groupe, const QStringList* prestations, int flag) {
  if (TFPlanningAcces* f = cible()) f->SetOwnerFilter(individu, regime, division, groupe, prestations, flag);
}

void TPlanningAccesOrFerie::SetOwnerFilterAndSelect(const QString& individu, const QString& regime, int prestation,
                                                    int service, const QString& division, const QString& groupe,
                                                    const QStringList* prestations, int flag) {
  if (TFPlanningAcces* f = cible())
    f->SetOwnerFilterAndSelect(individu, regime, prestation, service, division, groupe, prestations, flag);
}

void TPlanningAccesOrFerie::ImportOpeningHours(int prestation) {
  // Imports without asking, unlike the frame's own "..." button.
  if (TFPlanningAcces* f = cible()) f->ImportOpeningHours(prestation, false);
}

void TPlanningAccesOrFerie::DeletePrestationAccesses(int prestation) {
  if (TFPlanningAcces* f = cible()) f->DeletePrestationAccesses(prestation);
}

void TPlanningAccesOrFerie::ActiverControles(bool enabled) {
  // The leading :: is needed: inside this class the bare name finds the member, which hides the
  // global function.
  if (TFPlanningAcces* f = cible()) ::ActiverControles(f, enabled);
}

void TPlanningAccesOrFerie::SetAccessReadOnly(bool value) {
  if (TFPlanningAcces* f = cible()) f->SetAccessReadOnly(value);
}
