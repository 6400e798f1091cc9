/*
 * Builds four small windows: a form that stops running programs of the family, a log viewer, a
 * grid of programs and an about box. Three of them are registered under a class name so that
 * others can open them; the grid is opened from the about box's "..." button. The stop form and
 * the grid each work from a list read through a helper class, show it, and hand the user's ticks
 * back to that class. The log viewer follows a logger it does not own and lets go of it when it
 * closes. The about box fills its texts each time it is shown, not when it is built.
 */
#include "admin/fenetres_infos.h"
#include "foundation/common/event_loops.h"
#include "app/data/cdm.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/logger.h"
#include "foundation/ui/infos_prog.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/log_memo_echo.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// The leading stretch takes up the spare width, so the buttons sit against the right edge in the
// order given. The layout has no parent yet: the caller must add it to another layout, which then
// owns it.
QHBoxLayout* aDroite(std::initializer_list<QWidget*> boutons) {
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  for (QWidget* b : boutons) h->addWidget(b);
  return h;
}

// The column "non Controlé": a tick box drawn, ticked when the value is 1.
class DelegueCoche : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The cell is painted in two passes: first the item with its text emptied, so that the style
  // still draws background and selection, then a 14-pixel box over its centre. With a centre at x
  // = 40, the box starts at 40 - 7 = 33. Nothing here handles clicks; the form changes the value
  // and the cell is painted again.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    o.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &o, p);
    QStyleOptionButton b;
    const int cote = 14;
    b.rect = QRect(option.rect.center().x() - cote / 2, option.rect.center().y() - cote / 2, cote, cote);
    // The value comes from Qt::UserRole, not from the displayed text. A missing value converts to
    // 0 and is drawn unticked, as is any number other than 1.
    b.state = QStyle::State_Enabled | (index.data(Qt::UserRole).toInt() == 1 ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p);
  }
};

}  // namespace

// ====================================================================== TStopVRKv2Form

void AttendreSansSaisie(int ms) { WaitWithoutUserInput({}, ms); }

// Returns a reference to a function-local static, so assigning to the result replaces the wait for
// every form of the process until it is assigned again. The default is built at the first call.
std::function<void(int)>& TStopVRKv2Form::Attente() {
  static std::function<void(int)> attente = AttendreSansSaisie;
  return attente;
}

