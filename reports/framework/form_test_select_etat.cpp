/*
 * Builds a modal window that joins a tabbed selection with a memo and a button, to read the SQL
 * condition the ticked entries give. The constructor makes the widgets, lays them out and adds two
 * table pages. Each click then asks the selection for its condition and appends it to the memo, so
 * earlier results stay there to compare.
 */
#include "reports/framework/form_test_select_etat.h"
#include "reports/framework/etats_select_frame.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFormTestSelectEtat::TFormTestSelectEtat(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormTestSelectEtat"));
  setWindowTitle(QStringLiteral("Test des sélections"));
  // The form is the parent of each widget, so Qt deletes them with it and the destructor has
  // nothing to free.
  EtatsSelectFrame1 = new TEtatsSelectFrame(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  ButtonGetSQLClause = new QPushButton(QStringLiteral("GetSQLClause"), this);
  ButtonGetSQLClause->setObjectName(QStringLiteral("ButtonGetSQLClause"));
  auto* bas = new QHBoxLayout;
  bas->addWidget(Memo1, 1);
  bas->addWidget(ButtonGetSQLClause, 0, Qt::AlignTop);
  auto* l = new QVBoxLayout(this);
  l->addWidget(EtatsSelectFrame1, 3);
  l->addLayout(bas, 1);
  EtatsSelectFrame1->AjouterOngletTable(QStringLiteral("Etablissement"), QStringLiteral("Etablissement"), true,
                                        QStringLiteral("ETABLISSEMENT"));
  EtatsSelectFrame1->AjouterOngletTable(QStringLiteral("d.id"), QStringLiteral("Division"), true, QStringLiteral("DIVISION"));
  connect(ButtonGetSQLClause, &QPushButton::clicked, this, [this] { ButtonGetSQLClauseClick(); });
  resize(640, 420);
}

TFormTestSelectEtat::~TFormTestSelectEtat() = default;

void TFormTestSelectEtat::ButtonGetSQLClauseClick() { Memo1->appendPlainText(EtatsSelectFrame1->GetSQLCondition(false)); }
