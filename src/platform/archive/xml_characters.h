#pragma once

#include <QString>

namespace archive {

// The C0 controls a text bound for an XML part keeps.
enum class XmlControls {
  whiteSpaceOnly,  // tab, line feed and carriage return: the only ones XML 1.0 holds as they are
  allButNul,       // all but NUL, for a writer that escapes the others itself
};

// The text without the UTF-16 units that an XML 1.0 part cannot hold: unpaired
// surrogates, U+FFFE, U+FFFF and the C0 controls that `controls` does not keep. Shared
// by the document writers so that no user text can make a part unreadable; a clean
// text comes back untouched.
QString xmlCharacters(const QString& text, XmlControls controls);

}  // namespace archive
