#include "Vantorel/Applications/TolvanrixModel/MainModelParts.h"

namespace Vantorel::Applications::TolvanrixModel
{
    MainModelParts MainModelParts::Default()
    {
        // A part left empty is simply absent: its getter answers null and the root model skips it.
        MainModelParts parts;
        return parts;
    }
}
