// The individual's file: the "Informations" page (TPageInformationsFiche),
// the identity, the comments, the portal login, the mandates, the letters
// and the photo.
#include "app/data/cdm.h"
#include "app/session/droits_actions.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/saisie_majuscules.h"
#include "individuals/fiche/gestion_individu_controles.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/photos/frame_photo.h"
#include "letters/archive_courrier_frames.h"
#include "platform/db/colonne_existe.h"
#include "platform/ui/db_controls.h"
#include "terminals/fiche_frames.h"
#include "terminals/terminal_tables.h"
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <tuple>

using namespace ControlesFiche;

namespace {
// Makes a button owned by its parent, with the object name by which it can be found. A null bulle,
// the default, leaves it without a tooltip.
QPushButton* bouton(QWidget* parent, const char* nom, const char* texte, const char* bulle = nullptr) {
  auto* b = new QPushButton(S(texte), parent);
  b->setObjectName(QString::fromLatin1(nom));
  if (bulle) b->setToolTip(S(bulle));
  return b;
}
}  // namespace

// First of the page's steps: completerPageInformations needs this grid, the mandate panels and the
// login widgets, and relierActionsInformations needs the buttons of both. In the grid's first row,
// column 0 takes the identity, column 1 the comments and login, column 3 the photo; column 2 is
// left for the buttons added later.
void TPageInformationsFiche::construirePageInformations(DataSet* ind) {
  auto* infos = new QGridLayout(Informations);
  auto* identite = new QFormLayout;
  DBEdit25 = edit(Informations, "DBEdit25", ind, "MATRICULE");
  DBEdit28 = edit(Informations, "DBEdit28", ind, "RECONSTATATION", true);
  DBEdit26 = edit(Informations, "DBEdit26", ind, "DATE_CREATE", true);
  // The birth date is a mask edit, so it is created and bound by hand instead of through edit().
  DBEditDateNaissance = nomme(new TDBMaskEdit(Informations), "DBEditDateNaissance");
  DBEditDateNaissance->SetDataSet(ind);
  DBEditDateNaissance->SetDataField(S("DATE_NAISSANCE"));
  DBEditLieuNaissance = edit(Informations, "DBEditLieuNaissance", ind, "LIEU_NAISSANCE");
  DBEditNationalite = edit(Informations, "DBEditNationalite", ind, "NATIONALITE");
  DBEditMail = edit(Informations, "DBEditMail", ind, "MAIL");
  DBEditDossier = edit(Informations, "DBEditDossier", ind, "DOSSIER");
  DBEditbadgeOubliPass = edit(Informations, "DBEditbadgeOubliPass", ind, "BADGE_OUBLI_PASS");
  DBEditDivisionLastYear = edit(Informations, "DBEditDivisionLastYear", ind, "DIVISION_LAST_YEAR");
  identite->addRow(S("Matricule"), DBEdit25);
  identite->addRow(S("Date de création"), DBEdit26);
  identite->addRow(S("Date de naissance"), DBEditDateNaissance);
  identite->addRow(S("Lieu de naissance"), DBEditLieuNaissance);
  identite->addRow(S("Nationalité"), DBEditNationalite);
  identite->addRow(S("mail élève"), DBEditMail);
  identite->addRow(S("Num dossier"), DBEditDossier);
  identite->addRow(S("Passe badge oublié"), DBEditbadgeOubliPass);
  // This label is created apart from addRow's usual text so that it has an object name and can be
  // found by it.
  identite->addRow(nomme(new QLabel(S("Division de l'année précédente"), Informations), "LabelDivisionLastYear"),
                   DBEditDivisionLastYear);
  identite->addRow(S("Reconstatation"), DBEdit28);
  infos->addLayout(identite, 0, 0);
  auto* memos = new QFormLayout;
  DBMemo1 = nomme(new TDBMemo(Informations), "DBMemo1");
  DBMemo1->MaxLength = 2000;
  DBMemo1->SetDataSet(ind);
  DBMemo1->SetDataField(S("COMMENTAIRES"));
  DBMemo2 = nomme(new TDBMemo(Informations), "DBMemo2");
  DBMemo2->MaxLength = 255;
  DBMemo2->SetDataSet(ind);
  DBMemo2->SetDataField(S("MESSAGES"));
  memos->addRow(S("Commentaires"), DBMemo1);
  memos->addRow(S("Message"), DBMemo2);
  // The portal login: its fields, and the place of the login frame.
  DBEditSession = edit(Informations, "DBEditSession", ind, "SESSION");
  DBEditPass = edit(Informations, "DBEditPass", ind, "MOT_PASSE");
  // The echo mode changes the display alone: the field's text, and what the dataset receives, stay
  // the same.
  DBEditPass->setEchoMode(QLineEdit::Password);
  CheckBoxAfficherPass = nomme(new QCheckBox(S("Afficher"), Informations), "CheckBoxAfficherPass");
  SetTag(CheckBoxAfficherPass, -9);
  // toggled fires for a click and for a setChecked from code alike, so the echo mode follows the
  // box in both cases. The box is its own context object, so the connection ends with it.
  QObject::connect(CheckBoxAfficherPass, &QCheckBox::toggled, CheckBoxAfficherPass,
                   [this](bool on) { DBEditPass->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
  memos->addRow(S("Login"), DBEditSession);
  memos->addRow(S("Mot de passe"), DBEditPass);
  memos->addRow(QString(), CheckBoxAfficherPass);
  PlaceLoginVRK = nomme(new QWidget(Informations), "PlaceLoginVRK");
  SetTag(PlaceLoginVRK, -9);  // its buttons act browsing too
  {
    auto* login = new QHBoxLayout(PlaceLoginVRK);
    // Without margins the two buttons line up with the rows above them.
    login->setContentsMargins(0, 0, 0, 0);
    ButtonCreateLogin = nomme(new QPushButton(S("+"), PlaceLoginVRK), "ButtonCreateLogin");
    ButtonCreateLogin->setToolTip(S("Créer un login"));
    ButtonLoginVRK = nomme(new QPushButton(S("..."), PlaceLoginVRK), "ButtonLoginVRK");
    ButtonLoginVRK->setToolTip(S("Ouvrir la fenêtre de gestion des logins"));
    for (QPushButton* b : {ButtonCreateLogin, ButtonLoginVRK}) {
      b->setFixedWidth(28);
      SetTag(b, -9);  // they act browsing too
      login->addWidget(b);
    }
    login->addStretch(1);
  }
  // Given a single widget, addRow lets it span the label and field columns.
  memos->addRow(PlaceLoginVRK);
  infos->addLayout(memos, 0, 1);
  // Each mandate has its own panel and form layout, so it can be handled as one block, and
  // completerPageInformations can add its buttons as a last row.
  PanelRUM = nomme(new QWidget(Informations), "PanelRUM");
  auto* rum = new QFormLayout(PanelRUM);
  DBEditRUM = edit(PanelRUM, "DBEditRUM", ind, "RUM");
  rum->addRow(S("RUM"), DBEditRUM);
  rum->addRow(S("Date RUM"), edit(PanelRUM, "DBEditDateRUM", ind, "DATE_RUM"));
  PanelRUM2 = nomme(new QWidget(Informations), "PanelRUM2");
  auto* rum2 = new QFormLayout(PanelRUM2);
  DBEditRUM2 = edit(PanelRUM2, "DBEditRUM2", ind, "RUM2");
  rum2->addRow(S("RUM 2"), DBEditRUM2);
  rum2->addRow(S("Date RUM 2"), edit(PanelRUM2, "DBEditDateRUM2", ind, "DATE_RUM2"));
  infos->addWidget(PanelRUM, 1, 0);
  infos->addWidget(PanelRUM2, 1, 1);
  DBCheckBoxNoCourrier = caseDB(Informations, "DBCheckBoxNoCourrier", S("Ne pas imprimer de courrier pour cette fiche"),
                                ind, "NO_COURRIER");
  infos->addWidget(DBCheckBoxNoCourrier, 2, 0);
  FrameArchiveCourrier = new TFrameArchiveCourrier(Informations);
  infos->addWidget(FrameArchiveCourrier, 2, 1);
  // Registration numbers, places, nationalities and mandate references are kept in capitals.
  for (TDBEdit* e : {DBEdit25, DBEditLieuNaissance, DBEditNationalite, DBEditRUM, DBEditRUM2}) SaisieMajuscules(e);
  FramePhoto1 = nomme(new TFramePhoto(Informations), "FramePhoto1");
  FramePhoto1->setMinimumWidth(180);
  // Row 0, column 3, over three rows and one column: the photo runs beside the identity, the
  // mandates and the letters.
  infos->addWidget(FramePhoto1, 0, 3, 3, 1);  // right of the letters column
}

// The form's Fiche() is dereferenced without a test, so it has to exist by now, as does
// FramePhoto1 from the page's construction.
void TPageInformationsFiche::relierPhoto(TFGestionIndividu& fiche) {
  // The photo: the individual's row for the file mode, the thumbnail
  // following the frame's format and its stored photos.
  FramePhoto1->SetIndividus(&fiche.Fiche()->Individu());
  FramePhoto1->SetFrameDisplay(fiche.FramePhotoDisplay1);
  // The callback holds the form by reference and has to be called within its lifetime. It redraws
  // the thumbnail after the frame has stored a photo.
  FramePhoto1->OnPhotoEnregistree = [&fiche] { fiche.RafraichirMiniature(); };
}

// Shows or hides three fields according to what this database offers: the e-mail by its column,
// the file number by the school's numbering, the forgotten badge pass by its table.
void TPageInformationsFiche::afficherChampsInformations(TZylClientDataSet& requete) {
  // A field and its label go together.
  const auto montrer = [this](QWidget* champ, bool visible) {
    // The fields are spread over several nested form layouts, so each one is asked whether it
    // holds the field; indexOf gives -1 where it does not. setRowVisible hides the label with the
    // field, which hiding the widget alone would not do.
    for (QFormLayout* f : Informations->findChildren<QFormLayout*>())
      if (f->indexOf(champ) >= 0) f->setRowVisible(champ, visible);
  };
  Tcdm* c = cdm();
  bool mail = false, dossier = false;
  try {
    // With no data module, or when the column test throws, mail stays false and the row is hidden;
    // the other two fields are still decided.
    mail = c && ColonneExiste(BoundAttachment(c->CDSBaseInfos), S("INDIVIDU"), S("MAIL"));
  } catch (const std::exception&) {
  }
  // The file number only where the school numbers its files.
  dossier = DossiersNumerotes(requete);
  montrer(DBEditMail, mail);
  montrer(DBEditDossier, dossier);
  montrer(DBEditbadgeOubliPass, TbadgeOubli::TableExiste(requete));
}

// Second step of the page, after construirePageInformations: it adds the buttons and the login
// menu whose clicks relierActionsInformations connects.
void TPageInformationsFiche::completerPageInformations(TFGestionIndividu& fiche) {
  ButtonDeleteCommentaire = bouton(Informations, "ButtonDeleteCommentaire", "-");
  ButtonDeleteMessage = bouton(Informations, "ButtonDeleteMessage", "-");
  // The logins' "+" and "..." stand beside the portal login's fields.
  OpenLoginForm = ButtonLoginVRK;
  ButtonPrintFiche = bouton(Informations, "ButtonPrintFiche", "...");
  ButtonPrintCourrier = bouton(Informations, "ButtonPrintCourrier", "...");
  for (QPushButton* b : {ButtonDeleteCommentaire, ButtonDeleteMessage, ButtonPrintFiche, ButtonPrintCourrier}) {
    b->setFixedWidth(26);
    // As with the login buttons, the tag keeps these usable while browsing.
    SetTag(b, -9);
  }
  // The column goes into the grid's free column 2, between the comments and the photo. If the
  // page's layout were not a grid, the buttons would exist without being placed.
  if (auto* g = qobject_cast<QGridLayout*>(Informations->layout())) {
    auto* colonne = new QFormLayout;
    colonne->addRow(S("Commentaires"), ButtonDeleteCommentaire);
    colonne->addRow(S("Message"), ButtonDeleteMessage);
    colonne->addRow(S("Imprimer fiche \"Information\""), ButtonPrintFiche);
    colonne->addRow(S("Imprimer un courrier"), ButtonPrintCourrier);
    g->addLayout(colonne, 0, 2);
  }
  // The form owns the menu, and the menu owns its actions.
  PopupLogin = new QMenu(&fiche);
  PopupLogin->setObjectName(S("PopupLogin"));
  loginCreate_item = PopupLogin->addAction(S("Créer un login"));
  loginCreateAll_item = PopupLogin->addAction(S("Créer des logins pour tous les individus qui n'en ont pas"));
  loginDeleteAll_item = PopupLogin->addAction(S("Supprimer tous les logins"));
  OpenLoginForm_item = PopupLogin->addAction(S("Ouvrir la fenêtre de gestion des logins"));
  // The custom policy replaces the line edit's standard cut, copy and paste menu with the logins'
  // menu.
  DBEditSession->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(DBEditSession, &QWidget::customContextMenuRequested, &fiche,
                   [this](const QPoint& p) {
            // The logins are the file's changes: offered to a profile that may change it.
            const bool modifier = DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier);
            // The right is looked up at each opening, so the menu reflects the present profile.
            // Opening the login window is not in this list and stays enabled.
            for (QAction* a : {loginCreate_item, loginCreateAll_item, loginDeleteAll_item}) a->setEnabled(modifier);
            // The signal gives the position in the field's coordinates while popup expects screen
            // ones. popup returns at once, and the choice arrives through the triggered signals.
            PopupLogin->popup(DBEditSession->mapToGlobal(p));
          });

  ButtonRUM = bouton(PanelRUM, "ButtonRUM", "...", "Générer le RUM");
  ButtonPrintRUM = bouton(PanelRUM, "ButtonPrintRUM", "Imprimer", "Imprimer un Mandat de Prélèvement SEPA");
  ButtonRUM2 = bouton(PanelRUM2, "ButtonRUM2", "...", "Générer le RUM");
  ButtonPrintRUM2 = bouton(PanelRUM2, "ButtonPrintRUM2", "Imprimer", "Imprimer un Mandat de Prélèvement SEPA");
  // Both mandates get the same treatment: the two buttons side by side in a row added at the
  // bottom of their panel.
  for (auto [panel, rum, impression] : {std::tuple{PanelRUM, ButtonRUM, ButtonPrintRUM},
                                        std::tuple{PanelRUM2, ButtonRUM2, ButtonPrintRUM2}}) {
    // The panel stays enabled for its buttons; its edits follow the edit state.
    if (Tag(panel) == 0) SetTag(panel, -9);
    SetTag(rum, -9);
    SetTag(impression, -9);
    if (auto* f = qobject_cast<QFormLayout*>(panel->layout())) {
      auto* ligne = new QHBoxLayout;
      ligne->addWidget(rum);
      ligne->addWidget(impression);
      ligne->addStretch(1);
      // The empty label puts the buttons under the fields and not under the labels.
      f->addRow(QString(), ligne);
    }
  }
}

// Last step, once completerPageInformations has created the buttons and menu actions used here.
// The form is the context of the connections made directly below, so they end with it.
void TPageInformationsFiche::relierActionsInformations(TFGestionIndividu& fiche) {
  relierClic(ButtonCreateLogin, fiche, &TFGestionIndividu::ButtonCreateLoginClick);
  relierClic(OpenLoginForm, fiche, &TFGestionIndividu::OpenLoginFormClick);
  relierClic(ButtonDeleteMessage, fiche, &TFGestionIndividu::ButtonDeleteMessageClick);
  relierClic(ButtonDeleteCommentaire, fiche, &TFGestionIndividu::ButtonDeleteCommentaireClick);
  // The echo mode is already handled by the toggled connection made with the box; this adds the
  // form's own handling of the click.
  relierClic(CheckBoxAfficherPass, fiche, &TFGestionIndividu::CheckBoxDisplayPassClick);
  // For the actions that need an argument, which a bare member pointer, as given to relierClic,
  // cannot carry.
  const auto clic = [&fiche](QPushButton* b, std::function<void()> action) {
    QObject::connect(b, &QPushButton::clicked, &fiche, GuardedClick(std::move(action)));
  };
  // One handler serves two buttons: true prints the information sheet, false a letter.
  clic(ButtonPrintFiche, [&fiche] { fiche.ButtonPrintFicheClick(true); });
  clic(ButtonPrintCourrier, [&fiche] { fiche.ButtonPrintFicheClick(false); });
  // The flag chooses the mandate, false for the first and true for the second, here and for the
  // printing below.
  clic(ButtonRUM, [&fiche] { fiche.ButtonRUMClick(false); });
  clic(ButtonRUM2, [&fiche] { fiche.ButtonRUMClick(true); });
  clic(ButtonPrintRUM, [&fiche] { fiche.ButtonPrintRUMClick(false); });
  clic(ButtonPrintRUM2, [&fiche] { fiche.ButtonPrintRUMClick(true); });
  QObject::connect(loginCreate_item, &QAction::triggered, &fiche, GuardedClick([&fiche] { fiche.loginCreate_itemClick(); }));
  QObject::connect(loginCreateAll_item, &QAction::triggered, &fiche,
                   GuardedClick([&fiche] { fiche.loginCreateAll_itemClick(); }));
  QObject::connect(loginDeleteAll_item, &QAction::triggered, &fiche,
                   GuardedClick([&fiche] { fiche.loginDeleteAll_itemClick(); }));
  // The menu item and the "..." button lead to the same handler.
  QObject::connect(OpenLoginForm_item, &QAction::triggered, &fiche, GuardedClick([&fiche] { fiche.OpenLoginFormClick(); }));
}