// Only the controls are built here. The list stays empty and LabelMsg blank, because the excluded
// program and the message are set on the finished object.
TStopVRKv2Form::TStopVRKv2Form(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("StopVRKv2Form"));
  setWindowTitle(S("Programmes de la famille VarnokeCS en cours d'execution sur ce poste"));
  auto* titre = new QLabel(S("Liste des programmes de la famille VarnokeCS en cours d'execution sur ce poste"), this);
  QFont gras = titre->font();
  gras.setBold(true);
  titre->setFont(gras);
  auto* nota = new QLabel(S("Nota : des programmes peuvent être en éxecution sur d'autres postes"), this);
  LabelMsg = new QLabel(this);
  LabelMsg->setObjectName(S("LabelMsg"));
  LabelMsg->setWordWrap(true);
  ListBoxProcesses = new QListWidget(this);
  ListBoxProcesses->setObjectName(S("ListBoxProcesses"));
  PanelButtons = new QWidget(this);
  PanelButtons->setObjectName(S("PanelButtons"));
  ButtonStopSelected = new QPushButton(S("Arrêter les programmes sélectionnés"), PanelButtons);
  ButtonStopSelected->setObjectName(S("ButtonStopSelected"));
  Buttoncancel = new QPushButton(S("Ne rien faire"), PanelButtons);
  Buttoncancel->setObjectName(S("Buttoncancel"));
  auto* h = new QHBoxLayout(PanelButtons);
  h->setContentsMargins(0, 0, 0, 0);
  h->addStretch(1);
  h->addWidget(ButtonStopSelected);
  h->addWidget(Buttoncancel);
  auto* v = new QVBoxLayout(this);
  v->addWidget(titre);
  v->addWidget(nota);
  v->addWidget(LabelMsg);
  v->addWidget(ListBoxProcesses, 1);
  v->addWidget(PanelButtons);
  resize(560, 340);
  connect(ButtonStopSelected, &QPushButton::clicked, this, [this] { ArreterClick(); });
  connect(Buttoncancel, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TStopVRKv2Form::~TStopVRKv2Form() = default;

// Rebuilds the list from the programs running at this moment, leaving out Exclu, so ticks made
// earlier are lost. The state of every new entry comes from the argument: ticked for the first
// display, unticked after a stop.
bool TStopVRKv2Form::Remplir(bool cocher) {
  ListBoxProcesses->clear();
  const auto libelles = TStopVarnokeCSv2Programmes::GetLibellesEnCoursSauf(Exclu);
  for (const QString& l : *libelles) {
    auto* item = new QListWidgetItem(l, ListBoxProcesses);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(cocher ? Qt::Checked : Qt::Unchecked);
  }
  return ListBoxProcesses->count() > 0;
}

// Stops the ticked programs, waits, then reads the list again to see what is left. The form closes
// by itself with mrOk only if nothing remains; otherwise it stays open with the survivors
// unticked, so a further click stops nothing the user has not chosen again. The buttons are
// disabled for the duration so that a second click cannot start the same work.
void TStopVRKv2Form::ArreterClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  PanelButtons->setEnabled(false);
  bool vide = false;
  try {
    // The ticked labels are copied first, so the stopping loop no longer depends on the list
    // widget. Each label is then turned back into its program, which means the label text must
    // stay exactly as GetLibellesEnCoursSauf gave it.
    QStringList coches;
    for (int i = 0; i < ListBoxProcesses->count(); ++i)
      if (ListBoxProcesses->item(i)->checkState() == Qt::Checked) coches << ListBoxProcesses->item(i)->text();
    for (const QString& l : coches)
      TStopVarnokeCSv2Programmes::ArreterProgramme(TStopVarnokeCSv2Programmes::GetProgrammeDeLibelle(l));
    // From here on something may have been stopped, so "Ne rien faire" would no longer be true.
    // Only the caption changes: the button still closes with mrCancel.
    Buttoncancel->setText(S("Fermer"));
    // Programs need a moment to end. Without this pause of 2000 ms, one that is still closing
    // would be listed again as running.
    Attente()(2000);
    vide = !Remplir(false);
  } catch (const std::exception& e) {
    // Panel and cursor are restored before the message, so that the user does not answer it under
    // a wait cursor. The early return leaves the form open for another try.
    PanelButtons->setEnabled(true);
    QApplication::restoreOverrideCursor();
    AfficheMessage(MessageException(e));
    return;
  }
  PanelButtons->setEnabled(true);
  QApplication::restoreOverrideCursor();
  // Closing comes last, once the override cursor is gone: that cursor belongs to the application
  // and would outlive the form.
  if (vide) SetModalResult(ModalResult::mrOk);
}

// Filling happens here because Exclu is set between construction and display. The default argument
// ticks every entry, so accepting straight away stops all the programs listed.
int TStopVRKv2Form::exec() {
  if (!Remplir()) return 0;
  return TFormModale::exec();
}

// The check comes before the form is built, so nothing is created when there is nothing to show.
// True means that programs were running when the call began, not that they have been stopped: it
// is returned even if the user chose to do nothing.
bool TStopVRKv2Form::ShowProgrammesEnCours(TVRKProcessNames exclu, const QString& message) {
  if (!TStopVarnokeCSv2Programmes::ProgrammesEnCoursSauf(exclu)) return false;
  TStopVRKv2Form f;
  f.LabelMsg->setText(message);
  // Must be set before exec(), whose filling of the list reads it; otherwise the default
  // prog_client would be the one left out.
  f.Exclu = exclu;
  f.exec();
  return true;
}

// ====================================================================== TFLogger

