/*
 * Caps the line editors of a dataset view at the size of the field they edit, and moves a failed
 * cell write out of the view's commit. Editor creation follows the index through its proxies to
 * the DataSetModel, finds the field there and lowers the editor's limit. On commit the write goes
 * through a virtual hook; an exception from it is captured and rethrown later from the event loop.
 */
#include "platform/ui/dataset_delegate.h"
#include "platform/data/field.h"
#include "platform/ui/dataset_model.h"
#include <QtCore/QAbstractProxyModel>
#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <exception>
#include <QtWidgets/QLineEdit>

QWidget* DataSetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  LimiterSaisie(editor, index);
  return editor;
}

void DataSetDelegate::EcrireCellule(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  QStyledItemDelegate::setModelData(editor, model, index);
}

void DataSetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  try {
    EcrireCellule(editor, model, index);
  } catch (...) {
    // The view marks the editor as being committed until this returns: the
    // refusal goes on from the event loop, to the application's notify().
    QCoreApplication* application = QCoreApplication::instance();
    // With no application object there is nothing to queue on, so the exception leaves directly.
    if (!application) throw;
    const std::exception_ptr refus = std::current_exception();
    QMetaObject::invokeMethod(application, [refus] { std::rethrow_exception(refus); }, Qt::QueuedConnection);
  }
}

int DataSetDelegate::LongueurMax(const QModelIndex& index) {
  // Each turn maps the index one proxy down: a sort over a filter over the model takes two.
  QModelIndex source = index;
  while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model())) source = proxy->mapToSource(source);
  const auto* model = qobject_cast<const DataSetModel*>(source.model());
  if (!model) return 0;
  const Field* f = model->FieldAt(source.column());
  if (!f || f->DataType() != FieldType::String || f->Size() <= 0) return 0;
  return f->Size();
}

void DataSetDelegate::LimiterSaisie(QWidget* editor, const QModelIndex& index) {
  if (!editor) return;
  const int longueur = LongueurMax(index);
  if (longueur <= 0) return;
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (!edit) edit = editor->findChild<QLineEdit*>();
  // A plain QLineEdit allows 32767 characters, so a field of size 30 lowers it to 30; an editor
  // already at 10 keeps 10.
  if (edit && edit->maxLength() > longueur) edit->setMaxLength(longueur);
}
