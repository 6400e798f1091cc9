#pragma once
// The text to show for any exception: an Error's message, else what() read
// as UTF-8.
//   } catch (const std::exception& e) { AfficheMessage(MessageException(e)); }
#include <QtCore/QString>
#include <exception>

QString MessageException(const std::exception& e);
