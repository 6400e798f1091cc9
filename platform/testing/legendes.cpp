#include "platform/testing/legendes.h"
#include <QtCore/QtMath>
#include <QtGui/QFontMetrics>
#include <QtGui/QRegion>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>
#include <gtest/gtest.h>
#include <algorithm>

namespace {

constexpr int AvecMnemonique = Qt::TextShowMnemonic | Qt::TextExpandTabs;
// A text's advance ends with its last glyph's side bearing, blank: one or
// two pixels beyond the room cut nothing one sees.
constexpr int Marge = 2;

// The control and its named parents up to the window: "GroupDomaines › FrameTOUT › BtnAucun (QPushButton)".
QString nomControle(const QWidget& fenetre, const QWidget* w) {
  QStringList noms;
  for (const QWidget* p = w; p && p != &fenetre; p = p->parentWidget()) {
    const QString nom = p->objectName();
    if (!nom.isEmpty() && !nom.startsWith(QLatin1String("qt_"))) noms.prepend(nom);
  }
  return noms.join(QStringLiteral(" › ")) + QStringLiteral(" (%1)").arg(QLatin1String(w->metaObject()->className()));
}

QString coupee(const QWidget& fenetre, const QWidget* w, const QString& texte, int besoin, int largeur,
               const QString& unite = QStringLiteral("px")) {
  return nomControle(fenetre, w) + QStringLiteral(" \"") + texte + QStringLiteral("\": ") + QString::number(besoin) +
         QLatin1Char(' ') + unite + QStringLiteral(" for ") + QString::number(largeur);
}

// Shown with the window: neither it nor a parent is hidden, and none is a
// window of its own (a popup, a dialog made over it).
bool montre(const QWidget& fenetre, const QWidget* w) {
  for (const QWidget* p = w; p && p != &fenetre; p = p->parentWidget())
    if (p->isHidden() || p->isWindow()) return false;
  return true;
}

// A sibling over the control hides what it covers: an edit, a button, a
// list, anything that fills its background. A bare container does not.
bool couvre(const QWidget* s) {
  return s->autoFillBackground() || s->testAttribute(Qt::WA_OpaquePaintEvent) || qobject_cast<const QLineEdit*>(s) ||
         qobject_cast<const QAbstractButton*>(s) || qobject_cast<const QComboBox*>(s) ||
         qobject_cast<const QAbstractSpinBox*>(s) || qobject_cast<const QAbstractScrollArea*>(s);
}

// The part of the control the window shows, in its own coordinates: its
// parents cut what lies out of them, the siblings over it what they cover.
QRect vueDe(const QWidget& fenetre, const QWidget* w) {
  QRegion vue(w->rect());
  for (const QWidget* p = w; p && p != &fenetre && p->parentWidget(); p = p->parentWidget()) {
    const QWidget* parent = p->parentWidget();
    // Within a scrolled area, what lies out of view is scrolled to, not cut.
    if (auto* zone = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()); zone && zone->viewport() == parent)
      break;
    const QPoint origine = w->mapTo(parent, QPoint(0, 0));
    vue &= QRegion(parent->rect().translated(-origine));
    const QObjectList& freres = parent->children();
    for (qsizetype i = freres.indexOf(const_cast<QWidget*>(p)) + 1; i < freres.size(); ++i) {
      const auto* frere = qobject_cast<const QWidget*>(freres[i]);
      if (frere && !frere->isHidden() && !frere->isWindow() && couvre(frere))
        vue -= QRegion(frere->geometry().translated(-origine));
    }
  }
  return vue.boundingRect();
}

// A caption drawn from debut to fin (the control's coordinates) within the
// room from gauche to droite, the part shown (vue) alone counting.
bool coupe(int debut, int fin, int gauche, int droite, const QRect& vue) {
  return debut < std::max(gauche, vue.left()) - Marge || fin > std::min(droite, vue.right() + 1) + Marge;
}

int largeurIcone(const QIcon& icone, const QSize& taille) { return icone.isNull() ? 0 : taille.width() + 4; }

// Blanks before or after a caption show nothing: what is read is the rest.
QString visible(const QString& texte) { return texte.trimmed(); }

