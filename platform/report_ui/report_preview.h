#pragma once
// The preview of a prepared report: its pages stacked in a scroll area at
// the chosen zoom, page navigation, find, printing, page setup, exports and
// the prepared files (".rpp"). It is modal (exec() returns when it closes)
// and never changes the pages it shows.
//
// Opened on a live report with the pages just prepared, page setup prepares
// the report again; opened on prepared pages alone (an archived copy, a
// ".rpp" file), everything but page setup works the same.
//
// Every action catches its own errors and shows them through the user
// interaction: none leaves a slot, and the preview stays open with its pages.
#include "platform/report/prepared_report.h"
#include "platform/report/report_export.h"
#include "platform/report_ui/report_preview_choices.h"
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtWidgets/QDialog>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolBar;
class QToolButton;
class Report;
class ReportPreviewPages;

class ReportPreview : public QDialog {
  Q_OBJECT
public:
  // `report` (not owned) must outlive the preview: page setup prepares it
  // again and printing runs its onBeforePrint.
  ReportPreview(Report& report, PreparedReport prepared, QWidget* parent = nullptr);
  explicit ReportPreview(PreparedReport prepared, QWidget* parent = nullptr);
  ~ReportPreview() override;

  void setChoices(const ReportPreviewChoices& choices);
  const PreparedReport& prepared() const { return prepared_; }
  // Page setup needs the report the pages were prepared from.
  bool canSetUpPage() const { return report_ != nullptr; }

  // Pages, 1-based.
  int currentPage() const { return current_; }
  int pageCount() const { return prepared_.pageCount(); }
  void goToPage(int page);
  void firstPage();
  void previousPage();
  void nextPage();
  void lastPage();

  enum class ZoomMode { FitWidth, FitPage, Percent };
  ZoomMode zoomMode() const { return mode_; }
  // The zoom in effect, in % of the real size on the screen.
  int zoomPercent() const;
  void fitWidth();
  void fitPage();
  void setZoomPercent(int percent);  // kept within 25 to 400 %
  void zoomIn();
  void zoomOut();
  // The size a page is drawn at now, in pixels.
  QSize pageSizeOnScreen(int page) const;
  // Whether the page has been drawn at the current zoom (pages are drawn
  // only when they come into view).
  bool pageDrawn(int page) const;

  // Find, case and accents ignored: the matches of the pages highlighted and
  // the view brought to the next (or previous) one, across pages; "Texte non
  // trouvé" in the status line when there is none. False when none.
  bool find(const QString& text, bool forward = true);
  bool findNext() { return find(findText(), true); }
  bool findPrevious() { return find(findText(), false); }
  QString findText() const;
  // The page holding the current match (0: none), and the rectangles (page
  // coordinates, 1/100 mm) of the matches highlighted on a page.
  int currentMatchPage() const;
  QList<QRect> matchesOn(int page) const;
  QString statusText() const;

  // The actions of the tool bar.
  void print();
  void pageSetup();
  void exportAs(ReportExport::Kind kind);
  void saveAs();
  void openFile();

  // "<file name or title><suffix>" without the characters a file name cannot hold.
  QString proposedFileName(const QString& suffix) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void build();
  void setPrepared(PreparedReport prepared, int page);
  void guarded(const std::function<void()>& action);
  void applyZoom();
  double pixelsPerUnit() const;  // per 1/100 mm
  double fitScale(bool wholePage) const;
  void refreshPageLabel();
  void scrolled();
  void setStatus(const QString& text);
  void showMatch();
  void doPrint();
  void doPageSetup();
  void doExport(ReportExport::Kind kind);
  void doSave();
  void doOpen();
  QString chooseFile(const ReportFileRequest& request);
  bool confirmReplace(const QString& path);

  Report* report_ = nullptr;
  PreparedReport prepared_;
  ReportPreviewChoices choices_;
  int current_ = 1;
  ZoomMode mode_ = ZoomMode::FitWidth;
  int percent_ = 100;
  bool navigating_ = false;

  struct Match {
    int page = 0;
    std::size_t item = 0;
  };
  QString foundText_;  // folded
  std::vector<Match> matches_;
  int currentMatch_ = -1;

  QToolBar* Barre = nullptr;
  QComboBox* ComboZoom = nullptr;
  QLabel* LabelPage = nullptr;
  QLineEdit* EditRecherche = nullptr;
  QAction* ActionMiseEnPage = nullptr;
  QToolButton* BoutonExporter = nullptr;
  QScrollArea* Defilement = nullptr;
  ReportPreviewPages* Pages = nullptr;
  QLabel* LabelStatut = nullptr;

  friend class ReportPreviewPages;
};
