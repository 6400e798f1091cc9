/*
 * Edits one row of mail settings through controls bound directly to the module's dataset, so that
 * what the user types goes into the row and not into separate variables. The constructor prepares
 * the row, builds the four pages on it and connects the buttons. Changes stay in memory until
 * SaveConfig, reached either by the save button or by the question asked on closing; the test
 * message uses them without saving. Closing passes through done(), which may refuse it when the
 * save fails. The last function registers the dialog and installs the hooks that other letter code
 * relies on.
 */
#include "letters/mail_form_courrier.h"
#include "app/session/droits_actions.h"
#include "letters/lettres_pers_form.h"
#include "letters/impression_lettre.h"
#include "letters/form_preview.h"
#include "app/window_classes.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/form_db_grid.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/message_no_bord_form.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "letters/mail_courrier.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/nomme.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

namespace {

// `retour` turns on word wrapping, for the long explanations that would otherwise widen the page;
// short captions stay on one line.
QLabel* etiquette(const QString& texte, QWidget* parent, bool retour = false) {
  auto* l = new QLabel(texte, parent);
  l->setWordWrap(retour);
  return l;
}

}  // namespace

// The order matters: the module supplies the dataset, the row must exist and be complete before
// the controls are bound to it, and the controls must exist before their signals are connected.
TMailFormCourrier::TMailFormCourrier(Vue vue, QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("MailFormCourrier"));
  setWindowTitle(QStringLiteral("Mail pour les courriers"));

  // 1. The dialog's own module, shared while the dialog lives.
  module_ = new TMailCourrier(this);
  // From here on, code that calls MailCourrier() gets this dialog's module, with the settings
  // being edited. The module is also a child of the dialog, which therefore frees it.
  DefinirMailCourrier(module_);
  TZylClientDataSet& cds = module_->CDS();
  // 2. and 3. A row, without nulls in the choices.
  if (cds.IsEmpty()) {
    // Happens when no settings were loaded: the bound controls need a row to write into. It starts
    // with this computer's name, which identifies the row, and the default server; a row that
    // already exists is kept as it is.
    cds.Append();
    cds.FieldByName(QStringLiteral("computer_name")).SetAsString(GetNomOrdinateur());
    cds.FieldByName(QStringLiteral("host")).SetAsString(TSendMail::HoteParDefaut());
    cds.Post();
  }
  cds.First();
  cds.Edit();
  // These values match the ones given to the radio groups and the confirmation box below. A null
  // matches none of them, so the group would show no choice; with SSLType null, for example, 0 is
  // stored and "Pas de cryptage" appears selected. Only nulls are replaced, so a stored choice is
  // kept.
  const QList<QPair<QString, int>> defauts = {{QStringLiteral("AuthenticationType"), 0},
                                              {QStringLiteral("SendAsPieceJointe"), 1},
                                              {QStringLiteral("SendReceiveOK"), 1},
                                              {QStringLiteral("SSLType"), 0}};
  for (const auto& [champ, valeur] : defauts)
    if (cds.FieldByName(champ).IsNull()) cds.FieldByName(champ).SetAsInteger(valeur);
  cds.Post();
  // What the dialog opens on is not a change of the user's.
  cds.MergeChangeLog();

  PageControl = nomme(new QTabWidget(this), "PageControl1");

  construireContenu(cds);
  construireAdresses(cds);
  construireConnexion(cds);
  construireEssai(cds);

  // The pages were created without a parent; addTab gives them to the tab control, which then
  // frees them. The order of these calls is the order of the tabs.
  PageControl->addTab(TabContenu, QStringLiteral("Contenu par défaut"));
  PageControl->addTab(TabAdresses, QStringLiteral("Adresses"));
  PageControl->addTab(TabConnexion, QStringLiteral("Connexion"));
  PageControl->addTab(TabEssai, QStringLiteral("Essai Envoi"));
  // The tab is hidden, not removed, so MemoAdresses still exists and stays bound to the row, and
  // the code that uses it needs no special case.
  if (vue == Vue::Connexion) {
    PageControl->setTabVisible(PageControl->indexOf(TabAdresses), false);
    PageControl->setCurrentWidget(TabConnexion);
  }

  ButtonEnregistrer = NamedPushButton(this, "ButtonEnregistrer", QStringLiteral("Enregistrer"));
  ButtonEnregistrer->setToolTip(QStringLiteral(
      "Enregistre la configuration de ce poste (dans le fichier \"MailConfig.xml\" quand la base n'est pas accessible)"));
  ButtonAnnuler = NamedPushButton(this, "ButtonAnnuler", QStringLiteral("Annuler"));
  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  bas->addWidget(ButtonEnregistrer);
  bas->addWidget(ButtonAnnuler);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl, 1);
  layout->addLayout(bas);
  resize(620, 560);

  // The save method checks the right again by itself, since it is public and can be called without
  // going through this button, which is disabled for other profiles.
  connect(ButtonEnregistrer, &QPushButton::clicked, this, GuardedClick([this] { EnregistrerClick(); }));
  // Saved by the profiles the general parameters (their "Configurer SMTP") are given to.
  ButtonEnregistrer->setEnabled(FonctionAccordee(FonctionParametres));
  // Cancelling does not drop the edits silently: reject() leads to done(), which still offers to
  // save them when there are changes.
  connect(ButtonAnnuler, &QPushButton::clicked, this, [this] { reject(); });
  connect(ButtonEnvoyer, &QPushButton::clicked, this, GuardedClick([this] { EnvoyerClick(); }));
  connect(ButtonAjouterFichier, &QPushButton::clicked, this, GuardedSlot([this] { AjouterFichierClick(); }));
  connect(ButtonAideCryptage, &QToolButton::clicked, this, GuardedSlot([this] { AideCryptageClick(); }));
  connect(ButtonTousPostes, &QPushButton::clicked, this, GuardedSlot([this] { TousPostesClick(); }));
  // Cancelling the file dialog gives an empty path and leaves the field alone. A chosen file
  // replaces the previous one, as the test message takes a single path from this field.
  connect(ButtonPieceJointe, &QToolButton::clicked, this, GuardedSlot([this] {
            FileDialogs::Request r;
            r.caption = QStringLiteral("Pièce jointe");
            r.filter = QStringLiteral("Tous les fichiers (*)");
            const QString f = FileDialogs::choose(this, r);
            if (!f.isEmpty()) EditPieceJointe->setText(f);
          }));
}

