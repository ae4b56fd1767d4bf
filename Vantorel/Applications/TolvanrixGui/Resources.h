#pragma once

namespace Vantorel::Applications::TolvanrixGui
{
    // The compiled-in resource sets register themselves while the program starts, since the program links
    // the whole library. A program that links the library as usual (the tests) keeps only the sets that
    // something refers to; these register every set so that "qrc:///Views/..." and ":/de" resolve there
    // too. Registering a set again is harmless.
    void RegisterUiResources();
    void RegisterTranslationResources();
}