void boutonPousse(const QWidget& fenetre, const QPushButton* b, QStringList& coupees) {
  if (visible(b->text()).isEmpty()) return;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  if (b->isFlat()) opt.features |= QStyleOptionButton::Flat;
  if (b->menu()) opt.features |= QStyleOptionButton::HasMenu;
  if (b->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
  if (b->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
  const QRect contenu = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
  // The whole caption, blanks included, is centred in the room the style
  // leaves it (a wider one spills over both sides); what is read starts
  // after its leading blanks and ends before its trailing ones.
  const QString& legende = b->text();
  const int icone = largeurIcone(b->icon(), b->iconSize());
  const QFontMetrics& fm = b->fontMetrics();
  qsizetype premier = 0;
  while (premier < legende.size() && legende[premier].isSpace()) ++premier;
  qsizetype dernier = legende.size();
  while (dernier > premier && legende[dernier - 1].isSpace()) --dernier;
  const int plein = fm.size(AvecMnemonique, legende).width() + icone;
  const int blancsAvant = fm.size(AvecMnemonique, legende.left(premier)).width();
  const int blancsApres = fm.size(AvecMnemonique, legende.mid(dernier)).width();
  const int debutPlein = contenu.left() + (contenu.width() - plein) / 2;
  const int debut = debutPlein + (icone ? 0 : blancsAvant);
  const int texte = debutPlein + plein - blancsApres - debut;
  const QRect vue = vueDe(fenetre, b);
  // Blanks leading a caption keep room for the skin's image on the button's
  // face; its words may then run into the padding, and are cut only where
  // the face ends or the window hides it.
  const bool blancs = blancsAvant > 0;
  if (coupe(debut, debut + texte, blancs ? 0 : contenu.left(), blancs ? b->width() : contenu.right() + 1, vue))
    coupees << coupee(fenetre, b, b->text(), plein + b->width() - contenu.width(), vue.width());
}

void caseOuBouton(const QWidget& fenetre, const QAbstractButton* b, QStyle::SubElement contenu, QStringList& coupees) {
  if (b->text().isEmpty()) return;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  const QRect r = b->style()->subElementRect(contenu, &opt, b);
  const int texte = b->fontMetrics().size(AvecMnemonique, visible(b->text())).width() + largeurIcone(b->icon(), b->iconSize());
  const QRect vue = vueDe(fenetre, b);
  if (coupe(r.left(), r.left() + texte, r.left(), r.right() + 1, vue))
    coupees << coupee(fenetre, b, b->text(), texte + b->width() - r.width(), vue.width());
}

void etiquette(const QWidget& fenetre, const QLabel* l, QStringList& coupees) {
  if (l->text().isEmpty()) return;
  if (l->wordWrap()) {
    // Wrapped: the lines it needs at its width must fit its height.
    const int hauteur = l->heightForWidth(l->width());
    if (hauteur > l->height() + Marge) coupees << coupee(fenetre, l, l->text(), hauteur, l->height(), QStringLiteral("px high"));
    return;
  }
  QRect r = l->contentsRect();
  const int marge = l->margin();
  r.adjust(marge, marge, -marge, -marge);
  int retrait = l->indent();
  if (retrait < 0 && l->frameWidth() > 0) retrait = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
  if (retrait > 0 && (l->alignment() & (Qt::AlignLeft | Qt::AlignRight))) r.setWidth(r.width() - retrait);
  int texte = 0;
  const bool riche = l->textFormat() == Qt::RichText ||
                     (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
  if (riche) {
    QTextDocument document;
    document.setDefaultFont(l->font());
    document.setDocumentMargin(0);
    document.setHtml(l->text());
    texte = qCeil(document.idealWidth());
  } else {
    texte = l->fontMetrics().size(l->buddy() ? AvecMnemonique : Qt::TextExpandTabs, visible(l->text())).width();
  }
  const Qt::Alignment alignement = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
  const int debut = alignement & Qt::AlignHCenter ? r.left() + (r.width() - texte) / 2
                    : alignement & Qt::AlignRight  ? r.right() + 1 - texte
                                                   : r.left();
  const QRect vue = vueDe(fenetre, l);
  if (coupe(debut, debut + texte, r.left(), r.right() + 1, vue))
    coupees << coupee(fenetre, l, l->text(), texte + l->width() - r.width(), vue.width());
}

void titreCadre(const QWidget& fenetre, const QGroupBox* g, QStringList& coupees) {
  if (g->title().isEmpty()) return;
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.lineWidth = 1;
  opt.midLineWidth = 0;
  opt.textAlignment = Qt::Alignment(g->alignment());
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (g->isCheckable()) {
    opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    opt.state |= g->isChecked() ? QStyle::State_On : QStyle::State_Off;
  }
  if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
  const QRect titre = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  const QRect vue = vueDe(fenetre, g);
  if (coupe(titre.left(), titre.right() + 1, 0, g->width(), vue))
    coupees << coupee(fenetre, g, g->title(), titre.right() + 1, vue.right() + 1);
}

void onglets(const QWidget& fenetre, const QTabBar* barre, QStringList& coupees) {
  const bool vertical = barre->shape() == QTabBar::RoundedWest || barre->shape() == QTabBar::RoundedEast ||
                        barre->shape() == QTabBar::TriangularWest || barre->shape() == QTabBar::TriangularEast;
  for (int i = 0; i < barre->count(); ++i) {
    if (!barre->isTabVisible(i) || barre->tabText(i).isEmpty()) continue;
    QStyleOptionTab opt;
    opt.initFrom(barre);
    opt.rect = barre->tabRect(i);
    opt.text = barre->tabText(i);
    opt.shape = barre->shape();
    opt.icon = barre->tabIcon(i);
    opt.iconSize = barre->iconSize();
    opt.documentMode = barre->documentMode();
    if (const QWidget* b = barre->tabButton(i, QTabBar::LeftSide)) opt.leftButtonSize = b->size();
    if (const QWidget* b = barre->tabButton(i, QTabBar::RightSide)) opt.rightButtonSize = b->size();
    if (i == barre->currentIndex()) opt.state |= QStyle::State_Selected;
    // The room the style leaves the caption in the tab as the bar drew it.
    const QRect r = barre->style()->subElementRect(QStyle::SE_TabBarTabText, &opt, barre);
    const QSize texte = barre->fontMetrics().size(AvecMnemonique, opt.text);
    const int besoin = vertical ? texte.height() : texte.width();
    const int place = vertical ? r.height() : r.width();
    if (besoin > place + Marge) coupees << coupee(fenetre, barre, opt.text, besoin, place);
  }
}

void entetes(const QWidget& fenetre, const QHeaderView* entete, QStringList& coupees) {
  const QAbstractItemModel* modele = entete->model();
  if (!modele || entete->orientation() != Qt::Horizontal) return;
  for (int i = 0; i < entete->count(); ++i) {
    if (entete->isSectionHidden(i) || entete->sectionSize(i) <= 0) continue;
    const QString texte = modele->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    if (texte.isEmpty()) continue;
    const QVariant police = modele->headerData(i, Qt::Horizontal, Qt::FontRole);
    QStyleOptionHeader opt;
    opt.initFrom(entete);
    opt.section = i;
    opt.text = texte;
    opt.orientation = Qt::Horizontal;
    opt.textAlignment = entete->defaultAlignment();
    opt.fontMetrics = QFontMetrics(police.typeId() == QMetaType::QFont ? qvariant_cast<QFont>(police) : entete->font());
    const QVariant icone = modele->headerData(i, Qt::Horizontal, Qt::DecorationRole);
    if (icone.canConvert<QIcon>()) opt.icon = qvariant_cast<QIcon>(icone);
    if (entete->isSortIndicatorShown() && entete->sortIndicatorSection() == i)
      opt.sortIndicator = entete->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                            : QStyleOptionHeader::SortUp;
    const int besoin = entete->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), entete).width();
    if (besoin > entete->sectionSize(i) + Marge)
      coupees << coupee(fenetre, entete, texte, besoin, entete->sectionSize(i));
  }
}

}  // namespace

