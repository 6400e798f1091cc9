#pragma once
// An INI file as the family's Windows programs read and write them: sections
// and keys in any case, values trimmed (and unquoted), comments and order
// kept, each write saved at once. Files stay in their encoding (Windows-1252
// unless they were UTF-8) with CR LF.
#include "foundation/common/text_files.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class IniFile {
public:
  // Reads the file when it exists; nothing is created until a write.
  // `acces` ProprietaireSeul: a file that holds secrets (the workstation's
  // database passwords), its owner's alone at every write, whatever mode it
  // was found with.
  explicit IniFile(const QString& fileName, AccesFichier acces = AccesFichier::Usuel);

  const QString& fileName() const { return fileName_; }
  bool sectionExists(const QString& section) const;
  bool valueExists(const QString& section, const QString& key) const;
  QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
  // Raises Error when the file cannot be written.
  void writeString(const QString& section, const QString& key, const QString& value);
  QStringList sections() const;
  QStringList keys(const QString& section) const;

private:
  qsizetype findSection(const QString& section) const;  // header line, -1 when missing
  qsizetype sectionEnd(qsizetype header) const;         // first line after the section
  qsizetype findKey(qsizetype header, const QString& key) const;
  void save() const;

  QString fileName_;
  AccesFichier acces_;
  QStringList lines_;
  bool utf8_ = false;
  bool bom_ = false;
};

// The key's value; when the key is missing the default is written under it
// and returned. An existing empty value gives the default (not rewritten).
QString LireIniDefaut(IniFile& ini, const QString& section, const QString& key, const QString& defaultValue);
// Empty when the file does not exist (none is created), else LireIniDefaut;
// a default that cannot be written is still returned.
QString LireFichierIniDefaut(const QString& fileName, const QString& section, const QString& key, const QString& defaultValue);
// Writes the value, creating the file; errors are swallowed.
void EcrireFichierIni(const QString& fileName, const QString& section, const QString& key, const QString& text);
