#pragma once
// TFrmModele: the base of every record window. It registers the window in
// the open-window registry while it lives, skins it, reads its keys before
// its controls (Escape, F1, F3, F5), refuses to close while its navigator
// is inserting or editing, applies the profile's rights and binds the
// navigator found under the name "NavFrame1".
//
//   class TFGestionStatut : public TFrmModele {
//   public:
//     explicit TFGestionStatut(const Creation& c) : TFrmModele(c) { ...controls... }
//     void FormCreate() override { TFrmModele::FormCreate(); SetMasterDataSet(&cds); }
//   };
//   auto* f = TFrmModele::CreateAvecId<TFGestionStatut>(0, id);   // into the MDI area
//   auto* d = TFrmModele::CreateNonMDI<TFGestionStatut>(id);      // modal: d->ShowModal(); delete d;
//
// The constructor builds the controls; FormCreate runs once the whole
// object exists (so that a descendant's own FormCreate runs), then the
// window is shown by its opener.
#include "app/gestion_form.h"
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <utility>

class DataSet;
class QAction;
class QLabel;
class QMdiSubWindow;
class QMenu;
class TNavFrame;

class TFrmModele : public QWidget, public IFenetreEnregistrement {
  Q_OBJECT
public:
  // What the opener asked for.
  struct Creation {
    quint8 Mode = 0;
    int Id = -1;
    bool NonMDI = false;
  };

  template <class T, class... A>
  static T* CreateAvecId(quint8 mode, int id, A&&... args) {
    T* f = new T(Creation{mode, id, false}, std::forward<A>(args)...);
    f->FormCreate();
    return f;
  }
  // A hidden normal window that the opener shows modally (ShowModal), reads
  // ResultatModal from and deletes.
  template <class T, class... A>
  static T* CreateNonMDI(int id, A&&... args) {
    T* f = new T(Creation{0, id, true}, std::forward<A>(args)...);
    f->FormCreate();
    f->CreationNonMDI = false;
    return f;
  }

  ~TFrmModele() override;

  QLabel* PanelNotAllowed;
  QMenu* PopupMenu1;
  QAction* Copier1;
  QAction* Coller1;
  QAction* Coller2;
  QAction* PopUpEspace1;
  QAction* Toutselectionner1;

  // ------------------------------------------------------------ state, in this order
  QPointer<TNavFrame> NavFrame;
  QPointer<DataSet> MasterCDS;
  bool Consultation = false;
  bool Fermeture = false;
  bool NonAutorise = false;
  bool CreationNonMDI = false;
  bool NonMDI = false;
  QString CleAide;
  quint8 Mode = 0;
  int IdEnregistrement = 0;
  bool ResultatModal = false;
  // The help entry of F1 (0: the page named after CleAide or the caption).
  int HelpContext = 0;

  // ------------------------------------------------------------ virtual operations
  virtual void NavFrame1AnnulerClick();
  virtual void NavFrame1ValiderClick();
  virtual void NavFrame1RechercheClick();
  virtual void MasterCDSChange(DataSet& dataSet);
  virtual void FermerAutresFenetres();
  // The window's refresh (F5 and the main menu's "Rafraîchir"): its master
  // read again, keeping its current record. A row being typed, or changes
  // not yet sent to the database, stay as they are and the user is told.
  virtual void RafraichirMaster();
  static QString MessageRafraichissementImpossible();
  virtual void ActiverControles(bool actif);
  virtual void AppliquerSkin();
  void SetIdEnregistrement(int id) override;
  virtual void AppliquerDroits(quint8 domaine);

  // ------------------------------------------------------------ handlers
  virtual void FormCreate();
  // Every showing of the window.
  virtual void FormShow();
  // A close request: `fermer` false keeps the window.
  virtual void FormClose(bool& fermer);

  void SetNavFrame(TNavFrame* frame);
  void SetMasterDataSet(DataSet* dataSet);
  QString GetCleAide() const;
  // Not minimised: the skin again; then the state of the window (its
  // sub-window in the MDI area).
  void SetEtatFenetre(Qt::WindowStates etat) override;
  // The MDI sub-window that frames the form; nullptr outside the MDI area.
  QMdiSubWindow* CadreMdi() const;
  // Shows a window built by CreateNonMDI modally; returns ResultatModal.
  bool ShowModal();

protected:
  explicit TFrmModele(const Creation& creation, QWidget* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;
  // The form's own keys, read before its controls and before the keys every
  // record window has (Escape, F1, F3, F5), for a key pressed in the form
  // itself, never in a popup or window of its own that a control opened.
  // True when the key was taken.
  virtual bool ToucheFiche(int key);
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void ecouterClavier(QObject* objet);
  bool touche(QKeyEvent* event);
  void installerDefilement(DataSet* ds);
  void actionEdition(int quoi);

  bool cadreAjuste_ = false;
  bool tailleAjustee_ = false;
};

// Shows a window modally and returns when it is closed or hidden: a dialog
// through its own loop, any other window (a record form's ShowModal) in a
// loop of its own, which a close the window refuses (a record being typed)
// does not end.
void MontrerModal(QWidget* fenetre);