// The "Contenu par défaut" page: the subject, the default message and the attached files.
void TMailFormCourrier::construireContenu(TZylClientDataSet& cds) {
  // The pages have no parent yet; the constructor hands them to the tab control once they are all
  // built.
  TabContenu = nomme(new QWidget, "TabContenu");
  {
    auto* groupObjet = nomme(new QGroupBox(QStringLiteral("Objet"), TabContenu), "GroupObjet");
    EditObjet = nomme(new TZylDBEdit(groupObjet), "EditObjet");
    EditObjet->SetDataSet(&cds);
    EditObjet->SetDataField(QStringLiteral("subject"));
    auto* lo = new QVBoxLayout(groupObjet);
    lo->addWidget(EditObjet);
    lo->addWidget(etiquette(QStringLiteral("Si rien n'est renseigné, l'objet sera le nom de l'établissement et la "
                                           "désignation de la lettre"),
                            groupObjet, true));

    auto* groupMessage = nomme(new QGroupBox(QStringLiteral("Message par défaut (si la lettre est en pièce jointe)"),
                                             TabContenu),
                               "GroupMessage");
    MemoMessage = nomme(new TDBMemo(groupMessage), "MemoMessage");
    MemoMessage->SetDataSet(&cds);
    MemoMessage->SetDataField(QStringLiteral("Msg"));
    (new QVBoxLayout(groupMessage))->addWidget(MemoMessage);

    RadioPieceJointe = nomme(new TDBRadioGroup(TabContenu), "RadioPieceJointe");
    // The two lists go together by position: the first label stores 1, the second 0. The displayed
    // order is thus the reverse of the numeric one, and changing one list without the other would
    // invert the meaning of stored rows.
    RadioPieceJointe->SetItems({QStringLiteral("Envoyer la lettre en pièce jointe"),
                                QStringLiteral("Envoyer la lettre dans le corps du message")},
                               {QStringLiteral("1"), QStringLiteral("0")});
    RadioPieceJointe->SetDataSet(&cds);
    RadioPieceJointe->SetDataField(QStringLiteral("SendAsPieceJointe"));

    CheckConfirmation = nomme(new TZylDBCheckBox(TabContenu), "CheckConfirmation");
    CheckConfirmation->setText(QStringLiteral("Demander une confirmation de lecture"));
    CheckConfirmation->SetValueChecked(QStringLiteral("1"));
    CheckConfirmation->SetValueUnchecked(QStringLiteral("0"));
    CheckConfirmation->SetDataField(QStringLiteral("SendReceiveOK"));
    CheckConfirmation->SetDataSet(&cds);
    // Stores 1 or 0 like the box above, but `pdf` is not among the defaults filled in by the
    // constructor, so a null in that column is left as it is when the dialog opens.
    CheckPdf = nomme(new TZylDBCheckBox(TabContenu), "CheckPdf");
    CheckPdf->setText(QStringLiteral("Envoyer les pièces jointes en PDF"));
    CheckPdf->SetValueChecked(QStringLiteral("1"));
    CheckPdf->SetValueUnchecked(QStringLiteral("0"));
    CheckPdf->SetDataField(QStringLiteral("pdf"));
    CheckPdf->SetDataSet(&cds);

    GroupFichiers = nomme(new QGroupBox(QStringLiteral("Fichiers joints (par défaut)"), TabContenu), "GroupFichiers");
    MemoFichiers = nomme(new TDBMemo(GroupFichiers), "MemoFichiers");
    MemoFichiers->SetDataSet(&cds);
    MemoFichiers->SetDataField(QStringLiteral("files"));
    ButtonAjouterFichier = NamedPushButton(GroupFichiers, "ButtonAjouterFichier", QStringLiteral("+"));
    auto* lf = new QHBoxLayout(GroupFichiers);
    lf->addWidget(MemoFichiers, 1);
    lf->addWidget(ButtonAjouterFichier, 0, Qt::AlignTop);
    // The group is built and bound but not displayed. Its memo must still exist, because
    // AjouterFichierClick reads the current list from it.
    GroupFichiers->hide();

    ButtonTousPostes = NamedPushButton(TabContenu, "ButtonTousPostes", QStringLiteral(">"));
    auto* lt = new QHBoxLayout;
    lt->addStretch(1);
    lt->addWidget(etiquette(QStringLiteral("Voir la configuration de tous les postes"), TabContenu));
    lt->addWidget(ButtonTousPostes);

    auto* l = new QVBoxLayout(TabContenu);
    l->addWidget(groupObjet);
    l->addWidget(groupMessage, 1);
    l->addWidget(RadioPieceJointe);
    l->addWidget(CheckConfirmation);
    l->addWidget(CheckPdf);
    l->addWidget(GroupFichiers);
    l->addLayout(lt);
  }
}

