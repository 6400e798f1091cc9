#pragma once
// File routines of the maker's tool unit, shared by the logs and the
// workstation settings.
#include <QtCore/QString>
#include <cstdint>

// The name alone when the folder is empty; otherwise folder and name joined
// by the folder's own separator ('\' unless the folder has '/' and no '\'),
// never doubled.
QString PathCombine(const QString& folder, const QString& name);
// Nothing when both names are equal; otherwise copies (CopyFileSafely: the
// destination stays as it was on any failure), refusing an existing
// destination unless `overwrite`, and the same file reached by another name
// or a link. Raises Error with the system's text.
void CopyFileChecked(const QString& source, const QString& destination, bool overwrite);
// Size in bytes; 0 when the file cannot be opened.
std::int64_t GetFileSize64(const QString& fileName);
// The text before the last '.'; the whole text when there is none.
QString RemoveFileExtension(const QString& name);
