#include "Pal/Network/NetworkInitializer.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/UdtLibrary.h"
#include "Pal/RuntimeException.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace Pal::Network
{
    namespace
    {
        std::mutex startMutex;
        std::int32_t userCount = 0;
        std::atomic<std::int32_t> startedCounter{0};

        // Written only under the start mutex while no locking callback is installed.
        std::vector<std::unique_ptr<std::mutex>> openSslLockTable;

        void IgnoreBrokenPipeSignal()
        {
            // A write to a connection the peer has reset must fail with EPIPE, never end the process.
            struct sigaction action = {};
            action.sa_handler = SIG_IGN;
            sigemptyset(&action.sa_mask);
            sigaction(SIGPIPE, &action, nullptr);
        }

        void TearDown()
        {
            try
            {
                // OpenSSL 3 frees its global state at process exit by itself; OPENSSL_cleanup would
                // make every later start fail, so the layer leaves OpenSSL initialised.
                StopNetworkLibraries();
            }
            catch (...)
            {
            }
        }
    }

    NetworkInitializer::NetworkInitializer()
    {
        std::lock_guard<std::mutex> lock(startMutex);
        if (userCount == 0)
            StartNetworkLibraries();
        ++userCount;
    }

    NetworkInitializer::~NetworkInitializer()
    {
        ReleaseNetworking();
    }

    void ReleaseNetworking()
    {
        std::lock_guard<std::mutex> lock(startMutex);
        if (userCount <= 0)
        {
            PAL_LOG(Logging::Warning, "Network layer released without a matching start");
            return;
        }
        --userCount;
        if (userCount == 0)
            TearDown();
    }

    bool IsNetworkingStarted()
    {
        return startedCounter.load() > 0;
    }

    // UDT is not started here: its first use loads and starts it, so that a process that never uses
    // it waits for neither.
    void StartNetworkLibraries()
    {
        IgnoreBrokenPipeSignal();
        try
        {
            InitializeOpenSsl();
        }
        catch (...)
        {
            DestroyOpenSslLocks();
            throw;
        }
        ++startedCounter;
    }

    void StopNetworkLibraries()
    {
        RemoveOpenSslLocking();
        StopUdt();
        --startedCounter;
    }

    void InitializeOpenSsl()
    {
        // Error strings, ciphers and digests; no configuration file, as before.
        const std::uint64_t options = OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS |
                                      OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS |
                                      OPENSSL_INIT_NO_LOAD_CONFIG;
        if (OPENSSL_init_ssl(options, nullptr) != 1)
            Throw("Failed to initialise OpenSSL");
        InstallOpenSslLocking();
    }

    void InstallOpenSslLocking()
    {
        const int count = CRYPTO_num_locks();
        for (int i = 0; i < count; ++i)
            openSslLockTable.push_back(std::make_unique<std::mutex>());
        // OpenSSL 3 locks internally; these set-up calls are kept for the libraries that still ask.
        CRYPTO_set_id_callback(&OpenSslThreadIdCallback);
        CRYPTO_set_locking_callback(&OpenSslLockingCallback);
    }

    void RemoveOpenSslLocking()
    {
        CRYPTO_set_id_callback(nullptr);
        CRYPTO_set_locking_callback(nullptr);
        DestroyOpenSslLocks();
    }

    void DestroyOpenSslLocks()
    {
        openSslLockTable.clear();
    }

    std::size_t GetOpenSslLockCount()
    {
        std::lock_guard<std::mutex> lock(startMutex);
        return openSslLockTable.size();
    }

    unsigned long OpenSslThreadIdCallback()
    {
        return static_cast<unsigned long>(gettid());
    }

    void OpenSslLockingCallback(int mode, int lockNumber, const char* /*file*/, int /*line*/)
    {
        if (lockNumber < 0 || static_cast<std::size_t>(lockNumber) >= openSslLockTable.size())
            return;
        std::mutex& mutex = *openSslLockTable[static_cast<std::size_t>(lockNumber)];
        if ((mode & 1) != 0)
            mutex.lock();
        else
            mutex.unlock();
    }
}
