#pragma once
// DBImage: the data-aware picture. It shows the picture held in a blob field
// of the current record and writes a new one into it (putting the dataset
// in edit). With Stretch the picture fills the control, its proportions
// kept; without, it is drawn at its own size, centred.
//
//   DBImage image;
//   image.SetDataSet(&cds);  image.SetDataField("PHOTO");
//   image.SetPicture(QImage(...));   // cds in edit, PHOTO written
#include "platform/ui/field_data_link.h"
#include <QtGui/QImage>
#include <QtWidgets/QFrame>
#include <functional>

class DataSet;

class DBImage : public QFrame {
public:
  explicit DBImage(QWidget* parent = nullptr);

  void SetDataSet(DataSet* dataSet);
  void SetDataField(const QString& fieldName);
  FieldDataLink& DataLink() { return link_; }

  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  // The picture shown (null when the field is empty or cannot be decoded).
  const QImage& Picture() const { return picture_; }
  // Writes the picture into the field (null clears it); false when the
  // dataset cannot be edited or the control is read-only.
  bool SetPicture(const QImage& picture);
  // The clipboard's picture into the field; false when it holds none.
  bool PasteFromClipboard();
  // The picture to the clipboard; the field is left as it is.
  void CopyToClipboard() const;

  // How a picture becomes the field's bytes; PNG unless set.
  std::function<QByteArray(const QImage&)> Encoder;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void load();

  FieldDataLink link_;
  QImage picture_;
  bool stretch_ = false;
  bool readOnly_ = false;
};
