/*
 * Reads the calling thread's last UDT error code and text from the loaded library and logs them;
 * LoadedUdt loads the library on first use and throws if it cannot.
 */
#include "Pal/Network/UdtError.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/UdtLibrary.h"

namespace Pal::Network
{
    std::int32_t GetLastUdtErrorCode()
    {
        return LoadedUdt().getlasterror_code();
    }

    std::string GetLastUdtErrorText()
    {
        const char* text = LoadedUdt().getlasterror_desc();
        if (text == nullptr || *text == '\0')
            return "Unknown exception";
        return text;
    }

    void LogUdtError(const std::string& label)
    {
        // Both the code and the text are read on the calling thread, which is where UDT keeps
        // them.
        PAL_LOG(Logging::Debug,
                label << " error: errorCode: " << GetLastUdtErrorCode() << " error: " << GetLastUdtErrorText());
    }
}