TFLogger::TFLogger(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(S("FLogger"));
  setWindowTitle(S("Log"));
  // The window deletes itself when closed, so a pointer to it, such as the one AfficherLog
  // returns, is no longer valid after that.
  setAttribute(Qt::WA_DeleteOnClose);
  EditFichier = new QLineEdit(this);
  EditFichier->setObjectName(S("EditFichier"));
  EditFichier->setReadOnly(true);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(S("Memo"));
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  ButtonAjouter = new QPushButton(S("Ajoute au fichier log"), this);
  ButtonEcraser = new QPushButton(S("Ecrase le fichier log"), this);
  ButtonFermer = new QPushButton(S("Fermer"), this);
  ButtonAjouter->setObjectName(S("ButtonAjouter"));
  ButtonEcraser->setObjectName(S("ButtonEcraser"));
  ButtonFermer->setObjectName(S("ButtonFermer"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(EditFichier);
  v->addWidget(Memo, 1);
  v->addLayout(aDroite({ButtonAjouter, ButtonEcraser, ButtonFermer}));
  resize(640, 420);
  // logger_ is a QPointer and becomes null if the logger is destroyed while the window is open;
  // the click then does nothing. A failed write is thrown as an error, which is why the handler is
  // wrapped in GuardedSlot.
  connect(ButtonAjouter, &QPushButton::clicked, this, GuardedSlot([this] {
            if (logger_ && !logger_->Flush()) throw Error(S("Impossible d'écrire le fichier ") + logger_->FileName());
          }));
  // Same null check and same error text as the button above; only the call differs, SaveBuffer
  // here against Flush there.
  connect(ButtonEcraser, &QPushButton::clicked, this, GuardedSlot([this] {
            if (logger_ && !logger_->SaveBuffer()) throw Error(S("Impossible d'écrire le fichier ") + logger_->FileName());
          }));
  connect(ButtonFermer, &QPushButton::clicked, this, &QWidget::close);
  AppliquerSkinFormModale(this);
}

// The logger can outlive the window, and its echo was built on Memo, which is about to be
// destroyed. Clearing the echo keeps the logger from writing to a dead widget; the test covers a
// logger that went first.
TFLogger::~TFLogger() {
  if (logger_) logger_->ClearEcho();
}

// The memo is filled with the lines the logger already holds, so what was logged before the window
// opened is visible too, and later lines arrive through the echo. A null logger is accepted: the
// window then stays as it is and its two file buttons have no effect.
void TFLogger::Attacher(TLogger* logger) {
  logger_ = logger;
  if (!logger) return;
  logger->SetEcho(LogEchoFor(Memo));
  Memo->setPlainText(logger->GetLines().join(QLatin1Char('\n')));
  EditFichier->setText(logger->FileName());
}

// The caller need not delete the result: the window goes when it is closed or when its owner is
// destroyed, whichever comes first.
TFLogger* TFLogger::AfficherLog(QWidget* owner, TLogger* logger) {
  if (!logger) {
    AfficheMessage(S("Objet log non créé !"));
    return nullptr;
  }
  auto* f = new TFLogger(owner);
  f->Attacher(logger);
  f->show();
  return f;
}

// ====================================================================== TInfosProgForm

TInfosProgForm::TInfosProgForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("InfosProgForm"));
  setWindowTitle(S("Infos programmes"));
  Grid = new QTableWidget(0, 5, this);
  Grid->setObjectName(S("Grid"));
  Grid->setHorizontalHeaderLabels({S("Poste"), S("Programme"), S("Version"), S("Date MAJ"), S("non Controlé")});
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->verticalHeader()->setVisible(false);
  Grid->setWordWrap(false);
  const int largeurs[] = {135, 160, 61, 98, 80};
  for (int c = 0; c < 5; ++c) Grid->setColumnWidth(c, largeurs[c]);
  // A view does not take ownership of a delegate, hence Grid as its parent.
  Grid->setItemDelegateForColumn(ColonneControle, new DelegueCoche(Grid));
  ButtonFermer = new QPushButton(S("Fermer"), this);
  ButtonFermer->setObjectName(S("ButtonFermer"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(Grid, 1);
  v->addLayout(aDroite({ButtonFermer}));
  resize(640, 360);
  connect(Grid, &QTableWidget::cellClicked, this, [this](int l, int c) { CelluleCliquee(l, c); });
  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { TitreClique(c); });
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // The data is read once, at construction. After that the grid works on infos_ in memory: ticks
  // and sorting change that copy, and done() writes it back.
  infos_.Lire();
  remplir();
}

TInfosProgForm::~TInfosProgForm() = default;

// Rebuilds every row from infos_.Lignes, with table row i showing line i. CelluleCliquee relies on
// this match to find the line behind a click. Setting an item in an occupied cell deletes the old
// one, so the method can be called again after each sort.
void TInfosProgForm::remplir() {
  Grid->setRowCount(int(infos_.Lignes.size()));
  for (int i = 0; i < infos_.Lignes.size(); ++i) {
    const TLigneInfosProgramme& l = infos_.Lignes[i];
    Grid->setItem(i, 0, new QTableWidgetItem(l.Poste));
    Grid->setItem(i, 1, new QTableWidgetItem(l.Programme));
    auto* v = new QTableWidgetItem(TInfosProg::TexteVersion(l.Version));
    v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Grid->setItem(i, 2, v);
    Grid->setItem(i, 3, new QTableWidgetItem(!l.DateMaj.isNull() ? l.DateMaj.toString(S("dd/MM/yyyy hh:mm")) : QString()));
    auto* c = new QTableWidgetItem;
    // The cell gets no text, only the value under Qt::UserRole that the delegate turns into a tick
    // box.
    c->setData(Qt::UserRole, l.ControleInactif);
    c->setBackground(QColor(0xff, 0xfb, 0xf0));  // the column's colour 15793919 (BGR)
    Grid->setItem(i, ColonneControle, c);
  }
  // The widths of the grid, widened where a value needs more.
  for (int col : {2, 3}) {
    // The current width is kept because resizing to the contents can also shrink a column. With
    // column 2 at 61, contents needing 50 bring it back to 61, while contents needing 75 leave it
    // at 75. A column the user has widened is not narrowed either.
    const int largeur = Grid->columnWidth(col);
    Grid->resizeColumnToContents(col);
    if (Grid->columnWidth(col) < largeur) Grid->setColumnWidth(col, largeur);
  }
}

// The row number is used directly as the index into infos_.Lignes. Only the clicked cell is
// refreshed from the switched line, so the rows keep their order even when the grid was sorted on
// this column. Nothing is written to the database yet.
void TInfosProgForm::CelluleCliquee(int ligne, int colonne) {
  if (colonne != ColonneControle) return;
  infos_.Basculer(ligne);
  Grid->item(ligne, colonne)->setData(Qt::UserRole, infos_.Lignes[ligne].ControleInactif);
}

// The lines are sorted in infos_ and the table refilled. Sorting the table itself would break the
// match between row and line index.
void TInfosProgForm::TitreClique(int colonne) {
  infos_.Trier(colonne);
  remplir();
}

// The changes are saved whatever the result code is, so closing with mrCancel does not discard the
// ticks.
void TInfosProgForm::done(int r) {
  try {
    infos_.Enregistrer();
  } catch (const std::exception& e) {
    // The grid closes whatever the database answers, saying what was not kept.
    AfficheMessage(S("Les contrôles des programmes n'ont pas été enregistrés : ") + MessageException(e));
  }
  TFormModale::done(r);
}

// ====================================================================== TAboutBox

QStringList TAboutBox::Adresses() {
  // The order matters: the constructor pairs these addresses by position with its own list of
  // captions, so both lists must keep the same length and the same sequence.
  return {S("https://www.varnoke.fr"), S("https://www.varnoke.fr/mises-a-jour"), S("mailto:support@varnoke.fr"),
          S("mailto:assistance@varnoke.fr"), S("https://www.varnoke.fr/telemaintenance")};
}

TAboutBox::TAboutBox(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("AboutBox"));
  setWindowTitle(S("A propos"));
  ProductName = new QLabel(this);
  ProductName->setObjectName(S("ProductName"));
  QFont grand = ProductName->font();
  grand.setPointSize(grand.pointSize() + 6);
  grand.setBold(true);
  ProductName->setFont(grand);
  Version = new QLabel(this);
  Version->setObjectName(S("Version"));
  LabelBase = new QLabel(this);
  LabelBase->setObjectName(S("LabelBase"));
  LabelBase->setWordWrap(true);
  EditVersionBase = new QLineEdit(this);
  EditDateBase = new QLineEdit(this);
  EditVersionBase->setObjectName(S("EditVersionBase"));
  EditDateBase->setObjectName(S("EditDateBase"));
  EditVersionBase->setReadOnly(true);
  EditDateBase->setReadOnly(true);

  auto* base = new QGridLayout;
  base->addWidget(new QLabel(S("Base de données :"), this), 0, 0);
  base->addWidget(LabelBase, 0, 1);
  base->addWidget(new QLabel(S("Version de la base :"), this), 1, 0);
  base->addWidget(EditVersionBase, 1, 1);
  base->addWidget(new QLabel(S("Mise à jour le :"), this), 2, 0);
  base->addWidget(EditDateBase, 2, 1);

  const QStringList textes = {S("Site internet : www.varnoke.fr"), S("Mises à jour du programme"),
                              S("support@varnoke.fr"), S("assistance@varnoke.fr"),
                              S("Télécharger l'outil de télémaintenance")};
  auto* liens = new QVBoxLayout;
  const QStringList adresses = Adresses();
  // Caption i takes address i, and the labels are named from 1, so the first is "Lien1". An
  // address list shorter than the captions would be indexed past its end here.
  for (int i = 0; i < textes.size(); ++i) {
    auto* l = new QLabel(textes[i], this);
    l->setObjectName(S("Lien") + QString::number(i + 1));
    l->setCursor(Qt::PointingHandCursor);
    // The address travels with the label as a dynamic property, so the event filter needs neither
    // an index nor the lists.
    l->setProperty("Adresse", adresses[i]);
    // A QLabel has no click signal; the form watches its mouse events instead, in eventFilter.
    l->installEventFilter(this);
    Liens << l;
    liens->addWidget(l);
  }
  ButtonTelemaintenance = new QPushButton(S("> Lancer la télémaintenance"), this);
  ButtonTelemaintenance->setObjectName(S("ButtonTelemaintenance"));
  ButtonInfos = new QPushButton(S("..."), this);
  ButtonInfos->setObjectName(S("ButtonInfos"));
  ButtonInfos->setFixedWidth(40);
  OKButton = new QPushButton(S("OK"), this);
  OKButton->setObjectName(S("OKButton"));
  OKButton->setDefault(true);

  auto* v = new QVBoxLayout(this);
  v->addWidget(ProductName);
  v->addWidget(Version);
  v->addSpacing(8);
  v->addLayout(base);
  v->addSpacing(8);
  v->addLayout(liens);
  auto* bas = new QHBoxLayout;
  bas->addWidget(ButtonTelemaintenance);
  bas->addWidget(ButtonInfos);
  bas->addStretch(1);
  bas->addWidget(OKButton);
  v->addLayout(bas);
  resize(480, 360);

  connect(OKButton, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  connect(ButtonTelemaintenance, &QPushButton::clicked, this, GuardedSlot([] {
            // The module is looked up at the click, not at construction, so the box can be built
            // and shown before it exists.
            if (!cdm()) throw Error(S("Module central non créé"));
            cdm()->LancerTelemaintenance();
          }));
  connect(ButtonInfos, &QPushButton::clicked, this, GuardedSlot([this] {
            // The grid lives on the stack and runs modally over this box; its changes are saved as
            // it closes, before it is destroyed.
            TInfosProgForm f(this);
            f.exec();
          }));
}

TAboutBox::~TAboutBox() = default;

// Everything that can vary is read again at each showing, so a box that is kept and reopened does
// not display an old database or version. Without a global ini the plain product name is used.
void TAboutBox::showEvent(QShowEvent* e) {
  TFormModale::showEvent(e);
  const bool vieScolaire = GlobalIni() && GlobalIni()->VieScolaire();
  ProductName->setText(vieScolaire ? S("VarnokeCSv2 Vie scolaire") : S("VarnokeCS"));
  Version->setText(S("Version ") + GetVersionProgramme());
  LabelBase->setText(BaseDeDonnees());
  try {
    // Both values come from one call made before either field is set, so a failure leaves the two
    // fields as they were rather than half updated.
    const TInfosBase infos = LireInfosBase();
    EditVersionBase->setText(infos.Version);
    EditDateBase->setText(infos.DateMaj);
  } catch (const std::exception&) {
    // The box shows what it can.
  }
  OKButton->setFocus();
}

// Gives the labels in Liens the look and behaviour of links. Events of other objects, and those
// not handled below, go on to the base class.
bool TAboutBox::eventFilter(QObject* o, QEvent* e) {
  auto* l = qobject_cast<QLabel*>(o);
  if (l && Liens.contains(l)) {
    QFont f = l->font();
    // Entering underlines the label and turns it blue; leaving removes the underline and empties
    // the style sheet, which brings back the normal colour. The event is not consumed, so the
    // label still receives it.
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
      const bool dessus = e->type() == QEvent::Enter;
      f.setUnderline(dessus);
      l->setFont(f);
      l->setStyleSheet(dessus ? S("color: blue;") : QString());
    } else if (e->type() == QEvent::MouseButtonRelease) {
      // The system's own handler opens the address, so the mailto entries start a mail program and
      // the others a browser. Returning true stops the event here.
      QDesktopServices::openUrl(QUrl(l->property("Adresse").toString()));
      return true;
    }
  }
  return TFormModale::eventFilter(o, e);
}

// ====================================================================== registry

void EnregistrerFenetresInfosProgrammes() {
  // Windows are asked for by these strings, and "TFStopProgrammes" is not the name of the C++
  // class behind it: renaming the class must not change the key.
  EnregistrerDialogue<TStopVRKv2Form>("TFStopProgrammes");
  EnregistrerDialogue<TAboutBox>("TAboutBox");
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  // The viewer needs its own factory because a logger has to be attached before it is handed over.
  // Both integers are ignored. If DiagnosticLog() is null the window still opens, empty, unlike
  // AfficherLog, which shows a message instead.
  f.Creer = [](int, int) -> QWidget* {
    auto* w = new TFLogger;
    w->Attacher(DiagnosticLog());
    return w;
  };
  EnregistrerClasseFenetre(S("TFLogger"), std::move(f));
}
