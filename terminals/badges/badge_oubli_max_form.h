#pragma once
// Gestion "badge oublié": the allowances per regime and per individual,
// the individual's password and count of the period, the workstation's
// ticket picture and printer, the period and the unlimited tickets, and
// the generation of passwords. "Fermer" writes what changed; the cancel
// path drops it.
#include "foundation/ui/form_modale.h"
#include "terminals/badges/badge_oubli.h"
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

class TBadgeOubliMaxForm : public TFormModale {
  Q_OBJECT
public:
  explicit TBadgeOubliMaxForm(QWidget* parent = nullptr);
  ~TBadgeOubliMaxForm() override;

  QTabWidget* PageControl;
  // "Régime"
  QTableWidget* GridRegimes;
  // "Individu"
  QComboBox* ComboIndividu;
  QLineEdit *EditBadge, *DBEditPass;
  QCheckBox* CheckAfficher;
  QSpinBox *EditMaxIndividu, *EditCompte;
  QLabel *LabelMaxRegime, *LabelCompte;
  QToolButton* ButtonRafraichir;  // and F5: the period's count read again
  // Lists, of everybody or of the chosen individual
  QRadioButton *RadioTous, *RadioIndividu;
  QLabel *LabelListeOublis, *LabelListeTickets;
  QPushButton *ButtonListeOublis, *ButtonListeTickets;
  // "Configuration"
  QCheckBox *CheckImpressionTicket, *CheckMois, *CheckSansLimite;
  QComboBox* ComboImprimante;
  // Mot de passe "badge oublié"
  QCheckBox* CheckSansMotPasse;
  QPushButton *ButtonAleatoire, *ButtonBadge, *ButtonNaissance;
  QPushButton* ButtonListeMotsPasse;
  QRadioButton *RadioMotsPasseTous, *RadioAvecMotPasse, *RadioSansMotPasse;
  QTableWidget* GridMotsPasse;
  QPushButton* ButtonFermer;

  int Periode() const { return periode_; }
  // "      Fermer": writes and closes.
  void Fermer();
  // The three ">" buttons: the selection asked (`selection` answers for a
  // test), then the question.
  void Generer(GenreMotPasse genre);
  std::function<std::optional<QList<int>>()> Selection;
  // The two "->" lists and the passwords' list, in the result window.
  void ListerBadgesOublies();
  void ListerTickets();
  void ListerMotsPasse(const QList<int>& selection = {});
  // The period's count of the chosen individual read again (F5).
  void Rafraichir();
  // The passwords' grid under its filter.
  void ChargerMotsPasse();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  // The constructor's steps: the four pages, the buttons' row, then the wiring.
  QWidget* ongletRegime();
  QWidget* ongletIndividu();
  QWidget* ongletConfiguration();
  QWidget* ongletMotsPasse();
  void construireBoutons();
  void brancher();
  void charger();
  void afficherIndividu();
  // The individual of the badge typed in EditBadge.
  void choisirBadge();
  void lireIndividu();
  void verifierPasse();
  TBadgeOubliReglages reglages_;
  ReglagesBadgeOubli drapeaux_;
  int individuListe();
  FiltreMotsPasse filtre() const;
  QList<TBadgeOubliReglages::Regime> regimesLus_;
  QList<TBadgeOubliReglages::Individu> individus_, individusLus_;
  int courant_ = -1;
  int periode_ = 0;
  // The passwords' list's filter: all, with or without a password.
  QButtonGroup* filtresMotsPasse_ = nullptr;
};
