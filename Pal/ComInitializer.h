#pragma once

namespace Pal
{
    // Scoped COM initialisation for the calling thread. There is no COM here: the guard exists so
    // that programs hold it the same way everywhere, and it never reports itself initialised.
    class ComInitializer
    {
    public:
        ComInitializer() noexcept = default;
        explicit ComInitializer(bool /*apartmentThreaded*/) noexcept {}
        ComInitializer(const ComInitializer&) = delete;
        ComInitializer& operator=(const ComInitializer&) = delete;

        bool IsInitialized() const noexcept { return false; }
    };
}
