#pragma once
// The temporary badge frame the individual's file places under its badge
// edit: the "Actif" switch, the number, and "..." listing every temporary
// badge. The file creates it only when the installation uses temporary
// badges (BadgeTempoUtilise):
//
//   TFicheBadgeTempo f{PanelIdentite, BadgeE, LabelPrenom, Prenom, &IndividuCDS,
//                      [this] { DisposerBandeauDivisionRegime(); }};
//   TFrameBadgeTempo::AjusterFiche(f);
//   if (TFrameBadgeTempo::BadgeTempoUtilise()) new TFrameBadgeTempo(this, f);
#include <QtWidgets/QFrame>
#include <functional>

class DataSet;
class QToolButton;
class ResultTable;
class TZylDBCheckBox;
class TZylDBEdit;

// What the frame needs of the individual's file.
struct TFicheBadgeTempo {
  QWidget* PanelIdentite = nullptr;
  QWidget* EditBadge = nullptr;
  QWidget* LabelPrenom = nullptr;
  QWidget* EditPrenom = nullptr;
  DataSet* Individu = nullptr;
  // The file's layout with the division and the regime on the banner.
  std::function<void()> DisposerBandeauDivisionRegime;
};

class TFrameBadgeTempo : public QFrame {
  Q_OBJECT

public:
  // A bare frame (not placed, not bound).
  explicit TFrameBadgeTempo(QWidget* parent = nullptr);
  // The frame of the file `owner`: bound to its individual, in its identity
  // panel under the badge edit, "Actif" hidden when the temporary badge
  // works beside the badge.
  TFrameBadgeTempo(QObject* owner, const TFicheBadgeTempo& fiche);

  static bool BadgeTempoUtilise();
  static bool BadgeTempoEtBadge1();
  // Without temporary badges the edit is hidden and nothing is bound; the
  // switch is bound only when there is one.
  void Lier(DataSet* source);
  // With temporary badges: the banner layout, then room for the frame
  // beside the first name and the badge.
  static void AjusterFiche(const TFicheBadgeTempo& fiche);

  // "...": the list in the result window.
  void AfficherListe();
  // The rows "..." shows, read through the central scratch dataset.
  static ResultTable Liste();

  QObject* Fiche() const { return fiche_; }
  TZylDBCheckBox* CheckBoxActif = nullptr;
  TZylDBEdit* EditBadgeTempo = nullptr;
  QToolButton* ButtonListe = nullptr;

private:
  QObject* fiche_ = nullptr;
};
