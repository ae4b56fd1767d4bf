#pragma once

#include "Pal/Guid.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session
{
    class SessionViewModel;

    // Finds the view model of an open session (the root view model keeps them).
    class ISessionViewModels
    {
    public:
        virtual ~ISessionViewModels() = default;

        // Throws "No session view model available" for a session without one.
        virtual SessionViewModel* GetSessionViewModel(const Pal::Guid& clientId) = 0;
    };
}
