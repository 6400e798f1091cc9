#pragma once
// TFrameEtatSelectuserLogin: the page "Utilisateurs" of the finance reports,
// the users' logins to keep ("Aucun": the rows written without login). Its
// operations take the page control the page was added to.
//
//   if (DMLogin && DMLogin->LoginActif()) TFrameEtatSelectuserLogin::AjouterOnglet(PageControl1, true);
//   TFrameEtatSelectuserLogin::AjouterWhere(PageControl1, where);
#include <QtWidgets/QFrame>

class QCheckBox;
class QPushButton;
class QTabWidget;
class TZylCheckListBoxTreeView;

class TFrameEtatSelectuserLogin : public QFrame {
  Q_OBJECT
public:
  explicit TFrameEtatSelectuserLogin(QWidget* parent = nullptr);
  ~TFrameEtatSelectuserLogin() override;

  TZylCheckListBoxTreeView* ListBoxLogin = nullptr;
  QPushButton* ButtonSelectAll = nullptr;
  QPushButton* ButtonUnselectAll = nullptr;
  QCheckBox* CheckBoxDisplayLogin = nullptr;

  // The page "Utilisateurs" added at the end, the box "Afficher le champ
  // "Login" dans l'état" shown when asked.
  static TFrameEtatSelectuserLogin* AjouterOnglet(QTabWidget* pages, bool showLoginBox);
  // The frame of the first page captioned "Utilisateurs", or nullptr.
  static TFrameEtatSelectuserLogin* TrouverFrame(QWidget* pages);
  // The logins' condition on USER_LOGIN joined to `where` (nothing without page).
  static void AjouterWhere(QWidget* pages, QString& where);
  // The list's criteria text (empty without page).
  static void GetSelectionLabel(QWidget* pages, const QString& suffix, QString& texte);
  // ", FINANCES.USER_LOGIN as LOGIN " when logins are enforced, else " , null as LOGIN ".
  static void GetChampLogin(QString& texte);
  static QString GetChampLogin(bool loginsActifs);
  // The users' logins are enforced (the page is offered).
  static bool LoginsActifs();
  // The report shows the login column: logins enforced, a page, and its box
  // ticked when shown.
  static bool AfficherLogin(QWidget* pages);
  static QCheckBox* GetCaseAfficherLogin(QWidget* pages);
};
