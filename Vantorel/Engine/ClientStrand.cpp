#include "Vantorel/Engine/ClientStrand.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"

namespace Vantorel::Engine
{
    namespace
    {
        boost::asio::io_context& IoContextOf(const std::shared_ptr<Pal::TaskService>& service)
        {
            Pal::CheckNotNull(service, "service");
            return service->GetIoService();
        }
    }

    ClientStrand::ClientStrand(const std::shared_ptr<Pal::TaskService>& service)
        : service_(service), strand_(IoContextOf(service))
    {
    }

    std::shared_ptr<Pal::TaskService> ClientStrand::ThrowIfServiceStopped() const
    {
        std::shared_ptr<Pal::TaskService> service = service_.lock();
        if (service == nullptr || service->IsStopped())
            Pal::Throw("Service stopped");
        return service;
    }
}
