// Prints the tables of Vantorel/Tools/Morvadel/NameCharacters.cpp from the Unicode data of the ICU it is
// built with (Debian 12: libicu-dev, ICU 72, Unicode 15.0):
//     g++ scripts/generate-name-character-tables.cpp -o /tmp/tables $(pkg-config --libs icu-uc) && /tmp/tables
// The tool itself does not link ICU: the tables are pasted into its source.
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <cstdio>
#include <iterator>

int main()
{
    std::printf("// Unicode %s\n// InvisibleOrFormat\n", U_UNICODE_VERSION);
    UChar32 start = -1;
    for (UChar32 c = 0; c <= 0x110000; ++c)
    {
        const bool in = c <= 0x10FFFF &&
                        (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || u_charType(c) == U_FORMAT_CHAR);
        if (in && start < 0)
            start = c;
        if (!in && start >= 0)
        {
            std::printf("{0x%04X, 0x%04X},\n", start, c - 1);
            start = -1;
        }
    }

    std::printf("// JoiningScriptLetters\n");
    const UScriptCode scripts[] = {USCRIPT_ARABIC,   USCRIPT_SYRIAC,  USCRIPT_NKO,      USCRIPT_MONGOLIAN,
                                   USCRIPT_DEVANAGARI, USCRIPT_BENGALI, USCRIPT_GURMUKHI, USCRIPT_GUJARATI,
                                   USCRIPT_ORIYA,    USCRIPT_TAMIL,   USCRIPT_TELUGU,   USCRIPT_KANNADA,
                                   USCRIPT_MALAYALAM, USCRIPT_SINHALA};
    unsigned current = 0;
    for (UChar32 c = 0; c <= 0x110000; ++c)
    {
        unsigned mask = 0;
        if (c <= 0x10FFFF && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0)
        {
            for (std::size_t i = 0; i < std::size(scripts); ++i)
            {
                if (uscript_hasScript(c, scripts[i]))
                    mask |= 1u << i;
            }
        }
        if (mask != current)
        {
            if (current != 0)
                std::printf("{0x%04X, 0x%04X, 0x%04X},\n", start, c - 1, current);
            current = mask;
            start = c;
        }
    }
    return 0;
}
