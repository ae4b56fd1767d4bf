#pragma once

#include <string>

namespace Morvadel
{
    // Strict UTF-8 (Pal::IsStrictUtf8): the tool makes names of what it reads, so an overlong form or
    // a surrogate, which would make a folder whose name is not UTF-8, is no UTF-8 to it.
    bool IsUtf8(const std::string& text);

    // Characters that change how a terminal or a text view shows the text around them, or that show as
    // nothing at all: the C0 and C1 controls (the 8-bit CSI among them) and DEL, the line and paragraph
    // separators U+2028 and U+2029, and every invisible or format character (IsInvisibleOrFormat: the
    // direction marks, the zero-width characters, tag characters, ...). Any of them can make a name read
    // as another: a folder that shows as "Bob" beside the real one.
    bool IsDisplayControl(char32_t character);

    // Text from the command line, the CSV file or the server as a message may repeat it: C0 controls
    // and DEL as \xNN, the other display controls as \uNNNN (\UNNNNNNNN beyond U+FFFF), and, when the
    // text is not UTF-8, every byte outside ASCII as \xNN, so that a message can neither break or
    // reorder a terminal's lines nor carry bytes of an unknown encoding.
    std::string Escaped(const std::string& text);
    // The same for a whole message, whose own line breaks stay: the last guard before a terminal.
    std::string EscapedMessage(const std::string& text);
}