// The "Adresses" page: the default addresses.
void TMailFormCourrier::construireAdresses(TZylClientDataSet& cds) {
  TabAdresses = nomme(new QWidget, "TabAdresses");
  {
    auto* group = nomme(new QGroupBox(QStringLiteral("Vers adresses (par défaut)"), TabAdresses), "GroupAdresses");
    // Bound to a text with one address per line, whereas the recipient field of the test page
    // separates addresses with commas.
    MemoAdresses = nomme(new TDBMemo(group), "MemoAdresses");
    MemoAdresses->SetDataSet(&cds);
    MemoAdresses->SetDataField(QStringLiteral("adressTo"));
    auto* lg = new QVBoxLayout(group);
    lg->addWidget(MemoAdresses);
    lg->addWidget(etiquette(QStringLiteral("Une adresse par ligne"), group));
    (new QVBoxLayout(TabAdresses))->addWidget(group);
  }
}

// The "Connexion" page: the SMTP server and its authentication.
void TMailFormCourrier::construireConnexion(TZylClientDataSet& cds) {
  TabConnexion = nomme(new QWidget, "TabConnexion");
  {
    auto* groupServeur =
        nomme(new QGroupBox(QStringLiteral("Connexion au serveur d'envoi (SMTP)"), TabConnexion), "GroupServeur");
    EditHost = nomme(new TZylDBEdit(groupServeur), "EditHost");
    EditHost->SetDataSet(&cds);
    EditHost->SetDataField(QStringLiteral("host"));
    EditFrom = nomme(new TZylDBEdit(groupServeur), "EditFrom");
    EditFrom->SetDataSet(&cds);
    EditFrom->SetDataField(QStringLiteral("from"));
    auto* fs = new QFormLayout(groupServeur);
    fs->addRow(etiquette(QStringLiteral("Serveur SMTP (exemple : smtp.monfournisseur.fr)"), groupServeur));
    fs->addRow(EditHost);
    fs->addRow(etiquette(QStringLiteral("de  : "), groupServeur), EditFrom);
    fs->addRow(etiquette(QStringLiteral("Cette adresse apparaît dans le champ « de » du message ; c'est aussi "
                                        "l'adresse à laquelle les destinataires répondent."),
                         groupServeur, true));

    RadioAuthentification = nomme(new TDBRadioGroup(TabConnexion), "RadioAuthentification");
    RadioAuthentification->setTitle(QStringLiteral("Authentification"));
    // The first label stores 0 and the second 1, the values the constructor's default for
    // AuthenticationType relies on. The choice does not enable or disable the account fields
    // below, which remain editable either way.
    RadioAuthentification->SetItems({QStringLiteral("Le serveur SMTP ne requiert pas d'authentification"),
                                     QStringLiteral("Le serveur SMTP requiert une authentification")},
                                    {QStringLiteral("0"), QStringLiteral("1")});
    RadioAuthentification->SetDataSet(&cds);
    RadioAuthentification->SetDataField(QStringLiteral("AuthenticationType"));

    auto* groupCompte = nomme(
        new QGroupBox(QStringLiteral("A renseigner si le serveur SMTP requiert une authentification"), TabConnexion),
        "GroupCompte");
    EditUser = nomme(new TZylDBEdit(groupCompte), "EditUser");
    EditUser->SetDataSet(&cds);
    EditUser->SetDataField(QStringLiteral("user"));
    EditPass = nomme(new TZylDBEdit(groupCompte), "EditPass");
    // Masks the characters on screen only; the bound dataset holds the password as typed, like the
    // other fields.
    EditPass->setEchoMode(QLineEdit::Password);
    EditPass->SetDataSet(&cds);
    EditPass->SetDataField(QStringLiteral("pass"));
    auto* fc = new QFormLayout(groupCompte);
    fc->addRow(QStringLiteral("User"), EditUser);
    fc->addRow(QStringLiteral("Password"), EditPass);

    EditPort = nomme(new TZylDBEdit(TabConnexion), "EditPort");
    EditPort->SetDataSet(&cds);
    EditPort->SetDataField(QStringLiteral("port"));
    EditPort->setMaximumWidth(80);
    auto* lp = new QHBoxLayout;
    lp->addWidget(EditPort);
    lp->addWidget(etiquette(QStringLiteral("Port (à renseigner s'il est différent de 25.   0 = non renseigné)"),
                            TabConnexion),
                  1);

    // The port and the encryption are separate columns with no link between them: choosing
    // "Cryptage SSL (port 465)" stores 1 in SSLType and leaves the port field unchanged, so the
    // user has to set both.
    RadioCryptage = nomme(new TDBRadioGroup(TabConnexion), "RadioCryptage");
    RadioCryptage->setTitle(QStringLiteral("Cryptage"));
    RadioCryptage->SetItems({QStringLiteral("Pas de cryptage"), QStringLiteral("Cryptage SSL (port 465)"),
                             QStringLiteral("Cryptage TLS (port 25 ou 587)")},
                            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    RadioCryptage->SetDataSet(&cds);
    RadioCryptage->SetDataField(QStringLiteral("SSLType"));
    // Three columns: the choices side by side.
    if (auto* box = qobject_cast<QBoxLayout*>(RadioCryptage->layout())) box->setDirection(QBoxLayout::LeftToRight);
    ButtonAideCryptage = nomme(new QToolButton(TabConnexion), "ButtonAideCryptage");
    ButtonAideCryptage->setText(QStringLiteral("?"));
    auto* lc = new QHBoxLayout;
    lc->addWidget(RadioCryptage, 1);
    lc->addWidget(ButtonAideCryptage, 0, Qt::AlignVCenter);

    auto* l = new QVBoxLayout(TabConnexion);
    l->addWidget(groupServeur);
    l->addWidget(RadioAuthentification);
    l->addWidget(groupCompte);
    l->addLayout(lp);
    l->addLayout(lc);
    l->addStretch(1);
  }
}

// The "Essai Envoi" page: a test mail.
void TMailFormCourrier::construireEssai(TZylClientDataSet& cds) {
  // Unlike the other pages, this one uses plain fields that are not bound to the row. Typing a
  // test recipient or message does not count as a change and does not bring up the question on
  // closing.
  TabEssai = nomme(new QWidget, "TabEssai");
  {
    auto* titre = nomme(etiquette(QStringLiteral("Essai envoi mail"), TabEssai), "LabelEssai");
    QFont f = titre->font();
    f.setBold(true);
    // Relative to the current font, so the title follows the user's settings: 10 points become 12.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    titre->setFont(f);
    EditA = nomme(new QLineEdit(TabEssai), "EditA");
    EditSujet = nomme(new QLineEdit(QStringLiteral("Essai"), TabEssai), "EditSujet");
    MemoEssai = nomme(new QPlainTextEdit(TabEssai), "MemoEssai");
    MemoEssai->setPlainText(QStringLiteral("Essai envoi mail"));
    EditPieceJointe = nomme(new QLineEdit(TabEssai), "EditPieceJointe");
    ButtonPieceJointe = nomme(new QToolButton(TabEssai), "ButtonPieceJointe");
    ButtonPieceJointe->setText(QStringLiteral("..."));
    auto* lpj = new QHBoxLayout;
    lpj->addWidget(EditPieceJointe, 1);
    lpj->addWidget(ButtonPieceJointe);
    ButtonEnvoyer = NamedPushButton(TabEssai, "ButtonEnvoyer", QStringLiteral("Envoyer"));
    // Keeps the last error after its message box is closed, so that it can still be read and
    // copied; read-only, because only EnvoyerClick fills it.
    EditErreur = nomme(new QLineEdit(TabEssai), "EditErreur");
    EditErreur->setReadOnly(true);
    auto* fe = new QFormLayout;
    fe->addRow(QStringLiteral("à"), EditA);
    fe->addRow(QStringLiteral("sujet"), EditSujet);
    fe->addRow(QStringLiteral("message"), MemoEssai);
    fe->addRow(QStringLiteral("Pièce jointe"), lpj);
    auto* lb = new QHBoxLayout;
    lb->addStretch(1);
    lb->addWidget(ButtonEnvoyer);
    auto* l = new QVBoxLayout(TabEssai);
    l->addWidget(titre);
    l->addLayout(fe, 1);
    l->addLayout(lb);
    l->addWidget(EditErreur);
  }
}

// Runs while the module is still alive, since child objects are freed later, by the base
// destructor. The comparison leaves the reference alone if another module has become the shared
// one in the meantime.
TMailFormCourrier::~TMailFormCourrier() {
  // The shared module goes with the dialog (the next user reads the saved settings).
  if (MailCourrierExistant() == module_) DefinirMailCourrier(nullptr);
}

// The flag is set only once SaveConfig has returned. If the save raises, the flag stays false and
// the dialog stays open, so the changes can still be saved on a later attempt; if it succeeds, the
// flag keeps fermeture() from asking.
void TMailFormCourrier::EnregistrerClick() {
  ExigerDroitFonction(FonctionParametres);
  module_->SaveConfig();
  enregistre_ = true;
  SetModalResult(ModalResult::mrOk);
}

// Closing step called by done(). It may raise, from the post or from the save, and done() relies
// on that to keep the dialog open.
void TMailFormCourrier::fermeture() {
  TZylClientDataSet& cds = module_->CDS();
  // Posts the edit in progress first; a value typed just before closing would otherwise be missing
  // from the change count and from the save.
  if (cds.IsEditing()) cds.Post();
  // The tests run from left to right, so the question comes last: it is asked only if nothing was
  // saved yet, something changed and the profile may save. Answering no closes the dialog, and the
  // changes disappear with its module.
  if (!enregistre_ && cds.ChangeCount() > 0 && FonctionAccordee(FonctionParametres) && DemandeOuiNon(QStringLiteral("Voulez vous sauver la configuration"), true))
    module_->SaveConfig();
}

// `fermee_` is set before fermeture() runs, because the question it shows lets events through and
// a second close request could arrive meanwhile; that one goes straight to the base class without
// asking again.
void TMailFormCourrier::done(int result) {
  if (!fermee_) {
    fermee_ = true;
    try {
      fermeture();
    } catch (const std::exception& e) {
      // Nothing was stored: the dialog stays open with what was typed.
      fermee_ = false;
      AfficheMessageErreur(MessageException(e));
      // Returning without calling the base class is what keeps the dialog open. As the flag was
      // reset, the next attempt to close goes through fermeture() again.
      return;
    }
  }
  TFormModale::done(result);
}

// Sends the test message with the settings on screen. The settings are loaded into the module
// first and the test's own values are set after them, so that these are the ones used for this
// message.
void TMailFormCourrier::EnvoyerClick() {
  TMailCourrier& m = *module_;
  TZylClientDataSet& cds = m.CDS();
  // The module reads the row, so an edit still in progress has to be posted to be part of the
  // test.
  if (cds.IsEditing()) cds.Post();
  // The values on screen, saved or not.
  m.ApplyConfig();
  m.Configure();
  // Lasts until the method returns, by success or by failure, so no exit needs to restore the
  // cursor.
  SablierScope sablier;
  EditErreur->clear();
  QStringList a;
  // Blank pieces are dropped and the others trimmed: "x, ,y" gives x and y. An empty field gives
  // an empty list, and the send is still attempted with it.
  for (const QString& adresse : EditA->text().split(QLatin1Char(',')))
    if (!adresse.trimmed().isEmpty()) a << adresse.trimmed();
  m.AdressTo = a;
  m.Subject = EditSujet->text();
  // Empty parts are kept here, so blank lines typed in the message are preserved.
  m.Msg = MemoEssai->toPlainText().split(QLatin1Char('\n'));
  // The file is appended, whereas the recipients, subject and message are replaced: attachments
  // that the settings put in Files are sent along with this one.
  if (!EditPieceJointe->text().trimmed().isEmpty()) m.Files << EditPieceJointe->text().trimmed();
  try {
    m.Envoyer();
  } catch (const std::exception& e) {
    const QString texte = MessageException(e);
    EditErreur->setText(texte);
    // Setting the text leaves the cursor at its end; moving it back shows the beginning of a
    // message longer than the field.
    EditErreur->setCursorPosition(0);
    AfficheMessage(texte);
    // Leaves before the "Envoi Terminé" message, which must appear only when Envoyer() raised
    // nothing.
    return;
  }
  AfficheMessage(QStringLiteral("Envoi Terminé"));
}

void TMailFormCourrier::AjouterFichierClick() {
  FileDialogs::Request r;
  r.caption = QStringLiteral("Fichier joint");
  r.filter = QStringLiteral("Tous les fichiers (*)");
  const QString chemin = FileDialogs::choose(this, r);
  if (chemin.isEmpty()) return;
  // The list is read from the memo and not from the row, so lines typed but not yet posted are
  // included. Blank lines are dropped: "a", an empty line and "b", with "c" added, give the three
  // lines a, b, c.
  QStringList lignes = MemoFichiers->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // A path already listed ends the method without touching the row, so no change is recorded. The
  // comparison is exact, including upper and lower case.
  if (lignes.contains(chemin)) return;
  lignes << chemin;
  TZylClientDataSet& cds = module_->CDS();
  // Written through the dataset and not into the memo, so that the row itself changes and the
  // addition counts for the question asked on closing.
  cds.SetFieldValue(QStringLiteral("files"), lignes.join(QLatin1Char('\n')));
}

// Static, so the text can be obtained without a dialog being open.
QString TMailFormCourrier::TexteAideCryptage() {
  return QStringLiteral(
             "Cryptage SSL \r\nEn général, quand le port SMTP est 465 le cryptage est de type SSL\r\nQuand port = 25 ou "
             "587 il est de type TLS\r\n") +
         QStringLiteral("Gmail : serveur smtp.gmail.com, cryptage TLS, port 25");
}

void TMailFormCourrier::AideCryptageClick() { TFormMessageNoBord::AfficherTexte(TexteAideCryptage()); }

void TMailFormCourrier::TousPostesClick() {
  // This method owns the dataset and frees it on return; the grid only borrows the pointer and
  // must be finished with it by then. The rows come from the database, so edits not yet saved here
  // do not appear in them.
  auto ds = module_->ConfigurationsPostes();
  AfficheDataSetGrille(ds.get(), QStringLiteral("Configuration de tous les postes"));
}

// Has to run before these windows or hooks are needed, in particular before the mail module asks
// for a guardian's missing address.
void EnregistrerFenetresLettres() {
  EnregistrerDialogue<TMailFormCourrier>("TMailFormCourrier");
  InstallerApercuCourrier();
  InstallerImpressionCourrier();
  // The hook lets the mail module ask for a text without depending on the window code. The
  // function captures nothing, so it stays valid for the whole run of the program, whichever
  // dialogs are open.
  TMailCourrier::SetSaisieTexte([](const QString& caption, const QString& label, const QString& defaut) {
    return SaisirTexte(caption, label, defaut);
  });
  EnregistrerLettresPers();
}
