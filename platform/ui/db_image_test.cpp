// The data-aware picture over an in-memory dataset with a blob column.
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_image.h"
#include <QtCore/QBuffer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

namespace {
QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QImage filled(int w, int h, QColor c) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(c);
  return image;
}

// Two records: the first holds a red 20x10 PNG, the second has no PHOTO. ds is declared before
// image, so the control is destroyed first, while its dataset still exists.
struct Photos {
  ClientDataSet ds;
  DBImage image;
  Photos() {
    ds.FieldDefs().Add("ID", FieldType::Integer);
    ds.FieldDefs().Add("PHOTO", FieldType::Blob);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(1);
    ds.FieldByName("PHOTO").SetAsBytes(png(filled(20, 10, Qt::red)));
    ds.Post();
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(2);
    ds.Post();
    ds.MergeChangeLog();
    ds.First();
    image.SetDataSet(&ds);
    image.SetDataField(QStringLiteral("PHOTO"));
  }
};

TEST(DBImage, ShowsTheRecordsPictureAndFollowsTheCursor) {
  Photos p;
  EXPECT_EQ(p.image.Picture().size(), QSize(20, 10));
  EXPECT_EQ(p.image.Picture().pixelColor(0, 0), QColor(Qt::red));
  p.ds.Next();
  EXPECT_TRUE(p.image.Picture().isNull());
}

TEST(DBImage, APictureIsWrittenThroughTheEncoderAndCancelGivesTheOldOneBack) {
  Photos p;
  // The encoder shrinks the picture to 5x5, so the size read back from the field tells its output
  // from the 8x8 original.
  p.image.Encoder = [](const QImage& i) { return png(i.scaled(5, 5)); };
  ASSERT_TRUE(p.image.SetPicture(filled(8, 8, Qt::blue)));
  EXPECT_TRUE(p.ds.IsEditing());
  EXPECT_EQ(QImage::fromData(p.ds.FieldByName("PHOTO").AsBytes()).size(), QSize(5, 5));
  // Cancelling makes the control load the stored bytes again, so the 20x10 picture replaces the
  // blue one.
  p.ds.Cancel();
  EXPECT_EQ(p.image.Picture().size(), QSize(20, 10));
  ASSERT_TRUE(p.image.SetPicture(QImage()));
  EXPECT_TRUE(p.ds.FieldByName("PHOTO").IsNull());
  p.image.SetReadOnly(true);
  // Ends the edit left by the clearing above; otherwise IsEditing would be true below even though
  // the refused call started nothing.
  p.ds.Cancel();
  EXPECT_FALSE(p.image.SetPicture(filled(8, 8, Qt::blue)));
  EXPECT_FALSE(p.ds.IsEditing());
}

TEST(DBImage, CopyLeavesTheFieldAndPasteWritesIt) {
  Photos p;
  // Emptied first, so that the picture found afterwards can only come from the copy.
  QGuiApplication::clipboard()->clear();
  p.image.CopyToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(20, 10));
  EXPECT_FALSE(p.ds.IsEditing());
  EXPECT_FALSE(p.ds.FieldByName("PHOTO").IsNull());
  // The second record has no PHOTO, so the 20x10 picture read after Post comes from the paste.
  p.ds.Next();
  ASSERT_TRUE(p.image.PasteFromClipboard());
  p.ds.Post();
  EXPECT_EQ(QImage::fromData(p.ds.FieldByName("PHOTO").AsBytes()).size(), QSize(20, 10));
}
}  // namespace
