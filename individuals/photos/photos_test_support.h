#pragma once
// The photo tests' set-up: the school's database as the program's
// connection and a photo database made from its script beside it.
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "individuals/photos/data_mod_photos.h"
#include "platform/data/sql_connection.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/school_db.h"
#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

// One value read from a photo database, in a transaction of its own.
inline QVariant ValeurBasePhotos(const QString& chemin, const QString& sqlText, const QVariantList& params = {}) {
  auto att = Attachment::attach(TestDb::optionsFor(chemin));
  Transaction tr(*att);
  const QVariant v = selectValue(tr, sqlText, params);
  tr.commit();
  return v;
}

class PhotosDbTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    photosPath = tmp.path() + QStringLiteral("/photos.gdb");
    Schema::createPhotosDatabase(TestDb::optionsFor(photosPath))->detach();
  }
  void TearDown() override {
    delete DataModPhotos();
    delete GetParameters();
    SetGlobalConnection(static_cast<SqlConnection*>(nullptr));
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // The program's photo module on the test's photo database, connected.
  TDataModPhotos& module() {
    if (DataModPhotos() == nullptr) SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(photosPath)));
    return *DataModPhotos();
  }
  // One statement on the photo database, in a transaction of its own.
  QVariant photosScalar(const QString& sqlText, const QVariantList& params = {}) {
    return ValeurBasePhotos(photosPath, sqlText, params);
  }
  void photosExec(const QString& sqlText, const QVariantList& params = {}) {
    auto att = Attachment::attach(TestDb::optionsFor(photosPath));
    Transaction tr(*att);
    executeSql(tr, sqlText, params);
    tr.commit();
  }

  SqlConnection sql;
  QString photosPath;
};

// A picture with something to see in it: a gradient and a diagonal.
inline QImage ImageDeTest(int largeur, int hauteur, QColor couleur = QColor(40, 120, 200)) {
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, largeur, hauteur);
  g.setColorAt(0, couleur);
  g.setColorAt(1, Qt::white);
  p.fillRect(image.rect(), g);
  p.setPen(QPen(Qt::darkRed, std::max(1, largeur / 50)));
  p.drawLine(0, 0, largeur, hauteur);
  return image;
}

inline QImage ImageDepuisBlob(const QVariant& blob) { return QImage::fromData(blob.toByteArray()); }