QStringList LegendesCoupees(const QWidget& fenetre) {
  QStringList coupees;
  QList<QWidget*> controles = fenetre.findChildren<QWidget*>();
  controles.prepend(const_cast<QWidget*>(&fenetre));
  for (QWidget* w : controles) {
    // Hidden, or wholly covered (a panel laid over the window): not shown.
    if (!montre(fenetre, w) || vueDe(fenetre, w).isEmpty()) continue;
    // The style's rules (the skin's fonts, borders and padding) are those it is drawn with.
    w->ensurePolished();
    if (auto* b = qobject_cast<const QPushButton*>(w)) boutonPousse(fenetre, b, coupees);
    else if (auto* c = qobject_cast<const QCheckBox*>(w)) caseOuBouton(fenetre, c, QStyle::SE_CheckBoxContents, coupees);
    else if (auto* r = qobject_cast<const QRadioButton*>(w)) caseOuBouton(fenetre, r, QStyle::SE_RadioButtonContents, coupees);
    else if (auto* l = qobject_cast<const QLabel*>(w)) etiquette(fenetre, l, coupees);
    else if (auto* g = qobject_cast<const QGroupBox*>(w)) titreCadre(fenetre, g, coupees);
    else if (auto* t = qobject_cast<const QTabBar*>(w)) onglets(fenetre, t, coupees);
    else if (auto* h = qobject_cast<const QHeaderView*>(w)) entetes(fenetre, h, coupees);
  }
  return coupees;
}

void ExpectLegendesEntieres(const QWidget& fenetre, const QString& nomFenetre) {
  const QString nom = !nomFenetre.isEmpty() ? nomFenetre
                      : fenetre.windowTitle().isEmpty()
                          ? fenetre.objectName()
                          : QStringLiteral("%1 \"%2\"").arg(fenetre.objectName(), fenetre.windowTitle());
  for (const QString& c : LegendesCoupees(fenetre))
    ADD_FAILURE() << "caption cut in " << nom.toStdString() << ": " << c.toStdString();
}
